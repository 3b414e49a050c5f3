/*
 * Starts pppd for a phonebook entry, watches its log until the link comes up, and stops it again,
 * keeping per-entry options, pid and log files in a state folder. dial first ends any pppd an
 * earlier run left, found through a pid file holding pid, start time and boot id. It then writes
 * the credentials to a private options file, starts pppd in its own process group, and every
 * kPollMs reads the log and checks the child while the user's input is held. A remote address line
 * marks the link up; pppd's exit, the dial time-out or a stop signal end the dial. stopChild ends
 * pppd's whole group and forgetChild removes the files and clears what state() and activeEntry()
 * report.
 */
#include "PppDialer.h"

#include "platform/NestedWait.h"
#include "platform/posix/SignalCleanup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLink, "jvz.link", QtInfoMsg)

namespace jvz {

const char* describe(DialError error)
{
    switch (error) {
    case DialError::None:
        return "the link is up";
    case DialError::FatalError:
        return "pppd met a fatal error";
    case DialError::OptionError:
        return "pppd refused its options";
    case DialError::NotPrivileged:
        return "pppd is not allowed to run for this user";
    case DialError::NoKernelSupport:
        return "the kernel has no PPP support";
    case DialError::Signalled:
        return "pppd was ended by a signal";
    case DialError::PortNotLocked:
        return "the serial port could not be locked";
    case DialError::PortNotOpened:
        return "the serial port could not be opened";
    case DialError::ConnectScriptFailed:
        return "the connect script failed";
    case DialError::PtyCommandFailed:
        return "the pty command could not be run";
    case DialError::NegotiationFailed:
        return "the PPP negotiation failed";
    case DialError::PeerAuthFailed:
        return "the terminal failed to authenticate itself";
    case DialError::Idle:
        return "the link was ended because it was idle";
    case DialError::ConnectTimeLimit:
        return "the link was ended at its connect time limit";
    case DialError::Callback:
        return "callback was negotiated";
    case DialError::PeerNotResponding:
        return "the terminal does not answer echo requests";
    case DialError::ModemHangUp:
        return "the line was hung up";
    case DialError::SerialLoopback:
        return "the serial line loops back";
    case DialError::InitScriptFailed:
        return "the init script failed";
    case DialError::AuthenticationFailed:
        return "the terminal refused the PPP user name or password";
    case DialError::PppdNotFound:
        return "pppd was not found on the search path";
    case DialError::PppdNotStarted:
        return "pppd could not be started";
    case DialError::DialTimedOut:
        return "the link did not come up in time";
    case DialError::EndedBeforeLink:
        return "pppd ended before the link came up";
    case DialError::KilledBySignal:
        return "pppd was killed";
    case DialError::NoPort:
        return "the connection names no usable port";
    case DialError::CredentialsNotWritten:
        return "the PPP credentials could not be written to the per-user folder";
    case DialError::NotStopped:
        return "pppd could not be stopped";
    case DialError::EntryNotFound:
        return "the connection is not in the phonebook";
    case DialError::Stopped:
        return "the dial was stopped by a signal";
    }
    return "";
}

// Accepts only numbers that name a DialError, in two ranges: 0 to AuthenticationFailed, and
// PppdNotFound to Stopped. A number between the ranges, outside them or negative gives nullopt.
std::optional<DialError> dialErrorFromNumber(int32_t number)
{
    if (number >= 0 && number <= static_cast<int32_t>(DialError::AuthenticationFailed))
        return static_cast<DialError>(number);
    if (number >= static_cast<int32_t>(DialError::PppdNotFound) && number <= static_cast<int32_t>(DialError::Stopped))
        return static_cast<DialError>(number);
    return std::nullopt;
}

PppLogLine parsePppLogLine(const QString& line)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(local|remote)\\s+IP address\\s+([0-9A-Fa-f.:]{2,45})\\s*$"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return {};
    PppLogLine result;
    result.kind =
        m.captured(1) == QLatin1String("local") ? PppLogLine::Kind::LocalAddress : PppLogLine::Kind::RemoteAddress;
    result.address = m.captured(2);
    return result;
}

namespace {

// How often the dial loop reads the log and checks pppd, and so the longest one input hold lasts
// in it.
constexpr int kPollMs = 25;
constexpr qint64 kMaxLogLine = 4096;
constexpr qint64 kMaxLogRead = 1024 * 1024;

// Raw syscalls. A pidfd refers to one process and becomes readable when that process ends, so poll
// can wait on it and signals reach only that process even if its pid is reused.
int pidfdOpen(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int pidfdSignal(int pidfd, int signalNumber)
{
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signalNumber, nullptr, 0));
}

