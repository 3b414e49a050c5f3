/*
 * Builds a catalogue pack: a folder holding copies of the files reached from a list of entries,
 * plus one pack catalogue recording where each file came from. The caller sets the path with
 * choosePath and fills entries. SavePack then refuses names CP1252 cannot hold and names that
 * would meet in the pack folder, asks about duplicates, and walks the entries. Catalogue entries
 * go through ExpandCatalogue, which recurses into nested catalogues, and other entries through
 * CopyFileToPack; both add text to the pack catalogue and set PackFailed on an error, which
 * SavePack checks after each entry. directoryBefore uses m_listDirectory and m_packDirectory to
 * decide when a directory line must be written again before a file.
 */
#include "workspace/CataloguePack.h"

#include "core/Cp1252.h"
#include "core/MBLanguages.h"
#include "platform/FileWriter.h"
#include "platform/Notifier.h"
#include "terminal_files/CatalogList.h"
#include "workspace/AuthoringFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace jvz {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Two absent directories are equal, and an absent one never equals a present one. Present lines
// compare only by their argument, so lines that differ outside it still match.
bool sameDirectory(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return !a && !b;
    return catalogDirectoryArgument(*a) == catalogDirectoryArgument(*b);
}
} // namespace

QString PackFileNameFrom(const QString& chosenPath, const QString& filterText)
{
    QString name = FileNameOf(chosenPath);
    // A name that already has a dot is kept as chosen; an empty name is passed on empty.
    if (name.isEmpty() || name.contains(u'.'))
        return name;
    const qsizetype n = filterText.size();
    // The filter text read as the pattern "*.M??", case-sensitive.
    if (n >= 4 && filterText[n - 4] == u'.' && filterText[n - 3] == u'M') {
        QString extension = filterText;
        extension.remove(u'*');
        extension.replace(u'?', u'x');
        return name + extension.mid(extension.lastIndexOf(u'.'));
    }
    return name + QStringLiteral(".Mxx");
}

// Example: "C:/p/mypack.M01" gives "C:/p/mypack/": a folder named after the pack file without its
// extension, beside it.
QString PackFolderFrom(const QString& chosenPath)
{
    if (chosenPath.isEmpty())
        return {};
    const QFileInfo info(chosenPath);
    QString folder = info.absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return folder + (dot < 0 ? name : name.left(dot)) + u'/';
}

// Example: "a.M01" and "a.mx" count, and so does "a.M5x", since a last "X" in either case
// suffices. "a.M00" and "a.MAB" do not. The digit checks also refuse "a.M+1", which toInt alone
// would read as 1.
bool IsPackCatalogue(const QString& name)
{
    const qsizetype n = name.size();
    if (n < 4 || name[n - 4] != u'.' || Cp1252::toUpper(name[n - 3]) != u'M')
        return false;
    if (Cp1252::toUpper(name[n - 1]) == u'X')
        return true;
    bool ok = false;
    const int number = name.right(2).toInt(&ok);
    return ok && name[n - 2].isDigit() && name[n - 1].isDigit() && number > 0;
}

CataloguePack::CataloguePack(Services services) : m_services(std::move(services)) {}

void CataloguePack::choosePath(const QString& path, const QString& filterText)
{
    PackPath = path;
    PackFolder = PackFolderFrom(path);
    PackName = PackFileNameFrom(path, filterText);
}

QString CataloguePack::text(const char* key) const
{
    // With no language set, every text is empty.
    return m_services.language ? m_services.language->GetFormLabel(QLatin1String(key)) : QString();
}

void CataloguePack::warn(const QString& message)
{
    if (m_services.notifier)
        m_services.notifier->message(message, m_services.title, MessageIcon::Exclamation, MessageButtons::Ok,
                                     m_services.owner);
}

bool CataloguePack::askContinue(const QString& message)
{
    // With no notifier the answer counts as No, so a question stops the save.
    if (!m_services.notifier)
        return false;
    return m_services.notifier->message(message, m_services.title, MessageIcon::Question, MessageButtons::YesNo,
                                        m_services.owner) == MessageAnswer::Yes;
}

// Entries are compared as strings, so two spellings of one file are not caught here. Each repeated
// entry is listed once: entries A, B, A, A report A once.
QString CataloguePack::FindDuplicates() const
{
    QString report;
    QSet<QString> reported;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (reported.contains(entries[i]))
            continue;
        for (qsizetype j = i + 1; j < entries.size(); ++j) {
            if (entries[i] == entries[j]) {
                report += kCrLf + QStringLiteral("   ") + entries[i];
                reported.insert(entries[i]);
                break;
            }
        }
    }
    // Empty when nothing repeats, so the caller can test isEmpty before building a message.
    return report.isEmpty() ? report : text("MSG_SaveDuplicateError") + report;
}

