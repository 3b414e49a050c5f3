/*
 * Runs a scripted FTP server, a Python script from the source tree, as a child process for tests.
 * start() makes a scratch root and a command log, turns each set Options field into a command-line
 * flag, launches python3 and waits for a "PORT n" line on its standard output. While the server
 * runs, tests seed and read files under the root through localPath and read the logged commands.
 * They steer the process with signals: SIGUSR1 for hangUp, SIGUSR2 for arm, and SIGSTOP and
 * SIGCONT for freeze and thaw. stop(), which start and the destructor both call, continues a
 * frozen process before ending it.
 */
#include "FtpServerFixture.h"

#include "Paths.h"
#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <signal.h>

namespace jvztest {

namespace {

// Bound for each of the two waits in stop() and for arm's polling of the log.
constexpr int StopWaitMs = 5000;

} // namespace

FtpServerFixture::FtpServerFixture() : FtpServerFixture(Options{}) {}

FtpServerFixture::FtpServerFixture(Options options) : m_options(std::move(options)) {}

FtpServerFixture::~FtpServerFixture()
{
    stop();
}

bool FtpServerFixture::start()
{
    // Stopping first means a second start never leaves the earlier server running, and it resets
    // the port and the frozen flag.
    stop();
    const QString base = QString::fromStdString(makeScratchDir("ftpserver"));
    m_root = base + QStringLiteral("/root");
    m_logPath = base + QStringLiteral("/commands.log");
    if (!QDir().mkpath(m_root)) {
        m_error = QStringLiteral("cannot create %1").arg(m_root);
        return false;
    }
    const QString script = sourceDir() + QStringLiteral("/tests/support/ftp_server.py");
    m_process.setProgram(QStringLiteral("/usr/bin/python3"));
    // The arguments every run needs; they are read back just below so that optional flags can be
    // appended, then set again before starting.
    m_process.setArguments(
        {script, QStringLiteral("--root"), m_root, QStringLiteral("--user"), QString::fromLatin1(m_options.user),
         QStringLiteral("--password"), QString::fromLatin1(m_options.password), QStringLiteral("--log"), m_logPath,
         QStringLiteral("--max-seconds"), QString::number(m_options.maxSeconds), QStringLiteral("--host"),
         m_options.host, QStringLiteral("--port"), QString::number(m_options.port)});
    QStringList arguments = m_process.arguments();
    if (m_options.neverOpenDataConnections)
        arguments << QStringLiteral("--never-open-data");
    if (m_options.earlyPreliminaryReply)
        arguments << QStringLiteral("--early-preliminary-reply");
    if (m_options.dataBytesPerSecond > 0)
        arguments << QStringLiteral("--data-rate") << QString::number(m_options.dataBytesPerSecond);
    // Negative values mean off, while 0 is passed on; retr-stop-after, storBreak and
    // stor-stop-after follow the same rule.
    if (m_options.dataSilentAfterBytes >= 0)
        arguments << QStringLiteral("--data-silent-after") << QString::number(m_options.dataSilentAfterBytes);
    if (m_options.endlessListing)
        arguments << QStringLiteral("--endless-listing");
    if (m_options.armedLater)
        arguments << QStringLiteral("--armed-by-signal");
    for (const QByteArray& refused : m_options.refusedCommands)
        arguments << QStringLiteral("--refuse") << QString::fromLatin1(refused);
    for (const QByteArray& name : m_options.endlessRetrNames)
        arguments << QStringLiteral("--endless-retr") << QString::fromLatin1(name);
    if (m_options.retrExtraBytes > 0)
        arguments << QStringLiteral("--retr-extra") << QString::number(m_options.retrExtraBytes);
    for (const QByteArray& verb : m_options.dropAtVerbs)
        arguments << QStringLiteral("--drop-at") << QString::fromLatin1(verb);
    for (const QByteArray& verb : m_options.longReplyAtVerbs)
        arguments << QStringLiteral("--long-reply-at") << QString::fromLatin1(verb);
    for (const QByteArray& verb : m_options.closingReplyAtVerbs)
        arguments << QStringLiteral("--closing-reply-at") << QString::fromLatin1(verb);
    if (m_options.retrStopsAfterBytes >= 0)
        arguments << QStringLiteral("--retr-stop-after") << QString::number(m_options.retrStopsAfterBytes);
    // Each reply is written as verb:occurrence:code, so verb STOR, occurrence 2 and code 451 give
    // "STOR:2:451".
    for (const Options::NthReply& reply : m_options.nthReplies)
        arguments
            << QStringLiteral("--reply-at-nth")
            << QStringLiteral("%1:%2:%3").arg(QString::fromLatin1(reply.verb)).arg(reply.occurrence).arg(reply.code);

    for (const QByteArray& verb : m_options.silentAtVerbs)
        arguments << QStringLiteral("--silent-at") << QString::fromLatin1(verb);

    // The read interval is only passed together with a positive byte count, never on its own.
    if (m_options.storReadBytes > 0)
        arguments << QStringLiteral("--stor-read-bytes") << QString::number(m_options.storReadBytes)
                  << QStringLiteral("--stor-read-every-ms") << QString::number(m_options.storReadEveryMs);
    // The whole break group, with its reset and removes flags, is sent only when afterBytes is 0
    // or more.
    if (m_options.storBreak.afterBytes >= 0) {
        arguments << QStringLiteral("--stor-break-after") << QString::number(m_options.storBreak.afterBytes)
                  << QStringLiteral("--stor-break-reply") << QString::number(m_options.storBreak.code)
                  << QStringLiteral("--stor-break-at") << QString::number(m_options.storBreak.occurrence);
        if (m_options.storBreak.reset)
            arguments << QStringLiteral("--stor-break-reset");
        if (m_options.storBreak.removes)
            arguments << QStringLiteral("--stor-break-removes");
    }
    if (m_options.storNeverOpensData)
        arguments << QStringLiteral("--stor-never-opens-data");
    if (m_options.storHalfClose)
        arguments << QStringLiteral("--stor-half-close");
    if (m_options.storStopAfterBytes >= 0)
        arguments << QStringLiteral("--stor-stop-after") << QString::number(m_options.storStopAfterBytes);
    if (m_options.dataReceiveBufferBytes > 0)
        arguments << QStringLiteral("--data-rcvbuf") << QString::number(m_options.dataReceiveBufferBytes);
    if (m_options.storEndlessReply)
        arguments << QStringLiteral("--stor-endless-reply");
    if (m_options.storNoFinalReply)
        arguments << QStringLiteral("--stor-no-final-reply");
    if (!m_options.dataFromHost.isEmpty())
        arguments << QStringLiteral("--data-from") << m_options.dataFromHost;
    // The canned listing goes to a file beside the root and is passed by path; a short write fails
    // start.
    if (!m_options.cannedListing.isEmpty()) {
        const QString listingPath = base + QStringLiteral("/listing");
        QFile listing(listingPath);
        if (!listing.open(QIODevice::WriteOnly) ||
            listing.write(m_options.cannedListing) != m_options.cannedListing.size()) {
            m_error = QStringLiteral("cannot write %1").arg(listingPath);
            return false;
        }
        listing.close();
        arguments << QStringLiteral("--listing") << listingPath;
    }
    m_process.setArguments(arguments);
    // The server's standard error goes straight to the test's, leaving standard output to carry
    // only the port line read below.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(m_options.startTimeoutMs)) {
        m_error = QStringLiteral("cannot start the FTP server: %1").arg(m_process.errorString());
        stop();
        return false;
    }
    // One deadline covers the whole wait for the first line, not each read.
    QDeadlineTimer deadline(m_options.startTimeoutMs);
    QByteArray line;
    // The loop gives up once the deadline expires, the process ends or a read times out, but a
    // full line that arrived meanwhile is still taken.
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running ||
            !m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            if (m_process.canReadLine())
                break;
            m_error = QStringLiteral("the FTP server did not report its port");
            stop();
            return false;
        }
    }
    line = m_process.readLine().trimmed();
    bool ok = false;
    // "PORT 2121" gives 2121; any other prefix, 0 or a value above 65535 fails start.
    const uint port = line.startsWith("PORT ") ? line.mid(5).toUInt(&ok) : 0;
    if (!ok || port == 0 || port > 65535) {
        m_error = QStringLiteral("unexpected line from the FTP server: %1").arg(QString::fromLatin1(line));
        stop();
        return false;
    }
    m_port = quint16(port);
    return true;
}

