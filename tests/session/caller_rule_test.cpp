// Who the session socket takes a call from: on a dial-up link only the link's peer, and nobody's call is taken or
// refused before the link's addresses are known. Real sockets on loopback; each caller calls from an address of
// its own, as a terminal and a stranger on a shop's network would.

#include "RowName.h"
#include "session/TcpSessionTransport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace jvz;

namespace {

const QHostAddress kListen(QStringLiteral("127.0.0.1"));
const QString kTerminal = QStringLiteral("127.0.0.2");
const QString kStranger = QStringLiteral("127.0.0.9");
constexpr int kBoundMs = 5000;

struct Caller {
    QString from;
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray received;
    bool closedByProgram = false;

    void call(quint16 port)
    {
        QObject::connect(socket.get(), &QTcpSocket::readyRead, [this] { received += socket->readAll(); });
        QObject::connect(socket.get(), &QTcpSocket::disconnected, [this] { closedByProgram = true; });
        QObject::connect(socket.get(), &QTcpSocket::errorOccurred, [this] { closedByProgram = true; });
        socket->bind(QHostAddress(from));
        socket->connectToHost(kListen, port);
    }
};

struct RuleRow {
    const char* what;
    bool heldFirst;               // the calls come while the rule holds them; then the rule below is set
    CallerRule rule;              // the rule once the link's addresses are known
    QString address;              // OnlyFrom's address
    std::vector<QString> callers; // in the order they call
    QString taken;                // the caller taken, empty when none
    std::vector<QString> turnedAway;
};

class CallerRuleTest : public ::testing::TestWithParam<RuleRow> {};

TEST_P(CallerRuleTest, TakesOnlyWhomTheRuleLetsIn)
{
    const RuleRow& row = GetParam();
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(kListen, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    TcpSessionTransport transport(200);
    QSignalSpy requested(&transport, &SessionTransport::connectionRequested);
    QSignalSpy turnedAway(&transport, &SessionTransport::callerTurnedAway);
    transport.setCallerRule(row.heldFirst ? CallerRule::Held : row.rule, row.address);
    ASSERT_TRUE(transport.listen(kListen.toString(), QString::number(port)));

    std::vector<Caller> callers(row.callers.size());
    for (size_t i = 0; i < row.callers.size(); ++i) {
        callers[i].from = row.callers[i];
        callers[i].call(port);
        ASSERT_TRUE(callers[i].socket->waitForConnected(kBoundMs)) << row.callers[i].toStdString();
        // One after the other, so the order of the calls is the row's.
        QTest::qWait(20);
    }
    if (row.heldFirst) {
        QTest::qWait(100);
        EXPECT_EQ(requested.count(), 0) << "a held call is not taken";
        EXPECT_EQ(turnedAway.count(), 0) << "nor refused";
        for (const Caller& c : callers)
            EXPECT_FALSE(c.closedByProgram) << c.from.toStdString() << " was still waiting";
        transport.setCallerRule(row.rule, row.address);
    }

    if (!row.taken.isEmpty()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return requested.count() > 0; }, kBoundMs));
        EXPECT_EQ(transport.remoteHostAddress(), row.taken);
        ASSERT_TRUE(transport.accept());
        transport.send("hello terminal");
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return turnedAway.count() >= qsizetype(row.turnedAway.size()); }, kBoundMs));
    QTest::qWait(50);
    EXPECT_EQ(requested.count(), row.taken.isEmpty() ? 0 : 1);
    std::vector<QString> away;
    for (const QList<QVariant>& signal : turnedAway)
        away.push_back(signal.at(0).toString());
    EXPECT_EQ(away, row.turnedAway);
    for (Caller& c : callers) {
        const bool isTaken = c.from == row.taken;
        if (isTaken) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.received == "hello terminal"; }, kBoundMs));
            EXPECT_FALSE(c.closedByProgram);
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.closedByProgram; }, kBoundMs))
                << c.from.toStdString() << " was turned away";
            EXPECT_TRUE(c.received.isEmpty()) << "nothing is sent to " << c.from.toStdString();
        }
    }
}

const RuleRow kRows[] = {
    {"network link takes whoever calls its address", false, CallerRule::Anyone, QString(), {kStranger}, kStranger, {}},
    {"stranger turned away and the terminal taken",
     false,
     CallerRule::OnlyFrom,
     kTerminal,
     {kStranger, kTerminal},
     kTerminal,
     {kStranger}},
    {"calls before the addresses are known are held then judged",
     true,
     CallerRule::OnlyFrom,
     kTerminal,
     {kStranger, kTerminal},
     kTerminal,
     {kStranger}},
    {"terminal held first then the stranger turned away",
     true,
     CallerRule::OnlyFrom,
     kTerminal,
     {kTerminal, kStranger},
     kTerminal,
     {kStranger}},
    {"only strangers call",
     true,
     CallerRule::OnlyFrom,
     kTerminal,
     {kStranger, QStringLiteral("127.0.0.5")},
     QString(),
     {kStranger, QStringLiteral("127.0.0.5")}},
    {"no usable peer address turns everyone away",
     false,
     CallerRule::OnlyFrom,
     QStringLiteral("not an address"),
     {kTerminal},
     QString(),
     {kTerminal}},
};

INSTANTIATE_TEST_SUITE_P(Rows, CallerRuleTest, ::testing::ValuesIn(kRows), jvztest::RowName{});

// A flood of calls while the addresses are not known yet does not crowd the terminal out: what the program does
// not take waits in the system's queue, and the terminal's call is still taken once the rule is set.
TEST(CallerRule, ManyHeldStrangersDoNotCrowdTheTerminalOut)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(kListen, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    TcpSessionTransport transport(200);
    QSignalSpy requested(&transport, &SessionTransport::connectionRequested);
    transport.setCallerRule(CallerRule::Held);
    ASSERT_TRUE(transport.listen(kListen.toString(), QString::number(port)));
    std::vector<Caller> strangers(40);
    for (size_t i = 0; i < strangers.size(); ++i) {
        strangers[i].from = QStringLiteral("127.0.1.%1").arg(i + 1);
        strangers[i].call(port);
    }
    QTest::qWait(100);
    Caller terminal;
    terminal.from = kTerminal;
    terminal.call(port);
    QTest::qWait(100);
    transport.setCallerRule(CallerRule::OnlyFrom, kTerminal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requested.count() > 0; }, kBoundMs));
    EXPECT_EQ(transport.remoteHostAddress(), kTerminal);
}

} // namespace
