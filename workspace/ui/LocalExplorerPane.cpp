/*
 * Runs a local file explorer made of a drive and folder tree, a file list, a path combo of visited
 * folders, a type filter combo and a name filter. User actions come in through view signals and
 * the event filter and mostly end in TreeView1_NodeClick. That method selects a node, rereads its
 * children and lists its folder through MajListeFichiers; the root node shows the drives instead.
 * Folder reads go through m_reads, which can give way to a newer read, so only the newest read
 * fills the list. Nothing is read until start, which runs once on the window's first Show, and the
 * hooks' busy() holds back navigation while a nested wait runs.
 */
#include "LocalExplorerPane.h"

#include "core/AppSettings.h"
#include "core/CaseLookup.h"
#include "core/MBLanguages.h"
#include "core/MbWorkFile.h"
#include "core/ProgramInfo.h"
#include "platform/Notifier.h"
#include "workspace/FavouritePaths.h"
#include "workspace/LocalListing.h"
#include "workspace/ProductCodes.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace jvz {

LocalExplorerPane::LocalExplorerPane(const Controls& widgets, VolumeSource* volumes, const AppSettings& settings,
                                     MBLanguages& language, IconLookup icons, Hooks queries, QObject* parent)
    : QObject(parent), m_w(widgets), m_volumeSource(volumes), m_settings(settings), m_language(language),
      m_queries(std::move(queries)), m_list(icons), m_tree(icons), m_path(icons)
{
    // Without a caller's volume source the pane owns a system one, so m_volumeSource is set for
    // every later call.
    if (!m_volumeSource) {
        m_ownVolumes = std::make_unique<SystemVolumeSource>();
        m_volumeSource = m_ownVolumes.get();
    }
    setObjectName(QStringLiteral("LocalExplorerPane"));
    // This is a first caption only; BuildDriveTree replaces it with driveViewText once the drives
    // are read.
    m_tree.setRootText(label("MyComputer"));

    m_w.tree->setModel(&m_tree);
    m_w.tree->setHeaderHidden(true);
    m_w.tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // m_selecting keeps a selection made by code from being handled again as a click.
    connect(m_w.tree, &QTreeView::clicked, this, [this](const QModelIndex& i) {
        if (!m_selecting && !busy())
            TreeView1_NodeClick(i);
    });
    // This carries keyboard navigation in the tree; see onTreeCurrentChanged for why mouse
    // selections are left to the click.
    connect(m_w.tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onTreeCurrentChanged(current); });
    connect(m_w.tree, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        if (!busy())
            TreeView1_Collapse(i);
    });
    connect(m_w.tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit treeMenuAsked(m_w.tree->viewport()->mapToGlobal(pos)); });
    // The filter handles F5 and the Shift favourite keys on the tree, and drops keys while busy.
    m_w.tree->installEventFilter(this);

    // A header click turns the order round (ListView1_ColumnClick); the view must not sort by itself, or
    // attaching the model would sort it by the header's default (descending) order.
    m_w.list->setSortingEnabled(false);
    m_w.list->setModel(&m_list);
    // The model is put in name order once here, and the header's indicator is set to match it.
    m_list.sort(LocalListModel::NameColumn, Qt::AscendingOrder);
    m_w.list->setRootIsDecorated(false);
    m_w.list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_w.list->setUniformRowHeights(true); // a folder of thousands of files stays quick to lay out
    m_w.list->header()->setSectionsClickable(true);
    m_w.list->header()->setSortIndicatorShown(true);
    m_w.list->header()->setSortIndicator(LocalListModel::NameColumn, Qt::AscendingOrder);
    // A click on any column's header toggles the name order; ListView1_ColumnClick ignores which
    // section was clicked.
    connect(m_w.list->header(), &QHeaderView::sectionClicked, this, &LocalExplorerPane::ListView1_ColumnClick);
    connect(m_w.list, &QAbstractItemView::doubleClicked, this, [this] {
        if (!busy())
            OpenListItem();
    });
    m_w.list->installEventFilter(this);

    m_w.pathCombo->setModel(&m_path);
    // activated is emitted only for a user's pick, so setCurrentIndex calls made by the pane never
    // navigate.
    connect(m_w.pathCombo, &QComboBox::activated, this, [this] {
        if (!busy())
            ImageCombo1_Click();
    });

    // The type combo is editable so a pattern can be typed, and NoInsert keeps typed patterns out
    // of its item list.
    if (!m_w.typeCombo->isEditable())
        m_w.typeCombo->setEditable(true);
    m_w.typeCombo->setInsertPolicy(QComboBox::NoInsert);
    // currentTextChanged fires on every keystroke and on picks, so each edit relists the folder;
    // activated follows only picks.
    connect(m_w.typeCombo, &QComboBox::currentTextChanged, this, [this] { Combo2_Change(); });
    connect(m_w.typeCombo, &QComboBox::activated, this, [this] { Combo2_Click(); });
    m_w.typeCombo->installEventFilter(this);
    // Focus and key events of an editable combo go to its line edit, so that edit is watched as
    // well.
    m_typeEdit = m_w.typeCombo->lineEdit();
    if (m_typeEdit)
        m_typeEdit->installEventFilter(this);
    connect(m_w.filter, &QLineEdit::textChanged, this, [this] { Filter_Change(); });
    m_w.filter->installEventFilter(this);

    // Dragging from the list is automatic again 250 ms after a selection change, and once after creation.
    m_dragTimer = new QTimer(this);
    m_dragTimer->setObjectName(QStringLiteral("TimerDragNDrop"));
    m_dragTimer->setInterval(250);
    connect(m_dragTimer, &QTimer::timeout, this, [this] {
        m_dragTimer->stop();
        m_w.list->setDragEnabled(true);
    });
    // The first run enables dragging 250 ms after creation; suspendDrag restarts the same timer
    // later.
    m_dragTimer->start();
}

