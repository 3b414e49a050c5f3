/*
 * Builds the main window and every object that works on it, then connects them. The constructor
 * creates them in a fixed order, each after the objects it takes by reference: the window, its
 * session adapter, the FTP session, the terminal connection, the transfers and unattended run, the
 * terminal pane, the connect sequence, the link menus and the file commands. `connectWindow` then
 * links the window's requests to the session and the panes, and links their reports back to the
 * window's commands. Three optional busy scopes are filled and emptied by signals, so the window
 * stays busy while an FTP call, a terminal transfer or a companion program runs. The destructor
 * detaches the dial trace, because the dial-up functions are kept elsewhere and live longer than
 * the window.
 */
#include "WindowAssembly.h"

#include "LinkConnect.h"
#include "ProgramConnect.h"
#include "ProgramServices.h"
#include "ProgramTransfers.h"
#include "core/AppState.h"
#include "platform/Notifier.h"
#include "session/FtpSession.h"
#include "session/RasFunctions.h"
#include "session/SessionProgramState.h"
#include "session/TerminalConnection.h"
#include "session/UnattendedRun.h"
#include "session/ui/ConnectionCombo.h"
#include "session/ui/LinkMenus.h"
#include "session/ui/frmPhonebookEntry.h"
#include "workspace/LocalSelection.h"
#include "workspace/ui/FileOpenCommands.h"
#include "workspace/ui/LocalExplorerPane.h"
#include "workspace/ui/LocalSelectionPane.h"
#include "workspace/ui/LocalSelectionWiring.h"
#include "workspace/ui/MainSessionWindow.h"
#include "workspace/ui/TerminalPane.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTreeView>
#include <algorithm>

