// The result an unattended run keeps ready for a stop signal that ends the process at once: what the orderly stop
// would write while the run goes on (a failure met before the signal keeping its code), the stop's own result once
// it is answered, and nothing once the run wrote its own. Each case runs in a child process, which a second
// SIGTERM (or SIGINT) ends.

#include "RowName.h"
#include "TestEnv.h"
#include "core/BatchResultFile.h"
#include "core/BatchRun.h"
#include "core/StopResultFile.h"
#include "platform/posix/SignalCleanup.h"

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace jvz;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const QString kStopText = QStringLiteral("Run stopped by the signal");
const QString kFrenchStopText = QStringLiteral("Exécution arrêtée par le signal");

// What the run does before the signals come, on its own thread.
enum class Before {
    Nothing,           // begun on a run that met no failure
    NothingInFrench,   // the same, the stop's text in French: the result file's code page
    FailureFollowed,   // a failure recorded, then brought up to date before a step that serves no events
    FailureThenWait,   // a failure recorded, then the thread's event loop waits for its next event
    FailureUnfollowed, // a failure recorded, and nothing since: the result begun with stands
    StopThenFailure,   // the stop answered, then the broken-off call's failure recorded and followed
    RunWritesIts,      // the run writing its own result
    RunWroteIts,       // the run's own result written
    EarlierRunGone,    // what an earlier run prepared, gone with it
    // What a put may leave cut short on the terminal, named from before its data goes until the file is whole,
    // deleted or named among what the run left.
    PutUnderWay,        // a put to a final name under way
    PutWhole,           // a put under way, then its file whole
    StopDuringPut,      // the stop answered while a put is under way
    StopThenCutDeleted, // the stop answered mid-put, then its clean-up deleted the cut file
    StopThenCutNamed,   // the stop answered mid-put, then its clean-up failed and named the cut file
    TwoPutsOneDeleted,  // the stop answered while two files may be cut (a temporary one and the final one), one deleted
    LeftLinesPrefixed,  // what the run left: two files, one's path the start of the other's, the longer first
};

struct Case {
    const char* what;
    Before before;
    std::vector<int> sent;
    const char* expected; // the result file afterwards; nullptr: as it was
};

class StopResultFileRows : public ::testing::TestWithParam<Case> {};

