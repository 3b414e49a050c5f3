/*
 * Reads catalogue lists and interprets their lines. The reader loads the whole file through a
 * FileReader into a byte buffer, then hands out lines by moving a position over that buffer and
 * decoding each line as Windows-1252. classifyCatalogLine sorts the lines, and forEachListLine
 * walks them up to the first empty line. A file line becomes a folder and a name according to how
 * its path begins, and is then corrected to the spelling found on disk through a PathCaseResolver.
 */
#include "terminal_files/CatalogList.h"

#include "core/CaseLookup.h"
#include "core/Cp1252.h"
#include "core/PathMapper.h"

#include <QFileInfo>

namespace jvz {

namespace {
bool isPathSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

// Gives the index of the last separator, or -1 when there is none, so FileNameOf and FolderOf can
// add 1 unconditionally. For "SUB\APP.SGN" this is 3, which gives the name "APP.SGN" and the
// folder "SUB\". For "APP.SGN" it is -1, which gives the whole text as the name and an empty
// folder.
qsizetype lastSeparator(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isPathSeparator(path[i]))
            return i;
    }
    return -1;
}
} // namespace

CatalogLineKind classifyCatalogLine(const QString& line)
{
    if (line.isEmpty())
        return CatalogLineKind::End;
    if (line.startsWith(QLatin1String("-e")))
        return CatalogLineKind::Directory;
    if (line.startsWith(u';'))
        return CatalogLineKind::Comment;
    return CatalogLineKind::File;
}

// An empty line ends the list only under EndList; the other rules skip it. Under EndList a line of
// blanks is not empty, so it is classified as a File line.
std::optional<CatalogLineKind> classifyCatalogLine(const QString& line, const CatalogLineRules& rules)
{
    using Empty = CatalogLineRules::EmptyLines;
    if (line.isEmpty() && rules.empty != Empty::EndList)
        return std::nullopt;
    if (rules.empty == Empty::SkipBlank && line.trimmed().isEmpty())
        return std::nullopt;
    return classifyCatalogLine(line);
}

QString catalogDirectoryArgument(const QString& line)
{
    // Example: "-e  APPS  " leaves "  APPS  " after the prefix and "  APPS" once the trailing
    // spaces go. Only spaces are trimmed, not tabs.
    QString argument = line.mid(2);
    qsizetype end = argument.size();
    while (end > 0 && argument[end - 1] == u' ')
        --end;
    argument.truncate(end);
    return Cp1252::toUpper(argument);
}

