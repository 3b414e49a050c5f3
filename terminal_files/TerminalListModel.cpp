/*
 * Turns FTP directory entries into table rows and serves them to Qt views in name, size and date
 * columns. terminalListRows decodes, filters and dedupes the entries, and picks each row's image
 * key. setRows then swaps the whole row list inside a model reset. data() serves display text plus
 * custom roles for the image key, the folder flag and the byte size. Dragging rows exports their
 * display names as newline-joined UTF-8 under the model's own MIME type.
 */
#include "terminal_files/TerminalListModel.h"

#include "core/CatalogExtension.h"
#include "core/Cp1252.h"

#include <QFile>
#include <QMimeData>
#include <QSet>
#include <limits>
#include <sys/stat.h>

namespace jvz {

qint64 listedBytes(quint64 size)
{
    // A size beyond qint64 becomes -1 rather than wrapping negative.
    return size > quint64(std::numeric_limits<qint64>::max()) ? -1 : qint64(size);
}

QString sizeInKbText(quint64 size)
{
    // Bytes are rounded up to whole Kb, and zero still shows 1: 1024 gives 1, 1025 gives 2. The
    // trailing spaces are part of the text.
    const quint64 kb = size == 0 ? 1 : (size - 1) / 1024 + 1;
    return QString::number(kb) + QStringLiteral(" Kb   ");
}

QString terminalDateText(const QDateTime& lastWrite)
{
    // An invalid time gives empty text; otherwise day/month/year followed by hours:minutes.
    if (!lastWrite.isValid())
        return QString();
    return lastWrite.date().toString(QStringLiteral("dd/MM/yyyy")) + u' ' +
           lastWrite.time().toString(QStringLiteral("hh:mm"));
}

bool isLocalFolderShortcut(const QString& localFolder, const QString& name)
{
    // Empty names, "." and "..", and names with '/' or NUL are never looked up, so the path stays
    // inside the folder.
    if (localFolder.isEmpty() || name.isEmpty() || name.contains(u'/') || name == QLatin1String(".") ||
        name == QLatin1String("..") || name.contains(QChar(0)))
        return false;
    const QByteArray path =
        QFile::encodeName(localFolder.endsWith(u'/') ? localFolder + name : localFolder + u'/' + name);
    struct stat st {};
    // Only stat: the entry is never opened, whatever it is.
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return false;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString terminalImageKey(const QString& name, bool isDirectory, const TerminalImageRules& rules)
{
    if (isDirectory)
        return QStringLiteral("ClsFolder");
    const QString upper = Cp1252::toUpper(name);
    // ".LNK" may appear anywhere in the upper-cased name, and the shortcut test runs only when a
    // callback is set.
    if (upper.contains(QLatin1String(".LNK")) && rules.isFolderShortcut && rules.isFolderShortcut(name))
        return QStringLiteral("RacFolder");
    if (upper.contains(QLatin1String("DESCRIPTOR.XML")))
        return QStringLiteral("RacFolder");
    // The catalogue key uses everything after the first dot: "A.B.TXT" gives "B.TXT", and a name
    // without a dot is used whole.
    const qsizetype dot = name.indexOf(u'.');
    return catalogueImageKey(rules.catalogFilterItems, dot < 0 ? name : name.mid(dot + 1));
}

QString terminalRowText(const QString& listedName)
{
    // Text ends at the first NUL and is trimmed, matching how rows' display names are built.
    const qsizetype nul = listedName.indexOf(QChar(0));
    return (nul < 0 ? listedName : listedName.left(nul)).trimmed();
}

QList<TerminalListRow> terminalListRows(const QList<FtpFileEntry>& entries, const TerminalImageRules& rules,
                                        QStringList* dropped)
{
    QList<TerminalListRow> rows;
    QSet<QString> seen;
    for (const FtpFileEntry& entry : entries) {
        // Three forms are kept: the whole decoded name to send back, the name cut at NUL for
        // filtering and the icon, and the trimmed name for display.
        const QString whole = Cp1252::decode(entry.name);
        const qsizetype nul = whole.indexOf(QChar(0));
        const QString listed = nul < 0 ? whole : whole.left(nul);
        if (listed == QLatin1String("TERMINAL.CNF") || listed == QLatin1String(".") || listed == QLatin1String(".."))
            continue;
        const QString name = listed.trimmed();
        if (name.isEmpty())
            continue;
        // Such a name would reach outside the folder it is fetched into.
        if (name.contains(u'/') || name.contains(u'\\') || name == QLatin1String(".") || name == QLatin1String("..")) {
            if (dropped)
                dropped->append(name);
            continue;
        }
        // Duplicates are judged on the whole listed name, and only the first is kept.
        if (seen.contains(whole))
            continue;
        seen.insert(whole);
        TerminalListRow row;
        row.name = name;
        row.listedName = whole;
        row.isFolder = entry.isDirectory;
        row.imageKey = terminalImageKey(listed, entry.isDirectory, rules);
        row.size = entry.size;
        // Folders get no size text.
        if (row.imageKey != QLatin1String("ClsFolder"))
            row.sizeText = sizeInKbText(entry.size);
        row.dateText = terminalDateText(entry.lastWrite);
        rows.append(row);
    }
    return rows;
}

TerminalListModel::TerminalListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TerminalListModel::setRows(QList<TerminalListRow> rows)
{
    // A reset rather than row inserts, so views drop all indexes and selections of the old rows.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TerminalListModel::clear()
{
    setRows({});
}

void TerminalListModel::setHeaders(const QStringList& headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TerminalListModel::setIconProvider(std::function<QIcon(const QString&)> provider)
{
    m_icons = std::move(provider);
    // Only the name column's icons change, so only that column is signalled.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, NameColumn), index(int(m_rows.size()) - 1, NameColumn), {Qt::DecorationRole});
}

int TerminalListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TerminalListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TerminalListModel::data(const QModelIndex& index, int role) const
{
    // Views ask with invalid indexes too: no row, no data, no warning.
    if (!index.isValid() || index.parent().isValid() || index.row() >= m_rows.size())
        return {};
    const TerminalListRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case NameColumn:
            return row.name;
        case SizeColumn:
            return row.sizeText;
        case DateColumn:
            return row.dateText;
        }
        return {};
    case Qt::DecorationRole:
        if (index.column() == NameColumn && m_icons)
            return m_icons(row.imageKey);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case ImageKeyRole:
        return row.imageKey;
    case IsFolderRole:
        return row.isFolder;
    case SizeBytesRole:
        return QVariant::fromValue(row.size);
    }
    return {};
}

QVariant TerminalListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return section < m_headers.size() ? m_headers.at(section) : QVariant();
}

Qt::ItemFlags TerminalListModel::flags(const QModelIndex& index) const
{
    // The empty area of the view accepts drops; rows themselves only drag.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TerminalListModel::mimeTypes() const
{
    return {QString::fromLatin1(kMimeType)};
}

QMimeData* TerminalListModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList names;
    QList<int> done;
    // A selected row yields one index per column, so each row is taken once.
    for (const QModelIndex& i : indexes) {
        if (!i.isValid() || done.contains(i.row()))
            continue;
        done.append(i.row());
        names.append(m_rows.at(i.row()).name);
    }
    auto* mime = new QMimeData;
    // The trimmed display names are exported, not the names as listed.
    mime->setData(QString::fromLatin1(kMimeType), names.join(u'\n').toUtf8());
    return mime;
}

Qt::DropActions TerminalListModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

} // namespace jvz