// Follows the same recursion as ExpandCatalogue but only gathers the paths and copies nothing.
// expanding holds the catalogues on the current branch, so a cycle ends that branch instead of
// recursing forever.
void CataloguePack::collectPackFiles(const QString& entry, QStringList& expanding, QStringList& files) const
{
    if (!IsPackCatalogue(entry)) {
        files << entry;
        return;
    }
    for (const QString& open : expanding) {
        if (isSameFile(open, entry))
            return;
    }
    CatalogListReader reader;
    // A missing or unreadable catalogue adds no files here; ExpandCatalogue reports it during the
    // save.
    if (!QFileInfo(entry).isFile() || !reader.OpenTextFileForRead(entry))
        return;
    expanding << entry;
    const QString base = catalogBaseFolder(entry);
    const CatalogLineRules rules{CatalogLineRules::EmptyLines::SkipBlank};
    while (!reader.AtEndOfStream()) {
        QString line;
        reader.ReadTextLine(line);
        if (classifyCatalogLine(line, rules) != CatalogLineKind::File)
            continue;
        const CatalogFileRef ref = resolveCatalogFile(line, base);
        // Network paths are left out, as ExpandCatalogue copies none of them.
        if (ref.form != CatalogPathForm::Network)
            collectPackFiles(ref.localPath(), expanding, files);
    }
    // Popped on the way out, so a catalogue reached again through another branch is expanded there
    // too.
    expanding.removeLast();
}

QStringList CataloguePack::packFiles() const
{
    QStringList files;
    QStringList expanding;
    for (const QString& entry : entries)
        collectPackFiles(entry, expanding, files);
    return files;
}

QString CataloguePack::FindNameConflicts() const
{
    const QStringList files = packFiles();
    // Per name in the pack (upper case, as the catalogue writes it): its different sources, in the order first
    // met.
    QHash<QByteArray, QStringList> sources;
    // Keeps the names in first-seen order, since QHash iteration order is unspecified.
    QList<QByteArray> names;
    for (const QString& file : std::as_const(files)) {
        // Keyed by the upper-cased CP1252 name, so "C:/a/x.txt" and "D:/b/X.TXT" meet under one
        // key and are both reported.
        const QByteArray name = Cp1252::encode(Cp1252::toUpper(FileNameOf(file)));
        QStringList& same = sources[name];
        if (same.isEmpty())
            names << name;
        const bool known = std::any_of(same.cbegin(), same.cend(), [&](const QString& source) {
            // The same file under another spelling is counted once, so an entry listed twice is
            // not a conflict.
            return source == file || isSameFile(source, file);
        });
        if (!known)
            same << file;
    }
    QString report;
    for (const QByteArray& name : std::as_const(names)) {
        const QStringList& same = sources[name];
        if (same.size() < 2)
            continue;
        for (const QString& source : same)
            report += kCrLf + QStringLiteral("   ") + source;
    }
    return report.isEmpty() ? report : text("MSG_PackSameName") + report;
}

QString CataloguePack::FindInexactNames() const
{
    const auto exact = [](const QString& name) {
        bool lossless = false;
        Cp1252::encode(name, &lossless);
        return lossless;
    };
    QStringList listed;
    // The pack's own name is checked as well, under its full path in the pack folder.
    if (!exact(PackName))
        listed << PackFolder + PackName;
    for (const QString& file : packFiles()) {
        // listed.contains compares full paths, so a file reached twice is reported once.
        if (!exact(FileNameOf(file)) && !listed.contains(file))
            listed << file;
    }
    QString report;
    for (const QString& path : std::as_const(listed))
        report += kCrLf + QStringLiteral("   ") + path;
    return report.isEmpty() ? report : text("MSG_PackNameNotWritable") + report;
}

QString CataloguePack::headerLines() const
{
    // The clock comes from the services when set, so tests can fix the header's time.
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    return text("MSG_Content_HeaderFilename") + u' ' + PackName + kCrLf + text("MSG_Content_HeaderDateTime") + u' ' +
           now.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss"));
}

