// A terminal frame during the activity once the FTP client lost its connection: the session opened for the
// activity stands until it is closed, so the frame opens no second session and runs no second action; after the
// window itself closed the lost session, a frame opens it again. The socket's events are raised by the test, the
// FTP client is the double.
#include "QtPrint.h"
#include "RuntimeWorld.h"
#include "SessionFrames.h"
#include "WaitUntil.h"

#include <QRegularExpression>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace jvz;
using jvztest::bytes;
using jvztest::RuntimeWorld;
using jvztest::ScriptedTransport;
using jvztest::terminalIdentification;

namespace {

constexpr int kBoundMs = 10000;
// The terminal's notice that the communication has lasted its maximum, sent on its own during the activity.
const QByteArray kTimeIsUp = bytes({34, 1, 3});
const QByteArray kFtpProblemReport = bytes({34, 1, 2});

struct LostWorld {
    LostWorld() : world(jvztest::shrunkTimings(), &transport) {}

    // Up to the terminal's authorisation, as the data events deliver it: the FTP session opens on it.
    void authorise()
    {
        world.connection->resetSession();
        QString error;
        ASSERT_TRUE(world.connection->listen(QStringLiteral("127.0.0.1"), 0, error));
        transport.raiseCall();
        transport.raiseData(terminalIdentification("M40"));
        transport.raiseData(bytes({17, 1, 0}));
        transport.raiseData(bytes({33, 27, 0}) + "DOWNLOAD   " + "SWAP           ");
    }

    // A put broken off as the terminal drops FTP: the walk reports it, and a later login would be refused.
    void loseFtpInTheWalk()
    {
        world.ftp.loseConnection();
        world.batch.set(BatchCode::FtpOperationFailed, QStringLiteral("put broken off"));
        world.ftp.openResult = FtpError::IncorrectPassword;
    }

    // The terminal's report of the end of activity, then its close: the run ends.
    void endTheActivity()
    {
        ASSERT_TRUE(jvztest::waitUntil([&] { return transport.sent.endsWith(bytes({34, 1, 0})); }, kBoundMs));
        transport.raiseData(bytes({34, 1, 0}));
        transport.raisePeerClose();
        ASSERT_TRUE(world.waitForQuit(kBoundMs));
    }

    int logins() const { return int(world.ftp.calls.filter(QRegularExpression(QStringLiteral("^open "))).size()); }

