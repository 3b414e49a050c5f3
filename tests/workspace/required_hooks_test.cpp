// The hooks that the program must give its panes, views and dialogs cannot be left out: a bag without one does
// not build, and an empty one stops the program where it is handed in, before any user meets it.

#include "MainWindowWorld.h"
#include "StandInPppd.h"
#include "UserInput.h"
#include "WaitUntil.h"
#include "app/BatchWindow.h"
#include "app/WindowAssembly.h"
#include "core/RequiredHook.h"
#include "platform/PppDialer.h"
#include "platform/ProcessRunner.h"
#include "session/RuntimeConnectHost.h"
#include "session/TcpSessionTransport.h"
#include "terminal_files/ui/TerminalExplorerView.h"
#include "workspace/OpenByType.h"
#include "workspace/ui/CatalogueAuthoring.h"
#include "workspace/ui/FileOpenCommands.h"
#include "workspace/ui/LocalExplorerPane.h"
#include "workspace/ui/LocalSelectionWiring.h"
#include "workspace/ui/MainSessionWindow.h"
#include "workspace/ui/frmMainJVZ.h"

#include <QLineEdit>
#include <QTcpServer>
#include <functional>
#include <gtest/gtest.h>
#include <type_traits>

using namespace jvz;

namespace {

// Each bag of hooks the assembly fills: none can be made with a hook left out.
static_assert(!std::is_default_constructible_v<Required<void()>>);
static_assert(!std::is_constructible_v<Required<void()>, std::nullptr_t>);
static_assert(!std::is_default_constructible_v<TerminalExplorerHooks>);
static_assert(!std::is_default_constructible_v<CatalogueAuthoring::Context>);
static_assert(!std::is_default_constructible_v<LocalExplorerPane::Hooks>);
static_assert(!std::is_default_constructible_v<LocalSelectionWiring::Hooks>);
static_assert(!std::is_default_constructible_v<FileOpenCommands::Hooks>);
static_assert(!std::is_default_constructible_v<OpenByType::Hooks>);
static_assert(!std::is_default_constructible_v<MainSessionWindowHooks>);
static_assert(!std::is_default_constructible_v<frmMainJVZ::Hooks>);
static_assert(!std::is_default_constructible_v<WindowHooks>);
static_assert(!std::is_default_constructible_v<ConnectWindowHooks>);
static_assert(!std::is_default_constructible_v<BatchWindow::Hooks>);

TEST(RequiredHook, CallsWhatItWasGiven)
{
    int calls = 0;
    const Required<int(int)> twice = [&](int x) {
        ++calls;
        return 2 * x;
    };
    EXPECT_EQ(twice(21), 42);
    EXPECT_EQ(twice.function()(1), 2);
    EXPECT_EQ(calls, 2);
}

TEST(RequiredHookDeathTest, AnEmptyFunctionStopsTheProgramWhereItIsHandedIn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::function<void()> empty;
    EXPECT_DEATH({ const Required<void()> hook(empty); }, "A required hook was handed in empty");
}

// A hook outside the panes that the program left unset: the dial-up functions' own trace. A dial that pppd gives
// up on says why in the window's trace box, as the technician reads it with Debug.
TEST(DialTrace, PppdsLastWordOnAFailedDialReachesTheTraceBox)
{
    jvztest::StandInPppd pppd;
    pppd.setMode(QStringLiteral("fail:19"));
    PosixProcessRunner processes;
    PppDialer dialer(processes, QString::fromStdString(jvztest::makeScratchDir("ppp-state")), {30000, 1000, 1000});
    jvztest::MainWindowWorld w; // after the dialer its window uses
    w.realDialUp = &dialer;
    w.settings.gEnumUsb = false;
    w.settings.gWaitingDcxTime = 0;
    w.settings.gIpLocalAddress = QStringLiteral("127.0.0.9"); // the session socket is the tests' double
    w.settings.gIpPort = QStringLiteral("6000");
    const std::string phonebook = (w.folder + QStringLiteral("/ras/rasphone2000.pbk")).toStdString();
    QByteArray entry = QByteArray::fromStdString(jvztest::readFileBytes(phonebook));
    entry.replace("\r\nPort=\r\n", "\r\nPort=ttyACM0\r\n");
    ASSERT_TRUE(jvztest::writeFileBytes(phonebook, entry.toStdString()));
    w.state.link.gModemPorts = QStringLiteral("ttyACM0,");
    frmMainJVZ& window = w.buildShown();
    jvztest::focus(window.controls().listView2);
    jvztest::press(Qt::Key_F4);
    EXPECT_TRUE(jvztest::waitUntil([&] { return !window.commands().isBusy(); }, 20000));
    EXPECT_TRUE(window.traceBox().text().contains(QStringLiteral("pppd: Stand-in pppd failing with status 19")))
        << window.traceBox().text().toStdString();
}

// The connect sequence's hooks of the program: the session socket listens where the connection bar says, its
// port typed anew by the user, not where the settings said at start; the dial's address lines reach the trace.
TEST(SessionSocket, ListensOnThePortTypedInTheConnectionBar)
{
    const auto freePort = [] {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        return probe.serverPort();
    };
    const auto taken = [](quint16 port) {
        QTcpServer probe;
        return !probe.listen(QHostAddress::LocalHost, port);
    };
    jvztest::StandInPppd pppd;
    pppd.setMode(QStringLiteral("up"));
    PosixProcessRunner processes;
    PppDialer dialer(processes, QString::fromStdString(jvztest::makeScratchDir("ppp-state")), {30000, 1000, 1000});
    TcpSessionTransport transport;
    jvztest::MainWindowWorld w; // after the dialer and the socket its window uses
    w.realDialUp = &dialer;
    w.realTransport = &transport;
    // The terminal never calls: the quit's end of activity goes unanswered, and the link goes down soon after.
    w.timings.firstAnswerMs = 3000;
    w.timings.answerMs = 100;
    w.settings.gEnumUsb = false;
    w.settings.gWaitingDcxTime = 0;
    w.settings.gIpLocalAddress = QStringLiteral("127.0.0.1");
    const quint16 settingsPort = freePort();
    const quint16 typedPort = freePort();
    ASSERT_NE(settingsPort, typedPort);
    w.settings.gIpPort = QString::number(settingsPort);
    const std::string phonebook = (w.folder + QStringLiteral("/ras/rasphone2000.pbk")).toStdString();
    QByteArray entry = QByteArray::fromStdString(jvztest::readFileBytes(phonebook));
    entry.replace("\r\nPort=\r\n", "\r\nPort=ttyACM0\r\n");
    ASSERT_TRUE(jvztest::writeFileBytes(phonebook, entry.toStdString()));
    w.state.link.gModemPorts = QStringLiteral("ttyACM0,");
    frmMainJVZ& window = w.buildShown();
    QLineEdit* port = window.controls().txtPort;
    ASSERT_EQ(port->text(), QString::number(settingsPort));
    jvztest::focus(port);
    port->selectAll();
    jvztest::typeText(QString::number(typedPort));

    jvztest::focus(window.controls().listView2);
    jvztest::press(Qt::Key_F4);
    EXPECT_TRUE(jvztest::waitUntil([&] { return taken(typedPort); }, 10000)) << window.traceBox().text().toStdString();
    EXPECT_FALSE(taken(settingsPort));
    EXPECT_TRUE(window.traceBox().text().contains(QStringLiteral("remote IP address 127.0.0.2")))
        << window.traceBox().text().toStdString();
    // The quit takes the link down.
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(jvztest::waitUntil([&] { return pppd.nothingLeft(); }, 10000))
        << window.traceBox().text().toStdString();
}

} // namespace
