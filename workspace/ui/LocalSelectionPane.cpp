/*
 * Keeps the local file list's check marks, its Text3 comment and the commands it offers in step
 * with its selection, and turns the list's keys, focus and mouse events into catalogue commands,
 * deletions, clipboard copies and signals. Each update reads every row through rows(), passes them
 * with the window's inputs to LocalSelection, and writes back the image keys of the changed rows.
 * It then reports the offered command flags or, when the update stopped, pauses dragging and asks
 * for a relisting. Two event filters feed the pane: the viewport's mouse events drive drag
 * detection and the context menu, and the list's own events carry keys and focus. Keys are ignored
 * while the busy hook reports a nested wait.
 */
#include "LocalSelectionPane.h"

#include "core/MBLanguages.h"
#include "workspace/LocalListModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTreeView>

namespace jvz {

LocalSelectionPane::LocalSelectionPane(QTreeView* list, LocalListModel& model, QLineEdit* text3, Controls controls,
                                       Notifier& notifier, const MBLanguages& language, Inputs inputs,
                                       Required<bool()> busy, QObject* parent)
    : QObject(parent), m_list(list), m_listViewport(list->viewport()), m_model(model), m_text3(text3),
      m_controls(controls), m_notifier(notifier), m_language(language), m_inputs(std::move(inputs)),
      m_busy(std::move(busy))
{
    // Shift and Ctrl clicks then build multi-row selections, which rows() reports row by row.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list and its viewport get separate filters: eventFilter sends viewport events to
    // filterViewportEvent and handles keys and focus of the list itself.
    m_list->installEventFilter(this);
    m_listViewport->installEventFilter(this);
    // Only the selection model in place now is followed; the view may have none yet, and then no
    // connection is made.
    if (QItemSelectionModel* selection = m_list->selectionModel()) {
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { UpdateLocalSelection(); });
    }
    // A click on an item the selection already holds changes no selection, yet the user asks for the offer
    // again: the session may have opened since it was worked out.
    connect(m_list, &QAbstractItemView::clicked, this, [this] { UpdateLocalSelection(); });
    // A new listing has nothing chosen: the commands of the old selection go with it.
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] { UpdateLocalSelection(); });
}

std::vector<SelectionRow> LocalSelectionPane::rows() const
{
    std::vector<SelectionRow> out;
    const int count = m_model.rowCount();
    out.reserve(size_t(count));
    const QItemSelectionModel* selection = m_list->selectionModel();
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = m_model.index(row, 0);
        SelectionRow r;
        // The model is flat, so a row's selection is asked under the root index; with no selection
        // model every row counts as unselected.
        r.selected = selection && selection->isRowSelected(row, QModelIndex());
        r.savedImageKey = index.data(LocalRole::SavedImageKey).toString();
        // An unselected row only gives back a mark's image: its name, kind and image are read for a large folder's
        // every listing otherwise.
        if (!r.selected && r.savedImageKey.isEmpty()) {
            out.push_back(std::move(r));
            continue;
        }
        r.text = index.data(Qt::DisplayRole).toString();
        r.imageKey = m_model.imageKey(row);
        r.kind = m_model.kind(row);
        // Each path is built anew: for every row of a 20,000-file folder that would hold the window up at
        // each listing and each click.
        if (r.selected) {
            r.fullPath = m_model.fullPath(row);
            r.nativePath = m_model.nativePath(row);
        }
        out.push_back(std::move(r));
    }
    return out;
}

void LocalSelectionPane::UpdateLocalSelection()
{
    if (m_updating)
        return; // the marks written below never start another update
    m_updating = true;
    // The tooltip is read from the language file at each update, so a language change shows on the
    // next update.
    m_list->setToolTip(m_language.GetFormLabel(QStringLiteral("ToolTipTextListView1")));
    // Text3 stays empty while the update is worked out and gets the update's comment afterwards,
    // even when that comment is empty.
    if (m_text3)
        m_text3->clear();
    std::vector<SelectionRow> current = rows();
    const LocalSelectionInputs inputs = m_inputs();
    const LocalSelectionUpdate update = LocalSelection::UpdateLocalSelection(current, inputs, &m_notifier);
    for (int row : update.changedRows) {
        const QModelIndex index = m_model.index(row, 0);
        // The keys come from current after the call, so a changed row gets its shown and its saved
        // image together; rows() later reads unselected rows in full only when their saved image
        // is set.
        m_model.setData(index, current[size_t(row)].imageKey, LocalRole::ImageKey);
        m_model.setData(index, current[size_t(row)].savedImageKey, LocalRole::SavedImageKey);
    }
    if (m_text3)
        m_text3->setText(update.comment);
    // The guard is lifted before any signal goes out, so a slot that asks for a new update is not
    // ignored.
    m_updating = false;
    // A stopped update emits no flags: dragging pauses and the folder is read again, and that
    // relisting resets the model, which brings a fresh update.
    if (update.stopped) {
        emit dragPaused();
        emit listingStale();
        return;
    }
    emit selectionChanged(update.flags);
}

void LocalSelectionPane::DeleteLocalSelection()
{
    // A deleter that was never set through setDeleter is passed as it stands.
    LocalDeletion deletion(m_notifier, m_language, m_deleter);
    const LocalDeletionOutcome outcome = deletion.DeleteLocalSelection(rows());
    if (outcome.result == LocalDeletionOutcome::Result::Beep)
        emit beepAsked();
    // Beep and relist are checked separately, so one outcome may ask for both.
    if (outcome.relist)
        emit filesDeleted();
}

