/*
 * Merges several catalogue lists into one family list in a folder and copies the files they name
 * into that folder. buildFamily checks the folder and the family file first. It keeps an existing
 * family's bytes or starts a new one with a description comment. addCatalogue then appends each
 * catalogue's lines in order and copies its files, and the joined content is written last through
 * the writer. Problems are gathered in the result rather than thrown, and describeFamilyProblem
 * turns each one into a message in the user's language.
 */
#include "workspace/CatalogueFamily.h"

#include "core/Cp1252.h"
#include "core/MBLanguages.h"
#include "platform/FileReader.h"
#include "platform/FileWriter.h"
#include "terminal_files/CatalogList.h"
#include "workspace/AuthoringFiles.h"

#include <QFile>
#include <QFileInfo>

namespace jvz {

// Example: folder "C:/cat", name "fam", extension ".M01" gives "C:/cat/fam.M01"; no second slash
// is added when the folder already ends in one.
QString familyFilePath(const FamilyRequest& request)
{
    QString folder = request.folder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + request.name + request.extension;
}

bool familyIsOneOfItsCatalogues(const FamilyRequest& request)
{
    const QString family = familyFilePath(request);
    for (const QString& catalogue : request.catalogues) {
        // Compared as files rather than as strings, so another spelling of the same path still
        // counts as one of the catalogues.
        if (isSameFile(family, catalogue))
            return true;
    }
    return false;
}

namespace {

enum class CatalogueOutcome { Done, Stop };

// One catalogue's lines into the family; Stop when a copy failed and the command must end.
CatalogueOutcome addCatalogue(const QString& catalogue, const QString& folder, QStringList& lines, FamilyResult& result,
                              FileWriter& writer)
{
    CatalogListReader reader;
    // An unreadable catalogue is recorded, and the remaining catalogues still run.
    if (!reader.OpenTextFileForRead(catalogue)) {
        result.problems.push_back({FamilyProblem::Kind::UnreadableCatalogue, catalogue, {}});
        return CatalogueOutcome::Done;
    }
    const CatalogLineRules rules{CatalogLineRules::EmptyLines::Skip};
    const QString base = catalogBaseFolder(catalogue);
    while (!reader.AtEndOfStream()) {
        QString line;
        reader.ReadTextLine(line);
        const std::optional<CatalogLineKind> kind = classifyCatalogLine(line, rules);
        if (!kind)
            continue;
        // Comment and directory lines go into the family as written. A file line is reduced to the
        // bare name, because the file itself is copied into the family's folder.
        if (*kind != CatalogLineKind::File) {
            lines << line;
            continue;
        }
        const QString name = FileNameOf(line);
        lines << name;
        const QString source = resolveCatalogFile(line, base).localPath();
        // A missing file ends only this catalogue: its later lines are not added, but the other
        // catalogues run and the family is still written.
        if (name.isEmpty() || !QFileInfo(source).isFile()) {
            result.problems.push_back({FamilyProblem::Kind::MissingFile, line, {}});
            return CatalogueOutcome::Done;
        }
        const QString target = folder + name;
        // A source that already is the target file is not copied onto itself.
        if (isSameFile(source, target))
            continue;
        if (isReadOnlyFile(target))
            clearReadOnly(target);
        QString error;
        // A failed copy ends the whole build: the family file is not written, while files copied
        // before it stay in the folder.
        if (!copyFileAtomically(source, target, writer, &error)) {
            result.problems.push_back({FamilyProblem::Kind::CopyFailed, target, error});
            return CatalogueOutcome::Stop;
        }
        result.copied << target;
    }
    return CatalogueOutcome::Done;
}

} // namespace

FamilyResult buildFamily(const FamilyRequest& request, FileWriter& writer)
{
    FamilyResult result;
    const QString path = familyFilePath(request);
    // These three checks each end the build before anything is read or copied, so a refused
    // request leaves the folder as it was.
    if (!QFileInfo(request.folder).isDir()) {
        result.problems.push_back({FamilyProblem::Kind::FolderMissing, request.folder, {}});
        return result;
    }
    if (familyIsOneOfItsCatalogues(request)) {
        result.problems.push_back({FamilyProblem::Kind::FamilyIsSource, path, {}});
        return result;
    }
    const bool exists = QFileInfo::exists(path);
    if (exists && isReadOnlyFile(path)) {
        result.problems.push_back({FamilyProblem::Kind::ReadOnlyFamily, path, {}});
        return result;
    }

    QByteArray content;
    QStringList lines;
    if (exists) {
        QFile old;
        QString openError;
        // An existing family that cannot be opened is reported under the write-failure kind, with
        // the open error as its detail.
        if (!openRegularFile(old, path, &openError)) {
            result.problems.push_back({FamilyProblem::Kind::FamilyWriteFailed, path, openError});
            return result;
        }
        content = old.readAll();
        // Appended lines start on a line of their own.
        if (!content.isEmpty() && !content.endsWith('\n'))
            content += "\r\n";
    } else {
        // Only a new family gets the description comment; an existing one keeps its own first
        // line.
        lines << QStringLiteral("; ") + request.description;
    }

    QString folder = request.folder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    for (const QString& catalogue : request.catalogues) {
        if (addCatalogue(catalogue, folder, lines, result, writer) == CatalogueOutcome::Stop)
            return result;
    }

    content += encodeLines(lines, true);
    FileWriteError error;
    if (!writer.writeAll(path, content, &error)) {
        result.problems.push_back({FamilyProblem::Kind::FamilyWriteFailed, path, error.text});
        return result;
    }
    result.familyWritten = true;
    return result;
}

QString describeFamilyProblem(const FamilyProblem& problem, const MBLanguages& language)
{
    auto aboutFile = [&](const char* key) {
        QString text = problem.path + QStringLiteral(" : ") + language.GetFormLabel(QLatin1String(key));
        if (!problem.detail.isEmpty())
            text += QStringLiteral("\r\n") + problem.detail;
        return text;
    };
    switch (problem.kind) {
    case FamilyProblem::Kind::MissingFile:
        // Here the path holds the catalogue line that named the missing file, and it is appended
        // to the label with no separator.
        return language.GetFormLabel(QStringLiteral("MSG_FamilyError")) + problem.path;
    case FamilyProblem::Kind::UnreadableCatalogue:
        return aboutFile("MSG_FileNotFound");
    case FamilyProblem::Kind::FolderMissing:
        return aboutFile("MSG_FolderNotFound");
    case FamilyProblem::Kind::ReadOnlyFamily:
        return aboutFile("MSG_ReadOnlyFile");
    case FamilyProblem::Kind::FamilyIsSource:
        return aboutFile("MSG_FamilyIsSource");
    case FamilyProblem::Kind::CopyFailed:
    case FamilyProblem::Kind::FamilyWriteFailed:
        return aboutFile("MSG_WriteFileError");
    }
    return {};
}

} // namespace jvz