TEST_P(StopResultFileRows, SecondSignalLeavesWhatTheStopWouldHaveWritten)
{
    const Case& row = GetParam();
    const std::string dir = jvztest::makeScratchDir("stop-result");
    const std::string path = dir + "/ResBatch.txt";
    const std::string old = "0\r\nan earlier run's result\r\n";
    ASSERT_TRUE(jvztest::writeFileBytes(path, old));
    const std::string ready = jvztest::makeScratchDir("marks") + "/ready";

    const pid_t pid = ::fork();
    if (pid == 0) {
        jvzio::armOrderlyStop();
        BatchRun batch;
        batch.gBatchMode = true;
        const QString target = QString::fromStdString(path);
        auto fail = [&batch] {
            batch.set(BatchCode::FtpOperationFailed,
                      QStringLiteral("Error in FtpPutFile function. Error number: 12002"));
        };
        auto earlier = std::make_unique<StopResultFile>();
        StopResultFile result;
        const QString cutApp = QStringLiteral("A file cut short may be left on the terminal: \\SWAP\\APP.SGN");
        const QString cutTemporary = QStringLiteral("A file cut short may be left on the terminal: \\SWAP\\TMP3512");
        auto mark = [&batch](const QString& line) {
            batch.mayBeLeftCutShort.append(line);
            batch.leftoversChanged();
        };
        auto unmark = [&batch](const QString& line) {
            batch.mayBeLeftCutShort.removeAll(line);
            batch.leftoversChanged();
        };
        auto stop = [&] { result.settle(stoppedRunResult(batch, kStopText + QStringLiteral(" SIGTERM"))); };
        switch (row.before) {
        case Before::Nothing:
            result.begin(batch, target, kStopText);
            break;
        case Before::NothingInFrench:
            result.begin(batch, target, kFrenchStopText);
            break;
        case Before::FailureFollowed:
            result.begin(batch, target, kStopText);
            fail();
            result.follow();
            break;
        case Before::FailureThenWait: {
            result.begin(batch, target, kStopText);
            fail();
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
            break;
        }
        case Before::FailureUnfollowed:
            result.begin(batch, target, kStopText);
            fail();
            break;
        case Before::StopThenFailure:
            result.begin(batch, target, kStopText);
            result.settle(stoppedRunResult(batch, kStopText + QStringLiteral(" SIGTERM")));
            fail();
            result.follow();
            break;
        case Before::RunWritesIts:
            result.begin(batch, target, kStopText);
            fail();
            result.runWrites(batch);
            break;
        case Before::RunWroteIts:
            result.begin(batch, target, kStopText);
            fail();
            result.runWrites(batch);
            result.forget();
            break;
        case Before::EarlierRunGone:
            earlier->begin(batch, target, kStopText);
            earlier.reset();
            break;
        case Before::PutUnderWay:
            result.begin(batch, target, kStopText);
            mark(cutApp);
            break;
        case Before::PutWhole:
            result.begin(batch, target, kStopText);
            mark(cutApp);
            unmark(cutApp);
            break;
        case Before::StopDuringPut:
            result.begin(batch, target, kStopText);
            mark(cutApp);
            stop();
            break;
        case Before::StopThenCutDeleted:
            result.begin(batch, target, kStopText);
            mark(cutApp);
            stop();
            unmark(cutApp);
            break;
        case Before::StopThenCutNamed:
            result.begin(batch, target, kStopText);
            mark(cutApp);
            stop();
            batch.leftOnTerminal.append(cutApp);
            unmark(cutApp);
            break;
        case Before::TwoPutsOneDeleted:
            result.begin(batch, target, kStopText);
            mark(cutTemporary);
            mark(cutApp);
            stop();
            unmark(cutTemporary);
            break;
        case Before::LeftLinesPrefixed:
            result.begin(batch, target, kStopText);
            batch.leftOnTerminal = {cutApp + QStringLiteral(".OLD"), cutApp};
            batch.leftoversChanged();
            stop();
            break;
        }
        std::ofstream(ready).put('1');
        for (;;)
            ::pause();
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(fs::exists(ready));
    for (std::size_t i = 0; i < row.sent.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(50ms);
        ::kill(pid, row.sent[i]);
    }
    int status = 0;
    bool ended = false;
    while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.sent.back()) << status;
    EXPECT_EQ(jvztest::readFileBytes(path), row.expected ? row.expected : old);
}