CataloguePack::SaveOutcome CataloguePack::SavePack()
{
    // No path has been chosen yet.
    if (PackName.isEmpty() || PackFolder.isEmpty())
        return SaveOutcome::NoName;
    // A name the catalogue cannot write, or one name in the pack folder for two files: refused before anything
    // is copied.
    const QString inexact = FindInexactNames();
    if (!inexact.isEmpty()) {
        warn(text("MSG_SaveListError") + kCrLf + inexact);
        return SaveOutcome::Failed;
    }
    const QString conflicts = FindNameConflicts();
    if (!conflicts.isEmpty()) {
        warn(text("MSG_SaveListError") + kCrLf + conflicts);
        return SaveOutcome::Failed;
    }
    const QString duplicates = FindDuplicates();
    // Duplicates only lead to a question, while inexact names and conflicts refuse the save
    // outright.
    if (!duplicates.isEmpty() && !askContinue(duplicates + kCrLf + kCrLf + text("MSG_SaveContinue")))
        return SaveOutcome::Cancelled;

    auto failSave = [this](const QString& description) {
        if (m_services.setBusy)
            m_services.setBusy(false);
        warn(text("MSG_SaveListError") + kCrLf + description);
        return SaveOutcome::Failed;
    };
    // QDir::mkdir creates only the last level, so the folder holding the pack path must already
    // exist.
    if (!QFileInfo(PackFolder).isDir() && !QDir().mkdir(PackFolder))
        return failSave(PackFolder + QStringLiteral(" : ") + qt_error_string(errno));

    // This per-save state is reset, so calling SavePack again on the same object starts clean.
    PackFailed = false;
    bool incomplete = false; // the user went on past a file that is not in the pack
    m_sources.clear();
    m_listDirectory.reset(); // the pack's own list names no folder
    m_packDirectory.reset();
    m_folderUnsure.clear();
    QString content = headerLines();
    if (m_services.setBusy)
        m_services.setBusy(true);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& entry = entries[i];
        if (IsPackCatalogue(entry)) {
            content += ExpandCatalogue(entry, PackFolder);
        } else {
            const QString file = CopyFileToPack(entry, PackFolder);
            if (!file.isEmpty())
                content += directoryBefore(entry) + file;
        }
        // After each entry, a failure selects it in the caller's list and asks whether to go on.
        // Yes clears the flag and marks the pack incomplete. No ends with no pack catalogue
        // written, though files already copied stay in the folder.
        if (!PackFailed)
            continue;
        if (m_services.selectEntry)
            m_services.selectEntry(int(i));
        if (!askContinue(text("MSG_SaveError") + kCrLf + kCrLf + text("MSG_SaveContinue"))) {
            if (m_services.setBusy)
                m_services.setBusy(false);
            return SaveOutcome::Cancelled;
        }
        PackFailed = false;
        incomplete = true;
    }

    const QString packFile = PackFolder + PackName;
    // The pack catalogue never replaces a file the pack was made from.
    for (const QString& source : m_sources) {
        if (isSameFile(source, packFile))
            return failSave(packFile + QStringLiteral(" : ") + text("MSG_PackIsSource"));
    }
    FileWriteError error;
    if (!m_services.writer->writeAll(packFile, Cp1252::encode(content), &error))
        return failSave(packFile + QStringLiteral(" : ") + error.text);
    if (m_services.setBusy)
        m_services.setBusy(false);
    // A pack the user let go on without some of its files must not read as a whole one.
    const char* done = incomplete ? "MSG_CataloguePackIncomplete" : "MSG_CataloguePackCreated";
    QString message = text(done) + u' ' + packFile;
    if (!m_folderUnsure.isEmpty()) {
        message += kCrLf + kCrLf + text("MSG_PackFolderUnsure");
        for (const FolderUnsure& f : std::as_const(m_folderUnsure))
            message += kCrLf + QStringLiteral("   ") + f.file + QStringLiteral(" : ") + f.folder;
    }
    // The exclamation icon shows when files were skipped or when some folder could not be written
    // back.
    const bool warning = incomplete || !m_folderUnsure.isEmpty();
    const MessageIcon icon = warning ? MessageIcon::Exclamation : MessageIcon::Information;
    if (m_services.notifier)
        m_services.notifier->message(message, m_services.title, icon, MessageButtons::Ok, m_services.owner);
    return SaveOutcome::Written;
}

