/*
 * Controller of the terminal pane: it binds ListView2 to a TerminalListModel, filters the list's
 * key, focus, mouse and drag events, and passes each command on to TerminalExplorer or to the
 * download and upload functions. Each command first checks the window's busy flag, and the two
 * transfers hold that flag through a BusyBracket for their whole run. The direction of a drag is
 * tracked in two flags: a press-and-move on ListView2 sets the terminal flag, the local list's
 * report sets the local flag, and the drop clears the flag it used. The class also answers
 * TerminalListWindow's queries from its hooks and widgets.
 */
#include "terminal_files/ui/TerminalExplorerView.h"

#include "core/ui/IconTable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeView>

namespace jvz {

namespace {

// A scroll area receives its drag events on its viewport, not on itself, so filters are installed
// and compared there; any other widget is used as it is.
QWidget* viewportOf(QWidget* w)
{
    if (auto* view = qobject_cast<QAbstractScrollArea*>(w))
        return view->viewport();
    return w;
}

// Walks up the parent chain: true when widget is object itself or one of its ancestors. A null
// object gives false, for example a drop whose source is in another application.
bool isWithin(QObject* object, QWidget* widget)
{
    for (QObject* o = object; o && widget; o = o->parent()) {
        if (o == widget)
            return true;
    }
    return false;
}

// Runs the window's busy bracket around one command, whatever way the command ends.
class BusyBracket {
public:
    explicit BusyBracket(std::function<void(bool)> set) : m_set(std::move(set)) { m_set(true); }
    ~BusyBracket() { m_set(false); }
    // Copying is deleted so that each call with true is followed by exactly one call with false.
    BusyBracket(const BusyBracket&) = delete;
    BusyBracket& operator=(const BusyBracket&) = delete;

private:
    std::function<void(bool)> m_set;
};

} // namespace

// m_explorer is built from m_model and this, so it relies on m_model being declared before it. The
// icon provider is set before attach hands the model to the view, and translate fills the headers
// last.
TerminalExplorerView::TerminalExplorerView(TransferContext& ctx, TerminalListSession& session,
                                           TerminalExplorerControls widgets, TerminalExplorerHooks queries,
                                           QObject* parent)
    : QObject(parent), m_ctx(ctx), m_session(session), m_w(widgets), m_queries(std::move(queries)),
      m_explorer(ctx, m_model, session, *this)
{
    m_model.setIconProvider(iconForImageKey);
    attach();
    translate();
}

TerminalExplorerView::~TerminalExplorerView() = default;

bool TerminalExplorerView::sessionProtocol() const
{
    return m_queries.sessionProtocol();
}

uint8_t TerminalExplorerView::activityAsked() const
{
    return m_queries.activityAsked();
}

QString TerminalExplorerView::filterText() const
{
    // With no filter box the listing uses "*.*", the same default that attach puts into the box.
    return m_w.combo3 ? m_w.combo3->currentText() : QStringLiteral("*.*");
}

void TerminalExplorerView::setFilterText(const QString& text)
{
    if (m_w.combo3)
        m_w.combo3->setEditText(text);
}

QStringList TerminalExplorerView::catalogFilterItems() const
{
    return m_queries.catalogFilterItems();
}

QString TerminalExplorerView::localFolder() const
{
    return m_queries.localFolder();
}

void TerminalExplorerView::showCaption(const QString& text)
{
    emit captionChanged(text);
}

void TerminalExplorerView::showAllLocalFiles()
{
    emit showAllLocalFilesAsked();
}

void TerminalExplorerView::openTerminalFile(const QString& directory, const QString& name, qint64 listedBytes)
{
    emit fileOpenAsked(directory, name, listedBytes);
}

void TerminalExplorerView::translate()
{
    // Three headers, in Column order: name, size, date.
    m_model.setHeaders(
        {m_ctx.label("TerminalListName"), m_ctx.label("TerminalListSize"), m_ctx.label("TerminalListDate")});
}

// Every control is optional: each part is wired only when its widget was given, so a window with
// no filter box or drop targets still gets a working list.
void TerminalExplorerView::attach()
{
    if (QTreeView* view = m_w.listView2) {
        view->setModel(&m_model);
        view->setRootIsDecorated(false);
        view->setItemsExpandable(false);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setDragEnabled(true);
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->setDefaultDropAction(Qt::CopyAction);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->header()->setStretchLastSection(true);
        // Names are never cut: the name column follows the longest one listed.
        connect(&m_model, &QAbstractItemModel::modelReset, view, [view] {
            view->resizeColumnToContents(TerminalListModel::NameColumn);
            // Only the name and size columns are fitted; the date column, being last, stretches.
            view->resizeColumnToContents(TerminalListModel::SizeColumn);
        });
        // The view itself is filtered for keys and focus, and its viewport for mouse and drag
        // events, which Qt delivers there.
        view->installEventFilter(this);
        m_listViewport = view->viewport();
        m_listViewport->installEventFilter(this);
        // Drops are accepted here only so that the filter sees them; dropOnTerminalList decides
        // whether each one is taken.
        view->viewport()->setAcceptDrops(true);
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { OpenTerminalItem(); });
        connect(view, &QAbstractItemView::clicked, this, [this] { ListView2_ItemClick(); });
        connect(view, &QWidget::customContextMenuRequested, this, &TerminalExplorerView::ListView2_MouseUp);
        // An empty selection greys the delete commands. A non-empty one leaves them as the last
        // click set them, since only ListView2_ItemClick turns them on.
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (selectedRows().isEmpty())
                enableDelete(false);
        });
    }
    for (QWidget* pane : m_w.uploadDropTargets) {
        if (QWidget* target = viewportOf(pane)) {
            target->installEventFilter(this);
            target->setAcceptDrops(true);
        }
    }
    if (QComboBox* combo = m_w.combo3) {
        combo->setEditable(true);
        // An empty box gets one "*.*" item and that text, so filterText never starts out empty.
        if (combo->count() == 0)
            combo->addItem(QStringLiteral("*.*"));
        if (combo->currentText().isEmpty())
            combo->setEditText(QStringLiteral("*.*"));
        // A pick from the list runs Combo3_Click; typed text runs Combo3_Validate when editing
        // finishes (Return or loss of focus).
        connect(combo, &QComboBox::activated, this, [this] { Combo3_Click(); });
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this] { Combo3_Validate(); });
    }
}