// The window goes on painting and answering meanwhile, the user's input held.
bool pidfdWait(int pidfd, int timeoutMs)
{
    return holdInputFor(std::chrono::milliseconds(timeoutMs), pidfd);
}

// Writes a file only this user can read: a 0600 temporary file in the same folder renamed over the target.
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // mkstemp fills in the six X's and creates the file for this user only. The temporary file
    // sits next to the target so that the rename stays within one file system.
    QByteArray tmpl = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // A write that fails or makes no progress (n == 0) ends the loop with ok false; EINTR retries
    // the same write.
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    const int savedErrno = errno;
    ::close(fd);
    // rename replaces the target in one step, so readers see either the old file or the whole new
    // one. On any failure the temporary file is unlinked and the target is left as it was.
    if (ok && ::rename(tmpl.constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(ok ? errno : savedErrno));
    ::unlink(tmpl.constData());
    return false;
}

QByteArray readProcFile(int64_t pid, const char* name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64 * 1024);
}

// The fields of /proc/PID/stat after the command name (which may hold blanks): state, ppid, pgrp, ...
QList<QByteArray> statFields(int64_t pid)
{
    const QByteArray stat = readProcFile(pid, "stat");
    // The command name is in parentheses and may itself contain ')', so the last ')' is used.
    // mid(close + 2) skips ") ", which makes index 0 the state field (field 3).
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : stat.mid(close + 2).split(' ');
}

// Field 22 of /proc/PID/stat: when the process started, in clock ticks since boot. It tells a reused pid apart.
std::optional<uint64_t> processStartTime(int64_t pid)
{
    const QList<QByteArray> fields = statFields(pid);
    // Index 19 is field 22 because the list starts at field 3. Fewer fields, as with an empty read
    // from a process that has gone, give nullopt.
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const uint64_t v = fields.at(19).toULongLong(&ok);
    return ok ? std::optional<uint64_t>(v) : std::nullopt;
}

// Whether a process of the group still runs (zombies waiting to be reaped do not count).
bool groupHasLiveMembers(pid_t group)
{
    // Signal 0 only asks whether any process of the group exists, zombies included; the /proc scan
    // then looks for one that is not dead.
    if (::kill(-group, 0) != 0)
        return false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        bool isPid = false;
        const int64_t pid = name.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        // Index 2 is field 5, the process group; the states Z and X are dead processes that are
        // still listed.
        if (fields.size() > 2 && fields.at(2).toLongLong() == group && fields.at(0) != "Z" && fields.at(0) != "X")
            return true;
    }
    return false;
}

bool cmdlineNamesPppd(const QByteArray& cmdline)
{
    for (const QByteArray& arg : cmdline.split('\0')) {
        const qsizetype slash = arg.lastIndexOf('/');
        if (arg.mid(slash + 1) == "pppd")
            return true;
    }
    return false;
}

QByteArray bootId()
{
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    // The boot id changes on every boot, so a record from an earlier boot never matches a process
    // that now has the same pid and start time.
    return f.open(QIODevice::ReadOnly) ? f.read(64).trimmed() : QByteArray();
}

// pid and start time (with the boot they belong to) name one process for good; the command line is read
// when checking, since right after the start it may not be in place yet.
struct PidRecord {
    int64_t pid = 0;
    uint64_t startTime = 0;
    QByteArray boot;
};

// Expects the three lines dial writes: pid, start time, boot id. An unparsable number, a pid of 0
// or 1, or an empty boot id rejects the whole record.
std::optional<PidRecord> readPidRecord(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = f.read(256 * 1024).split('\n');
    if (lines.size() < 3)
        return std::nullopt;
    PidRecord r;
    bool okPid = false;
    bool okStart = false;
    r.pid = lines.at(0).toLongLong(&okPid);
    r.startTime = lines.at(1).toULongLong(&okStart);
    r.boot = lines.at(2).trimmed();
    if (!okPid || !okStart || r.pid <= 1 || r.boot.isEmpty())
        return std::nullopt;
    return r;
}

// Still the pppd this program started for the entry: same process, and its command line is pppd's with
// the entry's own log file.
bool recordStillMatches(const PidRecord& r, const QString& logFile)
{
    // The same boot and start time mean the same process. A process that has gone gives nullopt
    // for its start time, which never equals the stored value.
    if (r.boot != bootId() || processStartTime(r.pid) != r.startTime)
        return false;
    const QByteArray cmdline = readProcFile(r.pid, "cmdline");
    // The word logfile must be followed by exactly this entry's log path as a whole argument, so a
    // pppd started for another entry is left alone.
    return cmdlineNamesPppd(cmdline) &&
           cmdline.contains(QByteArray("logfile") + '\0' + QFile::encodeName(logFile) + '\0');
}