void FtpServerFixture::stop()
{
    // A SIGSTOPped process could not finish, so it is continued first. It then gets end of input
    // and 5 s to exit, and is killed and waited on for up to another 5 s if it has not.
    if (m_process.state() != QProcess::NotRunning) {
        thaw();
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(StopWaitMs)) {
            m_process.kill();
            m_process.waitForFinished(StopWaitMs);
        }
    }
    // Reset even when no process ran, so isRunning, the port and the signal methods agree after
    // stop.
    m_frozen = false;
    m_port = 0;
}

bool FtpServerFixture::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

// Backslashes become slashes, empty and "." parts are dropped, and ".." removes the previous part
// but never climbs above the root. For example "\A\..\..\B\.\f.txt" gives root/B/f.txt, and an
// empty path gives the root itself.
QString FtpServerFixture::localPath(const QString& terminalPath) const
{
    QStringList parts;
    for (const QString& part : QString(terminalPath).replace(QLatin1Char('\\'), QLatin1Char('/')).split('/')) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return parts.isEmpty() ? m_root : m_root + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

bool FtpServerFixture::putLocal(const QString& terminalPath, const QByteArray& bytes) const
{
    return writeFileBytes(localPath(terminalPath).toStdString(), bytes.toStdString());
}

QByteArray FtpServerFixture::readLocal(const QString& terminalPath) const
{
    QFile file(localPath(terminalPath));
    // A missing or unreadable file reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArrayList FtpServerFixture::commands() const
{
    QFile file(m_logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The log's final newline leaves an empty last element, which is dropped; a missing log gives
    // an empty list.
    QByteArrayList lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// start counts lines in the unfiltered log, so a mark taken from commands().size() skips every
// earlier line.
QByteArrayList FtpServerFixture::commandsFrom(qsizetype start) const
{
    QByteArrayList list;
    for (const QByteArray& c : commands().mid(start)) {
        // Matching is by prefix, so any command starting with one of these six verbs is left out.
        if (!c.startsWith("PORT") && !c.startsWith("TYPE") && !c.startsWith("PWD") && !c.startsWith("EPRT") &&
            !c.startsWith("SIZE") && !c.startsWith("MDTM"))
            list << c;
    }
    return list;
}

bool FtpServerFixture::hangUp()
{
    // True only when the signal was delivered to a running, unfrozen server.
    return m_process.state() == QProcess::Running && !m_frozen && ::kill(pid_t(m_process.processId()), SIGUSR1) == 0;
}

// After SIGUSR2, the log is polled every 10 ms for up to 5 s for a line that is exactly "#armed".
bool FtpServerFixture::arm()
{
    if (m_process.state() != QProcess::Running || m_frozen || ::kill(pid_t(m_process.processId()), SIGUSR2) != 0)
        return false;
    QDeadlineTimer deadline(StopWaitMs);
    while (!deadline.hasExpired()) {
        if (commands().contains("#armed"))
            return true;
        QThread::msleep(10);
    }
    return false;
}

bool FtpServerFixture::freeze()
{
    if (m_process.state() != QProcess::Running || m_frozen)
        return false;
    // The flag is set only if SIGSTOP was delivered, and a second freeze returns false.
    m_frozen = ::kill(pid_t(m_process.processId()), SIGSTOP) == 0;
    return m_frozen;
}

bool FtpServerFixture::thaw()
{
    if (!m_frozen)
        return false;
    // The flag is cleared before SIGCONT, so it reads false even if the signal fails.
    m_frozen = false;
    return ::kill(pid_t(m_process.processId()), SIGCONT) == 0;
}

} // namespace jvztest
