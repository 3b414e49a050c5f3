// What the connect sequence asks of the connection as it brings the socket and the link up: a fresh session, the
// socket listening, who may call, the first answer's bound, the link's state and its close. The connection keeps its
// own flags; the test reads them through its queries.
#include "QtPrint.h"
#include "RuntimeWorld.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace jvz;
using jvztest::RuntimeWorld;
using jvztest::ScriptedTransport;

namespace {

struct AskedWorld {
    AskedWorld() : world(jvztest::shrunkTimings(), &transport) {}
    TerminalConnection& connection() { return *world.connection; }
    QTimer* answerTimer() { return connection().findChild<QTimer*>(QStringLiteral("answerTimer")); }

    ScriptedTransport transport;
    RuntimeWorld world;
};

TEST(ConnectionAsks, ResetThenListenPutsTheSocketInUse)
{
    AskedWorld w;
    w.world.session.sessionState = SessionState::ActivityRunning; // left by an earlier connection
    w.connection().resetSession();
    EXPECT_EQ(w.world.session.sessionState, SessionState::Idle);
    EXPECT_FALSE(w.connection().socketActive());

    QString error;
    ASSERT_TRUE(w.connection().listen(QStringLiteral("127.0.0.1"), 6000, error)) << error.toStdString();
    EXPECT_TRUE(w.connection().socketActive());
    EXPECT_EQ(w.transport.state(), SocketStateNumber::Listening);
    w.connection().resetSession();
    EXPECT_FALSE(w.connection().socketActive()) << "a new sequence starts from a socket not in use";
}

TEST(ConnectionAsks, ListenThatFailsSaysWhyAndLeavesTheSocketUnused)
{
    RuntimeWorld world; // the real session socket
    world.connection->resetSession();
    QString error;
    EXPECT_FALSE(world.connection->listen(QStringLiteral("no.such.host"), 6000, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(world.connection->socketActive());
}

TEST(ConnectionAsks, CallerRuleAndFirstAnswerReachTheSocketAndTheTimer)
{
    AskedWorld w;
    w.connection().setCallerRule(CallerRule::Held);
    EXPECT_EQ(w.transport.callerRule, CallerRule::Held);
    w.connection().setCallerRule(CallerRule::OnlyFrom, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(w.transport.callerRule, CallerRule::OnlyFrom);
    EXPECT_EQ(w.transport.callerAddress, QStringLiteral("127.0.0.2"));

    w.connection().resetSession();
    w.connection().armFirstAnswerTimer();
    ASSERT_NE(w.answerTimer(), nullptr);
    EXPECT_TRUE(w.answerTimer()->isActive());
    EXPECT_EQ(w.answerTimer()->interval(), w.connection().timings().firstAnswerMs);
}

// The caller the rule turns away is written to the trace by the connection, whoever drives the sequence.
TEST(ConnectionAsks, TurnedAwayCallerIsTraced)
{
    AskedWorld w;
    emit w.transport.callerTurnedAway(QStringLiteral("127.0.0.9"));
    EXPECT_TRUE(w.world.window.trace.startsWith(QStringLiteral("<TRC_CallerTurnedAway>127.0.0.9\r\n")))
        << w.world.window.trace.toStdString();
}

TEST(ConnectionAsks, LinkIsUpFromTheDialsSuccessUntilItsClose)
{
    AskedWorld w;
    w.world.batch.gBatchMode = true;
    w.connection().dialling();
    EXPECT_FALSE(w.connection().linkUp());
    w.connection().linkEstablished();
    EXPECT_TRUE(w.connection().linkUp());
    QString error;
    ASSERT_TRUE(w.connection().listen(QStringLiteral("127.0.0.1"), 6000, error));

    w.connection().closeLink();
    EXPECT_FALSE(w.connection().linkUp());
    EXPECT_FALSE(w.connection().socketActive());
    EXPECT_EQ(w.transport.closes, 1);
    EXPECT_EQ(w.world.dialUp.hangUps, 1);
    EXPECT_EQ(w.world.quits, 0) << "the sequence decides the run's end";
}

} // namespace