// Wraps a value in double quotes for the options file. Quote and backslash get a backslash;
// control characters and DEL become a three-digit octal escape, so a tab becomes \011.
QByteArray quoted(const QByteArray& value)
{
    QByteArray out = "\"";
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7f) {
            out += QByteArray("\\") + QByteArray::number(c, 8).rightJustified(3, '0');
        } else {
            out += ch;
        }
    }
    return out + '"';
}

// Reads what pppd added to its log since the last call, line by line.
class LogTail {
public:
    explicit LogTail(QString path) : m_path(std::move(path)) {}

    template <typename F> void poll(F&& onLine)
    {
        QFile f(m_path);
        // Opens the file anew on each call and resumes at the saved offset. Once kMaxLogRead bytes
        // have been read in total, nothing more is read, and a partial line longer than
        // kMaxLogLine is dropped.
        if (m_total >= kMaxLogRead || !f.open(QIODevice::ReadOnly) || !f.seek(m_offset))
            return;
        const QByteArray chunk = f.read(kMaxLogRead - m_total);
        m_offset += chunk.size();
        m_total += chunk.size();
        m_partial += chunk;
        qsizetype nl;
        while ((nl = m_partial.indexOf('\n')) >= 0) {
            onLine(QString::fromUtf8(m_partial.left(nl)).trimmed());
            m_partial.remove(0, nl + 1);
        }
        if (m_partial.size() > kMaxLogLine)
            m_partial.clear();
    }

private:
    QString m_path;
    qint64 m_offset = 0;
    qint64 m_total = 0;
    QByteArray m_partial;
};

} // namespace

PppDialer::PppDialer(ProcessRunner& runner, QString stateFolder, PppDialerTimes times)
    : m_runner(runner), m_stateFolder(std::move(stateFolder)), m_times(times)
{
    // The path helpers append file names directly, so the folder must end in a slash.
    if (!m_stateFolder.endsWith(QLatin1Char('/')))
        m_stateFolder += QLatin1Char('/');
}

PppDialer::~PppDialer()
{
    hangUp();
}

QString PppDialer::optionsPath(const QString& entryName) const
{
    // Percent-encoding keeps a slash or other special character in an entry name out of the path,
    // so each entry gets its own options, pid and log file.
    return m_stateFolder +
           QStringLiteral("ppp-%1.options").arg(QString::fromLatin1(QUrl::toPercentEncoding(entryName)));
}

QString PppDialer::pidPath(const QString& entryName) const
{
    return m_stateFolder + QStringLiteral("ppp-%1.pid").arg(QString::fromLatin1(QUrl::toPercentEncoding(entryName)));
}

QString PppDialer::logPath(const QString& entryName) const
{
    return m_stateFolder + QStringLiteral("ppp-%1.log").arg(QString::fromLatin1(QUrl::toPercentEncoding(entryName)));
}

int64_t PppDialer::pid() const
{
    return m_child ? m_child->pid() : 0;
}

QStringList PppDialer::arguments(const PppLinkRequest& request, const QString& optionsFile, const QString& logFile)
{
    QStringList args{request.deviceNode, QString::number(request.speed),
                     request.hardwareFlowControl ? QStringLiteral("crtscts") : QStringLiteral("nocrtscts"),
                     QStringLiteral("local"), QStringLiteral("nodetach")};
    // noauth is privileged: only the administrator's peers file may grant it.
    if (!request.peerName.isEmpty())
        args << QStringLiteral("call") << request.peerName;
    args << request.extraOptions;
    args << QStringLiteral("file") << optionsFile << QStringLiteral("logfile") << logFile;
    return args;
}

QByteArray PppDialer::credentialsFile(const QByteArray& user, const QByteArray& password)
{
    // Both values are quoted so that blanks, quotes or newlines in them stay inside one value and
    // cannot add options of their own.
    return "user " + quoted(user) + "\npassword " + quoted(password) + "\n";
}

