// The session runtime: socket events, timers, batch action and disconnect, with the terminal played over
// loopback by the scripted peer and the FTP client, dial-up link and window replaced by doubles.
#include "QtPrint.h"
#include "RuntimeWorld.h"
#include "ScriptedTerminalPeer.h"
#include "SessionFrames.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

using namespace jvz;
using jvztest::bytes;
using jvztest::ownIdentification;
using jvztest::RuntimeWorld;
using jvztest::ScriptedTerminalPeer;
using jvztest::ScriptedTransport;
using jvztest::terminalIdentification;
using Step = ScriptedTerminalPeer::Step;

namespace {

// Upper bound in milliseconds on every wait below, so a run that stalls fails its wait after 10 s
// instead of blocking the suite.
constexpr int kBoundMs = 10000;
// Result text of a run whose terminal stays silent. Tests compare both gErrorText and the trace
// with it.
const QString kNoAnswer = QStringLiteral("<SocketState><MSG_NoAnswer>");
// Link status once the connection is down. The conversation test waits for the trace to start with
// it, relying on the newest line heading the window's trace.
const QString kDisconnected = QStringLiteral("<TerminalState><Disconnected>");

// Any row type with a name member prints as that name, so gtest shows a failing parameter by its
// name rather than dumping its script bytes.
template <typename Row>
requires requires(const Row& r)
{
    r.name;
}
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// The terminal's authorisation: three header bytes, then "DOWNLOAD" padded with spaces to 11
// characters and "SWAP" padded to 15.
QByteArray authorised()
{
    return bytes({33, 27, 0}) + "DOWNLOAD   " + "SWAP           ";
}

// The opening every session shares: identifications both ways, the acknowledgement and the request.
QList<Step> opening(uint8_t activity)
{
    // The fourth step's third byte is the only part that varies, so a row with activity 2 or 3
    // expects a different request. Rows whose identification is refused break off before the
    // acknowledgement.
    return {Step::send(terminalIdentification("M40")), Step::expect(ownIdentification()), Step::send(bytes({17, 1, 0})),
            Step::expect(bytes({32, 1, activity}))};
}

// The first list is taken by value and extended, so shared pieces such as opening(1) and
// kNormalEnd are never changed by a row that builds on them.
QList<Step> then(QList<Step> a, const QList<Step>& b)
{
    a.append(b);
    return a;
}

// Everything the program should send, in script order. Comparing it with what the peer received
// catches any missing frame, and any extra one such as a second session end.
QByteArray expectedBytes(const QList<Step>& script)
{
    QByteArray all;
    for (const Step& s : script)
        if (s.kind == Step::Kind::Expect)
            all += s.bytes;
    return all;
}

// findChildren searches recursively by default, so timers parented below the runtime count too; a
// timer with another parent is not seen.
bool anyTimerActive(const QObject& runtime)
{
    const QList<QTimer*> timers = runtime.findChildren<QTimer*>();
    return std::any_of(timers.begin(), timers.end(), [](const QTimer* t) { return t->isActive(); });
}

// Whole conversations, one row each: who sends what, and how the run ends.
struct ConversationRow {
    // Also the test's displayed name, through PrintTo and the name generator of the instantiation.
    const char* name;
    bool batchMode;
    uint8_t activity;
    BatchAction action;
    // What the FTP double answers to an open: 0 for success, otherwise an FtpError value such as
    // IncorrectPassword.
    uint32_t ftpOpenResult;
    int32_t waitEndReports; // [Options] rounds of the answer timer after the disconnect
    QList<Step> script;
    // Expected gErrorCode once the run has disconnected. 0 means the run ended without an error.
    int16_t code;
    const char* text;    // the run's result text, when it matters
    // Its first character is read unconditionally, so it must be a string, never null. "" stands
    // for no action.
    const char* action_; // the unattended action run, empty for none
};

class SessionConversation : public ::testing::TestWithParam<ConversationRow> {};

// Each row sets up the world, lets the scripted terminal play its part over loopback, waits for
// the disconnect and then checks the bytes, result, action, quit, timers and hang-up.
TEST_P(SessionConversation, EndsAsScripted)
{
    const ConversationRow& row = GetParam();
    RuntimeWorld world;
    // The batch settings and the window's own activity get the same value, so the requested
    // activity and the one the window's menu reports agree.
    world.batch.gBatchMode = row.batchMode;
    world.batch.gActivity = row.activity;
    world.batch.gBatchAction = row.action;
    world.window.activity = row.activity;
    world.ftp.openResult = row.ftpOpenResult;
    world.settings.gCptWaitEndOfActivity = row.waitEndReports;
    // Port 0 means the program could not listen. The assertion stops the row before the peer dials
    // nowhere.
    const quint16 port = world.listen();
    ASSERT_NE(port, 0);

    ScriptedTerminalPeer peer(row.script);
    // The peer's script runs on its own. waitFinished is true only when every step passed, and
    // failure() names the step that broke.
    peer.start(QHostAddress::LocalHost, port);
    EXPECT_TRUE(peer.waitFinished(kBoundMs)) << peer.failure().toStdString();
    // The peer can finish before the program has closed its side, for example after its own close
    // step, so the checks wait for the disconnect line at the head of the trace.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.window.trace.startsWith(kDisconnected); }, kBoundMs))
        << world.window.trace.toStdString();

    // An exact match. A frame sent twice, such as a second session end, fails here even when the
    // run ends well.
    EXPECT_EQ(peer.received(), expectedBytes(row.script));
    EXPECT_EQ(world.batch.gErrorCode, row.code);
    if (row.text) {
        EXPECT_EQ(world.batch.gErrorText, QString::fromUtf8(row.text));
    }
    // Either no action call at all or exactly the one the row names.
    EXPECT_EQ(world.actions.calls, row.action_[0] ? QStringList{QString::fromLatin1(row.action_)} : QStringList{});
    // Batch runs quit exactly once, even where the refusal and the terminal's close both end the
    // session. Interactive runs never quit.
    EXPECT_EQ(world.quits, row.batchMode ? 1 : 0);
    // Checked after the disconnect: a timer still armed here could fire into a closed connection.
    EXPECT_FALSE(anyTimerActive(*world.connection)) << "a timer would act on a closed connection";
    EXPECT_FALSE(world.connection->socketActive());
    // Exactly one hang-up per row, whichever of the program, the terminal or a timeout ended the
    // session.
    EXPECT_EQ(world.dialUp.hangUps, 1);
    if (row.batchMode) {
        // Only the refusal of the activity has a box meant for unattended runs too.
        for (const auto& shown : world.notifier.shown)
            EXPECT_EQ(shown.text, QStringLiteral("<MSG_UnauthorizedActivity>"));
    }
}

// The action call the double records for a download row.
const char* const kDownload = "download /lists/LOAD.M40";
// The normal end: after the authorisation the program answers 34 1 0, the terminal reports 34 1 0,
// the program sends the session end 0 1 0 and the terminal closes.
const QList<Step> kNormalEnd = {Step::send(authorised()), Step::expect(bytes({34, 1, 0})),
                                Step::send(bytes({34, 1, 0})), Step::expect(bytes({0, 1, 0})), Step::close()};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SessionConversation, ::testing::Values(
    ConversationRow{"BatchDownloadEndsNormally", true, 1, BatchAction::Download, 0, 2,
                    then(opening(1), kNormalEnd), 0, "", kDownload},
    ConversationRow{"BatchDeleteRunsItsAction", true, 1, BatchAction::Delete, 0, 2,
                    then(opening(1), kNormalEnd), 0, "", "delete /lists/LOAD.M40"},
    ConversationRow{"BatchUploadRunsItsAction", true, 3, BatchAction::Upload, 0, 2,
                    then(opening(3), kNormalEnd), 0, "", "upload /lists/LOAD.M40"},
    // The refusal stands, and the terminal's close ends the session: no answer timeout on top.
    ConversationRow{"TerminalRefusesTheActivity", true, 1, BatchAction::Download, 0, 2,
                    then(opening(1), QList<Step>{Step::send(bytes({33, 1, 1})), Step::expect(bytes({0, 1, 0})),
                                             Step::close()}),
                    -14, "<MSG_UnauthorizedActivity>", ""},
    ConversationRow{"ProgramRefusesTheProductCode", true, 1, BatchAction::Download, 0, 2,
                    {Step::send(terminalIdentification("Q40")), Step::expect(bytes({17, 1, 1})), Step::expectClosed()},
                    -13, "<MSG_WrongIdent>", ""},
    ConversationRow{"TerminalRefusesOurIdentification", true, 1, BatchAction::Download, 0, 2,
                    {Step::send(terminalIdentification("M40")), Step::expect(ownIdentification()),
                     Step::send(bytes({17, 1, 1})), Step::expectClosed()},
                    -13, "<MSG_WrongIdent>", ""},
    ConversationRow{"DownloadAskedInDiagnostic", true, 2, BatchAction::Download, 0, 2,
                    then(opening(2), kNormalEnd), -17, "<MSG_DownloadingForbiden>", ""},
    // The terminal hears of the failure (34 01 02); its report changes nothing of the result.
    ConversationRow{"FtpOpenFailsAfterAuthorisation", true, 1, BatchAction::Download, FtpError::IncorrectPassword, 2,
                    then(opening(1), QList<Step>{Step::send(authorised()), Step::expect(bytes({34, 1, 2})),
                                             Step::send(bytes({34, 1, 0})), Step::expect(bytes({0, 1, 0})),
                                             Step::close()}),
                    -9, "<ErrorIn> InternetConnect <Function>.\r\n<MSG_ERROR_INTERNET_INCORRECT_PASSWORD>\r\n", ""},
    // After the session end the wait for the terminal's close is bounded and keeps the result.
    ConversationRow{"TerminalNeverClosesAfterTheSessionEnd", true, 1, BatchAction::Download, 0, 2,
                    then(opening(1), QList<Step>{Step::send(authorised()), Step::expect(bytes({34, 1, 0})),
                                             Step::send(bytes({34, 1, 0})), Step::expect(bytes({0, 1, 0})),
                                             Step::expectClosed()}),
                    0, "", kDownload},
    ConversationRow{"TerminalClosesDuringTheActivity", false, 1, BatchAction::Download, 0, 2,
                    then(opening(1), QList<Step>{Step::send(authorised()), Step::close()}),
                    -11, "<SocketState><MSG_NoAnswer>", ""},
    ConversationRow{"SilentAfterCalling", true, 1, BatchAction::Download, 0, 2,
                    {Step::expectClosed()}, -11, "<SocketState><MSG_NoAnswer>", ""},
    ConversationRow{"SilentAfterOurIdentification", true, 1, BatchAction::Download, 0, 2,
                    {Step::send(terminalIdentification("M40")), Step::expect(ownIdentification()),
                     Step::expectClosed()},
                    -11, "<SocketState><MSG_NoAnswer>", ""},
    ConversationRow{"SilentAfterTheRequest", true, 1, BatchAction::Download, 0, 2,
                    then(opening(1), QList<Step>{Step::expectClosed()}), -11, "<SocketState><MSG_NoAnswer>", ""},
    ConversationRow{"SilentAfterTheEndOfActivity", true, 1, BatchAction::Download, 0, 2,
                    then(opening(1), QList<Step>{Step::send(authorised()), Step::expect(bytes({34, 1, 0})),
                                             Step::expectClosed()}),
                    -11, "<SocketState><MSG_NoAnswer>", kDownload},
    // Two rounds of the answer timer (500 ms each) after the disconnect: a report in the second one counts.
    ConversationRow{"EndReportInTheSecondRound", true, 1, BatchAction::Download, 0, 2,
                    then(opening(1), QList<Step>{Step::send(authorised()), Step::expect(bytes({34, 1, 0})),
                                             Step::wait(750), Step::send(bytes({34, 1, 0})),
                                             Step::expect(bytes({0, 1, 0})), Step::close()}),
                    0, "", kDownload},
    ConversationRow{"OneRoundOnlyEndsBeforeTheLateReport", true, 1, BatchAction::Download, 0, 1,
                    then(opening(1), QList<Step>{Step::send(authorised()), Step::expect(bytes({34, 1, 0})),
                                             Step::expectClosed()}),
                    -11, "<SocketState><MSG_NoAnswer>", kDownload}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(SessionRuntime, NoCallAfterTheDialEndsWithNoAnswer)
{
    // Batch mode with nobody calling: the run can only end through the answer timer, so it quits
    // with -11.
    RuntimeWorld world;
    world.batch.gBatchMode = true;
    ASSERT_NE(world.listen(), 0);
    ASSERT_TRUE(world.waitForQuit(kBoundMs));
    // codeAtQuit is the code held when quit was asked. Comparing it shows the result was set
    // before the run ended, not afterwards.
    EXPECT_EQ(world.codeAtQuit, -11);
    EXPECT_EQ(world.batch.gErrorText, kNoAnswer);
    EXPECT_EQ(world.window.linkStatus, kDisconnected);
    EXPECT_TRUE(world.window.trace.contains(kNoAnswer + "\r\n"));
    // Unattended, a silent terminal opens no box at all.
    EXPECT_TRUE(world.notifier.shown.empty());
}

TEST(SessionRuntime, NoAnswerShowsItsBoxOutsideBatchRuns)
{
    // Same silence in an interactive run: the box appears and the program keeps running.
    RuntimeWorld world;
    ASSERT_NE(world.listen(), 0);
    // Interactive runs never quit, so the wait is on the recorded code instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.batch.gErrorCode == -11; }, kBoundMs));
    ASSERT_EQ(world.notifier.shown.size(), 1u);
    EXPECT_EQ(world.notifier.shown[0].text, QStringLiteral("<MSG_NoAnswer>"));
    EXPECT_EQ(world.notifier.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(world.quits, 0);
}

// The window may answer the product code with a box; the terminal has our identification before that box opens.
TEST(SessionRuntime, ProductCodeIsShownAfterTheReplyIsSent)
{
    RuntimeWorld world;
    const quint16 port = world.listen();
    ScriptedTerminalPeer peer({Step::send(terminalIdentification("M40")), Step::expect(ownIdentification())});
    bool replyArrivedWhileShown = false;
    // The callback runs a nested event loop as a modal box would. If the identification were
    // written only after the callback, this wait would time out after 2 s and the flag would stay
    // false.
    world.window.onProductCode = [&](const QString&) {
        // A modal box runs the event loop until it is answered.
        replyArrivedWhileShown = QTest::qWaitFor([&] { return peer.received().startsWith(ownIdentification()); }, 2000);
    };
    peer.start(QHostAddress::LocalHost, port);
    EXPECT_TRUE(peer.waitFinished(kBoundMs)) << peer.failure().toStdString();
    // The product code is recorded by the window double, which may come after the peer has
    // finished its two steps.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.window.productCodes.isEmpty(); }, kBoundMs));
    EXPECT_EQ(world.window.productCodes, QStringList{"M40"});
    EXPECT_TRUE(replyArrivedWhileShown);
}

// The Activity menu's refresh: end the activity, and ask for the new one once the terminal has reported.
TEST(SessionRuntime, ActivityRequestWaitsForTheTerminalsReport)
{
    // Not a batch run, so nothing ends the activity on its own; the test drives the refresh
    // itself.
    RuntimeWorld world;
    const quint16 port = world.listen();
    // After the first authorisation the peer expects 34 1 0. Only the test's calls below make the
    // program send it. The request for activity 3 (32 1 3) must follow the terminal's 34 1 0
    // report, never precede it.
    const QList<Step> script = then(opening(1), QList<Step>{Step::send(authorised()), Step::expect(bytes({34, 1, 0})),
                                                            Step::send(bytes({34, 1, 0})),
                                                            Step::expect(bytes({32, 1, 3})), Step::send(authorised())});
    ScriptedTerminalPeer peer(script);
    peer.start(QHostAddress::LocalHost, port);
    // FTP becomes usable once the authorisation has been handled; only then is the refresh
    // started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.ftpSession->usable(); }, kBoundMs));

    world.ftpSession->CloseFtpSession();
    // The request is held back: pendingActivity still shows 3 right after the call, because the
    // terminal has not reported yet.
    world.connection->SendTerminalMessage(0, 3);
    EXPECT_EQ(world.connection->pendingActivity(), std::optional<uint8_t>(3));

    EXPECT_TRUE(peer.waitFinished(kBoundMs)) << peer.failure().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.ftpSession->usable(); }, kBoundMs));
    // The terminal's report released the request, and its second authorisation cleared the pending
    // activity.
    EXPECT_EQ(world.connection->pendingActivity(), std::nullopt);
    // One FTP open per authorisation, both to the local address on port 21 as user jvz.
    EXPECT_EQ(world.ftp.calls.count(QStringLiteral("open 127.0.0.1:21 jvz")), 2);
    // Reported without an activity: the window's commands follow its own menu's, not the requested one.
    EXPECT_EQ(world.window.connectionStates.count(ConnectionState::ActivityRunning), 2);
}

