/*
 * Builds and writes a folder's catalogue list file. catalogueNamesInFolder finds the candidate
 * files, and catalogListLines keeps those whose last three characters are a product code. It turns
 * each of those into one line through BuildListLine. writeCatalogListFile then writes the encoded
 * lines to the file through the given writer and hands back the writer's error text on failure.
 */
#include "workspace/CatalogListFile.h"

#include "core/Cp1252.h"
#include "platform/FileWriter.h"
#include "terminal_files/CatalogList.h"
#include "workspace/AuthoringFiles.h"

#include <QDir>

namespace jvz {

namespace {
QString withSlash(const QString& folder)
{
    // An empty folder stays empty, so the name is then read relative to the working directory.
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}
} // namespace

bool IsProductCatalogue(const QString& name, const QStringList& productCodes)
{
    return productCodes.contains(Cp1252::toUpper(name.right(3)));
}

std::optional<QString> BuildListLine(const QString& folder, const QString& name)
{
    if (name.size() <= 4)
        return std::nullopt;
    CatalogListReader reader;
    if (!reader.OpenTextFileForRead(withSlash(folder) + name))
        return QString();
    // Taken before the read, so a file whose only line is empty still counts as not empty.
    const bool empty = reader.AtEndOfStream();
    QString first;
    reader.ReadTextLine(first);
    if (empty)
        return QString();
    // Example: the name "AFOO.M01" gives mid(1, 8 - 5) = "FOO" and right(3) = "M01". With a first
    // line "; Tools" the line is "FOO;M01; Tools"; with any other first line it is "FOO;M01;".
    const QString codeName = name.mid(1, name.size() - 5);
    const QString description = first.startsWith(u';') ? first : QStringLiteral(";");
    return codeName + u';' + name.right(3) + description;
}

QStringList catalogListLines(const QString& folder, const QStringList& names, const QStringList& productCodes)
{
    QStringList lines;
    for (const QString& name : names) {
        if (!IsProductCatalogue(name, productCodes))
            continue;
        // An empty line, from a list that could not be read or is empty, is still kept; only a
        // name too short to build a line from is dropped.
        if (const std::optional<QString> line = BuildListLine(folder, name))
            lines << *line;
    }
    return lines;
}

QStringList catalogueNamesInFolder(const QString& folder)
{
    // Name filters match without regard to case, as on Windows. Hidden files are left out, as the local list
    // leaves them out: the list file takes no catalogue the user cannot see.
    return QDir(folder).entryList({QStringLiteral("*.M??")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

bool writeCatalogListFile(const QString& folder, const QStringList& lines, FileWriter& writer, QString* error)
{
    FileWriteError e;
    if (writer.writeAll(withSlash(folder) + QLatin1String(kCatalogListFileName), encodeLines(lines, true), &e))
        return true;
    if (error)
        *error = e.text;
    return false;
}

} // namespace jvz