void PppDialer::endEarlierRun(const QString& entryName)
{
    // The pid file is removed whether or not it still names a live pppd, so a stale record is
    // acted on at most once.
    const QString path = pidPath(entryName);
    const std::optional<PidRecord> record = readPidRecord(path);
    QFile::remove(path);
    const QString log = logPath(entryName);
    if (!record || !recordStillMatches(*record, log))
        return;
    const int pidfd = pidfdOpen(static_cast<pid_t>(record->pid));
    if (pidfd < 0)
        return;
    // Checked again through the descriptor, which pins this very process: a reused pid is never signalled.
    if (recordStillMatches(*record, log)) {
        qCInfo(lcLink) << "ending pppd" << record->pid << "left by an earlier run of" << entryName;
        // A pppd that leads its own group is signalled together with its whole group, so the
        // helpers it started end too; otherwise only the pinned process gets the signal.
        const bool leader = ::getpgid(static_cast<pid_t>(record->pid)) == record->pid;
        auto signal = [&](int s) {
            if (leader)
                ::kill(-static_cast<pid_t>(record->pid), s);
            else
                pidfdSignal(pidfd, s);
        };
        signal(SIGTERM);
        // SIGTERM comes first, with up to termWaitMs to end; SIGKILL follows only if the process
        // is still there, with up to killWaitMs.
        if (!pidfdWait(pidfd, m_times.termWaitMs)) {
            signal(SIGKILL);
            pidfdWait(pidfd, m_times.killWaitMs);
        }
    }
    ::close(pidfd);
}

PppLinkResult PppDialer::dial(const PppLinkRequest& request)
{
    PppLinkResult result;
    auto fail = [&](DialError e) {
        result.error = static_cast<int32_t>(e);
        return result;
    };
    // A previous link is hung up first; if its pppd will not stop, no second one is started.
    if (m_child && hangUp() != 0)
        return fail(DialError::NotStopped);
    endEarlierRun(request.entryName);
    if (request.deviceNode.isEmpty())
        return fail(DialError::NoPort);
    // A run already told to stop dials nothing.
    if (jvzio::orderlyStopSignal() != 0)
        return fail(DialError::Stopped);
    const QString pppd = QStandardPaths::findExecutable(QStringLiteral("pppd"));
    if (pppd.isEmpty())
        return fail(DialError::PppdNotFound);

    QDir().mkpath(m_stateFolder);
    const QString options = optionsPath(request.entryName);
    const QString log = logPath(request.entryName);
    QString why;
    if (!writePrivateFile(options, credentialsFile(request.user, request.password), &why)) {
        result.lastLogLine = why;
        return fail(DialError::CredentialsNotWritten);
    }
    // Empties the log so the tail below starts at offset 0 and reads only this run's lines;
    // whether this write succeeds is not checked.
    writePrivateFile(log, {}, nullptr);

    ProcessSpec spec;
    spec.program = pppd;
    spec.arguments = arguments(request, options, log);
    spec.ownProcessGroup = true;
    // A process ended by a second signal has no time to hang up: its handler still ends pppd's group, for as
    // long as pppd is not reaped.
    spec.groupEndsWithProgram = true;
    // Set before the start so that forgetChild removes the credentials file on every later path;
    // the failed-start branch clears it and removes the file itself.
    m_optionsFile = options;
    m_child = m_runner.start(spec, &why);
    if (!m_child) {
        m_optionsFile.clear();
        QFile::remove(options);
        result.lastLogLine = why;
        return fail(DialError::PppdNotStarted);
    }
    m_entry = request.entryName;
    m_up = false;
    const int64_t pid = m_child->pid();
    // When the start time cannot be read, no pid file is written, and a later endEarlierRun finds
    // nothing for this run.
    if (const std::optional<uint64_t> start = processStartTime(pid)) {
        const QByteArray record = QByteArray::number(static_cast<qlonglong>(pid)) + '\n' +
                                  QByteArray::number(static_cast<qulonglong>(*start)) + '\n' + bootId() + '\n';
        writePrivateFile(pidPath(request.entryName), record, nullptr);
    }
    qCDebug(lcLink) << "pppd" << pid << "dialling" << request.entryName << "on" << request.deviceNode;

    LogTail tail(log);
    auto readLog = [&] {
        tail.poll([&](const QString& line) {
            if (line.isEmpty())
                return;
            result.lastLogLine = line;
            const PppLogLine parsed = parsePppLogLine(line);
            switch (parsed.kind) {
            case PppLogLine::Kind::Other:
                break;
            case PppLogLine::Kind::LocalAddress:
                result.localAddress = parsed.address;
                break;
            case PppLogLine::Kind::RemoteAddress:
                result.remoteAddress = parsed.address;
                m_up = true;
                break;
            }
        });
    };
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        readLog();
        // The link counts as up only while pppd still runs; a remote address logged just before
        // pppd exited ends as a failed dial.
        if (m_up && m_child->isRunning()) {
            QFile::remove(options); // pppd read it long before the link came up
            m_optionsFile.clear();
            qCDebug(lcLink) << "link up, local" << result.localAddress << "remote" << result.remoteAddress;
            return result;
        }
        if (!m_child->isRunning()) {
            readLog();
            m_up = false;
            // A missing exit status becomes EndedBeforeLink, and so does status 0, since the link
            // never came up. A status of 128 or more gives KilledBySignal; any other status is
            // cast to the DialError of the same number.
            const uint8_t status = m_child->exitStatus().value_or(static_cast<uint8_t>(DialError::EndedBeforeLink));
            forgetChild();
            if (status == 0)
                return fail(DialError::EndedBeforeLink);
            return fail(status >= 128 ? DialError::KilledBySignal : static_cast<DialError>(status));
        }
        // Checked after the exit test, so a pppd that ended just as the time ran out reports its
        // own status.
        if (elapsed.elapsed() >= m_times.dialTimeoutMs) {
            m_up = false;
            stopChild();
            return fail(DialError::DialTimedOut);
        }
        // The stop pipe is left for the program to read once the dial is over (the wait holds its notifier back):
        // the handler's own flag is looked at instead.
        if (jvzio::orderlyStopSignal() != 0) {
            qCInfo(lcLink) << "dial of" << request.entryName << "stopped by"
                           << jvzio::signalName(jvzio::orderlyStopSignal());
            m_up = false;
            stopChild();
            return fail(DialError::Stopped);
        }
        // The window holds the user's input, as a dial always has, but goes on painting and answering.
        holdInputFor(std::chrono::milliseconds(kPollMs), m_child->endNotifyFd());
        // A handler served meanwhile hung up: the dial is over.
        if (!m_child)
            return fail(DialError::EndedBeforeLink);
    }
}