// --- the socket's events, raised by the test

struct ScriptedWorld {
    // transport is declared before world, so it is constructed first and world receives the
    // address of a built object. Swapping the two members would break that order.
    explicit ScriptedWorld(RuntimeTimings timings = jvztest::shrunkTimings()) : world(timings, &transport) {}
    TerminalConnection& rt() { return *world.connection; }
    FtpSession& ftp() { return *world.ftpSession; }

    // What the listening step does: a fresh session and the socket listening.
    void listen()
    {
        // A fresh session before each listen, so state from an earlier run cannot leak into the
        // steps that follow.
        rt().resetSession();
        QString error;
        // Port 0 lets the system choose. A failure prints the runtime's error text.
        EXPECT_TRUE(rt().listen(QStringLiteral("127.0.0.1"), 0, error)) << error.toStdString();
    }

    // Up to an authorised activity, as the data events deliver it.
    void authorise()
    {
        listen();
        // The raise calls feed the runtime directly, with no socket in between, so each event is
        // handled before the call returns.
        transport.raiseCall();
        transport.raiseData(terminalIdentification("M40"));
        transport.raiseData(bytes({17, 1, 0}));
        transport.raiseData(authorised());
    }

    ScriptedTransport transport;
    RuntimeWorld world;
};

TEST(SessionRuntimeEvents, BatchActionRunsAfterTheDataEventAndThenDisconnects)
{
    ScriptedWorld w;
    w.world.batch.gBatchMode = true;
    bool handlerReturned = false;
    // The action checks that the data handler has already returned, so the action must be queued
    // to the event loop, not run inside the data event.
    w.world.actions.during = [&] { EXPECT_TRUE(handlerReturned); };
    w.authorise();
    handlerReturned = true;
    EXPECT_TRUE(w.world.actions.calls.isEmpty());
    // 34 1 0 is sent once the action has finished; waiting for it lets the queued action run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.transport.sent.endsWith(bytes({34, 1, 0})); }, kBoundMs));
    EXPECT_EQ(w.world.actions.calls, QStringList{QStringLiteral("download /lists/LOAD.M40")});
    // As in EveryOpenedSessionReadsTheFreeSpaceAgain, opening the FTP session reset the free-space
    // figures.
    EXPECT_EQ(w.world.session.swapTotalSize, 0);
    EXPECT_TRUE(w.world.session.swapUnchecked);
}

