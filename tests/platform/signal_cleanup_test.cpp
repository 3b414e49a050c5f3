// What SIGINT, SIGTERM and SIGHUP leave when one ends the process: a second signal while the run ends in order,
// or any signal when no orderly stop is armed. Each case runs in a child process, which the signal ends.

#include "RowName.h"
#include "SpecialFiles.h"
#include "TestEnv.h"
#include "platform/posix/SignalCleanup.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

namespace {

std::vector<std::string> entries(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

// Processes of the group that still run (zombies left out), read from /proc as a user's tools would.
int liveMembers(pid_t group)
{
    int count = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        const std::string stat = jvztest::readFileBytes("/proc/" + name + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size())
            continue;
        char state = 0;
        long ppid = 0, pgrp = 0;
        if (std::sscanf(stat.c_str() + close + 2, "%c %ld %ld", &state, &ppid, &pgrp) == 3 && pgrp == group &&
            state != 'Z' && state != 'X')
            ++count;
    }
    return count;
}

// The program under test: body runs in a child process, which then only waits for signals (the first signal of
// an orderly stop only reaches its pipe, which nobody reads, as in a run busy ending in order).
class SignalledChild {
public:
    SignalledChild(const std::function<void()>& body)
    {
        const std::string ready = m_marks + "/ready";
        m_pid = ::fork();
        if (m_pid == 0) {
            body();
            std::ofstream(ready).put('1');
            for (;;)
                ::pause();
        }
        const auto deadline = SteadyClock::now() + 10s;
        while (!fs::exists(ready) && SteadyClock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        m_ready = fs::exists(ready);
    }

    ~SignalledChild()
    {
        if (!m_ended && m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool ready() const { return m_ready; }

    // Sends the signals, gap apart; then waits (bounded) for the end. The time from the last signal to the end.
    std::chrono::milliseconds signalAndWait(const std::vector<int>& signals, std::chrono::milliseconds gap)
    {
        SteadyClock::time_point last;
        for (std::size_t i = 0; i < signals.size(); ++i) {
            if (i > 0)
                std::this_thread::sleep_for(gap);
            last = SteadyClock::now();
            ::kill(m_pid, signals[i]);
        }
        const auto deadline = SteadyClock::now() + 10s;
        while (!(m_ended = ::waitpid(m_pid, &m_status, WNOHANG) == m_pid) && SteadyClock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - last);
    }

    bool ended() const { return m_ended; }
    // The signal that ended it; 0 for none.
    int endedBy() const { return m_ended && WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0; }

private:
    std::string m_marks = jvztest::makeScratchDir("marks");
    pid_t m_pid = -1;
    bool m_ready = false;
    bool m_ended = false;
    int m_status = 0;
};

// A child of the test that leads its own group, as pppd does; a helper it started may share the group.
struct ChildGroup {
    enum class Term { Ends, Ignored };

    ChildGroup(Term leaderTerm, bool helperIgnoringTerm)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        leader = ::fork();
        if (leader == 0) {
            ::setpgid(0, 0);
            if (leaderTerm == Term::Ignored)
                ::signal(SIGTERM, SIG_IGN);
            pid_t h = 0;
            if (helperIgnoringTerm && (h = ::fork()) == 0) {
                ::signal(SIGTERM, SIG_IGN);
                for (;;)
                    ::pause();
            }
            (void)!::write(fds[1], &h, sizeof h);
            for (;;)
                ::pause();
        }
        ::setpgid(leader, leader);
        ::close(fds[1]);
        if (::read(fds[0], &helper, sizeof helper) != sizeof helper)
            helper = -1;
        ::close(fds[0]);
    }

    ~ChildGroup()
    {
        if (leader > 0) {
            ::kill(-leader, SIGKILL);
            if (!reaped)
                ::waitpid(leader, nullptr, 0);
        }
    }

    // The signal that ended the leader (reaped here), 0 while it runs.
    int leaderEndedBy(std::chrono::milliseconds bound)
    {
        const auto deadline = SteadyClock::now() + bound;
        int status = 0;
        while (!(reaped = ::waitpid(leader, &status, WNOHANG) == leader) && SteadyClock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        return reaped && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    pid_t leader = -1;
    pid_t helper = 0;
    bool reaped = false;
};

} // namespace

// The registered group (pppd's) is sent SIGTERM; a leader that ignores it is killed with SIGKILL once the bound
// is spent, and a helper that outlives its leader goes with the rest of the group. The process waits no longer
// than it must.
struct GroupCase {
    const char* what;
    bool orderly;            // two SIGTERMs 50 ms apart, the first only told; else one that ends the process
    ChildGroup::Term leader; // how the leader takes SIGTERM
    bool helperIgnoringTerm; // another member of the group that ignores SIGTERM
    int leaderEndsBy;        // the signal that ends the leader
    bool waitsTheBound;      // the process ends only after kChildGroupTermWaitMs
};

class SignalCleanupGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(SignalCleanupGroups, GroupEndsWithTheProcess)
{
    const GroupCase& row = GetParam();
    ChildGroup group(row.leader, row.helperIgnoringTerm);
    ASSERT_GT(group.leader, 0);
    ASSERT_EQ(group.helper > 0, row.helperIgnoringTerm);
    SignalledChild child([&] {
        if (row.orderly)
            jvzio::armOrderlyStop();
        else
            jvzio::installSignalCleanup();
        jvzio::rememberChildGroup(group.leader);
    });
    ASSERT_TRUE(child.ready());
    const std::vector<int> sent = row.orderly ? std::vector<int>{SIGTERM, SIGTERM} : std::vector<int>{SIGTERM};
    const auto ms = child.signalAndWait(sent, 50ms);
    std::cout << row.what << ": last signal to the end " << ms.count() << " ms" << std::endl;
    ASSERT_TRUE(child.ended());
    EXPECT_EQ(child.endedBy(), SIGTERM);
    EXPECT_EQ(group.leaderEndedBy(2s), row.leaderEndsBy);
    if (row.waitsTheBound) {
        EXPECT_GE(ms.count(), jvzio::kChildGroupTermWaitMs - 20);
        EXPECT_LT(ms.count(), jvzio::kChildGroupTermWaitMs + 1000);
    } else {
        EXPECT_LT(ms.count(), jvzio::kChildGroupTermWaitMs / 2);
    }
    // What the group left runs no more, by pid and by group.
    const auto deadline = SteadyClock::now() + 2s;
    while (liveMembers(group.leader) > 0 && SteadyClock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(liveMembers(group.leader), 0);
    if (group.helper > 0) {
        const std::string stat = jvztest::readFileBytes("/proc/" + std::to_string(group.helper) + "/stat");
        const std::size_t close = stat.rfind(')');
        EXPECT_TRUE(stat.empty() || (close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0)) << stat;
    }
}

const GroupCase kGroups[] = {
    {"second SIGTERM, leader ends on SIGTERM", true, ChildGroup::Term::Ends, false, SIGTERM, false},
    {"second SIGTERM, leader ignores SIGTERM", true, ChildGroup::Term::Ignored, false, SIGKILL, true},
    {"second SIGTERM, leader ends but a helper ignores SIGTERM", true, ChildGroup::Term::Ends, true, SIGTERM, false},
    {"second SIGTERM, leader and a helper ignore SIGTERM", true, ChildGroup::Term::Ignored, true, SIGKILL, true},
    {"SIGTERM without orderly stop, leader ignores SIGTERM", false, ChildGroup::Term::Ignored, false, SIGKILL, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, SignalCleanupGroups, ::testing::ValuesIn(kGroups), jvztest::RowName{});

// The result prepared beforehand is what a signal that ends the process leaves: the content of the signal that
// first asked the stop, put in place through a temporary sibling (none left), a link's target replaced with its
// mode kept; nothing once the run wrote its own; a FIFO or a device written in place, without waiting for a reader.
struct ResultCase {
    enum class Target { OldFile, NewFile, Link, FifoRead, FifoUnread, Folder, MissingFolder };
    enum class Stage { Prepared, RunWriting, RunWrote };
    const char* what;
    Target target;
    Stage stage;
    bool orderly;
    std::vector<int> sent;
    const char* expected; // what the target holds afterwards; nullptr: the old content
};

class SignalCleanupResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(SignalCleanupResult, PreparedResultIsWrittenWhole)
{
    using Target = ResultCase::Target;
    using Stage = ResultCase::Stage;
    const ResultCase& row = GetParam();
    const std::string dir = jvztest::makeScratchDir("result");
    const std::string old = "0\r\nthe run's own result\r\n";
    std::string path = dir + "/ResBatch.txt";
    std::string written = path; // where the bytes land
    switch (row.target) {
    case Target::OldFile:
        ASSERT_TRUE(jvztest::writeFileBytes(path, old));
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        break;
    case Target::NewFile:
        break;
    case Target::Link:
        written = dir + "/real.txt";
        ASSERT_TRUE(jvztest::writeFileBytes(written, old));
        ASSERT_EQ(::chmod(written.c_str(), 0640), 0);
        fs::create_symlink("real.txt", path);
        break;
    case Target::FifoRead:
    case Target::FifoUnread:
        ASSERT_TRUE(jvztest::makeFifo(path));
        break;
    case Target::Folder:
        fs::create_directory(path);
        break;
    case Target::MissingFolder:
        path = dir + "/gone/ResBatch.txt";
        written.clear();
        break;
    }
    const std::vector<std::string> before = entries(dir);
    std::unique_ptr<jvztest::FifoReader> reader;
    if (row.target == Target::FifoRead)
        reader = std::make_unique<jvztest::FifoReader>(path);

    SignalledChild child([&] {
        if (row.orderly)
            jvzio::armOrderlyStop();
        else
            jvzio::installSignalCleanup();
        jvzio::prepareStopResult(path, {"stale\r\n", "stale\r\n", "stale\r\n"});
        jvzio::prepareStopResult(path, {"-21\r\nstopped by SIGINT\r\n", "-21\r\nstopped by SIGTERM\r\n",
                                        "-10\r\nError 12002\r\nstopped by SIGHUP\r\n"});
        if (row.stage != Stage::Prepared)
            jvzio::ownResultUnderWay();
        if (row.stage == Stage::RunWrote)
            jvzio::forgetStopResult();
    });
    ASSERT_TRUE(child.ready());
    const auto ms = child.signalAndWait(row.sent, 50ms);
    std::cout << row.what << ": last signal to the end " << ms.count() << " ms" << std::endl;
    ASSERT_TRUE(child.ended());
    EXPECT_EQ(child.endedBy(), row.sent.back());
    EXPECT_LT(ms.count(), 1000);

    const std::string expected = row.expected ? row.expected : old;
    switch (row.target) {
    case Target::FifoRead:
        EXPECT_EQ(reader->readAll(), row.expected ? row.expected : "");
        break;
    case Target::FifoUnread:
    case Target::Folder:
    case Target::MissingFolder:
        break;
    case Target::NewFile:
    case Target::OldFile: {
        // Made anew, as the run's own write makes it once the old file is removed.
        EXPECT_EQ(jvztest::readFileBytes(written), expected);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(modeOf(written), row.expected ? 0666 & ~mask : 0640);
        break;
    }
    case Target::Link:
        EXPECT_EQ(jvztest::readFileBytes(written), expected);
        EXPECT_TRUE(jvztest::isSymlinkTo(path, "real.txt"));
        EXPECT_EQ(modeOf(written), 0640u);
        break;
    }
    // Nothing beside the result: no temporary sibling.
    std::vector<std::string> after = before;
    if (row.target == Target::NewFile && row.expected)
        after.push_back("ResBatch.txt");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(entries(dir), after);
}

using Target = ResultCase::Target;
using Stage = ResultCase::Stage;
const ResultCase kResults[] = {
    {"SIGTERM then SIGINT: the first signal's content over the old file",
     Target::OldFile,
     Stage::Prepared,
     true,
     {SIGTERM, SIGINT},
     "-21\r\nstopped by SIGTERM\r\n"},
    {"SIGTERM twice: a new file",
     Target::NewFile,
     Stage::Prepared,
     true,
     {SIGTERM, SIGTERM},
     "-21\r\nstopped by SIGTERM\r\n"},
    {"SIGHUP without orderly stop: its own content",
     Target::OldFile,
     Stage::Prepared,
     false,
     {SIGHUP},
     "-10\r\nError 12002\r\nstopped by SIGHUP\r\n"},
    {"SIGINT then SIGTERM through a link: its target replaced",
     Target::Link,
     Stage::Prepared,
     true,
     {SIGINT, SIGTERM},
     "-21\r\nstopped by SIGINT\r\n"},
    {"SIGTERM twice while the run writes its own: the same bytes",
     Target::OldFile,
     Stage::RunWriting,
     true,
     {SIGTERM, SIGTERM},
     "-21\r\nstopped by SIGTERM\r\n"},
    {"SIGTERM twice after the run wrote its own: left as it is",
     Target::OldFile,
     Stage::RunWrote,
     true,
     {SIGTERM, SIGTERM},
     nullptr},
    {"SIGTERM twice into a FIFO with a reader",
     Target::FifoRead,
     Stage::Prepared,
     true,
     {SIGTERM, SIGTERM},
     "-21\r\nstopped by SIGTERM\r\n"},
    {"SIGTERM twice into a FIFO the run writes itself",
     Target::FifoRead,
     Stage::RunWriting,
     true,
     {SIGTERM, SIGTERM},
     nullptr},
    {"SIGTERM twice into a FIFO nobody reads", Target::FifoUnread, Stage::Prepared, true, {SIGTERM, SIGTERM}, nullptr},
    {"SIGTERM twice onto a folder", Target::Folder, Stage::Prepared, true, {SIGTERM, SIGTERM}, nullptr},
    {"SIGTERM twice into a folder that does not exist",
     Target::MissingFolder,
     Stage::Prepared,
     true,
     {SIGTERM, SIGTERM},
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Rows, SignalCleanupResult, ::testing::ValuesIn(kResults), jvztest::RowName{});