// The models go with the pane; the views and the combo notice it and hold no dangling model.
LocalExplorerPane::~LocalExplorerPane() = default;

QString LocalExplorerPane::label(const char* key) const
{
    return m_language.GetFormLabel(QLatin1String(key));
}

bool LocalExplorerPane::busy() const
{
    return m_queries.busy();
}

QStringList LocalExplorerPane::filterItems() const
{
    QStringList items;
    for (int i = 0; i < m_w.typeCombo->count(); ++i)
        items.append(m_w.typeCombo->itemText(i));
    return items;
}

void LocalExplorerPane::setCountText(const QString& text)
{
    // Both setters emit the count and size texts together, so a receiver always gets the current
    // pair.
    m_countText = text;
    emit statusChanged(m_countText, m_sizeText);
}

void LocalExplorerPane::setSizeText(const QString& text)
{
    m_sizeText = text;
    emit statusChanged(m_countText, m_sizeText);
}

void LocalExplorerPane::setFolderStatus(const QString& text)
{
    emit folderCaptionChanged(text);
}

void LocalExplorerPane::writeCount(CountFormat format)
{
    setCountText(objectCountText(m_list.rowCount(), format, label("ObjectFound")));
}

QModelIndex LocalExplorerPane::selectedNode() const
{
    return m_w.tree->currentIndex();
}

bool LocalExplorerPane::showsRoot() const
{
    // With no current index, the pane counts as showing the drive view.
    const QModelIndex node = selectedNode();
    return !node.isValid() || m_tree.isRoot(node);
}

void LocalExplorerPane::selectNode(const QModelIndex& node)
{
    // While m_selecting is set, the currentChanged and clicked handlers do nothing, so a selection
    // made by code is not opened twice.
    m_selecting = true;
    m_w.tree->setCurrentIndex(node);
    m_selecting = false;
}

// While a mouse button is held, currentChanged comes from the press; the clicked signal on release
// then opens the node once.
void LocalExplorerPane::onTreeCurrentChanged(const QModelIndex& current)
{
    // A mouse press is handled by the click that follows; keys select at once.
    if (m_selecting || !current.isValid() || QGuiApplication::mouseButtons() != Qt::NoButton || busy())
        return;
    TreeView1_NodeClick(current);
}

void LocalExplorerPane::setCurrentFolder(const QByteArray& native)
{
    const QString folder = displayPath(native);
    // The native bytes are always stored, but currentFolderChanged is emitted only when the shown
    // path text changes.
    m_currentNative = native;
    if (folder == m_currentFolder)
        return;
    m_currentFolder = folder;
    emit currentFolderChanged(m_currentFolder);
}

