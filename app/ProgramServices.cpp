/*
 * Builds the adapters both hosts share. Its free functions also handle stop signals, the exit
 * status of a finished run, and the creation of the start-up. The constructor wires the serial
 * ports, the port checks, the dialer and the dial-up functions in member declaration order. When
 * JVZ_DEMO_PORT is set, that port is listed with the machine's serial ports and is also the node
 * the port checks use in place of /dev/ppp.
 */
#include "ProgramServices.h"

#include "core/AppState.h"
#include "core/MbFileIni.h"
#include "core/PerUserFolder.h"
#include "platform/Notifier.h"
#include "platform/PppDialer.h"
#include "platform/posix/SignalCleanup.h"
#include "session/PrivatePhonebook.h"
#include "session/RasFunctions.h"
#include "session/UnattendedRun.h"

#include <QFileInfo>
#include <cstdio>

namespace jvz {

namespace {

// The demo's stand-in pppd carries the link over the demo terminal's pty alone and needs no kernel PPP: the pty
// stands for its node there.
QString kernelPppNode(const QString& demoPort)
{
    // For example, "" gives /dev/ppp, "pts/3" gives /dev/pts/3, and "/dev/pts/3" is kept as it is.
    if (demoPort.isEmpty())
        return QStringLiteral("/dev/ppp");
    return demoPort.startsWith(QLatin1Char('/')) ? demoPort : QStringLiteral("/dev/") + demoPort;
}

} // namespace

// Initialisers run in declaration order: ports reads demoPorts, dialer reads runner and timings,
// and ras dereferences dialer and notifier. Each of these must stay declared after what it uses.
ProgramServices::ProgramServices(const QString& programFile, std::unique_ptr<Notifier> runNotifier,
                                 const RuntimeTimings& runTimings)
    : executablePath(programFile), timings(runTimings), notifier(std::move(runNotifier)),
      demoPorts(qEnvironmentVariableIsSet("JVZ_DEMO_PORT")
                    ? std::make_unique<WithStandInPort>(machinePorts, qgetenv("JVZ_DEMO_PORT").toStdString())
                    : nullptr),
      ports(demoPorts ? *demoPorts : static_cast<SerialPortInventory&>(machinePorts)),
      portCheck(QStringLiteral("/var/lock"), kernelPppNode(qEnvironmentVariable("JVZ_DEMO_PORT"))),
      dialer(std::make_unique<PppDialer>(runner, GetAppDataDir(), timings.ppp)),
      ras(std::make_unique<RasFunctions>(*dialer, *notifier, QFileInfo(executablePath).absolutePath())),
      ftp(timings.ftp), transport(timings.socketLingerMs)
{
}

ProgramServices::~ProgramServices() = default;

int endOfRun(const BatchRun& batch, int status)
{
    // A stopSignal of zero means no signal stopped the run, and status is returned unchanged.
    if (batch.stopSignal != 0)
        jvzio::endAsSignalled(batch.stopSignal);
    return status;
}

void answerStopSignal(int signal, BatchRun& batch, FtpClient& ftp, UnattendedRun& run,
                      const std::function<void()>& quitWindow)
{
    // The signal is recorded first so that endOfRun can later end the process by it. The FTP call
    // is broken off in both modes.
    batch.stopSignal = signal;
    ftp.breakOffCall();
    if (batch.gBatchMode)
        run.StopRun(QString::fromLatin1(jvzio::signalName(signal)));
    else if (quitWindow)
        quitWindow();
}

void ProgramServices::findModemPorts(AppState& state)
{
    // A new phonebook is built on each call, and its list replaces the program-wide modem port
    // list.
    PrivatePhonebook phonebook(state.settings.gProgramFolder, ports);
    phonebook.FindModemPorts();
    state.link.gModemPorts = phonebook.gModemPorts;
}

bool ProgramServices::isAnotherInstanceRunning()
{
    const QString name = QFileInfo(executablePath).completeBaseName();
    // The lock is named after the executable. For example, a program file /opt/x/prog.bin gives
    // prog.lock in the application data folder.
    const QString path = GetAppDataDir() + name + QStringLiteral(".lock");
    switch (instanceLock.acquire(path)) {
    case InstanceLock::Result::Acquired:
        return false;
    case InstanceLock::Result::HeldElsewhere:
        return true;
    case InstanceLock::Result::Unavailable:
        // Failing to open the lock counts as no other instance.
        std::fprintf(stderr, "cannot open the instance lock %s\n", qPrintable(path));
        return false;
    }
    return false;
}

void ProgramServices::applyDialSettings(const MbFileIni& ini)
{
    // Only the dial timeout changes; the dialer's other times stay as they are.
    PppDialerTimes times = dialer->times();
    times.dialTimeoutMs = dialTimeoutMs(ini);
    dialer->setTimes(times);
}

Startup makeStartup(StartupHost& host, AppState& state, const UserSettingsStore& userStore, FileWriter& writer,
                    ProgramServices& services)
{
    // The Startup keeps references to the state's parts, the host and the notifier, so all of them
    // must outlive it.
    return Startup(StartupState{.settings = state.settings,
                                .batch = state.batch,
                                .session = state.session,
                                .language = state.ui.gLanguage,
                                .userStore = userStore,
                                .writer = writer},
                   host, *services.notifier, services.executablePath, services.timings.quitMessageMs);
}

} // namespace jvz