TEST(SessionRuntimeEvents, FailingBatchActionClosesTheConnectionOnce)
{
    ScriptedWorld w;
    w.world.batch.gBatchMode = true;
    w.world.actions.fails = true;
    w.authorise();
    ASSERT_TRUE(w.world.waitForQuit(kBoundMs));
    // A failed action goes straight to the close: the terminal gets no 34 1 0.
    EXPECT_FALSE(w.transport.sent.endsWith(bytes({34, 1, 0}))) << "no disconnect sequence after the failure";
    EXPECT_GE(w.transport.closes, 1);
    EXPECT_EQ(w.world.quits, 1);
    // A second close after the run has quit must not ask to quit again.
    w.rt().CloseConnexion(true);
    EXPECT_EQ(w.world.quits, 1);
}

TEST(SessionRuntimeDisconnect, CloseCanLeaveTheEndOfTheRunToItsCaller)
{
    ScriptedWorld w;
    w.world.batch.gBatchMode = true;
    w.listen();
    // LeaveToCaller still closes the transport, hangs up and resets the status. Only the quit is
    // left out.
    w.rt().CloseConnexion(true, TerminalConnection::RunEnd::LeaveToCaller);
    EXPECT_EQ(w.world.quits, 0);
    EXPECT_EQ(w.transport.closes, 1);
    EXPECT_EQ(w.world.dialUp.hangUps, 1);
    EXPECT_EQ(w.world.window.linkStatus, kDisconnected);
    // The end of the run was left pending, not dropped: a later close with the default end quits.
    w.rt().CloseConnexion(true);
    EXPECT_EQ(w.world.quits, 1);
}