    ScriptedTransport transport;
    RuntimeWorld world;
};

template <typename Row>
requires requires(const Row& r)
{
    r.name;
}
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// When the terminal's frame comes in an unattended run.
struct UnattendedRow {
    const char* name;
    std::function<void(LostWorld&)> arrange; // before the authorisation
    int16_t code;                            // the run's code at its end
};

class FrameDuringTheActivity : public ::testing::TestWithParam<UnattendedRow> {};

TEST_P(FrameDuringTheActivity, OneLoginOneActionAndTheRunsOwnCode)
{
    LostWorld w;
    w.world.batch.gBatchMode = true;
    GetParam().arrange(w);
    w.authorise();
    w.endTheActivity();

    EXPECT_EQ(w.logins(), 1) << w.world.ftp.calls.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(w.world.actions.calls, QStringList{QStringLiteral("download /lists/LOAD.M40")});
    EXPECT_EQ(w.world.codeAtQuit, GetParam().code) << w.world.batch.gErrorText.toStdString();
    EXPECT_FALSE(w.transport.sent.contains(kFtpProblemReport)) << "the terminal heard of no failed FTP open";
    EXPECT_EQ(w.world.quits, 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FrameDuringTheActivity, ::testing::Values(
    UnattendedRow{"WhileTheActionRunsAfterTheLoss", [](LostWorld& w) {
        w.world.actions.during = [&w] {
            w.loseFtpInTheWalk();
            w.transport.raiseData(kTimeIsUp);
        };
    }, -10},
    // The action is over and the disconnect waits before its end of activity.
    UnattendedRow{"DuringTheDisconnectsWaitAfterTheLoss", [](LostWorld& w) {
        w.world.actions.during = [&w] {
            w.loseFtpInTheWalk();
            QTimer::singleShot(0, &w.transport, [&w] {
                EXPECT_FALSE(w.transport.sent.endsWith(bytes({34, 1, 0}))) << "not yet disconnecting";
                w.transport.raiseData(kTimeIsUp);
            });
        };
    }, -10},
    // The login serves the socket's events while it waits for the terminal.
    UnattendedRow{"WhileTheLoginRuns", [](LostWorld& w) {
        w.world.ftp.duringOpen = [&w] {
            w.world.ftp.duringOpen = nullptr;
            w.transport.raiseData(kTimeIsUp);
        };
    }, 0}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// In the window the lost session stands until the window closes it, once no command holds the window; a frame
// meanwhile is ignored. Once the window closed it, by itself or at the user's request, the frame opens it again.
TEST(FrameAfterTheWindowClosedTheSession, OpensItAgain)
{
    const struct {
        const char* name;
        std::function<void(LostWorld&)> close;
    } closes[] = {
        {"closed by the window once the lost call is over",
         [](LostWorld& w) {
             w.world.ftpSession->windowBusyChanged(true); // the command that made the call still runs
             w.world.ftp.loseConnection();
             w.transport.raiseData(kTimeIsUp);
             EXPECT_EQ(w.logins(), 1) << "the lost session still stands";
             EXPECT_TRUE(w.world.ftpSession->opened());
             EXPECT_FALSE(w.world.ftpSession->usable());
             w.world.ftpSession->windowBusyChanged(false);
             ASSERT_TRUE(jvztest::waitUntil([&] { return !w.world.ftpSession->opened(); }, kBoundMs));
         }},
        {"closed at the user's request", [](LostWorld& w) { w.world.ftpSession->CloseFtpSession(); }},
    };
    for (const auto& c : closes) {
        SCOPED_TRACE(c.name);
        LostWorld w;
        w.authorise();
        ASSERT_TRUE(w.world.ftpSession->usable());
        c.close(w);
        ASSERT_EQ(w.logins(), 1);

        w.transport.raiseData(kTimeIsUp);
        EXPECT_EQ(w.logins(), 2);
        EXPECT_TRUE(w.world.ftpSession->usable());
        EXPECT_EQ(w.world.window.connectionStates.count(ConnectionState::ActivityRunning), 2);
    }
}

// The holder's two answers, and the usability it reports, along the roads of an FTP session.
TEST(FtpSessionHolder, ReportsUsabilityAsItChanges)
{
    LostWorld w;
    FtpSession& holder = *w.world.ftpSession;
    // Not a QList: comparing two empty ones hands memcmp a null pointer, which the sanitized build reports.
    std::vector<bool> reported;
    QObject::connect(&holder, &FtpSession::usableChanged, [&](bool usable) {
        reported.push_back(usable);
        EXPECT_EQ(usable, holder.usable()) << "reported as it holds";
    });
    const auto open = [&] { holder.OpenFtpSession(QStringLiteral("127.0.0.1")); };
    const struct {
        const char* road;
        std::function<void()> run;
        bool opened;
        bool usable;
        std::vector<bool> reports; // what the road reported, in order
    } roads[] = {
        {"opened", open, true, true, {true}},
        {"a call lost the connection", [&] { w.world.ftp.loseConnection(); }, true, false, {false}},
        {"closed", [&] { holder.CloseFtpSession(); }, false, false, {}},
        {"opened again", open, true, true, {true}},
        // Nothing uses the session an open replaces while the open runs.
        {"opened over a usable session", open, true, true, {false, true}},
        {"closed while usable", [&] { holder.CloseFtpSession(); }, false, false, {false}},
        {"an open refused",
         [&] {
             w.world.ftp.openResult = FtpError::IncorrectPassword;
             open();
         },
         false,
         false,
         {}},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        reported.clear();
        r.run();
        EXPECT_EQ(holder.opened(), r.opened);
        EXPECT_EQ(holder.usable(), r.usable);
        EXPECT_EQ(reported, r.reports);
    }
}

} // namespace
