// A dial that fails, on the main window as the program assembles it, driven as a user drives it (F4) with the real
// message boxes and the real session socket: the box opens over the main window, in the window's language; while it
// is up and after it, nobody's call is taken; once it is closed nothing is left connected.

#include "../workspace/MainWindowWorld.h"
#include "../workspace/UserInput.h"
#include "Paths.h"
#include "RowName.h"
#include "ScopedPath.h"
#include "StandInPppd.h"
#include "TestEnv.h"
#include "core/ui/MessageBoxNotifier.h"
#include "platform/PppDialer.h"
#include "platform/ProcessRunner.h"
#include "session/TcpSessionTransport.h"
#include "workspace/ui/MainWindowControls.h"
#include "workspace/ui/StatusPanels.h"
#include "workspace/ui/frmMainJVZ.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>

using namespace jvz;

namespace {

constexpr int kBoundMs = 20000;

// Whether a caller from the terminal's address gets through to the session socket: connected and not cut at once.
bool callGetsThrough(quint16 port)
{
    QTcpSocket caller;
    caller.bind(QHostAddress(QStringLiteral("127.0.0.2")));
    caller.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
    if (!caller.waitForConnected(2000))
        return false;
    // A socket that takes calls but turns this one away closes it at once.
    return !caller.waitForDisconnected(300) && caller.state() == QAbstractSocket::ConnectedState;
}

struct FailedDialRow {
    const char* what;
    int16_t language;
    const char* pppdMode; // nullptr: no pppd on the search path (JVZ_DEMO_PPPD=none)
    const char* boxText;
    const char* linkStatus;
};

class FailedDialWindow : public ::testing::TestWithParam<FailedDialRow> {};

TEST_P(FailedDialWindow, BoxOverTheWindowAndNothingConnected)
{
    const FailedDialRow& row = GetParam();
    jvztest::StandInPppd pppd;
    std::optional<jvztest::ScopedPath> noPppd;
    if (row.pppdMode)
        pppd.setMode(QLatin1String(row.pppdMode));
    else
        noPppd.emplace(QString::fromStdString(jvztest::makeScratchDir("no-pppd")));
    PosixProcessRunner processes;
    PppDialer dialer(processes, QString::fromStdString(jvztest::makeScratchDir("ppp-state")), {10000, 1000, 1000});
    TcpSessionTransport transport;
    MessageBoxNotifier boxes([] { return false; });
    jvztest::MainWindowWorld w; // after what its window uses
    w.realDialUp = &dialer;
    w.realTransport = &transport;
    w.realNotifier = &boxes;
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const quint16 sessionPort = probe.serverPort();
    probe.close();
    w.settings.gEnumUsb = false;
    w.settings.gNTProtocol = true;
    w.batch.gSerialLink = true;
    w.settings.gWaitingDcxTime = 0;
    w.settings.gIpLocalAddress = QStringLiteral("127.0.0.1");
    w.settings.gIpPort = QString::number(sessionPort);
    const std::string phonebook = (w.folder + QStringLiteral("/ras/rasphone2000.pbk")).toStdString();
    QByteArray entry = QByteArray::fromStdString(jvztest::readFileBytes(phonebook));
    entry.replace("\r\nPort=\r\n", "\r\nPort=ttyACM0\r\n");
    ASSERT_TRUE(jvztest::writeFileBytes(phonebook, entry.toStdString()));
    w.state.link.gModemPorts = QStringLiteral("ttyACM0,");
    frmMainJVZ& window = w.buildShown(row.language);

    // What the user meets once the box is up, read from the box itself.
    struct Seen {
        bool shown = false;
        QWidget* parent = nullptr;
        QString text;
        bool onTop = false;
        bool callTaken = true;
    } seen;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || seen.shown || !box->isVisible())
            return;
        seen.shown = true;
        seen.parent = box->parentWidget();
        seen.text = box->text();
        // Over the main window: shown, modal and the main window's transient, which the window manager keeps
        // above it.
        seen.onTop = box->isVisible() && box->isModal() && box->windowHandle() &&
                     box->windowHandle()->transientParent() == window.windowHandle();
        seen.callTaken = callGetsThrough(sessionPort);
        box->grab().save(jvztest::screenshotFolder() + QStringLiteral("/failed_dial_") +
                         QString::fromLatin1(row.pppdMode ? "refused" : "no_pppd") + QStringLiteral("_") +
                         QString::number(row.language) + QStringLiteral(".png"));
        // The user reads it and presses Enter.
        QTest::keyClick(box, Qt::Key_Return);
    });
    look.start();

    jvztest::focus(window.controls().listView2);
    jvztest::press(Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.shown && !QApplication::activeModalWidget(); }, kBoundMs))
        << window.traceBox().text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.commands().isBusy(); }, kBoundMs));
    look.stop();

    EXPECT_EQ(seen.parent, &window) << "the box belongs to the main window";
    EXPECT_TRUE(seen.onTop) << "the box is modal over the main window";
    EXPECT_EQ(seen.text, QString::fromUtf8(row.boxText));
    EXPECT_FALSE(seen.callTaken) << "no call is taken while the box is up";

    // After the box: wholly disconnected, and still nobody's call is taken.
    EXPECT_FALSE(callGetsThrough(sessionPort));
    EXPECT_FALSE(window.commands().FtpSessionOpen());
    EXPECT_EQ(window.controls().listView2->model() ? window.controls().listView2->model()->rowCount() : 0, 0);
    for (const Command c : {Command::Download, Command::Upload, Command::Disconnect, Command::TerminalInfo,
                            Command::ApplicationList, Command::TerminalRefresh, Command::TerminalDelFile})
        EXPECT_FALSE(window.controls().action(c)->isEnabled()) << commandName(c);
    EXPECT_TRUE(window.controls().action(Command::Connect)->isEnabled());
    EXPECT_EQ(window.statusBars().StatusPanelText(StatusPanel::LinkState), QString::fromUtf8(row.linkStatus));
    window.grab().save(jvztest::screenshotFolder() + QStringLiteral("/failed_dial_window_") +
                       QString::number(row.language) + QStringLiteral(".png"));
    EXPECT_TRUE(pppd.nothingLeft());
}

const FailedDialRow kRows[] = {
    {"no pppd in English", 1, nullptr, "Connection: RAS error number 100\r\npppd was not found on the search path",
     "PPP: disconnected"},
    {"no pppd in French", 2, nullptr,
     "Connexion : erreur d'acc\u00e8s \u00e0 distance num\u00e9ro 100\r\npppd est introuvable dans le chemin de "
     "recherche",
     "PPP : d\u00e9connect\u00e9"},
    {"dial refused by pppd in French", 2, "fail:10",
     "Connexion : erreur d'acc\u00e8s \u00e0 distance num\u00e9ro 10\r\nla n\u00e9gociation PPP a \u00e9chou\u00e9",
     "PPP : d\u00e9connect\u00e9"},
};

INSTANTIATE_TEST_SUITE_P(Rows, FailedDialWindow, ::testing::ValuesIn(kRows), jvztest::RowName{});

} // namespace