void LocalSelectionPane::CopyNamesToClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared first, so a selection that yields no text leaves it empty rather
    // than holding older content.
    clipboard->clear();
    const QString text = LocalSelection::clipboardText(rows());
    if (!text.isEmpty())
        clipboard->setText(text);
}

void LocalSelectionPane::SelectAllItems()
{
    m_list->selectAll();
}

void LocalSelectionPane::runWhenEnabled(QMenu* menu, QAction* entry)
{
    // An absent menu or entry, or a disabled one, does nothing.
    if (menu && entry && menu->menuAction()->isEnabled() && entry->isEnabled())
        entry->trigger();
}

bool LocalSelectionPane::ListView1_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    // Ctrl+Shift+F6 resets the pack, Ctrl+F6 creates it, and F6 with or without Shift adds to it;
    // for example Shift+F6 gives shift true and ctrl false, so packAdd runs.
    case Qt::Key_F6:
        if (shift && ctrl)
            runWhenEnabled(m_controls.catalogPack, m_controls.packReset);
        else if (!ctrl)
            runWhenEnabled(m_controls.catalogPack, m_controls.packAdd);
        else
            runWhenEnabled(m_controls.catalogPack, m_controls.packCreate);
        // The key is taken even when the entry did not run, so the view never handles these
        // function keys.
        return true;
    case Qt::Key_F7:
        runWhenEnabled(m_controls.catalog, m_controls.catalogCreate);
        return true;
    case Qt::Key_F8:
        runWhenEnabled(m_controls.catalog, m_controls.catalogFamily);
        return true;
    case Qt::Key_F9:
        runWhenEnabled(m_controls.catalog, m_controls.catalogDescription);
        return true;
    // Delete is taken with any modifiers held.
    case Qt::Key_Delete:
        DeleteLocalSelection();
        return true;
    // Without Ctrl the letter keys return false, so the view handles them as usual.
    case Qt::Key_B:
        if (!ctrl)
            return false;
        emit backFolderAsked();
        return true;
    case Qt::Key_C:
        if (!ctrl)
            return false;
        CopyNamesToClipboard();
        return true;
    case Qt::Key_J:
        if (!ctrl)
            return false;
        // Reached only while the terminal-information command is off: its menu shortcut takes Ctrl+J otherwise.
        if (QWidget* terminalList = m_controls.terminalList)
            terminalList->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_A:
        if (!ctrl)
            return false;
        SelectAllItems();
        return true;
    default:
        return false;
    }
}

void LocalSelectionPane::setCatalogueMenusVisible(bool visible)
{
    for (QMenu* menu : {m_controls.catalogPack, m_controls.catalog}) {
        if (menu)
            menu->menuAction()->setVisible(visible);
    }
    if (QAction* separator = m_controls.catalogSeparator)
        separator->setVisible(visible);
}

void LocalSelectionPane::ListView1_GotFocus()
{
    if (QWidget* bar = m_controls.statusBar3) {
        QFont font = bar->font();
        font.setBold(true);
        bar->setFont(font);
    }
    // focused goes out before the update, so the window switches the upload command off before the
    // new flags arrive.
    emit focused();
    UpdateLocalSelection();
    // The catalogue menus are visible only while the list holds the focus; losing it hides them
    // again.
    setCatalogueMenusVisible(true);
}

void LocalSelectionPane::ListView1_LostFocus()
{
    if (m_text3)
        m_text3->clear();
    if (QWidget* bar = m_controls.statusBar3) {
        QFont font = bar->font();
        font.setBold(false);
        bar->setFont(font);
    }
    setCatalogueMenusVisible(false);
}

void LocalSelectionPane::ListView1_MouseUp(const QPoint& globalPos)
{
    if (QMenu* menu = m_controls.contextMenu)
        menu->popup(globalPos);
}

bool LocalSelectionPane::filterViewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press is recorded for every button, but only a left press on an item can later
        // report a drag.
        m_pressPos = mouse->position().toPoint();
        m_pressOnItem = mouse->button() == Qt::LeftButton && m_list->indexAt(m_pressPos).isValid();
        m_dragReported = false;
        return false;
    }
    case QEvent::MouseMove: {
        // The view starts its drag on this move; the flags must be set before the drop can land.
        auto* mouse = static_cast<QMouseEvent*>(event);
        // All five checks must pass; for example, with a start distance of 10, a move from (10,10)
        // to (16,15) gives 6+5=11 and reports the drag, while one to (13,12) gives 5 and does not.
        if (m_pressOnItem && !m_dragReported && (mouse->buttons() & Qt::LeftButton) && m_list->dragEnabled() &&
            (mouse->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            // A press reports at most one drag; the next press resets the flag.
            m_dragReported = true;
            emit dragStarted();
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The flag is cleared at each release, so moves with no press held can never report a
        // drag.
        m_pressOnItem = false;
        if (mouse->button() == Qt::RightButton) {
            ListView1_MouseUp(mouse->globalPosition().toPoint());
            // A right release opens the context menu and is consumed, so the view does not act on
            // it too.
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

bool LocalSelectionPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listViewport)
        return filterViewportEvent(event);
    // Events of any other watched object go to the base filter untouched.
    if (watched != m_list)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (m_busy())
            return false; // Delete would otherwise remove files while a transfer runs
        auto* key = static_cast<QKeyEvent*>(event);
        return ListView1_KeyDown(key->key(), key->modifiers());
    }
    case QEvent::FocusIn:
        ListView1_GotFocus();
        // Focus events are only observed; returning false lets the view handle them as well.
        return false;
    case QEvent::FocusOut: {
        // A popup (the context menu, a menu of the bar) does not take the list's place.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
            ListView1_LostFocus();
        return false;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace jvz