const Case kCases[] = {
    {"no failure, SIGTERM twice", Before::Nothing, {SIGTERM, SIGTERM}, "-21\r\nRun stopped by the signal SIGTERM\r\n"},
    {"no failure, French, SIGTERM twice",
     Before::NothingInFrench,
     {SIGTERM, SIGTERM},
     "-21\r\nEx\xE9"
     "cution arr\xEAt\xE9"
     "e par le signal SIGTERM\r\n"},
    {"failure followed, SIGINT then SIGTERM",
     Before::FailureFollowed,
     {SIGINT, SIGTERM},
     "-10\r\nError in FtpPutFile function. Error number: 12002\r\nRun stopped by the signal SIGINT\r\n"},
    {"failure then the loop waits, SIGHUP then SIGTERM",
     Before::FailureThenWait,
     {SIGHUP, SIGTERM},
     "-10\r\nError in FtpPutFile function. Error number: 12002\r\nRun stopped by the signal SIGHUP\r\n"},
    {"failure not followed yet, SIGTERM twice",
     Before::FailureUnfollowed,
     {SIGTERM, SIGTERM},
     "-21\r\nRun stopped by the signal SIGTERM\r\n"},
    {"stop answered, then the broken-off call's failure",
     Before::StopThenFailure,
     {SIGTERM, SIGTERM},
     "-21\r\nRun stopped by the signal SIGTERM\r\n"},
    {"while the run writes its own, SIGTERM twice",
     Before::RunWritesIts,
     {SIGTERM, SIGTERM},
     "-10\r\nError in FtpPutFile function. Error number: 12002\r\n"},
    {"after the run wrote its own, SIGTERM twice", Before::RunWroteIts, {SIGTERM, SIGTERM}, nullptr},
    {"an earlier run's, gone with it, SIGTERM twice", Before::EarlierRunGone, {SIGTERM, SIGTERM}, nullptr},
    {"put under way, SIGTERM twice",
     Before::PutUnderWay,
     {SIGTERM, SIGTERM},
     "-21\r\nRun stopped by the signal SIGTERM\r\nA file cut short may be left on the terminal: \\SWAP\\APP.SGN\r\n"},
    {"put whole, SIGINT twice", Before::PutWhole, {SIGINT, SIGINT}, "-21\r\nRun stopped by the signal SIGINT\r\n"},
    {"stop answered mid-put, SIGTERM twice",
     Before::StopDuringPut,
     {SIGTERM, SIGTERM},
     "-21\r\nRun stopped by the signal SIGTERM\r\nA file cut short may be left on the terminal: \\SWAP\\APP.SGN\r\n"},
    {"stop answered mid-put, the cut file deleted, SIGTERM twice",
     Before::StopThenCutDeleted,
     {SIGTERM, SIGTERM},
     "-21\r\nRun stopped by the signal SIGTERM\r\n"},
    {"stop answered mid-put, the cut file named, SIGTERM twice",
     Before::StopThenCutNamed,
     {SIGTERM, SIGTERM},
     "-21\r\nRun stopped by the signal SIGTERM\r\nA file cut short may be left on the terminal: \\SWAP\\APP.SGN\r\n"},
    {"stop answered with two files maybe cut, one deleted, SIGTERM twice",
     Before::TwoPutsOneDeleted,
     {SIGTERM, SIGTERM},
     "-21\r\nRun stopped by the signal SIGTERM\r\nA file cut short may be left on the terminal: \\SWAP\\APP.SGN\r\n"},
    {"left files, one path the start of the other's, SIGTERM twice",
     Before::LeftLinesPrefixed,
     {SIGTERM, SIGTERM},
     "-21\r\nRun stopped by the signal SIGTERM\r\nA file cut short may be left on the terminal: "
     "\\SWAP\\APP.SGN.OLD\r\nA file cut short may be left on the terminal: \\SWAP\\APP.SGN\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Rows, StopResultFileRows, ::testing::ValuesIn(kCases), jvztest::RowName{});

// A result's text takes each leftover line it does not hold as a whole line of its own, whatever other lines it
// holds that start or end with it.
struct LinesCase {
    const char* what;
    const char* text;
    QStringList lines;
    const char* expected;
};

void PrintTo(const LinesCase& row, std::ostream* out)
{
    *out << row.what;
}

class AppendLinesNotHeld : public ::testing::TestWithParam<LinesCase> {};

TEST_P(AppendLinesNotHeld, EachLineOnceAsAWholeLine)
{
    const LinesCase& row = GetParam();
    BatchErrorCode result{-21, QString::fromLatin1(row.text)};
    appendLinesNotHeld(result, row.lines);
    EXPECT_EQ(result.gErrorText, QString::fromLatin1(row.expected));
    EXPECT_EQ(result.gErrorCode, -21);
}

const LinesCase kLines[] = {
    {"a line already held stays once",
     "Stop\r\nLeft: \\SWAP\\APP.SGN",
     {"Left: \\SWAP\\APP.SGN"},
     "Stop\r\nLeft: \\SWAP\\APP.SGN"},
    {"a path that starts a held one's is added",
     "Stop\r\nLeft: \\SWAP\\APP.SGN2",
     {"Left: \\SWAP\\APP.SGN"},
     "Stop\r\nLeft: \\SWAP\\APP.SGN2\r\nLeft: \\SWAP\\APP.SGN"},
    {"a line held inside a longer one is added",
     "Stop\r\nNote Left: A",
     {"Left: A"},
     "Stop\r\nNote Left: A\r\nLeft: A"},
    {"two new lines in order, a repeat once", "Stop", {"Left: A", "Left: B", "Left: A"}, "Stop\r\nLeft: A\r\nLeft: B"},
    {"an empty text takes the line alone", "", {"Left: A"}, "Left: A"},
    {"nothing to add", "Stop", {}, "Stop"},
};

INSTANTIATE_TEST_SUITE_P(Rows, AppendLinesNotHeld, ::testing::ValuesIn(kLines), jvztest::RowName{});

} // namespace
