/*
 * Builds the terminal pane on the main window's parts. It creates a transfer host and a transfer
 * context bound to the session's state. It then creates a TerminalExplorerView that reads the
 * window through query lambdas and the widgets handed to it. The download, upload, back, delete
 * and refresh commands are wired to that view, and runListCommand passes the context menu's delete
 * and refresh to it. m_context takes m_host, so the member order m_host, m_context, m_view is what
 * lets each one be built from the one before.
 */
#include "TerminalPane.h"

#include "core/AppSettings.h"
#include "session/SessionProgramState.h"
#include "workspace/LocalItemRoles.h"
#include "workspace/ui/MainWindowCommands.h"
#include "workspace/ui/MainWindowControls.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace jvz {

namespace {

// Gives the local list's selected rows as name and image key, top to bottom; the result is empty
// when there is no list or no selection model.
QList<LocalSelectedItem> selectedLocalItems(QTreeView* list)
{
    QList<LocalSelectedItem> items;
    if (!list || !list->selectionModel())
        return items;
    QModelIndexList rows = list->selectionModel()->selectedRows();
    // selectedRows is not guaranteed to come in row order, so the rows are sorted to match the
    // order on screen.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& i : rows) {
        // A marked item shows the check mark; its own image waits in SavedImageKey.
        const QString saved = i.data(LocalRole::SavedImageKey).toString();
        // The name comes from the display role. A marked row with a saved key reports that key
        // rather than the check mark's; an unmarked row reports its ImageKey.
        items.append({i.data().toString(), saved.isEmpty() ? i.data(LocalRole::ImageKey).toString() : saved});
    }
    return items;
}

} // namespace

// The host takes the same window, controls, trace box and language, regrouped as
// TransferHostControls.
TerminalPane::TerminalPane(TerminalPaneControls window, const SessionProgramState& state, TerminalListSession& session,
                           Notifier& notifier, FtpClient& ftp, Wininet& wininet)
    : m_window(window), m_host({window.window, window.controls, window.trace, window.language}, wininet, notifier,
                               state.settings, state.batch),
      m_context{ftp,
                m_host,
                notifier,
                window.language,
                state.batch,
                state.session,
                state.identity,
                state.terminalInfo,
                state.session.currentTerminalDir}
{
    // Plain pointers are copied into the lambdas, so the window's commands, settings and widgets
    // must outlive the view that keeps these hooks.
    MainWindowCommands* commands = &window.commands;
    const AppSettings* settings = &state.settings;
    const MainWindowControls& ui = window.controls;
    QComboBox* combo2 = ui.combo2;
    QTreeView* listView1 = ui.listView1;
    QTreeView* treeView1 = ui.treeView1;

    // What the pane asks; what it reports comes out as its view's signals, which the assembly connects.
    TerminalExplorerHooks queries{
        .localSelection = [listView1] { return selectedLocalItems(listView1); },
        .localFolder =
            [commands] {
                const QString folder = commands->currentLocalFolder();
                // "C:/data" becomes "C:/data/", "C:/data/" is left as it is, and an empty folder
                // stays empty rather than becoming "/".
                return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
            },
        // The tree's root ("My Computer") holds no path: nothing is got there.
        .treeFolder =
            [treeView1] {
                if (!treeView1 || !treeView1->selectionModel())
                    return QString();
                const QModelIndexList selected = treeView1->selectionModel()->selectedRows();
                // With nothing selected, the current index stands in; an invalid index gives an
                // empty path.
                const QModelIndex node = selected.isEmpty() ? treeView1->currentIndex() : selected.first();
                return node.isValid() ? node.data(LocalRole::FullPath).toString() : QString();
            },
        // Read at each download: the settings say which catalogue lists are asked about first.
        .confirmations =
            [settings] {
                return DownloadConfirmations{.mockup = settings->gConfirmMockupCatDL,
                                             .prod = settings->gConfirmProdCatDL,
                                             .other = settings->gConfirmOtherCatDL};
            },
        .downloadEnabled = [commands] { return commands->DownloadEnabled(); },
        .isBusy = [commands] { return commands->isBusy(); },
        .sessionProtocol = [settings] { return settings->gNTProtocol; },
        .activityAsked = [commands] { return commands->activityAsked(); },
        .catalogFilterItems =
            [combo2] {
                QStringList items;
                // A null combo gives an empty list.
                for (int i = 0; combo2 && i < combo2->count(); ++i)
                    items.append(combo2->itemText(i));
                return items;
            },
    };

    TerminalExplorerControls widgets;
    widgets.listView2 = ui.listView2;
    widgets.combo3 = ui.combo3;
    widgets.statusBar4 = ui.statusBar4;
    widgets.localList = listView1;
    // Terminal items dropped on the local panes: handled here before the panes' own drops see them.
    widgets.uploadDropTargets = {listView1, treeView1};
    widgets.contextMenu = ui.mnuContextuel;
    // The view is built after the context it is given. Being declared last, m_view is destroyed
    // first, before the context and host it was built on.
    m_view = std::make_unique<TerminalExplorerView>(m_context, session, widgets, std::move(queries));
    connect(m_view.get(), &TerminalExplorerView::showAllLocalFilesAsked, this, &TerminalPane::showAllLocalFiles);

    TerminalExplorerView* view = m_view.get();
    commands->wireCommand(Command::Download, [view] { view->MNU_Terminal_Download_Click(); });
    commands->wireCommand(Command::Upload, [view] { view->MNU_Terminal_Upload_Click(); });
    // Back only acts while the FTP session is open; otherwise the command does nothing, even when
    // run() lets it through.
    commands->wireCommand(Command::TerminalBackFolder, [view, commands] {
        if (commands->FtpSessionOpen())
            view->TerminalBackFolder();
    });
    commands->wireCommand(Command::TerminalDelFile, [view] { view->DeleteTerminalSelection(); });
    commands->wireCommand(Command::TerminalRefresh, [view] { view->RefreshTerminalList(); });
}

TerminalPane::~TerminalPane() = default;

void TerminalPane::runListCommand(Command command)
{
    // Any command other than ContextDelete and ContextRefresh is ignored.
    if (command == Command::ContextDelete)
        m_view->DeleteTerminalSelection();
    else if (command == Command::ContextRefresh)
        m_view->RefreshTerminalList();
}

void TerminalPane::showAllLocalFiles()
{
    QComboBox* combo2 = m_window.controls.combo2;
    // findText matches exactly and case-sensitively. A listed "*.*" entry is selected; otherwise
    // an editable combo takes the text. A non-editable combo without the entry is left unchanged.
    const int all = combo2->findText(QStringLiteral("*.*"));
    if (all >= 0)
        combo2->setCurrentIndex(all);
    else if (combo2->isEditable())
        combo2->setEditText(QStringLiteral("*.*"));
}

} // namespace jvz
