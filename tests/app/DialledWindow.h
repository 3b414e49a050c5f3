#pragma once

// The window as the program assembles it, over a copy of the program folder with its own connect sequence: the
// machine's ports scanned through the folder's libYeldrin.so, the link dialled through the stand-in pppd on a pty of
// the test's (its mode given), the terminal played on loopback (FTP on 127.0.0.52 port 21, the session peer calling
// from there once the link is up). Root is needed for port 21; users of it hold the ftp21 lock.

#include "InProcessBatch.h"
#include "ProgramFolderCopy.h"
#include "StandInPppd.h"
#include "TerminalWindow.h"
#include "TestPty.h"
#include "core/MbFileIni.h"
#include "core/PerUserFolder.h"
#include "core/Settings.h"
#include "platform/PppDialer.h"
#include "platform/ProcessRunner.h"
#include "platform/SerialPortInventory.h"
#include "session/PrivatePhonebook.h"
#include "workspace/ui/MainWindowControls.h"

namespace jvztest {

inline const QHostAddress kDialledTerminal(QStringLiteral("127.0.0.52"));
inline const QHostAddress kDialledProgram(QStringLiteral("127.0.0.1"));
constexpr int kDialledBoundMs = 120000;

// The terminal identifies itself as an M40, asks for the download and authorises it; each relist of the window
// ends the activity and asks for it again, and is authorised again.
inline QList<ScriptedTerminalPeer::Step> dialledTerminalSteps()
{
    using Step = ScriptedTerminalPeer::Step;
    const Step authorised = Step::send(bytes({33, 27, 0}) + "DOWNLOAD   SWAP           ");
    QList<Step> steps = {Step::send(terminalIdentification("M40")), Step::expect(ownIdentification()),
                         Step::send(bytes({17, 1, 0})), Step::expect(bytes({32, 1, 1})), authorised};
    for (int relist = 0; relist < 4; ++relist)
        steps << Step::expect(bytes({34, 1, 0})) << Step::send(bytes({34, 1, 0})) << Step::expect(bytes({32, 1, 1}))
              << authorised;
    return steps << Step::wait(600000);
}

// The window, built and shown by start(); connect() presses F4 and waits for the terminal list.
class DialledWindow {
public:
    explicit DialledWindow(const QString& pppdMode)
    {
        FtpServerFixture::Options o;
        o.host = kDialledTerminal.toString();
        o.port = 21;
        o.user = "ftpuser";
        o.password = "905173";
        o.maxSeconds = 600;
        ftp = std::make_unique<FtpServerFixture>(o);
        pppd.setMode(pppdMode);
        pppd.setRemoteAddress(kDialledTerminal.toString()); // the link's peer is the terminal that calls
    }

    ~DialledWindow()
    {
        if (world.assembly)
            world.assembly->ftpSession().CloseFtpSession();
        transport.close();
    }

    // terminalFiles: how many more files the terminal's \SWAP\ holds.
    void start(int terminalFiles)
    {
        ASSERT_TRUE(ftp->start()) << ftp->errorString().toStdString();
        ASSERT_TRUE(
            ftp->putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=900000000\r\n"));
        ASSERT_TRUE(ftp->putLocal(QStringLiteral("\\SWAP\\DIAG.DIA"), "diagnostic"));
        for (int i = 0; i < terminalFiles; ++i)
            ASSERT_TRUE(ftp->putLocal(QStringLiteral("\\SWAP\\F%1.SGN").arg(i, 5, 10, QLatin1Char('0')), "s"));
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(kDialledProgram, 0));
        sessionPort = probe.serverPort();
        probe.close();

        ASSERT_TRUE(copyProgramFolder(world.folder));
        jvz::MbFileIni ini;
        ini.Create(world.folder + QStringLiteral("/JVZ.ini"));
        const struct {
            const char* section;
            const char* key;
            QString value;
        } keys[] = {
            {"Options", "EnumUSB", QStringLiteral("Yes")},
            {"Options", "NTProtocol", QStringLiteral("yes")},
            {"WarningMsg", "DisplayMsg", QStringLiteral("No")},
            {"Protocol", "ConnectionName", QStringLiteral("JVZ Connection")},
            {"Protocol", "IP_LocalAddress", kDialledProgram.toString()},
            {"Protocol", "IP_Port", QString::number(sessionPort)},
            {"Protocol", "WaitingDcxTime", QStringLiteral("0")},
            {"Protocol", "PPP_DialTimeout", QStringLiteral("60")},
            {"Protocol", "FTP_UserName", QStringLiteral("ftpuser")},
            {"Protocol", "FTP_Password", QStringLiteral("905173")},
        };
        for (const auto& k : keys)
            ini.StringSet(QLatin1String(k.section), QLatin1String(k.key), k.value);
        ASSERT_FALSE(pty.name().isEmpty());
        writeFileBytes((world.folder + QStringLiteral("/ras/rasphone2000.pbk")).toStdString(),
                       "[JVZ Connection]\r\nPort=" + pty.name().toStdString() +
                           "\r\nConnectBPS=115200\r\nHwFlowControl=0\r\n");

        jvz::AppSettings& s = world.settings;
        s.gIniFile->Create(s.gIniPath);
        jvz::LoadOptions(s, *s.gIniFile);
        jvz::LoadProtocolSettings(s, world.batch, *s.gIniFile);
        s.gFtpUserName = QStringLiteral("ftpuser");
        s.gFtpPassword = QStringLiteral("905173");
        jvz::UdevSerialPortInventory machine;
        world.ports.setPorts(jvz::WithStandInPort(machine, pty.name().toStdString()).ports().value());
        jvz::PrivatePhonebook phonebook(s.gProgramFolder, world.ports);
        phonebook.FindModemPorts();
        world.state.link.gModemPorts = phonebook.gModemPorts;
        world.batch.gSerialLink = true;

        timings = shortProgramTimings();
        timings.firstAnswerMs = kDialledBoundMs;
        world.timings = timings;
        world.realFtp = &client;
        world.realTransport = &transport;
        world.realClock = &clock;
        world.realRunner = &processes;
        world.realDialUp = dialUp ? dialUp : &dialer;
        window = &world.build();
        window->resize(1100, 700);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // F4 from the terminal list; the peer calls once the link is up. Returns once the terminal list stands.
    void connect()
    {
        focus(window->controls().listView2);
        press(Qt::Key_F4);
        peer.start(kDialledProgram, sessionPort, kDialledTerminal);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return rowsOf(window->controls().listView2).contains(QStringLiteral("DIAG.DIA")); }, kDialledBoundMs))
            << peer.failure().toStdString() << " " << window->traceBox().text().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->commands().isBusy(); }, kDialledBoundMs));
    }

    std::unique_ptr<FtpServerFixture> ftp;
    StandInPppd pppd;
    TestPty pty;
    ScriptedTerminalPeer peer{dialledTerminalSteps()};
    jvz::RuntimeTimings timings;
    jvz::PosixProcessRunner processes;
    jvz::PppDialer dialer{processes, jvz::GetAppDataDir(), timings.ppp};
    jvz::DialUpLink* dialUp = nullptr; // set before start: the link the window dials through (null: the dialer)
    jvz::CurlFtpClient client{timings.ftp};
    jvz::SteadyClock clock;
    jvz::TcpSessionTransport transport;
    MainWindowWorld world;
    jvz::frmMainJVZ* window = nullptr;
    quint16 sessionPort = 0;
};

} // namespace jvztest