void LocalExplorerPane::startOnFirstShow(QWidget* window)
{
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

void LocalExplorerPane::start()
{
    if (m_started)
        return;
    // The steps run in order: read the volumes, build the tree from them, select and expand the
    // root, list the drives, then try the start path. The start path is the root's text, and
    // OpenStartPath acts on it only if it begins with '/'.
    m_started = true;
    MajListeLecteurs();
    BuildDriveTree();
    selectNode(m_tree.rootIndex());
    m_w.tree->expand(m_tree.rootIndex()); // the drives in view from the start
    ShowDrivesInList();
    writeCount(CountFormat::Grouped);
    OpenStartPath(m_tree.data(m_tree.rootIndex()).toString());
}

void LocalExplorerPane::MajListeLecteurs()
{
    // The volume list is read fresh on each call, and the drive entries include the configured
    // remote directory.
    m_volumes = m_volumeSource->volumes();
    m_drives = driveEntries(m_volumes, m_settings.gRemoteDirectory, DriveLabels::from(m_language));
}

void LocalExplorerPane::BuildDriveTree()
{
    // The tree and the path combo are both rebuilt from m_drives, so MajListeLecteurs must run
    // first. Index 0 of the path combo is the drive view entry.
    m_tree.setRootText(driveViewText());
    m_tree.setDrives(m_drives);
    m_path.setDrives(driveViewText(), m_drives);
    m_w.pathCombo->setCurrentIndex(0);
}

void LocalExplorerPane::translate()
{
    m_tree.setRootText(driveViewText());
    m_path.setRootText(driveViewText());
}

void LocalExplorerPane::ShowDrivesInList()
{
    m_reads.supersedeLists(); // a folder still being read never replaces the drives
    m_list.showDrives(m_drives);
    m_w.list->resizeColumnToContents(LocalListModel::NameColumn); // drive names are never cut
    m_w.list->clearSelection();
    emit listingChanged(LocalListingChange::Shown);
}

// Only one pass of the loop below runs at a time. A click that comes in during a folder read is
// stored in m_pendingNode and supersedes that read. The loop then takes the stored node up. For
// example, a click on A starts reading A, and during the wait B is clicked. MajListeFichiers for A
// returns without showing anything, and the loop goes on with B. A nested click when no read is
// waiting is dropped.
void LocalExplorerPane::TreeView1_NodeClick(const QModelIndex& node)
{
    if (!node.isValid())
        return;
    if (m_inNodeClick) {
        // A click while a folder is being read: that read gives way, and this node is shown once it has.
        if (m_reads.waiting() > 0) {
            m_pendingNode = node;
            m_reads.supersedeLists();
        }
        return;
    }
    m_inNodeClick = true;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // A persistent index stays valid while refreshChildren changes the model, and turns invalid if
    // its node is removed, which ends the loop.
    QPersistentModelIndex next(node);
    while (next.isValid()) {
        const QModelIndex current = next;
        // This is cleared before each pass, so only a click made during that pass leads to another
        // pass.
        m_pendingNode = QPersistentModelIndex();
        selectNode(current);
        RefreshNode(current);
        m_w.tree->expand(current);
        ShowNodeContents(current);
        next = m_pendingNode;
    }
    QGuiApplication::restoreOverrideCursor();
    m_inNodeClick = false;
}

void LocalExplorerPane::TreeView1_Collapse(const QModelIndex&)
{
    // The expand inside the node click loop must not trigger a relist; any other collapse shows
    // the selected node's contents again.
    if (m_inNodeClick)
        return;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    ShowNodeContents(selectedNode());
    QGuiApplication::restoreOverrideCursor();
}

void LocalExplorerPane::RefreshNode(const QModelIndex& node)
{
    if (!node.isValid())
        return;
    // The root has no folder to reread, so only the current folder is cleared; other nodes reread
    // their children.
    if (m_tree.isRoot(node)) {
        setCurrentFolder({});
        return;
    }
    m_tree.refreshChildren(node);
}

void LocalExplorerPane::RefreshSelectedNode()
{
    RefreshNode(selectedNode());
}

void LocalExplorerPane::ShowNodeContents(const QModelIndex& node)
{
    // Opening is emitted even when the node turns out to be invalid.
    emit listingChanged(LocalListingChange::Opening);
    if (!node.isValid())
        return;
    // TrimPathCombo runs before MajListeFichiers adds this folder's entries to the path combo.
    if (!m_tree.isRoot(node)) {
        setCurrentFolder(m_tree.nativeFolderOf(node));
        setFolderStatus(m_currentFolder);
        TrimPathCombo();
        MajListeFichiers(m_currentNative);
        return;
    }
    // The root path reads the volumes again and rebuilds the tree, so drives added or removed
    // since the last read show up.
    setCurrentFolder({});
    setFolderStatus(QString());
    m_w.pathCombo->setCurrentIndex(0);
    MajListeLecteurs();
    BuildDriveTree();
    ShowDrivesInList();
    writeCount(CountFormat::Grouped);
    ShowLocalSelectionSize();
}

void LocalExplorerPane::RefreshLocalTree()
{
    const QModelIndex s = selectedNode();
    // With no selection, the root is reopened; any node that is not a drive is simply opened
    // again.
    if (!s.isValid() || m_tree.kindOf(s) != LocalItemKind::Drive) {
        TreeView1_NodeClick(s.isValid() ? s : m_tree.rootIndex());
        return;
    }
    // A drive that was withdrawn since the tree was built takes the tree back to the root.
    const QString drive = m_tree.folderOf(s);
    // A drive counts as present when its tree path equals a volume's path in a freshly read volume
    // list.
    for (const VolumeInfo& v : m_volumeSource->volumes()) {
        if (v.path == drive) {
            TreeView1_NodeClick(s);
            return;
        }
    }
    TreeView1_NodeClick(m_tree.rootIndex());
}

void LocalExplorerPane::GoToTypedPath(const QString& text)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The favourites keep the drive view under its stored name, whatever the language.
    if (text == FavouritePaths::kMyComputer || text == m_tree.data(m_tree.rootIndex()).toString()) {
        // Either name selects the root, so a stored favourite works after the language changes.
        selectNode(m_tree.rootIndex());
    } else if (text.startsWith(QLatin1Char('/'))) {
        // An absolute path is opened level by level, and TreeView1_NodeClick then shows whatever
        // node ends up selected. For any other text the current node is shown again.
        OpenPathInTree(text);
    }
    // A relative path names no folder here: it is never taken from the working folder.
    TreeView1_NodeClick(selectedNode());
    QGuiApplication::restoreOverrideCursor();
}