QString FileNameOf(const QString& path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString FolderOf(const QString& path)
{
    return path.left(lastSeparator(path) + 1);
}

CatalogFileRef resolveCatalogFile(const QString& line, const QString& baseFolder)
{
    PathCaseResolver resolver;
    return resolveCatalogFile(line, baseFolder, resolver);
}

CatalogFileRef resolveCatalogFile(const QString& line, const QString& baseFolder, PathCaseResolver& resolver)
{
    CatalogFileRef ref;
    ref.name = FileNameOf(line);
    const QString folder = mapWindowsPath(FolderOf(line));
    // The drive test comes first, so "C:APP.SGN" without a separator is also DriveAbsolute. The
    // "\\" test must come before the single "\" test, because a network path also starts with "\".
    if (line.size() >= 2 && line[1] == u':') {
        ref.form = CatalogPathForm::DriveAbsolute;
        ref.folder = folder;
    } else if (line.startsWith(QLatin1String("\\\\"))) {
        ref.form = CatalogPathForm::Network;
        ref.folder = folder;
    } else if (line.startsWith(u'/')) {
        ref.form = CatalogPathForm::Absolute;
        ref.folder = folder;
    } else if (line.startsWith(u'\\')) {
        // The drive of the base folder followed by the line's folder; there are no drives here.
        ref.form = CatalogPathForm::DriveRooted;
        ref.folder = folder;
    } else {
        ref.form = CatalogPathForm::Relative;
        ref.folder = baseFolder + folder;
    }
    // Lists written on Windows name their files in any case; the terminal side upper-cases the name anyway.
    if (ref.form != CatalogPathForm::Network) {
        const QString local = ref.folder + ref.name;
        const QString found = resolver.resolve(local);
        // The file is renamed only when the resolver found a different spelling and the line names
        // a file. The spelling found is split at its last "/", so both the folder and the name
        // take the case on disk.
        if (found != local && !ref.name.isEmpty()) {
            const qsizetype slash = found.lastIndexOf(u'/');
            ref.folder = found.left(slash + 1);
            ref.name = found.mid(slash + 1);
        }
    }
    return ref;
}

// Example: "/srv/loads/LIST.T12" gives "/srv/loads/"; a path without any "/" gives an empty
// folder, which means the current one.
QString catalogBaseFolder(const QString& listPath)
{
    // A local path: only "/" separates.
    return listPath.left(listPath.lastIndexOf(u'/') + 1);
}

bool catalogSuitsTerminal(const QString& listPath, const QString& productCode, XListRule rule)
{
    const QString upper = Cp1252::toUpper(listPath);
    // Example: "loads/list.t12" upper-cases to end in "T12" and suits only that product code. An
    // empty product code never suits, although AnyX still accepts any path ending in "X".
    if (rule == XListRule::AnyX && upper.endsWith(u'X'))
        return true;
    return !productCode.isEmpty() && upper.right(3) == productCode;
}

// The member is a reference, so a reader passed in must outlive this object.
CatalogListReader::CatalogListReader(FileReader* reader) : m_reader(reader ? *reader : PlainFileReader::standard()) {}

bool CatalogListReader::OpenTextFileForRead(const QString& path)
{
    // Closing first means a failed open leaves the reader closed, with no buffer from an earlier
    // list.
    CloseTextFile();
    FileReadResult read = m_reader.read(path, MaxFileSize);
    if (read.status != FileReadStatus::Read)
        return false;
    m_buffer = std::move(read.bytes);
    m_open = true;
    return true;
}

int CatalogListReader::nextByte()
{
    if (m_pos >= m_buffer.size())
        return -1;
    // The byte is returned as 0 to 255, so -1 can only mean the end of the buffer.
    return static_cast<unsigned char>(m_buffer.at(m_pos++));
}

void CatalogListReader::ReadTextLine(QString& line)
{
    line.clear();
    if (!m_open)
        return;
    QByteArray bytes;
    for (;;) {
        const int b = nextByte();
        if (b < 0 || b == '\n')
            break;
        // A CR followed by LF counts as one line end. Any other byte after the CR is given back.
        // At the end of the buffer nextByte did not advance, so nothing needs to be given back.
        if (b == '\r') {
            const int after = nextByte();
            if (after >= 0 && after != '\n')
                --m_pos; // the byte stays for the next line
            break;
        }
        // Bytes past the limit are still read but dropped, so the next line starts after the real
        // end of this one.
        if (bytes.size() < MaxLineLength)
            bytes.append(static_cast<char>(b));
    }
    line = Cp1252::decode(bytes);
}

bool CatalogListReader::AtEndOfStream()
{
    // The list is read whole when it opens.
    return !m_open || m_pos >= m_buffer.size();
}

void CatalogListReader::CloseTextFile()
{
    m_open = false;
    m_buffer.clear();
    m_pos = 0;
}

bool forEachListLine(CatalogListReader& reader, const CatalogLineAction& onDirectory, const CatalogLineAction& onFile)
{
    QString line;
    // The walk stops at the first empty line, which is also what the end of the file reads as. The
    // first action that answers false ends the walk.
    for (reader.ReadTextLine(line); !line.isEmpty(); reader.ReadTextLine(line)) {
        switch (classifyCatalogLine(line)) {
        case CatalogLineKind::End:
        case CatalogLineKind::Comment:
            break;
        case CatalogLineKind::Directory:
            if (!onDirectory(line))
                return false;
            break;
        case CatalogLineKind::File:
            if (!onFile(line))
                return false;
            break;
        }
    }
    return true;
}

} // namespace jvz
