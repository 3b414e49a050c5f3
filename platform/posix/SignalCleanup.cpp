#include "SignalCleanup.h"

#include "PlainFiles.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace jvzio {

namespace {

// Fixed buffers: the handler may not allocate. A slot's path is written before it is marked used, and marked
// unused before it is written again.
constexpr std::size_t kFileSlots = 16;
struct FileSlot {
    std::atomic<int> used{0};
    char path[PATH_MAX] = {};
};
std::array<FileSlot, kFileSlots> g_files;

constexpr std::size_t kGroupSlots = 4;
std::array<std::atomic<pid_t>, kGroupSlots> g_groups{};

// Writers of the lists, on any thread; the handler takes no lock.
std::mutex g_listLock;

// Made once and never closed, so a handler running while the stop is disarmed never writes into a descriptor
// that was reused meanwhile.
std::atomic<int> g_stopPipeWrite{-1};
std::atomic<int> g_stopPipeRead{-1};
std::atomic<bool> g_stopArmed{false};
std::atomic<int> g_stopSignal{0};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handler reads these");

// The result a signal that ends the process writes, made in advance and never changed once published.
struct PreparedResult {
    std::string target;
    std::string temporary; // empty: the target is a FIFO or a device, written in place
    bool existed = false;  // the replacement takes the old file's mode and owner (a link's target)
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::array<std::string, 3> contents;
};
std::atomic<PreparedResult*> g_result{nullptr};
std::atomic<bool> g_ownResultUnderWay{false};
// Set by the first handler that ends the process. A result replaced before it is set is freed: no handler can
// still read it (both sides are sequentially consistent); one replaced after is left to the end of the process.
std::atomic<int> g_ending{0};

void publishResult(PreparedResult* result)
{
    PreparedResult* old = g_result.exchange(result);
    if (g_ending.load() == 0)
        delete old;
}

int contentIndex(int signal)
{
    for (std::size_t i = 0; i < kStopSignals.size(); ++i)
        if (kStopSignals[i] == signal)
            return int(i);
    return -1;
}

bool writeAllBytes(int fd, const char* p, std::size_t left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

void writePreparedResult(int signal)
{
    const PreparedResult* r = g_result.load();
    if (!r)
        return;
    int index = contentIndex(g_stopSignal.load());
    if (index < 0)
        index = contentIndex(signal);
    if (index < 0)
        return;
    const std::string& bytes = r->contents[std::size_t(index)];
    if (r->temporary.empty()) {
        // A FIFO without a reader or one that is full never holds the end.
        if (g_ownResultUnderWay.load())
            return;
        const int fd = ::open(r->target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            (void)writeAllBytes(fd, bytes.data(), bytes.size());
            ::close(fd);
        }
        return;
    }
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(r->temporary.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST) {
        // Left by an earlier process of the same number that was killed outright.
        ::unlink(r->temporary.c_str());
        fd = ::open(r->temporary.c_str(), flags, 0666);
    }
    if (fd < 0)
        return;
    bool ok = writeAllBytes(fd, bytes.data(), bytes.size());
    if (ok && r->existed) {
        if (r->owner != ::geteuid() || r->group != ::getegid())
            (void)::fchown(fd, r->owner, r->group);
        ok = ::fchmod(fd, r->mode) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(r->temporary.c_str(), r->target.c_str()) != 0)
        ::unlink(r->temporary.c_str());
}

void appendDecimal(char*& out, long value)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < int(sizeof digits));
    while (n > 0)
        *out++ = digits[--n];
}