ListingOptions LocalExplorerPane::listingOptions() const
{
    // The options are built from the widgets' current state on each read, so a read always uses
    // the filters as they are now.
    ListingOptions options;
    options.typePattern = m_w.typeCombo->currentText();
    options.namePattern = m_w.filter->text();
    options.filterItems = filterItems();
    options.productCode = m_queries.productCode();
    return options;
}

void LocalExplorerPane::MajListeFichiers(const QByteArray& folder)
{
    bool superseded = false;
    const FolderListing listing = m_reads.listFolder(folder, listingOptions(), &superseded);
    // The return comes before the list is touched, so a read that gave way never overwrites the
    // newer folder's rows.
    if (superseded)
        return; // a newer read shows its own folder
    m_list.showFolder(folder, listing.entries);
    m_w.list->clearSelection();
    m_w.list->setCurrentIndex({});
    emit listingChanged(LocalListingChange::Shown);
    writeCount(CountFormat::Grouped);
    // An unreadable folder still shows its rows and count, but the size text is replaced by a
    // message.
    if (listing.readable)
        ShowLocalSelectionSize();
    else
        setSizeText(label("MSG_FolderUnreadable"));

    const QString shown = displayPath(folder);
    // A negative row leaves the path combo's current entry unchanged.
    const int row = m_path.addFolderEntries(shown, volumeHolding(m_volumes, shown));
    if (row >= 0)
        m_w.pathCombo->setCurrentIndex(row);
}

void LocalExplorerPane::ShowLocalSelectionSize()
{
    ShowLocalSelectionSize(m_currentFolder);
}