namespace jvz {

WindowAssembly::WindowAssembly(AppState& state, WindowServices platform, WindowHooks hooks,
                               const RuntimeTimings& timings)
    : m_state(state), m_platform(std::move(platform))
{
    // `platform` has already been moved into `m_platform`, so from here on only the stored copy
    // through `p` may be used; the moved-from parameter must not be touched.
    WindowServices& p = m_platform;
    // The lambdas capture `this` or the address of the stored `ras`, and only run after
    // construction, once `m_window` is set. The references they reach must therefore live as long
    // as the assembly.
    frmMainJVZ::Services services{.notifier = p.notifier,
                                  .userStore = p.userStore,
                                  .runner = p.runner,
                                  .hooks = hooks.window,
                                  .fillConnectionList = [this](QComboBox& combo) { fillConnectionList(combo); },
                                  .linkState = [ras = &p.ras] { return ras->GetRasConnectionState(); },
                                  .linkDownWaitMs = timings.quitLinkDownWaitMs,
                                  .statusMessageMs = timings.statusMessageMs,
                                  .folderReadWaitMs = timings.folderReadWaitMs,
                                  .volumes = p.volumes,
                                  .openDocument = p.openDocument,
                                  .makeFolder = p.makeFolder,
                                  .folderReadHook = p.folderReadHook};
    services.terminalSession = &state.session;
    services.terminalInfo = &state.terminalInfo; // the local explorer lists the package descriptor of its product
    // The window takes the services by move, so `services` is empty after this line.
    m_window = std::make_unique<frmMainJVZ>(std::move(services), state.settings, state.batch);
    frmMainJVZ& w = *m_window;

    // session, on the adapter over the window's controls
    const SessionProgramState sessionState = sessionStateOf(state);
    // The `phonebookPort` hook reads `m_state` and the ports when it is called, not when it is
    // built, so it always sees the current settings.
    m_sessionWindow = std::make_unique<MainSessionWindow>(
        MainSessionWindowControls{w.controls(), w.statusBars(), w.traceBox(), w.language(), w.commands()},
        state.settings, state.batch, state.session,
        MainSessionWindowHooks{.progressComment = std::move(hooks.progressComment),
                               .phonebookPort = [this] { return phonebookPort(m_state, m_platform.ports); }});
    // The FTP session is built before the connection because `ConnectionServices` holds
    // `*m_ftpSession` by reference.
    m_ftpSession = std::make_unique<FtpSession>(*m_sessionWindow, sessionState, p.ftp, p.notifier, p.transport);
    m_connection = std::make_unique<TerminalConnection>(*m_sessionWindow, sessionState,
                                                        ConnectionServices{.notifier = p.notifier,
                                                                           .clock = p.clock,
                                                                           .transport = p.transport,
                                                                           .ftpSession = *m_ftpSession,
                                                                           .dialUp = p.dialUp,
                                                                           .stopResult = p.stopResult},
                                                        timings);
    // the session's unattended actions and the run that starts them, and the terminal explorer
    m_transfers = std::make_unique<ProgramTransfers>(state, w, m_ftpSession->wininet(), p.notifier, p.ftp, timings);
    // The unattended run takes the transfers' batch actions, so `m_transfers` must exist first.
    // `.get()` unwraps the `ProgramEnd` reference carried in the hooks.
    m_run = std::make_unique<UnattendedRun>(*m_connection, *m_sessionWindow, state.batch, m_transfers->batchActions(),
                                            hooks.programEnd.get(), p.stopResult);
    // The pane shares the FTP session's `wininet()` object, so it must come after `m_ftpSession`.
    m_terminalPane =
        std::make_unique<TerminalPane>(TerminalPaneControls{w, w.controls(), w.traceBox(), w.language(), w.commands()},
                                       sessionState, *m_connection, p.notifier, p.ftp, m_ftpSession->wininet());

    // link: the connect sequence and the Connection menu
    m_connect = std::make_unique<ProgramConnect>(state, w, *m_sessionWindow, *m_connection, p.notifier, p.ras, p.ports,
                                                 p.portCheck);
    // This comes after `m_connect`, because the menus' port check calls `m_connect->checkPort`.
    wireLinkMenus();

    // dialogs and companion runs: files opened by type, viewers, the terminal identity window
    buildFileCommands();
    // The dial's own lines (pppd's last word on a failed dial, the link's addresses) go to the trace box.
    p.ras.setTrace([trace = &w.traceBox()](const QString& line) { trace->add(line); });
    // This runs last, once every object whose pointer the table takes has been built.
    connectWindow();
    // Stop signals are connected only when the platform supplies a source for them.
    if (p.stopSignals) {
        // With the window as context object, the connection is dropped when the window is
        // destroyed.
        QObject::connect(p.stopSignals, &StopSignals::stopAsked, &w, [this, &state](int signal) {
            // Quitting after a stop signal skips the usual question to the user.
            answerStopSignal(signal, state.batch, m_platform.ftp, *m_run, [this] { m_window->quitWithoutQuestion(); });
        });
    }
}

WindowAssembly::~WindowAssembly()
{
    // The trace lambda points at the window's trace box, so clearing it keeps later dial lines
    // from reaching a widget that is gone.
    m_platform.ras.setTrace({}); // the dial-up functions outlive the window
}

SessionWindow& WindowAssembly::sessionWindow()
{
    return *m_sessionWindow;
}

void WindowAssembly::wireLinkMenus()
{
    frmMainJVZ& w = *m_window;
    // The context's lambdas look up the window's language and the ports each time they are called,
    // so later language changes are picked up.
    m_linkMenus = std::make_unique<LinkMenus>(LinkMenuContext{
        .ras = m_platform.ras,
        .notifier = m_platform.notifier,
        .language = w.language(),
        .owner = &w,
        .editEntry =
            [this](QWidget* owner, const QString& path, const QString& entry) {
                return EditRasEntry(owner, path, entry, m_platform.ports, &m_window->language());
            },
        .createEntry =
            [this](QWidget* owner, const QString& path) {
                return RasCreatePhonebookEntry(owner, path, m_platform.ports, &m_window->language());
            },
        .refillConnections = [this] { fillConnectionList(*m_window->controls().comboDefaultConnection); },
        .phonebookPort = [this] { return phonebookPort(m_state, m_platform.ports); },
        .checkPort = [this](const QString& port) { return m_connect->checkPort(port); }});
    // The raw pointer stays valid as long as `m_linkMenus`, which the assembly owns until it is
    // destroyed.
    LinkMenus* menus = m_linkMenus.get();
    w.commands().wireCommand(Command::ConnectionConfig,
                             [menus, &w] { menus->MNU_Connection_Config_Click(*w.controls().comboDefaultConnection); });
    w.commands().wireCommand(Command::ConnectionModem, [menus, &w] {
        // The window is held busy only for the length of the modem dialog; the scope is released
        // when the lambda returns.
        BusyScope busy(w.commands());
        menus->MNU_Connection_Modem_Click();
    });
}

void WindowAssembly::buildFileCommands()
{
    frmMainJVZ& w = *m_window;
    const MainWindowControls& ui = w.controls();
    FileOpenCommands::Hooks sources{
        .currentLocalFolder = [&w] { return w.currentLocalFolder(); },
        .firstSelectedLocalName =
            [list = ui.listView1] {
                // With no selection model the list is empty, and the lambda returns an empty name.
                QModelIndexList rows =
                    list->selectionModel() ? list->selectionModel()->selectedRows() : QModelIndexList();
                // Selected rows come back in selection order, so they are sorted first. For
                // example, selecting row 5 and then row 2 yields row 2's name.
                std::sort(rows.begin(), rows.end(),
                          [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
                return rows.isEmpty() ? QString() : rows.first().data().toString();
            },
        .catalogueFilters =
            [combo = ui.combo2] {
                // Returns the filter combo's texts in their listed order, so an empty combo gives
                // an empty list.
                QStringList items;
                for (int i = 0; i < combo->count(); ++i)
                    items << combo->itemText(i);
                return items;
            },
        .transfers = [this] { return m_window->commands().FtpSessionOpen() ? &m_transfers->context() : nullptr; },
        .busy = [&w] { return w.commands().isBusy(); },
        .local = {.navigateToFolder = [&w](const QString& folder) { w.localExplorer()->GoToTypedPath(folder); },
                  // Opening a local file takes the connection bar's login and password as the FTP credentials.
                  .takeConnectionBarCredentials =
                      [this, &ui] {
                          // Both values overwrite the stored FTP credentials at the moment the
                          // local file is opened.
                          m_state.settings.gFtpUserName = ui.txtLogin->text();
                          m_state.settings.gFtpPassword = ui.txtPassword->text();
                      }}};
    // The hooks are moved in; `sources` must not be used after this line.
    m_fileCommands = std::make_unique<FileOpenCommands>(w, m_state.settings, w.language(), m_platform.notifier,
                                                        m_platform.runner, m_state.terminalInfo, std::move(sources));
    m_fileCommands->wireCommands(
        [&w](Command c, std::function<void()> handler) { w.commands().wireCommand(c, std::move(handler)); });
    // The help entry's visibility is decided once, here, when the commands are built.
    ui.action(Command::HelpJungoTerminals)->setVisible(m_fileCommands->helpListAvailable());
}

// One row a signal: who says what happened, and what answers it.
void WindowAssembly::connectWindow()
{
    using Window = frmMainJVZ;
    using Pane = TerminalPane;
    using Terminal = TerminalExplorerView;
    frmMainJVZ* w = m_window.get();
    TerminalConnection* connection = m_connection.get();
    FtpSession* ftpSession = m_ftpSession.get();
    Pane* pane = m_terminalPane.get();
    Terminal* terminal = &pane->view();
    LocalExplorerPane* explorer = w->localExplorer();
    FileOpenCommands* files = m_fileCommands.get();
    // `hold` returns a slot bound to one optional member. `true` emplaces a new scope, and because
    // `emplace` first destroys any scope already held, two `true` signals in a row still leave
    // one. `false` resets it. Each of the three sources has its own optional, so their busy
    // periods overlap independently.
    const auto hold = [w](std::optional<BusyScope>& scope) {
        return [w, &scope](bool busy) {
            if (busy)
                scope.emplace(w->commands());
            else
                scope.reset();
        };
    };

    // the window asks for the link: the program's connect sequence, or the test's
    if (m_platform.connectSequence)
        QObject::connect(w, &Window::connectAsked, w, m_platform.connectSequence);
    else
        QObject::connect(w, &Window::connectAsked, w, [sequence = m_connect.get()](bool modemSetupDone) {
            sequence->TerminalConnect(modemSetupDone);
        });
    // the window asks the session
    QObject::connect(w, &Window::disconnectAsked, connection, &TerminalConnection::DisconnectTerminal);
    QObject::connect(w, &Window::activityChosen, connection, &TerminalConnection::FollowActivityChoice);
    QObject::connect(w, &Window::ftpSessionCloseAsked, ftpSession, &FtpSession::CloseFtpSession);
    QObject::connect(w, &Window::terminalMessageAsked, connection, &TerminalConnection::SendTerminalMessage);
    // the session's phases, followed by the window's commands
    QObject::connect(connection, &TerminalConnection::connectionStateChanged, w,
                     [w, connection](ConnectionState state) {
                         w->commands().followSessionState(state);
                         if (state == ConnectionState::Closed || state == ConnectionState::Disconnecting)
                             w->commands().switchCommand(Command::TerminalRefresh, connection->ftpSessionUsable());
                     });
    QObject::connect(ftpSession, &FtpSession::ftpSessionChanged, w,
                     [w](FtpSessionState state) { w->commands().followSessionState(state); });
    // the window's mirror of the FTP session: whether it can be used, as its holder says
    QObject::connect(ftpSession, &FtpSession::usableChanged, w,
                     [w](bool usable) { w->commands().followFtpSessionUsable(usable); });
    // the session on the terminal list and the catalogue filter; the refresh button follows it: it asks the
    // terminal again only while a list stands
    QObject::connect(ftpSession, &FtpSession::terminalListCleared, terminal, [w, terminal, connection] {
        // Clearing the list enables refresh only when the connection can reopen the FTP session;
        // otherwise it is switched off.
        terminal->ClearTerminalList();
        // After the terminal ended the FTP session, the refresh is the way back to it.
        w->commands().switchCommand(Command::TerminalRefresh, connection->canReopenFtpSession());
    });
    QObject::connect(ftpSession, &FtpSession::terminalFolderEntered, terminal, [w, terminal](const QString& folder) {
        terminal->FtpEnumDirectory(folder);
        // Entering a folder always leaves refresh enabled, since a listing now stands.
        w->commands().switchCommand(Command::TerminalRefresh, true);
    });
    QObject::connect(connection, &TerminalConnection::productCodeSeen, w, &Window::SeeProductCode);
    // an FTP call holds the window busy; a call that lost the connection closes the session once the window is
    // no longer busy
    QObject::connect(ftpSession, &FtpSession::ftpCallRunning, w, hold(m_callBusy));
    // Every change of the window's busy state reaches the FTP session, including changes caused by
    // the three hold scopes.
    QObject::connect(&w->commands(), &WindowCommands::busyChanged, ftpSession, &FtpSession::windowBusyChanged);

    // the window and the local panes, on the terminal pane
    QObject::connect(w, &Window::terminalListCommandAsked, pane, &Pane::runListCommand);
    QObject::connect(w, &Window::translated, terminal, &Terminal::translate);
    // A drag started in the local selection pane is reported to the terminal explorer.
    QObject::connect(&w->localSelection()->selection(), &LocalSelectionPane::dragStarted, terminal,
                     &Terminal::localDragStarted);

    // the terminal pane
    QObject::connect(terminal, &Terminal::captionChanged, w,
                     [bars = &w->statusBars()](const QString& text) { bars->SetStatusBar4(text); });
    // The folder is converted to the file system's local 8-bit encoding before the explorer's list
    // is refreshed.
    QObject::connect(terminal, &Terminal::localFilesChanged, explorer,
                     [explorer](const QString& folder) { explorer->MajListeFichiers(QFile::encodeName(folder)); });
    // While the terminal list has focus, upload is re-evaluated and download is turned off.
    QObject::connect(terminal, &Terminal::focused, w, [w] {
        w->commands().RefreshUploadCommand();
        w->commands().DisableDownloadCommand();
    });
    QObject::connect(terminal, &Terminal::copyNamesAsked, w, [w] { w->commands().run(Command::ContextCopy); });
    // Both delete commands change together, and `apply()` runs once after both switches to push
    // the state to the window.
    QObject::connect(terminal, &Terminal::deleteEnabledChanged, w, [w](bool on) {
        w->commands().state().setSwitched(Command::TerminalDelFile, on);
        w->commands().state().setSwitched(Command::ContextDelete, on);
        w->commands().apply();
    });
    // This scope is kept apart from `m_callBusy`, so a terminal transfer and an FTP call can each
    // end without releasing the other.
    QObject::connect(terminal, &Terminal::busyChanged, w, hold(m_terminalBusy));
    // The file lies in the FTP session's current directory, which the transfer context names.
    QObject::connect(terminal, &Terminal::fileOpenAsked, files,
                     [files](const QString&, const QString& name, qint64 listedBytes) {
                         // The folder argument is dropped; only the name and listed size are
                         // passed on.
                         files->OpenTerminalFile(name, listedBytes);
                     });

    // the file commands
    QObject::connect(explorer, &LocalExplorerPane::fileOpenAsked, files,
                     [files](const LocalFileRef& file) { files->openLocalFile(file.folder, file.name); });
    // Companion programs get their own busy scope, released when they stop running.
    QObject::connect(files, &FileOpenCommands::companionRunningChanged, w, hold(m_companionBusy));
}

// The context is rebuilt on every call, so the current connection name and batch flag from
// settings are read each time.
void WindowAssembly::fillConnectionList(QComboBox& combo)
{
    ConnectionListContext context{.ras = m_platform.ras,
                                  .notifier = m_platform.notifier,
                                  .language = m_window->language(),
                                  .connectionName = m_state.settings.gConnectionName,
                                  .batch = m_state.batch,
                                  .owner = m_window.get(),
                                  .createEntry = [this](QWidget* owner, const QString& path) {
                                      // Entries created from this list use the same ports and
                                      // window language as the menu's create action.
                                      return RasCreatePhonebookEntry(owner, path, m_platform.ports,
                                                                     &m_window->language());
                                  }};
    // The combo is filled through the shared fill routine, with this call's context.
    FillDefaultConnectionCombo(combo, context);
}

} // namespace jvz