// Whether the group's leader still runs: not ended, not a zombie, and still the leader of that group (its number
// was not taken by another process).
bool leaderRuns(pid_t group)
{
    char path[48] = "/proc/";
    char* end = path + 6;
    appendDecimal(end, long(group));
    std::memcpy(end, "/stat", 6);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char stat[1024];
    ssize_t n;
    do {
        n = ::read(fd, stat, sizeof stat - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return false;
    stat[n] = '\0';
    // "pid (name) state ppid pgrp ...": the name may hold blanks and brackets.
    const char* p = std::strrchr(stat, ')');
    if (!p || p[1] != ' ' || p[2] == '\0')
        return false;
    const char state = p[2];
    if (state == 'Z' || state == 'X' || state == 'x')
        return false;
    p = std::strchr(p + 4, ' '); // ") S " then the parent's number
    if (!p)
        return false;
    long pgrp = 0;
    for (++p; *p >= '0' && *p <= '9'; ++p)
        pgrp = pgrp * 10 + (*p - '0');
    return pgrp == long(group);
}

long monotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// SIGTERM first, as a hang-up does; a leader that ignores it, or is still ending when the bound is spent, is
// killed with what is left of its group, so the port it holds is free once the process is gone.
using Groups = std::array<pid_t, kGroupSlots>;

Groups terminateChildGroups()
{
    Groups groups{};
    for (std::size_t i = 0; i < kGroupSlots; ++i) {
        groups[i] = g_groups[i].load();
        if (groups[i] > 0)
            ::kill(-groups[i], SIGTERM);
    }
    return groups;
}

void killChildGroupsLeft(const Groups& groups)
{
    const long deadline = monotonicMs() + kChildGroupTermWaitMs;
    for (;;) {
        bool running = false;
        for (const pid_t g : groups)
            running = running || (g > 0 && leaderRuns(g));
        if (!running || monotonicMs() >= deadline)
            break;
        const timespec pause{0, 5 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    // Whatever still belongs to a group (helpers that outlived their leader, or the leader itself) goes; a group
    // that ended is gone and the call fails.
    // A group whose leader was reaped meanwhile (by another thread) is no longer ours to signal.
    for (const pid_t g : groups) {
        if (g > 0 && isChildGroupRemembered(g) && ::kill(-g, 0) == 0)
            ::kill(-g, SIGKILL);
    }
}

void cleanUpAndDie(int signal)
{
    // One handler ends the process; one running meanwhile on another thread waits for that end.
    if (g_ending.exchange(1) != 0) {
        for (;;)
            ::pause();
    }
    for (FileSlot& slot : g_files) {
        if (slot.used.load())
            ::unlink(slot.path);
    }
    const Groups groups = terminateChildGroups();
    // Written while the children end.
    writePreparedResult(signal);
    killChildGroupsLeft(groups);
    endAsSignalled(signal);
}

void onSignal(int signal)
{
    const int savedErrno = errno;
    const int pipe = g_stopPipeWrite.load();
    int expected = 0;
    if (pipe >= 0 && g_stopArmed.load() && g_stopSignal.compare_exchange_strong(expected, signal)) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        (void)!::write(pipe, &byte, 1);
        errno = savedErrno;
        return;
    }
    cleanUpAndDie(signal);
}

} // namespace

void rememberTemporary(const char* path)
{
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return;
    const std::lock_guard lock(g_listLock);
    for (FileSlot& slot : g_files) {
        if (!slot.used.load()) {
            std::memcpy(slot.path, path, length + 1);
            slot.used.store(1);
            return;
        }
    }
}

void forgetTemporary(const char* path)
{
    const std::lock_guard lock(g_listLock);
    for (FileSlot& slot : g_files) {
        if (slot.used.load() && std::strcmp(path, slot.path) == 0) {
            slot.used.store(0);
            return;
        }
    }
}

void rememberChildGroup(pid_t group)
{
    if (group <= 0)
        return;
    const std::lock_guard lock(g_listLock);
    for (std::atomic<pid_t>& slot : g_groups) {
        if (slot.load() == 0) {
            slot.store(group);
            return;
        }
    }
}

void forgetChildGroup(pid_t group)
{
    const std::lock_guard lock(g_listLock);
    for (std::atomic<pid_t>& slot : g_groups) {
        if (slot.load() == group)
            slot.store(0);
    }
}

bool isChildGroupRemembered(pid_t group)
{
    if (group <= 0)
        return false;
    for (const std::atomic<pid_t>& slot : g_groups) {
        if (slot.load() == group)
            return true;
    }
    return false;
}

void prepareStopResult(const std::string& path, const std::array<std::string, 3>& contents)
{
    std::string absolute = path;
    if (!path.empty() && path.front() != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) {
            publishResult(nullptr);
            return;
        }
        absolute = std::string(cwd) + '/' + path;
    }
    const OutputPlan plan = planOutput(absolute);
    if (plan.kind == OutputKind::Refused) {
        publishResult(nullptr);
        return;
    }
    auto result = std::make_unique<PreparedResult>();
    result->target = plan.target;
    result->contents = contents;
    if (plan.kind == OutputKind::Replace) {
        const std::size_t slash = plan.target.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : plan.target.substr(0, slash);
        const std::string name = slash == std::string::npos ? plan.target : plan.target.substr(slash + 1);
        result->temporary = folder + "/." + name + ".stop-" + std::to_string(::getpid());
        // As the run's own write: a plain file is removed first and made anew, a link's target keeps its mode
        // and owner.
        struct stat link {};
        struct stat old {};
        if (::lstat(absolute.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::stat(plan.target.c_str(), &old) == 0) {
            result->existed = true;
            result->mode = old.st_mode & 07777;
            result->owner = old.st_uid;
            result->group = old.st_gid;
        }
    }
    publishResult(result.release());
}

void ownResultUnderWay()
{
    g_ownResultUnderWay.store(true);
}

void forgetStopResult()
{
    publishResult(nullptr);
    g_ownResultUnderWay.store(false);
}

void installSignalCleanup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int s : kStopSignals) {
            struct sigaction old {};
            ::sigaction(s, nullptr, &old);
            if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL)
                continue;
            struct sigaction act {};
            act.sa_handler = &onSignal;
            sigemptyset(&act.sa_mask);
            // One handler at a time: a second signal waits until the first one's byte is written.
            for (int other : kStopSignals)
                sigaddset(&act.sa_mask, other);
            act.sa_flags = SA_RESTART;
            ::sigaction(s, &act, nullptr);
        }
    });
}

int armOrderlyStop()
{
    installSignalCleanup();
    static std::once_flag once;
    std::call_once(once, [] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        g_stopPipeRead.store(fds[0]);
        g_stopPipeWrite.store(fds[1]);
    });
    g_stopSignal.store(0);
    g_stopArmed.store(true);
    return g_stopPipeRead.load();
}

void disarmOrderlyStop()
{
    // From now on a signal ends the process; what an earlier one wrote is read away.
    g_stopArmed.store(false);
    if (const int fd = g_stopPipeRead.load(); fd >= 0) {
        unsigned char byte;
        while (::read(fd, &byte, 1) == 1) {
        }
    }
    g_stopSignal.store(0);
}

int orderlyStopSignal()
{
    return g_stopSignal.load();
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal";
    }
}

void endAsSignalled(int signal)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(signal, &dfl, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
}

} // namespace jvzio
