#pragma once

// The main window as the program assembles it, over the real FTP client and session socket, facing a terminal
// played for real: the scripted session peer calls from the terminal's loopback address, where the FTP server
// listens on port 21 (the port the program dials). Each test executable that uses it gives its own address, so
// that it never meets another executable's terminal; its tests run one at a time (a RESOURCE_LOCK in
// CMakeLists.txt). The link itself is not dialled: the window's connect sequence only opens the session socket.

#include "../session/SessionFrames.h"
#include "../workspace/MainWindowWorld.h"
#include "../workspace/UserInput.h"
#include "FakeNotifier.h"
#include "FtpServerFixture.h"
#include "Paths.h"
#include "ScriptedTerminalPeer.h"
#include "TestEnv.h"
#include "WaitUntil.h"
#include "core/AppSettings.h"
#include "core/RuntimeTimings.h"
#include "platform/Clock.h"
#include "platform/FtpClient.h"
#include "session/FtpSession.h"
#include "session/TcpSessionTransport.h"
#include "session/TerminalConnection.h"
#include "workspace/ui/LocalExplorerPane.h"
#include "workspace/ui/frmMainJVZ.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace jvztest {

inline const QHostAddress kWindowProgramAddress(QStringLiteral("127.0.0.1"));
constexpr int kTerminalBoundMs = 20000;

// The terminal identifies itself as an M40, asks for the download and authorises it; then it waits.
inline QList<ScriptedTerminalPeer::Step> m40DownloadAuthorised()
{
    using Step = ScriptedTerminalPeer::Step;
    return {
        Step::send(terminalIdentification("M40")),
        Step::expect(ownIdentification()),
        Step::send(bytes({17, 1, 0})),
        Step::expect(bytes({32, 1, 1})),
        Step::send(bytes({33, 27, 0}) + "DOWNLOAD   SWAP           "),
        Step::wait(30000),
    };
}

class TerminalWindow {
public:
    // options: how the terminal's FTP side behaves (a crawling one for a long transfer); address: the terminal's.
    TerminalWindow(FtpServerFixture::Options options, const QHostAddress& address) : terminalAddress(address)
    {
        options.host = terminalAddress.toString();
        options.port = 21;
        options.user = "ftpuser";
        options.password = "905173";
        options.maxSeconds = 120;
        ftp = std::make_unique<FtpServerFixture>(options);
    }

    ~TerminalWindow()
    {
        if (world.assembly)
            world.assembly->ftpSession().CloseFtpSession();
        transport.close();
    }

    // The terminal serves its exchange folder; the window, built in the language given, is shown.
    void start(int16_t language = 1)
    {
        ASSERT_TRUE(ftp->start()) << ftp->errorString().toStdString();
        ASSERT_TRUE(ftp->putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
        ASSERT_TRUE(ftp->putLocal(QStringLiteral("\\SWAP\\DIAG.DIA"), "diagnostic"));
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(kWindowProgramAddress, 0));
        sessionPort = probe.serverPort();
        probe.close();

        world.realFtp = &client;
        world.realTransport = &transport;
        world.realClock = &clock;
        world.timings = timings;
        world.connectSequence = [this](bool) {
            jvz::TerminalConnection* runtime = &world.assembly->connection();
            QString error;
            ASSERT_TRUE(runtime->listen(kWindowProgramAddress.toString(), sessionPort, error)) << error.toStdString();
            runtime->linkEstablished();
        };
        window = &world.assemble();
        settings.gNTProtocol = true;
        settings.gFtpUserName = QStringLiteral("ftpuser");
        settings.gFtpPassword = QStringLiteral("905173");
        settings.gIpLocalAddress = kWindowProgramAddress.toString();
        settings.gIpPort = QString::number(sessionPort);
        settings.gWaitingDcxTime = 0;
        world.batch.gSerialLink = true; // the FTP server is the calling terminal's address
        window->init(world.language(language));
        window->resize(1100, 700);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        local = window->localExplorer();
        ASSERT_NE(local, nullptr);
        listView1 = window->controls().listView1;
        listView2 = window->controls().listView2;
    }

    // Connect, the peer calling as the terminal, until the terminal's list stands and the window is idle.
    void connectAndList(ScriptedTerminalPeer& peer)
    {
        window->controls().action(jvz::Command::Connect)->trigger();
        peer.start(kWindowProgramAddress, sessionPort, terminalAddress);
        ASSERT_TRUE(waitUntil([&] { return rowsOf(listView2).contains(QStringLiteral("DIAG.DIA")); }, kTerminalBoundMs))
            << peer.failure().toStdString() << " " << window->traceBox().text().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !window->commands().isBusy(); }, kTerminalBoundMs));
    }

    // Opens a local folder in the tree and the list, as a typed path does, with the list's filter given.
    void openLocal(const QString& folder, const QString& filter)
    {
        window->controls().combo2->setCurrentText(filter);
        local->GoToTypedPath(folder);
        ASSERT_TRUE(waitUntil([&] { return local->CurrentLocalFolder() == folder; }, kTerminalBoundMs))
            << local->CurrentLocalFolder().toStdString();
    }

    // Chooses the named rows of the local list with the keys, as a user does; the list keeps the focus.
    void chooseLocalRows(const QStringList& names)
    {
        QList<int> rows;
        const QStringList shown = rowsOf(listView1);
        for (const QString& name : names) {
            ASSERT_TRUE(shown.contains(name)) << name.toStdString() << " in " << shown.join(u',').toStdString();
            rows << int(shown.indexOf(name));
        }
        chooseRows(listView1, rows);
    }

    // The user comes back to the local list after a box: the window active again, the list with the focus.
    void backToLocalList()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        focus(listView1);
    }

    // The FTP commands the terminal got since `start`, without the data connection's set-up.
    QByteArrayList commandsFrom(qsizetype start) const { return ftp->commandsFrom(start); }

    QHostAddress terminalAddress;
    std::unique_ptr<FtpServerFixture> ftp;
    jvz::RuntimeTimings timings;
    jvz::CurlFtpClient client{timings.ftp};
    jvz::SteadyClock clock;
    jvz::TcpSessionTransport transport;
    MainWindowWorld world; // after the client and the socket its session uses
    jvz::AppSettings& settings = world.settings;
    jvz::frmMainJVZ* window = nullptr;
    jvz::LocalExplorerPane* local = nullptr;
    QTreeView* listView1 = nullptr;
    QTreeView* listView2 = nullptr;
    quint16 sessionPort = 0;
};

} // namespace jvztest
