/*
 * Hosts the windowed program. Like the batch host, it builds the shared services and the start-up.
 * Its notifier is a MessageBoxNotifier given a function that reads the batch-mode flag, and its
 * main window is a full WindowAssembly built when first requested. It also keeps a progress
 * comment window that Startup can show and comment. run turns off quitting when the last window
 * closes, and it enters the application event loop unless Main has already ended the run.
 */
#include "ProgramHost.h"

#include "WindowAssembly.h"
#include "core/AppState.h"
#include "core/PerUserFolder.h"
#include "core/ui/FrmComment.h"
#include "core/ui/MessageBoxNotifier.h"
#include "platform/PppDialer.h"
#include "workspace/CommandState.h"
#include "workspace/ui/frmMainJVZ.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace jvz {

ProgramHost::ProgramHost(AppState& state, UserSettingsStore& userStore, FileWriter& writer,
                         const QString& executablePath, const RuntimeTimings& timings)
    : m_state(state), m_userStore(userStore),
      m_services(executablePath,
                 std::make_unique<MessageBoxNotifier>([&batch = state.batch] { return batch.gBatchMode; }), timings),
      m_startup(makeStartup(*this, state, userStore, writer, m_services))
{
}

ProgramHost::~ProgramHost() = default;

int ProgramHost::run(const QStringList& arguments)
{
    // Closing a window never ends the run by itself: every end goes through the quit procedure.
    QApplication::setQuitOnLastWindowClosed(false);
    // An ended start-up returns 0 before the demo connect or the event loop.
    if (m_startup.Main(arguments) == Startup::Outcome::Ended)
        return 0;
    // scripts/demo --window without a display: nobody can press Connect, so the window does it once.
    if (!m_state.batch.gBatchMode && qEnvironmentVariableIsSet("JVZ_DEMO_CONNECT") && m_assembly) {
        // A zero-delay single shot runs once the event loop is running. It uses the window as
        // context, so it is dropped if the window goes first. It is queued only outside batch
        // mode, with JVZ_DEMO_CONNECT set and the window built.
        QTimer::singleShot(0, &m_assembly->window(), [this] { m_assembly->window().commands().run(Command::Connect); });
    }
    return QApplication::exec();
}

StartupMainWindow& ProgramHost::mainWindow()
{
    // The assembly is built once, and the dial settings are applied only at that first build.
    if (!m_assembly) {
        m_assembly = std::make_unique<WindowAssembly>(
            m_state,
            WindowServices{.notifier = *m_services.notifier,
                           .userStore = m_userStore,
                           .ftp = m_services.ftp,
                           .transport = m_services.transport,
                           .clock = m_services.clock,
                           .runner = m_services.runner,
                           .ports = m_services.ports,
                           .ras = *m_services.ras,
                           .portCheck = m_services.portCheck,
                           .dialUp = m_services.dialer.get(),
                           .volumes = nullptr,
                           .connectSequence = {},
                           .stopSignals = &m_services.stopSignals,
                           .stopResult = &m_startup.stopResult()},
            WindowHooks{.window = {.quitApplication = [this] { m_startup.QuitApplication(); },
                                   .unloadProgressWindow = [this] { unloadProgressWindow(); },
                                   .endProgram = [this] { endProgram(); }},
                        .progressComment = [this](const QString& text) { progressComment(text); },
                        .programEnd = m_startup},
            m_services.timings);
        m_services.applyDialSettings(*m_state.settings.gIniFile);
    }
    return m_assembly->window();
}

FrmComment& ProgramHost::progressWindow()
{
    // The progress window is made when first needed, then shared by showing and by new comments.
    if (!m_progress)
        m_progress = std::make_unique<FrmComment>();
    return *m_progress;
}

void ProgramHost::showProgressWindow(const QString& comment)
{
    FrmComment& w = progressWindow();
    w.init(comment);
    w.show();
    // repaint draws the window at once, without waiting for the event loop.
    w.repaint();
}

void ProgramHost::progressComment(const QString& text)
{
    progressWindow().NewComment(text);
}

void ProgramHost::FindModemPorts()
{
    m_services.findModemPorts(m_state);
}

bool ProgramHost::isAnotherInstanceRunning()
{
    return m_services.isAnotherInstanceRunning();
}

// Leaves the event loop without closing any window; before the loop runs, Main reports the end instead.
void ProgramHost::endProgram()
{
    QCoreApplication::exit(0);
}

void ProgramHost::unloadProgressWindow()
{
    // This only closes a window that was made. The object stays, so a later showProgressWindow
    // reuses it.
    if (m_progress)
        m_progress->close();
}

} // namespace jvz