// Returns this catalogue's block for the pack catalogue, or nothing with PackFailed set. A failure
// in a nested catalogue or a copy also ends this loop, so the rest of the lines are not read.
QString CataloguePack::ExpandCatalogue(const QString& catalogPath, const QString& packFolder)
{
    if (!QFileInfo(catalogPath).isFile()) {
        warn(text("MSG_FileNotFound") + u' ' + catalogPath);
        PackFailed = true;
        return {};
    }
    // m_expanding holds the catalogues currently open on this path, so meeting one of them again
    // means a cycle.
    for (const QString& open : m_expanding) {
        if (isSameFile(open, catalogPath)) {
            warn(text("MSG_CatalogueCycle") + u' ' + catalogPath);
            PackFailed = true;
            return {};
        }
    }
    CatalogListReader reader;
    if (!reader.OpenTextFileForRead(catalogPath)) {
        warn(text("MSG_FileNotFound") + u' ' + catalogPath);
        PackFailed = true;
        return {};
    }
    m_expanding << catalogPath;
    m_sources << catalogPath;
    // A list without a line of its own sends its files where its enclosing list's line sends them.
    const std::optional<QString> enclosing = m_listDirectory;
    const QString base = catalogBaseFolder(catalogPath);
    const CatalogLineRules rules{CatalogLineRules::EmptyLines::SkipBlank};
    QString block = kCrLf + text("MSG_Content_BodyCatalogue") + u' ' + catalogPath;
    while (!reader.AtEndOfStream() && !PackFailed) {
        QString line;
        reader.ReadTextLine(line);
        const std::optional<CatalogLineKind> kind = classifyCatalogLine(line, rules);
        if (!kind)
            continue;
        // A directory line names the terminal folder of the file lines after it: it stays in place, so that a
        // download of the pack puts each file where the catalogue put it.
        if (*kind == CatalogLineKind::Comment) {
            block += kCrLf + line;
            continue;
        }
        if (*kind == CatalogLineKind::Directory) {
            block += kCrLf + line;
            m_listDirectory = line;
            m_packDirectory = line;
            continue;
        }
        const CatalogFileRef ref = resolveCatalogFile(line, base);
        if (ref.form == CatalogPathForm::Network) {
            // A network file is not copied; its line stays in the pack only as a comment.
            block += kCrLf + QStringLiteral(";ignored: ") + line;
            continue;
        }
        const QString path = ref.localPath();
        if (IsPackCatalogue(path)) {
            // A nested failure sets PackFailed, which ends this loop as well.
            block += ExpandCatalogue(path, packFolder);
            continue;
        }
        const QString file = CopyFileToPack(path, packFolder);
        if (!file.isEmpty())
            block += directoryBefore(path) + file;
    }
    m_expanding.removeLast();
    m_listDirectory = enclosing;
    return block;
}

// Called once the file is in the pack folder, for the lines before its block.
QString CataloguePack::directoryBefore(const QString& file)
{
    // Example: the list named folder A, but a nested list's line last wrote B into the pack, so A
    // is written again before this file. When the list names none but the pack last wrote one,
    // nothing fits and the file is recorded as unsure.
    if (sameDirectory(m_listDirectory, m_packDirectory))
        return {};
    if (!m_listDirectory) {
        // Nothing to write back: the folder a download starts in is not the pack's to name.
        m_folderUnsure.append({file, catalogDirectoryArgument(*m_packDirectory).trimmed()});
        return {};
    }
    m_packDirectory = m_listDirectory;
    return kCrLf + *m_listDirectory;
}

QString CataloguePack::CopyFileToPack(const QString& filePath, const QString& packFolder)
{
    if (!QFileInfo(filePath).isFile()) {
        warn(text("MSG_FileNotFound") + u' ' + filePath);
        PackFailed = true;
        return {};
    }
    // Recorded before the copy, so the pack file is also refused when it would overwrite a file
    // that failed to copy.
    m_sources << filePath;
    const QString name = FileNameOf(filePath);
    // packFolder ends with "/", as PackFolderFrom builds it.
    const QString target = packFolder + name;
    // A source that already is the file in the pack folder, under whatever spelling, stays as it is.
    if (!isSameFile(filePath, target)) {
        // The read-only flag is cleared so that the copy can replace the old file in the pack.
        if (isReadOnlyFile(target))
            clearReadOnly(target);
        QString error;
        if (!copyFileAtomically(filePath, target, *m_services.writer, &error)) {
            QString message = text("MSG_CopyError");
            // The message text carries the placeholder "%fileToCopy%" for the source path.
            message.replace(QStringLiteral("%fileToCopy%"), filePath);
            warn(message + u' ' + packFolder + kCrLf + error);
            PackFailed = true;
            return {};
        }
    }
    // A body line naming the source, then the bare name under which the file sits in the pack
    // folder.
    return kCrLf + text("MSG_Content_BodyFile") + u' ' + filePath + kCrLf + name;
}

} // namespace jvz