void LocalExplorerPane::ShowLocalSelectionSize(const QString& folder)
{
    // An empty folder stands for the drive view, where no size is shown.
    if (folder.isEmpty()) {
        setSizeText(QString());
        return;
    }
    qint64 totalKb = 0;
    // Every listed row is counted, not only the selected ones. Rows reporting a negative size are
    // left out of the total, which is given in KB.
    for (int row = 0; row < m_list.rowCount(); ++row) {
        const qint64 size = m_list.size(row);
        if (size >= 0)
            totalKb += sizeInKb(size);
    }
    setSizeText(selectionSizeText(totalKb, m_volumeSource->diskSpace(folder), SizeLabels::from(m_language)));
}

void LocalExplorerPane::ListView1_ColumnClick(int)
{
    // The column argument is ignored: every header click reverses the name order.
    m_list.toggleSortOrder();
    m_w.list->header()->setSortIndicator(LocalListModel::NameColumn, m_list.sortOrder());
}

void LocalExplorerPane::OpenListItem()
{
    const QModelIndexList selected = m_w.list->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // Of several selected rows, the lowest is opened; for rows 7, 3 and 5 that is row 3.
    int row = INT_MAX;
    for (const QModelIndex& i : selected)
        row = qMin(row, i.row());
    const QString path = m_list.fullPath(row);
    const QByteArray native = m_list.nativePath(row);
    const QString key = m_list.imageKey(row);
    const LocalItemKind kind = m_list.kind(row);

    // The trailing slash is dropped so that lstat tests a link itself rather than its target. The
    // size check keeps "/" as it is.
    QByteArray probe = native;
    if (probe.size() > 1 && probe.endsWith('/'))
        probe.chop(1);
    struct stat st {};
    if (::lstat(probe.constData(), &st) != 0) {
        // Gone since the list was filled: the refresh drops it; there is nothing left to open.
        RefreshLocalTree();
        emit beepAsked();
        return;
    }
    switch (kind) {
    // A drive is looked up among the root's children by its path; if it is not there, nothing
    // happens.
    case LocalItemKind::Drive: {
        const QModelIndex node = m_tree.childWithPath(m_tree.rootIndex(), path);
        if (node.isValid())
            TreeView1_NodeClick(node);
        return;
    }
    case LocalItemKind::Folder: {
        // The lookup goes in three steps: the selected node's children, then those children
        // reread, then a search of the whole tree.
        QModelIndex node = m_tree.childWithPath(selectedNode(), path);
        if (!node.isValid()) {
            m_tree.refreshChildren(selectedNode());
            node = m_tree.childWithPath(selectedNode(), path);
        }
        if (!node.isValid())
            node = m_tree.findFolder(path); // the list shows a folder other than the selected node's
        if (node.isValid())
            TreeView1_NodeClick(node);
        return;
    }
    // A folder link is followed through OpenFolderShortcut instead of being looked up in the tree.
    case LocalItemKind::FolderLink:
        probe = native;
        if (probe.endsWith('/'))
            probe.chop(1);
        OpenFolderShortcut(probe);
        return;
    case LocalItemKind::File:
        if (key == QLatin1String("CatFile"))
            return; // an unmarked catalogue list opens nothing
        // The fifth field is the text in column 0 of the row.
        emit fileOpenAsked({path, native, m_list.data(m_list.index(row, 0)).toString(), m_currentFolder, key});
        return;
    case LocalItemKind::Root:
        return;
    }
}

void LocalExplorerPane::OpenPathInTree(const QString& text)
{
    QString path;
    // Empty fields after the first are skipped, so doubled slashes collapse. For example,
    // "/usr//local" opens "/", then "/usr/", then "/usr/local/"; the leading empty field gives
    // "/".
    const QStringList fields = text.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0 && fields.at(i).isEmpty())
            continue;
        path += fields.at(i) + QLatin1Char('/');
        OpenFolderInTree(path);
    }
}