int32_t PppDialer::stopChild()
{
    // A handler served by the waits below may hang up again: this stop does the work.
    if (!m_child || m_stopping)
        return 0;
    // Leave clears m_stopping on every return, including the NotStopped one.
    m_stopping = true;
    const struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{m_stopping};
    const auto group = static_cast<pid_t>(m_child->pid());
    if (m_child->isRunning()) {
        m_child->sendSignal(SIGTERM, SignalTarget::Group);
        if (!waitChildEnd(m_times.termWaitMs)) {
            qCInfo(lcLink) << "pppd" << group << "ignored SIGTERM; killing it";
            m_child->sendSignal(SIGKILL, SignalTarget::Group);
            // The child is kept when it will not die, so a later hangUp tries again and dial
            // refuses with NotStopped.
            if (!waitChildEnd(m_times.killWaitMs))
                return static_cast<int32_t>(DialError::NotStopped);
        }
    }
    // Helpers pppd started may outlive it in its group; wait (bounded) until none runs. Their remains are
    // the system's to reap.
    if (groupHasLiveMembers(group)) {
        ::kill(-group, SIGKILL);
        // Waits up to killWaitMs for the group to empty; the child is forgotten whether or not it
        // did.
        holdInputFor(std::chrono::milliseconds(m_times.killWaitMs), -1,
                     [group] { return !groupHasLiveMembers(group); });
    }
    forgetChild();
    return 0;
}

bool PppDialer::waitChildEnd(int timeoutMs)
{
    // The last isRunning catches an end that came just as the hold's time ran out.
    return holdInputFor(std::chrono::milliseconds(timeoutMs), m_child->endNotifyFd(),
                        [this] { return !m_child->isRunning(); }) ||
           !m_child->isRunning();
}

void PppDialer::forgetChild()
{
    if (!m_optionsFile.isEmpty())
        QFile::remove(m_optionsFile);
    m_optionsFile.clear();
    // The pid file may already name a later run's pppd.
    const std::optional<PidRecord> record = m_entry.isEmpty() ? std::nullopt : readPidRecord(pidPath(m_entry));
    if (record && m_child && record->pid == m_child->pid())
        QFile::remove(pidPath(m_entry));
    m_child.reset();
    m_entry.clear();
    m_up = false;
}

int32_t PppDialer::hangUp()
{
    // Cleared first, so state() reports down while the waits in stopChild serve events.
    m_up = false;
    return stopChild();
}

int32_t PppDialer::state()
{
    // kLinkStateUp needs a running child that has logged the remote address; every other case
    // reports down.
    return m_child && m_up && m_child->isRunning() ? kLinkStateUp : kLinkStateDown;
}

QString PppDialer::activeEntry() const
{
    return m_child && m_up ? m_entry : QString();
}

} // namespace jvz