TEST(SessionRuntimeEvents, WatchdogRunsFromTheAcceptedCall)
{
    RuntimeTimings timings = jvztest::shrunkTimings();
    // Three ticks of 20 ms end the wait after about 60 ms. The 60 s answer time keeps the answer
    // timer from ending the run first.
    timings.watchdogTickMs = 20;
    timings.watchdogTicks = 3;
    timings.answerMs = 60000;
    ScriptedWorld w(timings);
    w.world.batch.gBatchMode = true;
    w.world.settings.gNTProtocol = false;
    w.listen();
    QElapsedTimer sinceCall;
    sinceCall.start();
    w.transport.raiseCall();
    // The watchdog is armed by the accepted call itself, before any data arrives.
    EXPECT_TRUE(w.rt().findChild<QTimer*>(QStringLiteral("watchdog"))->isActive());
    // The runtime keeps the caller's address that the scripted call event reports.
    EXPECT_EQ(w.rt().terminalAddress(), QStringLiteral("127.0.0.2"));

    ASSERT_TRUE(w.world.waitForQuit(kBoundMs));
    // Three ticks from the accepted call, the first counted at the call itself.
    EXPECT_GE(sinceCall.elapsed(), timings.watchdogTicks * timings.watchdogTickMs);
    EXPECT_TRUE(w.world.window.trace.contains(QStringLiteral("<SocketState><MSG_TimeoutConnection>\r\n")));
    // Unattended, the message is written out (the notifier never waits there) and nothing else is asked.
    ASSERT_EQ(w.world.notifier.shown.size(), 1u);
    EXPECT_EQ(w.world.notifier.shown[0].text, QStringLiteral("<MSG_TimeoutConnection>"));
    // The connection timeout is reported through the notifier and the trace, but leaves gErrorCode
    // at 0.
    EXPECT_EQ(w.world.batch.gErrorCode, 0);
}

TEST(SessionRuntimeEvents, WatchdogEndsTheActivityWithTheProtocol)
{
    RuntimeTimings timings = jvztest::shrunkTimings();
    // Unlike the previous test, the protocol setting keeps the world's value, and the watchdog
    // expires during an authorised activity.
    timings.watchdogTickMs = 20;
    timings.watchdogTicks = 2;
    timings.answerMs = 60000;
    ScriptedWorld w(timings);
    w.authorise();
    ASSERT_TRUE(w.ftp().usable());
    // When the watchdog expires, the program ends the activity with 34 1 0 and closes FTP rather
    // than dropping the socket.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.transport.sent.endsWith(bytes({34, 1, 0})); }, kBoundMs));
    EXPECT_FALSE(w.ftp().usable());
    EXPECT_EQ(w.rt().pendingActivity(), std::optional<uint8_t>(0)) << "the session end waits for the terminal's report";
}

struct SocketErrorRow {
    const char* name;
    SocketStateNumber state;
    // Whether this state means the socket is dead, so that the FTP session and the link must go
    // down.
    bool closes;
};

class SocketErrors : public ::testing::TestWithParam<SocketErrorRow> {};

