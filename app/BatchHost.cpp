/*
 * Runs an unattended batch with no widgets at all. The constructor builds the shared services and
 * the start-up, and run hands the arguments to Startup::Main before it enters the Qt core event
 * loop. Startup reaches back through the StartupHost overrides. On its first call, mainWindow
 * builds the windowless BatchWindow, then the transfer actions, the FTP session, the terminal
 * connection, the unattended run and the link connect on top of it, each taking references to the
 * ones built before. Stop signals go to the unattended run, and the port installer's checks run
 * here without a window, writing each step as trace lines.
 */
#include "BatchHost.h"

#include "BatchWindow.h"
#include "LinkConnect.h"
#include "core/AppState.h"
#include "platform/ConsoleNotifier.h"
#include "platform/PppDialer.h"
#include "session/FtpSession.h"
#include "session/SessionProgramState.h"
#include "session/TerminalConnection.h"
#include "session/UnattendedRun.h"
#include "terminal_files/CatalogBatchActions.h"

#include <QCoreApplication>

namespace jvz {

// Member order matters: m_services is built before m_startup, which receives it through
// makeStartup. The notifier given to the services is a ConsoleNotifier, so no message box is
// needed.
BatchHost::BatchHost(AppState& state, const UserSettingsStore& userStore, FileWriter& writer,
                     const QString& executablePath, const RuntimeTimings& timings)
    : m_state(state), m_services(executablePath, std::make_unique<ConsoleNotifier>(), timings),
      m_startup(makeStartup(*this, state, userStore, writer, m_services))
{
}

BatchHost::~BatchHost() = default;

int BatchHost::run(const QStringList& arguments)
{
    // When Main reports Ended there is nothing left for the event loop, so the process returns 0
    // without entering it. Otherwise the status is whatever the loop is exited with, 0 through
    // endProgram.
    if (m_startup.Main(arguments) == Startup::Outcome::Ended)
        return 0;
    return QCoreApplication::exec();
}

StartupMainWindow& BatchHost::mainWindow()
{
    // Startup may ask for the main window more than once. Only the first call builds the objects;
    // later calls return the same window.
    if (m_window)
        return *m_window;
    // The connect hook calls m_connect, which is created only at the end of this function, so the
    // hook must not fire before mainWindow has returned.
    m_window = std::make_unique<BatchWindow>(
        m_state.settings, m_state.batch, *m_services.notifier, *m_services.ras,
        BatchWindow::Hooks{.connect = [this](bool modemSetupDone) { m_connect->TerminalConnect(modemSetupDone); },
                           .endProgram = [this] { endProgram(); },
                           .phonebookPort = [this] { return phonebookPort(m_state, m_services.ports); }});
    BatchWindow& window = *m_window;
    // The actions take the window as their host and take its texts and terminal folder by
    // reference, so they see whatever init and the run later put there.
    m_actions = std::make_unique<CatalogBatchActions>(
        TransferContext{.ftp = m_services.ftp,
                        .host = window,
                        .notifier = *m_services.notifier,
                        .language = window.texts(),
                        .batch = m_state.batch,
                        .session = m_state.session,
                        .identity = m_state.identity,
                        .terminalInfo = m_state.terminalInfo,
                        .currentTerminalDir = window.terminalDir(),
                        .maxAnimationWaitMs = m_services.timings.copyAnimationWaitMs});
    const SessionProgramState sessionState = sessionStateOf(m_state);
    m_ftpSession =
        std::make_unique<FtpSession>(window, sessionState, m_services.ftp, *m_services.notifier, m_services.transport);
    // stopResult points into m_startup. That member is declared before every unique_ptr member, so
    // it is destroyed after the connection and the run that hold the pointer.
    m_connection = std::make_unique<TerminalConnection>(window, sessionState,
                                                        ConnectionServices{.notifier = *m_services.notifier,
                                                                           .clock = m_services.clock,
                                                                           .transport = m_services.transport,
                                                                           .ftpSession = *m_ftpSession,
                                                                           .dialUp = m_services.dialer.get(),
                                                                           .stopResult = &m_startup.stopResult()},
                                                        m_services.timings);
    m_run = std::make_unique<UnattendedRun>(*m_connection, window, m_state.batch, *m_actions, m_startup,
                                            &m_startup.stopResult());
    // This lets ReportFtpError reach the session's error reporting. Until this call the window
    // drops FTP errors.
    window.setFtpSession(m_ftpSession.get());
    // The receiver is m_run, so the connection goes when the run is destroyed. The empty
    // quitWindow means that outside batch mode a signal only sets stopSignal and breaks off the
    // FTP call.
    QObject::connect(&m_services.stopSignals, &StopSignals::stopAsked, m_run.get(),
                     [this](int signal) { answerStopSignal(signal, m_state.batch, m_services.ftp, *m_run, {}); });
    ConnectWindowHooks parts{.clearTrace = [] {}, // the run's trace is kept whole
                             .entryName = [&window] { return window.entryName(); },
                             .listenAddress = [&window] { return window.credentials().address; },
                             .listenPort = [this] { return m_state.settings.gIpPort; },
                             .setBusyCursor =
                                 [&window](bool busy) {
                                     // Only the end of a busy spell calls ResetMousePointer, which
                                     // does nothing in BatchWindow; there is no cursor to set.
                                     if (!busy)
                                         window.ResetMousePointer();
                                 },
                             // No window to choose a terminal in; an unattended run never asks.
                             .selectUsbPort = [](int, const QString&, const QString&) { return QString(); },
                             // The port installer's checks and trace lines, without its window.
                             .installPort =
                                 [this, &window](const QString& port, QString& failure) {
                                     // The checks use a private copy of the texts switched to the
                                     // port configuration section, so the window's own texts keep
                                     // their "frmMainJVZ" section.
                                     MBLanguages texts;
                                     texts.Copy(window.texts());
                                     texts.SetCurrentSection(QStringLiteral("FrmConfigComModem"));
                                     // The checks stop at the first failed step. Its lines are
                                     // still traced, failure gets its text, and false is returned.
                                     // The result is true only when every step passed, which
                                     // includes an empty list of steps.
                                     for (const PortCheckStep& step : runPortChecks(port, m_services.portCheck)) {
                                         for (const QString& line : portCheckStepLines(step, texts))
                                             window.AddTrace(line);
                                         if (!step.passed) {
                                             failure = portCheckFailureText(step, texts);
                                             return false;
                                         }
                                     }
                                     return true;
                                 }};
    m_connect =
        std::make_unique<LinkConnect>(m_state, window, *m_connection, std::move(parts), window.texts(),
                                      *m_services.notifier, *m_services.ras, m_services.ports, m_services.portCheck);
    // The dial timeout is read from the settings file here because those settings have been read
    // by the time Startup first asks for the main window.
    m_services.applyDialSettings(*m_state.settings.gIniFile);
    return window;
}

// A network link dials nothing: the port list is made only for a run over a serial link.
void BatchHost::FindModemPorts()
{
    if (m_state.batch.gSerialLink)
        m_services.findModemPorts(m_state);
}

bool BatchHost::isAnotherInstanceRunning()
{
    return m_services.isAnotherInstanceRunning();
}

// Leaves the event loop; before the loop runs, Main reports the end instead.
void BatchHost::endProgram()
{
    QCoreApplication::exit(0);
}

} // namespace jvz
