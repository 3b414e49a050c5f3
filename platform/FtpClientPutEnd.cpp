#include "FtpClientSession.h"
#include "platform/FtpReplyClassifier.h"
#include "platform/TransferLog.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// The end of a put: the data connection libcurl accepted from the terminal, kept in view until the call ends,
// told the file ends, and watched until the terminal has taken it all and answered; and the reply lines, which
// tell when the terminal accepted the put.

namespace jvz {

namespace {

// How long the reply to a put whose data connection the terminal broke is waited for, once libcurl gave up on it.
constexpr int BrokenPutReplyMs = 2000;
// What is read of that reply at most.
constexpr qsizetype MaxBrokenPutReplyBytes = 64 * 1024;
// The send buffer of a put's data connection that cannot be watched (the system doubles it, about 8 KB): 41 s at
// the shipped floor, within the shipped stall bound.
constexpr int UnwatchedSendBufferBytes = 4096;

} // namespace

// libcurl hands us the data connection it accepted from the terminal here, and nowhere else, and closes it
// without telling us: a put keeps a number of its own on the socket, so the connection stays in view until the
// call ends, and only our shutdown tells the terminal the file ends.
void FtpCurlSession::keepPutData(curl_socket_t socket)
{
    closePutData();
    putData = timeouts.duplicateDataSocket ? timeouts.duplicateDataSocket(socket) : ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (putData >= 0)
        return;
    qCWarning(lcTransfer) << "the put's data connection cannot be watched:" << std::strerror(errno)
                          << "- the put is judged by what libcurl wrote";
    // Unwatched, the bytes our system still holds for the terminal look taken: held to a few kilobytes, a terminal
    // at the floor takes them within the stall bound that follows libcurl's last write.
    const int sendBuffer = UnwatchedSendBufferBytes;
    ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof(sendBuffer));
}

void FtpCurlSession::closePutData()
{
    if (putData >= 0)
        ::close(putData);
    putData = -1;
    putDataEnded = false;
    putDataShut = false;
    putFinQueued = false;
}

// All of the put's data is with libcurl (it read the end, or the terminal broke the connection): from now on
// the terminal's taking what our system holds and its final reply are judged (putEndOverdue). Once libcurl
// has also written it all to the system, our side is shut down, so the terminal sees the end of the file at
// once: libcurl's own close no longer ends the connection while our number holds it.
void FtpCurlSession::endPutData()
{
    if (!putDataEnded) {
        putDataEnded = true;
        // That wait counts from the terminal's last sign of life before it (for an empty file, the opening of
        // the data connection), then only from the bytes it takes.
        noteActivity();
        lastTakenMs = std::max(lastTakenMs, lastActivityMs);
    }
    if (putData < 0 || putDataShut)
        return;
    curl_off_t written = 0;
    if (curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &written) != CURLE_OK || qint64(written) < moved)
        return; // libcurl still holds some: shut down at its next turn, not under its writes
    putDataShut = true;
    putFinQueued = ::shutdown(putData, SHUT_WR) == 0;
}

// The bytes of the data connection the terminal has not acknowledged yet: still in our system, unsent or on the
// way. -1 when there is no connection to look at.
qint64 FtpCurlSession::unacknowledgedBytes()
{
    if (putData < 0)
        return -1;
    int queued = 0;
    if (::ioctl(putData, SIOCOUTQ, &queued) != 0 || queued < 0)
        return -1;
    return std::max<qint64>(0, qint64(queued) - (putFinQueued ? 1 : 0));
}

// What the bounds judge a call by: a get's or a listing's bytes as they arrive; a put's once the terminal has
// acknowledged them, so that what the system buffered for a slow terminal does not count as taken.
// Without a connection to look at (not taken yet, or not watched) it is what libcurl wrote.
qint64 FtpCurlSession::takenSoFar()
{
    if (!source)
        return moved;
    curl_off_t written = 0;
    if (curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &written) != CURLE_OK)
        return moved;
    const qint64 queued = std::max<qint64>(0, unacknowledgedBytes());
    return std::max<qint64>(0, qint64(written) - queued);
}