bool TerminalExplorerView::isBusy() const
{
    return m_queries.isBusy();
}

void TerminalExplorerView::setBusy(bool busy)
{
    emit busyChanged(busy);
}

// The selection model gives its rows in selection order; sorting puts them in list order, so
// clicking row 5 and then row 2 yields {2, 5}, and names, files and deletes follow the terminal's
// order.
QList<int> TerminalExplorerView::selectedRows() const
{
    QList<int> rows;
    if (!m_w.listView2 || !m_w.listView2->selectionModel())
        return rows;
    for (const QModelIndex& i : m_w.listView2->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList TerminalExplorerView::selectedNames() const
{
    QStringList names;
    for (int row : selectedRows())
        names.append(m_model.rows().at(row).listedName);
    return names;
}

QList<ListedTerminalFile> TerminalExplorerView::selectedFiles() const
{
    QList<ListedTerminalFile> files;
    for (int row : selectedRows()) {
        const TerminalListRow& listed = m_model.rows().at(row);
        // The row's unsigned size goes through listedBytes, so a size too large for qint64 reaches
        // the fetch as -1 (unknown).
        files.append({listed.listedName, listedBytes(listed.size)});
    }
    return files;
}

void TerminalExplorerView::ClearTerminalList()
{
    m_explorer.ClearTerminalList();
}

void TerminalExplorerView::FtpEnumDirectory(const QString& directory)
{
    m_explorer.FtpEnumDirectory(directory, filterText());
}

// Redoes the listing of the current directory with "*.*" so that every file sent shows, and puts
// that filter back into the box; it is skipped in a batch run.
void TerminalExplorerView::relistAll()
{
    if (m_ctx.batch.gBatchMode)
        return;
    setFilterText(QStringLiteral("*.*"));
    m_explorer.FtpEnumDirectory(m_ctx.currentTerminalDir, QStringLiteral("*.*"));
}

void TerminalExplorerView::MNU_Terminal_Download_Click()
{
    if (isBusy())
        return;
    // Held until the function returns, so busyChanged(false) follows the transfer and any relist
    // however they end.
    BusyBracket busy([this](bool on) { setBusy(on); });
    DownloadRequest request{.items = m_queries.localSelection(),
                            .localFolder = m_queries.localFolder(),
                            .confirmations = m_queries.confirmations(),
                            .activity = activityAsked()};
    DownloadRunHooks runHooks{.sessionOpen = [this] { return m_session.ftpSessionUsable(); },
                              .setStatusBar4 = [this](const QString& text) { emit captionChanged(text); }};
    // The list is redone only when the download reports true.
    if (DownloadSelectedCatalogues(m_ctx, request, runHooks))
        relistAll();
}

void TerminalExplorerView::MNU_Terminal_Upload_Click()
{
    if (isBusy())
        return;
    BusyBracket busy([this](bool on) { setBusy(on); });
    // An empty folder (the tree's root, or nothing chosen) makes the upload return 0 at once, with
    // no local refresh.
    const QString folder = m_queries.treeFolder();
    UploadSelectedTerminalFiles(
        m_ctx, selectedFiles(), folder,
        {.sessionOpen = [this] { return m_session.ftpSessionUsable(); },
         .refreshLocalList = [this](const QString& fetchedInto) { emit localFilesChanged(fetchedInto); }});
}

void TerminalExplorerView::OpenTerminalItem()
{
    if (!isBusy())
        m_explorer.OpenTerminalItem(selectedRows());
}

void TerminalExplorerView::TerminalBackFolder()
{
    if (isBusy())
        return;
    // Either row may be -1, meaning no change; otherwise one row is dropped from the selection and
    // the other is made current.
    const TerminalExplorer::BackSelection selection = m_explorer.TerminalBackFolder();
    QItemSelectionModel* selectionModel = m_w.listView2 ? m_w.listView2->selectionModel() : nullptr;
    if (!selectionModel)
        return;
    if (selection.deselect >= 0)
        selectionModel->select(m_model.index(selection.deselect, 0),
                               QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // setCurrentIndex with Select moves the current row and selects it, so the returned row ends
    // up both current and selected.
    if (selection.select >= 0)
        selectionModel->setCurrentIndex(m_model.index(selection.select, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TerminalExplorerView::DeleteTerminalSelection()
{
    if (!isBusy())
        m_explorer.DeleteTerminalSelection(selectedRows());
}

void TerminalExplorerView::RefreshTerminalList()
{
    if (!isBusy())
        m_explorer.RefreshTerminalList();
}

void TerminalExplorerView::Combo3_Click()
{
    if (!isBusy())
        m_explorer.Combo3_Click();
}

void TerminalExplorerView::Combo3_Validate()
{
    if (!isBusy())
        m_explorer.Combo3_Validate();
}

void TerminalExplorerView::ListView2_ItemClick()
{
    const QModelIndex current = m_w.listView2 ? m_w.listView2->currentIndex() : QModelIndex();
    // Delete is enabled for any valid current row whose image key is not "ClsFolder", so
    // "RacFolder" and "Unknown" rows enable it as files do.
    const bool file =
        current.isValid() && current.data(TerminalListModel::ImageKeyRole).toString() != QLatin1String("ClsFolder");
    enableDelete(file);
}

void TerminalExplorerView::enableDelete(bool on)
{
    emit deleteEnabledChanged(on);
}

void TerminalExplorerView::localDragStarted()
{
    m_localDragStarted = true;
    m_terminalDragStarted = false;
}

void TerminalExplorerView::ListView2_MouseUp(const QPoint& pos)
{
    // No menu without a usable FTP session; pos is in viewport coordinates and is mapped to the
    // screen for popup.
    if (!m_w.contextMenu || !m_w.listView2 || !m_session.ftpSessionUsable())
        return;
    m_w.contextMenu->popup(m_w.listView2->viewport()->mapToGlobal(pos));
}

void TerminalExplorerView::ListView2_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Ctrl gates only C, K and A; F5, Return, Enter, Delete and B act with any modifiers.
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_F5:
        RefreshTerminalList();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OpenTerminalItem();
        return;
    case Qt::Key_Delete:
        DeleteTerminalSelection();
        return;
    case Qt::Key_B:
        // B goes back a folder only while the session is usable, but eventFilter swallows the key
        // either way.
        if (m_session.ftpSessionUsable())
            TerminalBackFolder();
        return;
    case Qt::Key_C:
        if (ctrl)
            emit copyNamesAsked();
        return;
    case Qt::Key_K:
        if (ctrl && m_w.localList)
            m_w.localList->setFocus();
        return;
    case Qt::Key_A:
        if (ctrl && m_w.listView2)
            m_w.listView2->selectAll();
        return;
    default:
        return;
    }
}

void TerminalExplorerView::setStatusBar4Bold(bool bold)
{
    if (!m_w.statusBar4)
        return;
    QFont font = m_w.statusBar4->font();
    font.setBold(bold);
    m_w.statusBar4->setFont(font);
}

// A drag over a list is accepted when allowed; the drop itself also ends the drag and runs the command.
bool TerminalExplorerView::answerDrop(QDropEvent* drop, bool allowed, bool& dragStarted,
                                      const std::function<void()>& command)
{
    // Accepting on DragEnter and DragMove shows the drop as possible; ignoring shows it as
    // refused.
    if (allowed)
        drop->acceptProposedAction();
    else
        drop->ignore();
    if (drop->type() == QEvent::Drop) {
        dragStarted = false;
        if (allowed)
            command();
    }
    // Always true: the filter consumes the event, so the viewport's own drag handling never runs
    // for these drags.
    return true;
}

bool TerminalExplorerView::dropOnTerminalList(QEvent* event)
{
    auto* drop = static_cast<QDropEvent*>(event);
    // Only a drag of local items starts the download; a drag of the terminal list's own items does nothing.
    const bool fromLocal = !isWithin(drop->source(), m_w.listView2) &&
                           (m_localDragStarted || (drop->source() && isWithin(drop->source(), m_w.localList)));
    // A drag from the local side also needs the window's DownloadEnabled answer before it is
    // allowed.
    const bool allowed = fromLocal && m_queries.downloadEnabled();
    return answerDrop(drop, allowed, m_localDragStarted, [this] { MNU_Terminal_Download_Click(); });
}

bool TerminalExplorerView::dropOnLocalPane(QEvent* event)
{
    auto* drop = static_cast<QDropEvent*>(event);
    // Terminal items need the model's MIME format plus either the flag from ListView2's
    // press-and-move or a source inside ListView2.
    const bool terminalItems = drop->mimeData() &&
                               drop->mimeData()->hasFormat(QString::fromLatin1(TerminalListModel::kMimeType)) &&
                               (m_terminalDragStarted || isWithin(drop->source(), m_w.listView2));
    if (!terminalItems)
        return false; // the local pane's own drags
    // The upload is allowed only when the Activity menu's choice is 2.
    const bool allowed = activityAsked() == 2;
    return answerDrop(drop, allowed, m_terminalDragStarted, [this] { MNU_Terminal_Upload_Click(); });
}

bool TerminalExplorerView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool dragEvent = type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
    // Drag events on the list viewport stop here, because dropOnTerminalList always returns true.
    if (watched == m_listViewport && dragEvent)
        return dropOnTerminalList(event);
    if (watched == m_listViewport) {
        // The view starts its drag on this move: the flags are set before any drop can land.
        if (type == QEvent::MouseButtonPress)
            m_pressPos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (type == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A drag counts as started once the left button has moved the start-drag distance from
            // a press on a row. For example, with a distance of 10, a press at (5,5) and a move to
            // (9,12) give 4+7=11, which is enough.
            if ((mouse->buttons() & Qt::LeftButton) &&
                (mouse->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance() &&
                m_w.listView2->indexAt(m_pressPos).isValid()) {
                m_terminalDragStarted = true;
                m_localDragStarted = false;
            }
        }
    }
    // A local pane's viewport sends its drags to dropOnLocalPane, which returns false for the
    // pane's own drags so they go on to the pane.
    if (dragEvent) {
        for (QWidget* pane : m_w.uploadDropTargets) {
            if (watched == viewportOf(pane))
                return dropOnLocalPane(event);
        }
    }
    if (watched == m_w.listView2) {
        switch (type) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            ListView2_KeyDown(key->key(), key->modifiers());
            // Arrows, Page keys and typing stay the view's own.
            const bool handled = key->key() == Qt::Key_F5 || key->key() == Qt::Key_Return ||
                                 key->key() == Qt::Key_Enter || key->key() == Qt::Key_Delete ||
                                 key->key() == Qt::Key_B ||
                                 ((key->modifiers() & Qt::ControlModifier) &&
                                  (key->key() == Qt::Key_C || key->key() == Qt::Key_K || key->key() == Qt::Key_A));
            return handled;
        }
        case QEvent::FocusIn:
            // The bold caption marks the terminal pane as the one with the focus.
            setStatusBar4Bold(true);
            emit focused();
            break;
        case QEvent::FocusOut:
            setStatusBar4Bold(false);
            break;
        default:
            break;
        }
    }
    // Every event not consumed above goes on to its target.
    return QObject::eventFilter(watched, event);
}

} // namespace jvz