TEST_P(SocketErrors, CloseOnlyADeadSocket)
{
    ScriptedWorld w;
    w.authorise();
    // The error arrives while FTP is open after an authorisation, so a close shows as the FTP
    // session going down.
    w.transport.raiseError(GetParam().state, QStringLiteral("broken pipe"));
    // Every state traces the socket's error text, including the one that keeps the connection.
    EXPECT_TRUE(w.world.window.trace.contains(QStringLiteral("<SocketError>broken pipe\r\n")));
    EXPECT_EQ(!w.ftp().usable(), GetParam().closes);
    EXPECT_EQ(w.world.window.linkStatus == kDisconnected, GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(Table, SocketErrors,
                         ::testing::Values(SocketErrorRow{"InError", SocketStateNumber::Error, true},
                                           SocketErrorRow{"ClosingByPeer", SocketStateNumber::ClosingByPeer, true},
                                           SocketErrorRow{"Closed", SocketStateNumber::Closed, true},
                                           SocketErrorRow{"StillConnected", SocketStateNumber::Connected, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SessionRuntimeEvents, SocketStateTexts)
{
    const struct {
        SocketStateNumber state;
        const char* text;
    } rows[] = {
        {SocketStateNumber::Closed, "Socket Fermée"},
        {SocketStateNumber::Open, "Socket Ouverte"},
        {SocketStateNumber::Listening, "À l'écoute"},
        {SocketStateNumber::ConnectionPending, "Connexion en attente"},
        {SocketStateNumber::ResolvingHost, "Hôte en cours de résolution"},
        {SocketStateNumber::HostResolved, "Hôte résolu"},
        {SocketStateNumber::Connecting, "Connexion en cours ..."},
        {SocketStateNumber::Connected, "Socket Connectée"},
        {SocketStateNumber::ClosingByPeer, "Socket en cours de fermeture par le pair distant"},
        {SocketStateNumber::Error, "Erreur socket"},
        {static_cast<SocketStateNumber>(10), ""},
    };
    ScriptedWorld w;
    for (const auto& row : rows) {
        w.transport.setState(row.state);
        // -1 is no listed state, so the check below shows the out-parameter was written.
        int16_t state = -1;
        EXPECT_EQ(w.rt().GetSockState(state), QString::fromUtf8(row.text));
        // Out-parameter and enum match number for number, even for the value past the listed
        // states, which gets an empty text.
        EXPECT_EQ(state, static_cast<int16_t>(row.state));
    }
}

TEST(SessionSocket, RefusesWhatCannotBeListenedOn)
{
    // Holds a port so the last row asks for one already bound.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const struct {
        const char* address;
        QString port;
    } rows[] = {
        {"127.0.0.1", "six"},
        {"127.0.0.1", "70000"},
        {"127.0.0.1", "-1"},
        {"terminal", "6000"},
        {"127.0.0.1", QString::number(taken.serverPort())},
    };
    // One row per refusal: a port that is not a number, above 65535, negative, a host name instead
    // of an address, and a taken port.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.address) + " " + row.port.toStdString());
        // A new transport for each row, so one failure's state cannot carry into the next.
        TcpSessionTransport transport;
        EXPECT_FALSE(transport.listen(QString::fromLatin1(row.address), row.port));
        EXPECT_FALSE(transport.errorString().isEmpty());
        // A refused listen leaves the transport Closed, not half open.
        EXPECT_EQ(transport.state(), SocketStateNumber::Closed);
    }
}

TEST(SessionSocket, OneTerminalAtATime)
{
    RuntimeWorld world;
    const quint16 port = world.listen();
    ASSERT_NE(port, 0);
    QTcpSocket first;
    first.connectToHost(QHostAddress::LocalHost, port);
    // The accepted call is seen through the address the runtime records.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.connection->terminalAddress() == "127.0.0.1"; }, kBoundMs));
    int16_t state = -1;
    world.connection->GetSockState(state);
    EXPECT_EQ(state, int16_t(SocketStateNumber::Connected));

    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, port);
    // The second caller ends up unconnected while the first keeps its connection.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QAbstractSocket::UnconnectedState; }, kBoundMs));
    EXPECT_EQ(first.state(), QAbstractSocket::ConnectedState);
}

// --- disconnect and close

struct HangUpRow {
    const char* name;
    // How long the dial-up double takes to hang up.
    uint64_t hangUpTakesMs;
    // The minimum time the line stays down, through gWaitingDcxTime.
    int32_t minimumMs;
    // The double's hang-up result: 0 is success, any other value is a failure number.
    int32_t result;
    bool batchMode;
    // Whether a DcxTime line, and so a wait for the rest of the minimum, is expected.
    bool waits;
    bool box;
};

class HangUp : public ::testing::TestWithParam<HangUpRow> {};

TEST_P(HangUp, KeepsTheLineDownForTheMinimumTime)
{
    const HangUpRow& row = GetParam();
    ScriptedWorld w;
    w.world.dialUp.hangUpTakesMs = row.hangUpTakesMs;
    w.world.dialUp.hangUpResult = row.result;
    w.world.settings.gWaitingDcxTime = row.minimumMs;
    w.world.batch.gBatchMode = row.batchMode;
    QElapsedTimer timer;
    timer.start();
    // The call returns only after the hang-up and any wait, so the elapsed time covers both.
    w.rt().HangUpPpp(true);
    const qint64 spent = timer.elapsed();

    const QString trace = w.world.window.trace;
    // The clock runs on while the stand-in hangs up: a slow build can add a millisecond or two to its time.
    const auto isHangUpTime = [&](uint64_t ms) { return ms >= row.hangUpTakesMs && ms <= row.hangUpTakesMs + 20; };
    const QRegularExpressionMatch hangUp =
        QRegularExpression(QStringLiteral("<TRC_HangUpTime>(\\d+) ms\r\n")).match(trace);
    ASSERT_TRUE(hangUp.hasMatch()) << trace.toStdString();
    EXPECT_TRUE(isHangUpTime(hangUp.captured(1).toULongLong())) << trace.toStdString();
    // The DcxTime line gives the extra wait first, then the hang-up time.
    const QRegularExpression dcx(QStringLiteral("<TRC_DcxTime>(\\d+) \\+ (\\d+) ms\r\n"));
    const QRegularExpressionMatch m = dcx.match(trace);
    EXPECT_EQ(m.hasMatch(), row.waits) << trace.toStdString();
    if (row.waits) {
        // For QuickHangUpWaitsTheRest: 200 - 50 = 150 ms, so the call lasts at least 150 ms and
        // its line shows at least 150 + 50.
        const qint64 rest = row.minimumMs - qint64(row.hangUpTakesMs);
        EXPECT_GE(spent, rest);
        EXPECT_GE(m.captured(1).toLongLong(), rest);
        EXPECT_TRUE(isHangUpTime(m.captured(2).toULongLong())) << trace.toStdString();
    }
    // The PPP disconnected status only follows a hang-up that returned 0.
    EXPECT_EQ(w.world.window.linkStatus == QStringLiteral("<PPPState><PPP_Disconnected>"), row.result == 0);
    // A failed hang-up opens a box only in interactive runs. Unattended, it stays silent.
    ASSERT_EQ(w.world.notifier.shown.size(), row.box ? 1u : 0u);
    if (row.box) {
        // The box's head and the error's text come from the window's language.
        EXPECT_EQ(w.world.notifier.shown[0].text, QStringLiteral("<MSG_HangUpFailed>6\r\n<MSG_DialError6>"));
    }
}

// A 500 ms hang-up already exceeds the 200 ms minimum, so that row has nothing left to wait for.
INSTANTIATE_TEST_SUITE_P(Table, HangUp,
                         ::testing::Values(HangUpRow{"QuickHangUpWaitsTheRest", 50, 200, 0, false, true, false},
                                           HangUpRow{"SlowHangUpDoesNotWait", 500, 200, 0, false, false, false},
                                           HangUpRow{"FailedHangUpShowsTheError", 10, 200, 6, false, false, true},
                                           HangUpRow{"FailedHangUpUnattendedIsSilent", 10, 200, 6, true, false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SessionRuntimeDisconnect, NetworkLinkWithoutProtocolOnlyResetsTheWindow)
{
    ScriptedWorld w;
    w.world.settings.gNTProtocol = false;
    w.world.batch.gSerialLink = false;
    // The link is up, but without the protocol and on a network link there is neither a dial-up to
    // hang up nor a socket to close.
    w.rt().linkEstablished();
    w.rt().MNU_Terminal_Disconnect_Click();
    EXPECT_EQ(w.world.dialUp.hangUps, 0);
    EXPECT_EQ(w.transport.closes, 0);
    EXPECT_FALSE(w.rt().linkUp());
    EXPECT_EQ(w.world.window.linkStatus, kDisconnected);
    // Only the window's side runs: disconnecting, then closed, status bar 4 without a folder,
    // status bar 1 hidden.
    EXPECT_EQ(w.world.window.connectionStates,
              (QList<ConnectionState>{ConnectionState::Disconnecting, ConnectionState::Closed}));
    EXPECT_EQ(w.rt().connectionState(), ConnectionState::Closed);
    EXPECT_EQ(w.world.window.statusBar4, QStringLiteral("<TerminalContent>"));
    EXPECT_TRUE(w.world.window.statusBar1Hidden);
}

// The reports come where the switches they replace came, among the window's own steps.
TEST(SessionRuntimeReports, ComeInTheirPlaceAmongTheWindowSteps)
{
    // Format the state reports the way the window double records them among its other steps.
    const auto connection = [](ConnectionState s) { return QStringLiteral("connection %1").arg(int(s)); };
    const auto ftp = [](FtpSessionState s) { return QStringLiteral("ftp %1").arg(int(s)); };
    ScriptedWorld w;
    w.world.settings.gNTProtocol = false;
    w.world.batch.gSerialLink = false;
    // The swap disk is set, yet the folder shown is the root, because the protocol is off (see
    // RootWithoutProtocol).
    w.world.identity.swapDisk = QStringLiteral("SWAP");
    w.rt().AfterConnectCommands();
    ASSERT_TRUE(w.ftp().usable());
    // Opening: FTP state Opening, status bar and list for the root, FTP Open, then the pointer and
    // warning resets, and Connected last.
    EXPECT_EQ(w.world.window.steps,
              (QStringList{ftp(FtpSessionState::Opening), QStringLiteral("status bar 4 <TerminalContent>'\\'"),
                           QStringLiteral("list \\"), ftp(FtpSessionState::Open), QStringLiteral("reset pointer"),
                           QStringLiteral("unload warning"), connection(ConnectionState::Connected)}));

    w.world.window.steps.clear();
    w.rt().MNU_Terminal_Disconnect_Click();
    // Closing: Disconnecting first, then FTP Closed and the cleared list before Closed, followed
    // by the window's resets.
    EXPECT_EQ(w.world.window.steps,
              (QStringList{connection(ConnectionState::Disconnecting), ftp(FtpSessionState::Closed),
                           QStringLiteral("clear list"), connection(ConnectionState::Closed),
                           QStringLiteral("hide status bar 1"), QStringLiteral("status bar 4 <TerminalContent>"),
                           QStringLiteral("reset pointer"), QStringLiteral("unload warning")}));
}

TEST(SessionRuntimeDisconnect, BeforeAuthorisationTheSessionEndGoesAtOnceOrWaits)
{
    // A fresh world for each case. Acknowledged means the terminal's identification and the
    // acknowledgement have arrived.
    for (bool acknowledged : {true, false}) {
        SCOPED_TRACE(acknowledged ? "identified" : "waiting for identification");
        ScriptedWorld w;
        w.listen();
        w.transport.raiseCall();
        if (acknowledged) {
            w.transport.raiseData(terminalIdentification("M40"));
            w.transport.raiseData(bytes({17, 1, 0}));
        }
        // Only what DisconnectTerminal sends is compared.
        w.transport.sent.clear();
        w.rt().DisconnectTerminal();
        // Once acknowledged, the session end 0 1 0 goes out at once. Before that, nothing is sent
        // and pendingActivity 0 keeps the end until the terminal is identified.
        EXPECT_EQ(w.transport.sent, acknowledged ? bytes({0, 1, 0}) : QByteArray());
        EXPECT_EQ(w.rt().pendingActivity(), acknowledged ? std::nullopt : std::optional<uint8_t>(0));
        // After the session end the terminal's close is its answer; before it, a drop.
        w.transport.raisePeerClose();
        EXPECT_EQ(w.world.window.trace.startsWith(QStringLiteral("<TRC_EndCommunication>\r\n")), acknowledged);
    }
}

TEST(SessionRuntimeDisconnect, UnattendedRunsWaitWithoutWarning)
{
    ScriptedWorld w;
    w.world.batch.gBatchMode = true;
    w.world.settings.gNTProtocol = false;
    w.rt().linkEstablished();
    QElapsedTimer timer;
    timer.start();
    w.rt().DisconnectTerminal();
    // The disconnect blocks for at least the batch wait of the shrunk timings.
    EXPECT_GE(timer.elapsed(), w.rt().timings().batchWaitMs);
    EXPECT_TRUE(w.world.window.warning.isEmpty());
    // The unattended disconnect ends the run itself, exactly once.
    EXPECT_EQ(w.world.quits, 1);
}

TEST(SessionRuntimeDisconnect, InteractiveRunsShowTheRestartWarningWhileTheLinkIsUp)
{
    for (bool linkUp : {true, false}) {
        ScriptedWorld w;
        w.world.settings.gNTProtocol = false;
        // Without linkEstablished the link is down, and no warning text is set at all.
        if (linkUp)
            w.rt().linkEstablished();
        w.rt().DisconnectTerminal();
        EXPECT_EQ(w.world.window.warning, linkUp ? QStringLiteral("<MSG_WarningRestart>") : QString());
        // Whatever text was set, nothing is still shown after the disconnect.
        EXPECT_FALSE(w.world.window.warningShown) << "the close takes it away";
    }
}

TEST(SessionRuntimeDisconnect, PeerCloseAfterTheSessionEndClosesAfterTheDelay)
{
    ScriptedWorld w;
    w.listen();
    w.transport.raiseCall();
    w.transport.raiseData(terminalIdentification("M40"));
    w.transport.raiseData(bytes({17, 1, 0}));
    w.rt().DisconnectTerminal(); // the session end goes out
    // Batch mode is switched on only after the session end has gone out, so the quit can come only
    // from the handling of the peer's close.
    w.world.batch.gBatchMode = true;
    w.transport.raisePeerClose();
    EXPECT_TRUE(w.world.window.trace.startsWith(QStringLiteral("<TRC_EndCommunication>\r\n")));
    // The quit comes after the delay, from the event loop, not inside raisePeerClose.
    EXPECT_EQ(w.world.quits, 0) << "not inside the socket's own event";
    ASSERT_TRUE(w.world.waitForQuit(kBoundMs));
    // The peer's close leads to exactly one transport close.
    EXPECT_EQ(w.transport.closes, 1);
}

// --- the FTP session as the window sees it

struct AddressRow {
    const char* name;
    bool protocol;
    bool serialLink;
    // The address the FTP open must use.
    const char* host;
};

class FtpAddress : public ::testing::TestWithParam<AddressRow> {};

TEST_P(FtpAddress, ComesFromTheCallOnlyWithProtocolAndDialUp)
{
    ScriptedWorld w;
    w.world.settings.gNTProtocol = GetParam().protocol;
    w.world.batch.gSerialLink = GetParam().serialLink;
    w.world.window.ipText = QStringLiteral("127.0.0.3");
    w.ftp().OpenFtpSession(QStringLiteral("127.0.0.2"));
    // value(0) gives an empty string when no call was made, so a missing open fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(w.world.ftp.calls.value(0), QStringLiteral("open %1:21 jvz").arg(QLatin1String(GetParam().host)));
    EXPECT_TRUE(w.world.window.trace.contains(
        QStringLiteral("<TRC_RemoteAdd>%1\r\n<TRC_LocalAdd>127.0.0.1\r\n").arg(QLatin1String(GetParam().host))));
}

INSTANTIATE_TEST_SUITE_P(Table, FtpAddress,
                         ::testing::Values(AddressRow{"ProtocolOverDialUp", true, true, "127.0.0.2"},
                                           AddressRow{"ProtocolOverNetwork", true, false, "127.0.0.3"},
                                           AddressRow{"NoProtocol", false, true, "127.0.0.3"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SessionRuntimeFtp, OpenSessionRecordsTheLoginAndSwitchesTheCommands)
{
    ScriptedWorld w;
    w.world.identity.swapDisk = QStringLiteral("SWAP");
    w.world.window.login = QStringLiteral("tech");
    w.world.window.password = QStringLiteral("secret");
    w.world.batch.gShowProgress = true;
    // The login and password typed in the window are kept in the settings for later opens.
    w.ftp().OpenFtpSession(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(w.ftp().usable());
    EXPECT_EQ(w.world.settings.gFtpUserName, QStringLiteral("tech"));
    EXPECT_EQ(w.world.settings.gFtpPassword, QStringLiteral("secret"));
    // The status text appears both as the link status and, with gShowProgress set, in the progress
    // display.
    const QString text = QStringLiteral("<FTPState><FTP_successful> (ttyACM0)");
    EXPECT_EQ(w.world.window.linkStatus, text);
    EXPECT_TRUE(w.world.window.progress.contains(text));
    EXPECT_EQ(w.world.window.ftpStates, (QList<FtpSessionState>{FtpSessionState::Opening, FtpSessionState::Open}));
    // With the swap disk SWAP, the start folder becomes \SWAP\. The cd to it is the last FTP call,
    // and the folder is listed once.
    EXPECT_EQ(w.world.window.terminalDir, QStringLiteral("\\SWAP\\"));
    EXPECT_EQ(w.world.window.statusBar4, QStringLiteral("<TerminalContent>'\\SWAP\\'"));
    EXPECT_EQ(w.world.ftp.calls.last(), QStringLiteral("cd \\SWAP\\"));
    EXPECT_EQ(w.world.window.listed, QStringList{QStringLiteral("\\SWAP\\")});
    EXPECT_TRUE(
        w.world.window.trace.contains(QStringLiteral("<TRC_TemptingFTPConnexion>127.0.0.1\r\n<TRC_UserName>tech\r\n")));
}

TEST(SessionRuntimeFtp, EveryOpenedSessionReadsTheFreeSpaceAgain)
{
    ScriptedWorld w;
    w.world.identity.swapDisk = QStringLiteral("SWAP");
    // Values left by an earlier session; any open must clear them.
    w.world.session.swapTotalSize = 123456;
    w.world.session.swapUnchecked = false;
    w.ftp().OpenFtpSession(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(w.world.session.swapTotalSize, 0);
    EXPECT_TRUE(w.world.session.swapUnchecked);
}

struct FolderRow {
    const char* name;
    bool protocol;
    bool batchMode;
    // terminalDir before the call.
    const char* start;
    // The folder the call must end in, both in the window and as the last cd.
    const char* folder;
};

class StartFolder : public ::testing::TestWithParam<FolderRow> {};

TEST_P(StartFolder, IsTheExchangeDirectoryWithTheProtocol)
{
    const FolderRow& row = GetParam();
    ScriptedWorld w;
    w.world.identity.swapDisk = QStringLiteral("SWAP");
    w.world.settings.gNTProtocol = row.protocol;
    w.world.batch.gBatchMode = row.batchMode;
    w.world.window.terminalDir = QString::fromLatin1(row.start);
    // 0 is success. On it the folder is chosen, changed to and, in interactive runs only, listed.
    EXPECT_EQ(w.ftp().ConnectFtpAndList(QStringLiteral("127.0.0.1"), QStringLiteral("jvz"), QStringLiteral("x"),
                                        w.world.window.language()),
              0u);
    EXPECT_EQ(w.world.window.terminalDir, QString::fromLatin1(row.folder));
    EXPECT_EQ(w.world.ftp.calls.last(), QStringLiteral("cd ") + QString::fromLatin1(row.folder));
    EXPECT_EQ(w.world.window.listed.size(), row.batchMode ? 0 : 1) << "unattended runs never fill the list";
}

// With the protocol, an empty or root folder becomes \SWAP\, without it an empty one becomes \,
// and any other folder is kept.
INSTANTIATE_TEST_SUITE_P(Table, StartFolder,
                         ::testing::Values(FolderRow{"EmptyWithProtocol", true, false, "", "\\SWAP\\"},
                                           FolderRow{"RootWithProtocol", true, true, "\\", "\\SWAP\\"},
                                           FolderRow{"RootWithoutProtocol", false, false, "", "\\"},
                                           FolderRow{"KeptFolder", true, false, "\\HOST\\", "\\HOST\\"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SessionRuntimeFtp, FailedOpeningKeepsTheMessagesAndRecordsMinusNine)
{
    ScriptedWorld w;
    w.world.batch.gBatchMode = true;
    w.world.ftp.openResult = FtpError::CannotConnect;
    // The empty address does not matter here: the double fails the open anyway.
    w.ftp().OpenFtpSession(QString());
    EXPECT_FALSE(w.ftp().usable());
    EXPECT_EQ(w.world.batch.gErrorCode, -9);
    // The result text has two lines, each ending in CRLF: where the error arose, then the message
    // for the FtpError value.
    EXPECT_EQ(w.world.batch.gErrorText,
              QStringLiteral("<ErrorIn> InternetConnect <Function>.\r\n<MSG_ERROR_INTERNET_CANNOT_CONNECT>\r\n"));
    EXPECT_EQ(w.world.window.linkStatus, QStringLiteral("<FTPState><FTP_Failled> (ttyACM0)"));
    EXPECT_TRUE(w.world.window.listed.isEmpty());
    // Only Opening is reported. No Closed follows a session that never opened.
    EXPECT_EQ(w.world.window.ftpStates, QList<FtpSessionState>{FtpSessionState::Opening});
    // No session handle is left behind after the failure.
    EXPECT_EQ(w.world.link.ghFtpSession, nullptr);
}

TEST(SessionRuntimeFtp, ClosingAClosedSessionChangesNothing)
{
    ScriptedWorld w;
    // Nothing opened, so the close must not trace, change the status, call the FTP double or
    // report a state.
    w.ftp().CloseFtpSession();
    EXPECT_TRUE(w.world.window.trace.isEmpty());
    EXPECT_TRUE(w.world.window.linkStatus.isEmpty());
    EXPECT_TRUE(w.world.ftp.calls.isEmpty());
    EXPECT_TRUE(w.world.window.ftpStates.isEmpty());
}

TEST(SessionRuntimeFtp, ClosingAnOpenSessionSwitchesTheCommandsOff)
{
    ScriptedWorld w;
    w.ftp().OpenFtpSession(QString());
    ASSERT_TRUE(w.ftp().usable());
    w.ftp().CloseFtpSession();
    EXPECT_FALSE(w.ftp().usable());
    // The double's last call is the close, and both handles are cleared afterwards.
    EXPECT_EQ(w.world.ftp.calls.last(), QStringLiteral("close"));
    EXPECT_EQ(w.world.link.ghFtpSession, nullptr);
    EXPECT_EQ(w.world.link.ghInternet, nullptr);
    EXPECT_EQ(w.world.window.ftpStates,
              (QList<FtpSessionState>{FtpSessionState::Opening, FtpSessionState::Open, FtpSessionState::Closed}));
    // The terminal's list is cleared exactly once.
    EXPECT_EQ(w.world.window.terminalListCleared, 1);
    EXPECT_EQ(w.world.window.linkStatus, QStringLiteral("<FTPState><FTP_Disconnected>"));
}

// Without the protocol the action follows the dial: no activity check, a download for anything but d and u.
struct AfterDialRow {
    const char* name;
    BatchAction action;
    uint8_t activity;
    uint32_t ftpOpenResult;
    // The action call expected, or "" for none; read by its first character, so it must never be
    // null.
    const char* call;
    // Expected gErrorCode: 0 or -9 after a failed FTP open.
    int16_t code;
};

class AfterDial : public ::testing::TestWithParam<AfterDialRow> {};

TEST_P(AfterDial, RunsTheActionThenDisconnects)
{
    const AfterDialRow& row = GetParam();
    ScriptedWorld w;
    w.world.settings.gNTProtocol = false;
    w.world.batch.gBatchMode = true;
    w.world.batch.gBatchAction = row.action;
    w.world.batch.gActivity = row.activity;
    w.world.ftp.openResult = row.ftpOpenResult;
    // Without the protocol, the action follows the connect directly, with no terminal dialogue at
    // all.
    w.rt().AfterConnectCommands();
    EXPECT_EQ(w.world.actions.calls, row.call[0] ? QStringList{QString::fromLatin1(row.call)} : QStringList{});
    EXPECT_EQ(w.world.batch.gErrorCode, row.code);
    // Every row quits once and ends disconnected, even when the FTP open failed.
    EXPECT_EQ(w.world.quits, 1);
    EXPECT_EQ(w.world.window.linkStatus, kDisconnected);
}

// Activity 2 still downloads here, while with the protocol DownloadAskedInDiagnostic is refused
// with -17. A failed FTP open runs no action and leaves -9.
INSTANTIATE_TEST_SUITE_P(
    Table, AfterDial,
    ::testing::Values(AfterDialRow{"DownloadEvenInDiagnostic", BatchAction::Download, 2, 0, kDownload, 0},
                      AfterDialRow{"Delete", BatchAction::Delete, 1, 0, "delete /lists/LOAD.M40", 0},
                      AfterDialRow{"Upload", BatchAction::Upload, 1, 0, "upload /lists/LOAD.M40", 0},
                      AfterDialRow{"FtpFailureClosesAtOnce", BatchAction::Download, 1, FtpError::CannotConnect, "",
                                   -9}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace

// A chunk longer than any frame never closes the connection silently: it is traced in a bounded form (its
// length and its first bytes) and the run ends with a code, before the identification or during the activity.
// Like any other failure it ends the run at once: the program's disconnect and end-close waits are kept, and
// the run must end far within them.
struct OversizedChunkCase {
    const char* name;
    // Steps the peer runs before sending the oversized chunk.
    QList<Step> before;
    // Expected code, both at the quit and in gErrorCode.
    int16_t code;
};

class SessionRuntimeOversizedChunk : public ::testing::TestWithParam<OversizedChunkCase> {};

TEST_P(SessionRuntimeOversizedChunk, IsTracedAndEndsTheRunWithACode)
{
    const OversizedChunkCase& r = GetParam();
    jvz::RuntimeTimings timings = jvztest::shrunkTimings();
    // The action's disconnect waits: the chunk arrives meanwhile.
    timings.batchWaitMs = jvz::RuntimeTimings{}.batchWaitMs;
    timings.endCloseWaitMs = jvz::RuntimeTimings{}.endCloseWaitMs;
    RuntimeWorld world(timings);
    world.batch.gBatchMode = true;
    world.batch.gActivity = 1;
    world.window.activity = 1;
    const quint16 port = world.listen();
    ASSERT_NE(port, 0);
    // 4 MiB, far more than any frame, with two distinct leading bytes so the traced hex prefix can
    // be recognised.
    QByteArray huge(4 * 1024 * 1024, '\x5A');
    huge[0] = '\x10';
    huge[1] = '\x20';
    ScriptedTerminalPeer peer(then(r.before, QList<Step>{Step::send(huge), Step::expectClosed()}));
    QElapsedTimer run;
    run.start();
    peer.start(QHostAddress::LocalHost, port);
    EXPECT_TRUE(peer.waitFinished(kBoundMs)) << peer.failure().toStdString();
    ASSERT_TRUE(world.waitForQuit(kBoundMs));
    // Well under a quarter of the default batch wait: the run ended at once and did not sit out
    // the disconnect wait.
    EXPECT_LT(run.elapsed(), timings.batchWaitMs / 4) << "the run waited for nothing after the close";
    EXPECT_EQ(world.quits, 1);
    EXPECT_EQ(world.codeAtQuit, r.code);
    EXPECT_EQ(world.batch.gErrorCode, r.code);
    // The same result text at both moments. Only the code tells them apart.
    EXPECT_EQ(world.batch.gErrorText, QStringLiteral("<MSG_FrameTooLong>"));
    const QRegularExpression line(QStringLiteral(
        "<SocketReceived><TRC_FrameTooLong>(\\d+)<TRC_FrameBytes>10205A5A5A5A5A5A5A5A5A5A5A5A5A5A\\.\\.\\."));
    const QRegularExpressionMatch match = line.match(world.window.trace);
    ASSERT_TRUE(match.hasMatch()) << world.window.trace.toStdString();
    // The traced length exceeds the frame limit but stays within one read buffer, so it is the
    // size of a single read, not of all 4 MiB.
    EXPECT_GT(match.captured(1).toInt(), jvz::kMaxFrameBytes);
    EXPECT_LE(match.captured(1).toLongLong(), jvz::TcpSessionTransport::kReadBufferBytes);
    // The trace stays small, so only the length and the prefix were written, not the chunk.
    EXPECT_LT(world.window.trace.size(), 20000) << "the chunk itself is never traced";
}

// The first case sends the chunk as the very first data. The second waits 100 ms after the
// authorisation, so the action is under way when the chunk arrives.
INSTANTIATE_TEST_SUITE_P(
    Moments, SessionRuntimeOversizedChunk,
    ::testing::Values(OversizedChunkCase{"before_the_identification", {}, -13},
                      OversizedChunkCase{"during_the_activity",
                                         then(opening(1), QList<Step>{Step::send(authorised()), Step::wait(100)}),
                                         -15}),
    [](const ::testing::TestParamInfo<OversizedChunkCase>& row) { return std::string(row.param.name); });

// A terminal that drops the connection during the activity ends the run within the answer time armed at the
// drop: nothing is sent into the closed socket and no answer round is added.
TEST(SessionRuntimeFrames, DropDuringTheActivityEndsWithinTheArmedAnswerTime)
{
    RuntimeWorld world;
    world.batch.gBatchMode = true;
    world.batch.gActivity = 1;
    world.window.activity = 1;
    // More rounds would stretch the end if the drop were handled like a disconnect that sends.
    world.settings.gCptWaitEndOfActivity = 3; // would add two rounds after a disconnect that sends
    const quint16 port = world.listen();
    ASSERT_NE(port, 0);
    ScriptedTerminalPeer peer(then(opening(1), QList<Step>{Step::send(authorised()), Step::close()}));
    peer.start(QHostAddress::LocalHost, port);
    EXPECT_TRUE(peer.waitFinished(kBoundMs)) << peer.failure().toStdString();
    QElapsedTimer sinceDrop;
    // Started when the peer has finished, which is about the moment of its close.
    sinceDrop.start();
    ASSERT_TRUE(world.waitForQuit(kBoundMs));
    const int answerMs = jvztest::shrunkTimings().answerMs;
    // Less than one and a half answer times, so only the timer armed at the drop ended the run.
    EXPECT_LT(sinceDrop.elapsed(), answerMs + answerMs / 2) << "one answer time, not " << 1 + 2 << " rounds";
    EXPECT_EQ(world.batch.gErrorCode, -11);
    EXPECT_EQ(world.batch.gErrorText, kNoAnswer);
    // The authorisation came before the drop, so the download still ran, and FTP is closed at the
    // end.
    EXPECT_EQ(world.actions.calls, QStringList{QStringLiteral("download /lists/LOAD.M40")});
    EXPECT_FALSE(world.ftp.isOpen());
}