// The reply the terminal sends on the control connection after it broke a put off ("552 ..."), read before
// libcurl closes that connection without reading it. Bounded in time and size; a cancel shuts the socket down.
void FtpCurlSession::readReplyBeforeClose(curl_socket_t socket)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    while (clock.elapsed() < BrokenPutReplyMs && pending.size() < MaxBrokenPutReplyBytes) {
        pollfd watched{socket, POLLIN, 0};
        if (::poll(&watched, 1, int(std::max<qint64>(1, BrokenPutReplyMs - clock.elapsed()))) <= 0)
            break;
        char chunk[4096];
        const ssize_t got = ::recv(socket, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (got <= 0)
            break;
        pending.append(chunk, qsizetype(got));
        qsizetype end = -1;
        while ((end = pending.indexOf('\n')) >= 0) {
            replies.onReplyLine(pending.left(end + 1));
            pending.remove(0, end + 1);
            if (replies.openReplyCode == 0 && ftpReplyCode(replies.lastResponse) >= 400) {
                putReplyRecovered = true;
                qCInfo(lcTransfer) << "reply to the broken put:" << replies.lastResponse;
                return;
            }
        }
    }
    qCWarning(lcTransfer) << "no reply to the broken put within" << BrokenPutReplyMs << "ms";
}

// Whether the put's data connection can carry no more of the file (the terminal reset it, or it failed): the put
// ends now and its final reply says why. A terminal that closed only its own side (CLOSE_WAIT here) may still read
// the whole file, as TCP allows; one that really went away answers our next segment with a reset. SO_ERROR is not
// read: reading it clears the error libcurl reports.
bool FtpCurlSession::dataConnectionBroken()
{
    if (putData < 0 || putDataShut)
        return false;
    tcp_info info{};
    socklen_t length = sizeof(info);
    if (::getsockopt(putData, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return false;
    return info.tcpi_state != TCP_ESTABLISHED && info.tcpi_state != TCP_CLOSE_WAIT;
}

// Once a put's data is all with libcurl, libcurl waits for the final reply inside one call, and only the
// transfer-info callback (about once a second) and the reply lines reach us. The terminal must go on taking
// what our system still holds, at the floor, and answer within the stall bound of the last byte it took; reply
// lines alone do not keep that wait alive.
bool FtpCurlSession::putEndOverdue()
{
    const qint64 taken = noteActivity();
    const qint64 now = callClock.elapsed();
    if (now - lastTakenMs >= stallMs()) {
        qCWarning(lcTransfer) << "no final reply to the put" << now - lastTakenMs
                              << "ms after the terminal last took data";
        return true;
    }
    if (callFloor && taken < expectedBytes && callFloor->tooSlow(now, taken)) {
        qCWarning(lcTransfer) << "the terminal takes the put's end below" << timeouts.floorBytesPerSecond
                              << "B/s:" << taken << "bytes in" << now << "ms";
        return true;
    }
    return false;
}

// The server's reply lines, judged as they come while a put's final reply is awaited: a terminal that trickles
// lines for ever does not hold that wait open. A put's STOR answered with a 1xx is noted.
size_t FtpCurlSession::replyLineCallback(char* data, size_t size, size_t count, void* user)
{
    auto* self = static_cast<FtpCurlSession*>(user);
    const QByteArray line(data, qsizetype(size * count));
    self->replies.onReplyLine(line);
    if (self->source && self->replies.openReplyCode == 0 && ftpReplyCode(line) / 100 == 1 &&
        self->replies.lastVerb == "STOR")
        self->putStoreAccepted = true;
    if (self->source && self->putDataEnded && !self->replyOverdue && self->putEndOverdue()) {
        self->replyOverdue = true;
        return 0;
    }
    return size * count;
}

} // namespace jvz