void LocalExplorerPane::OpenFolderShortcut(const QByteArray& linkPath)
{
    // realpath resolves the whole chain of links and returns memory from malloc, which is released
    // with free right after it is copied.
    char* resolved = ::realpath(linkPath.constData(), nullptr);
    if (!resolved)
        return; // a dangling link opens nothing
    const QByteArray target(resolved);
    std::free(resolved);
    struct stat st {};
    // stat follows the link, so the test is on the target, and only a directory target is opened.
    if (::stat(target.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return; // a link to a file is not followed
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    OpenPathInTree(displayPath(target));
    TreeView1_NodeClick(selectedNode());
    QGuiApplication::restoreOverrideCursor();
}

void LocalExplorerPane::LocalBackFolder()
{
    // Back is emitted first, even when nothing follows because the drive view is already shown.
    emit listingChanged(LocalListingChange::Back);
    const QModelIndex s = selectedNode();
    if (!s.isValid() || m_tree.isRoot(s))
        return;
    const QModelIndex parent = s.parent();
    // When the parent is the root, the drive view is shown directly from the stored drives,
    // without reading the volumes again as ShowNodeContents does.
    if (!m_tree.isRoot(parent)) {
        TreeView1_NodeClick(parent);
        return;
    }
    setCurrentFolder({});
    setFolderStatus(QString());
    TrimPathCombo();
    m_w.pathCombo->setCurrentIndex(0);
    selectNode(m_tree.rootIndex());
    ShowDrivesInList();
    writeCount(CountFormat::Grouped);
    ShowLocalSelectionSize();
}

void LocalExplorerPane::ImageCombo1_Click()
{
    // An empty key marks the drive view entry.
    const QString key = m_path.keyAt(m_w.pathCombo->currentIndex());
    if (key.isEmpty()) {
        // "My Computer": the drives, as a click on the tree's root shows them.
        TrimPathCombo();
        TreeView1_NodeClick(m_tree.rootIndex());
        return;
    }
    OpenFolderInTree(key);
}

void LocalExplorerPane::OpenFolderInTree(const QString& path)
{
    TrimPathCombo();
    const QModelIndex node = m_tree.findFolder(path);
    // A folder that is found is opened and then expanded.
    if (node.isValid()) {
        TreeView1_NodeClick(node);
        m_w.tree->expand(node);
        return;
    }
    // A path that is not in the tree only updates the status. The count stays that of the current
    // list, and the size is computed for this path's disk.
    setFolderStatus(path);
    writeCount(CountFormat::Grouped);
    ShowLocalSelectionSize(path);
}

void LocalExplorerPane::TrimPathCombo()
{
    m_path.trimFolders();
}

void LocalExplorerPane::OpenStartPath(const QString& path)
{
    // Names are looked up among the drive view's items: the first level is a drive path, the later ones the
    // folders below it. Only drives are opened from the drive view.
    const QStringList fields = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A relative path is ignored. Otherwise the path is opened one level at a time: "/usr/share"
    // opens "/", then "/usr/", then "/usr/share/".
    if (!path.startsWith(QLatin1Char('/')))
        return;
    QString current = QStringLiteral("/");
    OpenFolderInTree(current);
    for (const QString& f : fields) {
        current += f + QLatin1Char('/');
        OpenFolderInTree(current);
    }
}

void LocalExplorerPane::relistForFilters(CountFormat format)
{
    // The list is cleared first, so a read that gives way leaves it empty, with the count and size
    // texts unchanged.
    m_list.clear();
    setFolderStatus(m_currentFolder);
    if (!listCurrentFolder())
        return;
    writeCount(format);
    ShowLocalSelectionSize();
}

bool LocalExplorerPane::listCurrentFolder()
{
    // Unlike MajListeFichiers, this leaves the path combo and the current index alone.
    const QByteArray folder = m_currentNative;
    bool superseded = false;
    const FolderListing listing = m_reads.listFolder(folder, listingOptions(), &superseded);
    if (superseded)
        return false; // a newer read shows its own folder
    m_list.showFolder(folder, listing.entries);
    m_w.list->clearSelection();
    emit listingChanged(LocalListingChange::Shown);
    return true;
}

void LocalExplorerPane::LoadCatalogFilters(ProductCodeTable& products, Notifier& notifier)
{
    QStringList lines;
    // The file name is resolved in any letter case. If it cannot be opened, an empty line list is
    // loaded.
    const QString path = resolvePathAnyCase(m_settings.gProgramFolder + QLatin1Char('/') + m_settings.gCataExtFile);
    MbWorkFile file(&notifier);
    // Reading stops at the first read error or when EndFile reports the end.
    if (file.OpenFile(path) == 0) {
        QString line;
        while (true) {
            if (file.ReadNextLine(line) != 0)
                break;
            if (file.EndFile())
                break;
            lines.append(line);
        }
        file.CloseFile();
    }
    const CatalogFilterLoad load = jvz::LoadCatalogFilters(lines, products);
    for (const QString& code : load.duplicates)
        notifier.message(label("MSG_DuplicateProductCode").replace(QStringLiteral("%ext%"), code),
                         QLatin1String(kProgramTitle), MessageIcon::Exclamation, MessageButtons::Ok, m_window);
    // Each duplicate product code gets its own message before the combo is refilled.
    QComboBox* combo = m_w.typeCombo;
    combo->clear();
    for (const QString& item : load.filterItems) {
        combo->addItem(item);
        // The product code is the item text after its first two characters, and a known code gives
        // its description as the item's tooltip.
        const QString code = item.mid(2);
        if (products.contains(code))
            combo->setItemData(combo->count() - 1, products.text(code), Qt::ToolTipRole);
    }
    // The saved selection wins; without one, the first item's text is used.
    combo->setEditText(!m_settings.gSelection.isEmpty() ? m_settings.gSelection : combo->itemText(0));
}

void LocalExplorerPane::Combo2_Change()
{
    emit listingChanged(LocalListingChange::FiltersEdited);
    // Before start and at the drive view only the signal goes out, since the drives do not depend
    // on the filters.
    if (!m_started || showsRoot())
        return; // the drive view does not depend on the filters
    relistForFilters(CountFormat::Plain);
}

void LocalExplorerPane::Filter_Change()
{
    Combo2_Change();
}

void LocalExplorerPane::Combo2_Click()
{
    // The pick already relisted through the text change; what is left are the commands.
    emit listingChanged(LocalListingChange::FilterPicked);
}

void LocalExplorerPane::Combo2_LostFocus()
{
    // The type pattern is set to "*" only when both the type pattern and the name filter are
    // empty.
    if (m_w.filter->text().isEmpty() && m_w.typeCombo->currentText().isEmpty())
        m_w.typeCombo->setCurrentText(QStringLiteral("*"));
}

void LocalExplorerPane::suspendDrag()
{
    // Each call restarts the timer, so dragging comes back 250 ms after the last call.
    m_w.list->setDragEnabled(false);
    m_dragTimer->start();
}

bool LocalExplorerPane::eventFilter(QObject* watched, QEvent* event)
{
    // Only the first Show starts the pane; the filter on the window is removed at once, and the
    // event still goes on to the window.
    if (watched == m_window && event->type() == QEvent::Show && !m_started) {
        m_window->removeEventFilter(this);
        start();
        return QObject::eventFilter(watched, event);
    }
    const bool isCombo2 = watched == m_w.typeCombo || watched == m_typeEdit;
    // Select-all is queued so it runs after the press that gave the focus has placed the cursor.
    if (event->type() == QEvent::FocusIn && (isCombo2 || watched == m_w.filter)) {
        QLineEdit* edit = watched == m_w.filter ? m_w.filter : m_typeEdit;
        if (edit)
            QTimer::singleShot(0, edit, &QLineEdit::selectAll); // after the click that gave the focus
    } else if (event->type() == QEvent::FocusOut && watched == m_w.typeCombo) {
        Combo2_LostFocus();
    } else if (event->type() == QEvent::KeyPress && (watched == m_w.tree || watched == m_w.list) && busy()) {
        // Returning false passes the key on to the view while a nested wait runs.
        return false; // a nested wait runs: the keys' commands wait for it to end
    } else if (event->type() == QEvent::KeyPress && watched == m_w.tree) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        // Shift+Insert, Shift+Delete and Shift+F go to the favourites through signals; returning
        // true keeps the tree from handling these keys itself.
        if (shift && key->key() == Qt::Key_Insert) {
            emit addFavouriteAsked();
            return true;
        }
        if (shift && key->key() == Qt::Key_Delete) {
            emit removeFavouriteAsked();
            return true;
        }
        if (shift && key->key() == Qt::Key_F) {
            emit favouritesFocusAsked();
            return true;
        }
        // F5 opens the selected node again, which rereads its children and its listing.
        if (key->key() == Qt::Key_F5) {
            TreeView1_NodeClick(selectedNode());
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && watched == m_w.list) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter opens the selected item, and Ctrl+B goes back a folder; both keys are consumed.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OpenListItem();
            return true;
        }
        if (key->key() == Qt::Key_B && (key->modifiers() & Qt::ControlModifier)) {
            LocalBackFolder();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace jvz
