#include "FtpClientSession.h"

#include "platform/FileWriter.h"
#include "platform/FtpReplyClassifier.h"
#include "platform/TransferLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <thread>
#include <unistd.h>

namespace jvz {

namespace {

// A listing larger than this is not a terminal's directory.
constexpr qsizetype MaxListingBytes = 16 * 1024 * 1024;
// Addresses a host name may give for one login.
constexpr qsizetype MaxServerEndpoints = 16;

bool sameEndpoint(const sockaddr_storage& a, const sockaddr* b)
{
    if (a.ss_family != b->sa_family)
        return false;
    if (b->sa_family == AF_INET) {
        const auto* x = reinterpret_cast<const sockaddr_in*>(&a);
        const auto* y = reinterpret_cast<const sockaddr_in*>(b);
        return x->sin_port == y->sin_port && x->sin_addr.s_addr == y->sin_addr.s_addr;
    }
    if (b->sa_family == AF_INET6) {
        const auto* x = reinterpret_cast<const sockaddr_in6*>(&a);
        const auto* y = reinterpret_cast<const sockaddr_in6*>(b);
        return x->sin6_port == y->sin6_port && std::memcmp(&x->sin6_addr, &y->sin6_addr, sizeof(in6_addr)) == 0;
    }
    return false;
}

// The host part of an address, an IPv4 address mapped into IPv6 read as the IPv4 one.
QHostAddress hostOf(const sockaddr_storage& address)
{
    QHostAddress host(reinterpret_cast<const sockaddr*>(&address));
    bool isV4 = false;
    const quint32 v4 = host.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : host;
}

bool isUnspecifiedAddress(const sockaddr* address)
{
    if (address->sa_family == AF_INET)
        return reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr == htonl(INADDR_ANY);
    if (address->sa_family == AF_INET6)
        return IN6_IS_ADDR_UNSPECIFIED(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return false;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// How often the worker looks at the cancel flag and the bounds while libcurl waits on its sockets.
constexpr int WorkerPollMs = 25;

} // namespace

void FtpCurlSession::release()
{
    // libcurl sends QUIT through the connection cache's own handle, which takes its reply wait from the handle last
    // added to the multi handle (a put's: its size at the floor). Added once more with the stall bound, the handle
    // hands that bound on, so a terminal silent at QUIT holds the close no longer.
    if (easy && multi) {
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(stallMs() / 1000));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 0L);
        if (curl_multi_add_handle(multi, easy) == CURLM_OK)
            curl_multi_remove_handle(multi, easy);
    }
    if (easy)
        curl_easy_cleanup(easy);
    easy = nullptr;
    // The connection cache is the multi handle's: without it no control connection stays behind.
    if (multi)
        curl_multi_cleanup(multi);
    multi = nullptr;
    stage = Stage::Idle;
    closePutData();
    serverEndpoints.clear();
    controlSockets.clear();
    sessionLost = false;
    mayReconnect = false;
    currentDirectory.clear();
}

curl_socket_t FtpCurlSession::openSocket(curlsocktype purpose, curl_sockaddr* address)
{
    const sockaddr* peer = &address->addr;
    if (purpose == CURLSOCKTYPE_IPCXN) {
        const auto isServer = [&](const sockaddr_storage& known) { return sameEndpoint(known, peer); };
        if (stage == Stage::Opening) {
            if (isUnspecifiedAddress(peer))
                return CURL_SOCKET_BAD;
            if (serverEndpoints.size() < MaxServerEndpoints) {
                sockaddr_storage endpoint{};
                std::memcpy(&endpoint, peer, std::min<size_t>(address->addrlen, sizeof(endpoint)));
                serverEndpoints.append(endpoint);
            }
        } else if (stage == Stage::Open && !mayReconnect &&
                   std::any_of(serverEndpoints.begin(), serverEndpoints.end(), isServer)) {
            // libcurl would log in again on a fresh connection, in another current directory.
            sessionLost = true;
            return CURL_SOCKET_BAD;
        }
    }
    const curl_socket_t opened = ::socket(address->family, address->socktype, address->protocol);
    if (opened != CURL_SOCKET_BAD) {
        if (purpose == CURLSOCKTYPE_IPCXN &&
            std::any_of(serverEndpoints.begin(), serverEndpoints.end(),
                        [&](const sockaddr_storage& known) { return sameEndpoint(known, peer); }))
            controlSockets.append(opened);
        const std::lock_guard lock(socketsLock);
        sockets.append(opened);
    }
    return opened;
}

int FtpCurlSession::closeSocket(curl_socket_t socket)
{
    // libcurl closes the data connection it accepted without us, so a control connection it drops while it runs a
    // put is the sign that the data connection failed under it.
    if (performing && source && putDataAccepted && !putReplyRecovered && !replyOverdue && !cancel.load() &&
        controlSockets.contains(socket))
        readReplyBeforeClose(socket);
    controlSockets.removeOne(socket);
    const std::lock_guard lock(socketsLock);
    sockets.removeOne(socket);
    return ::close(socket);
}

// A data connection is the terminal's only when it comes from the control connection's peer: anyone else who
// reached our listening port first would be given, or would feed, the transfer. libcurl has closed its listening
// socket by now, so a refusal ends the transfer.
bool FtpCurlSession::acceptDataSocket(curl_socket_t socket)
{
    sockaddr_storage caller{};
    socklen_t length = sizeof(caller);
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&caller), &length) != 0) {
        // Reset before it was taken, it moves nothing either way and the reply says why: it is no stranger's.
        tcp_info info{};
        socklen_t infoLength = sizeof(info);
        const bool ended = errno == ENOTCONN && ::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &infoLength) == 0 &&
                           info.tcpi_state == TCP_CLOSE;
        qCWarning(lcTransfer) << (ended ? "the data connection ended before it was taken"
                                        : "data connection refused: its address cannot be read");
        return ended;
    }
    const QHostAddress from = hostOf(caller);
    QHostAddress terminal;
    for (const curl_socket_t control : controlSockets) {
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof(peer);
        if (::getpeername(control, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        terminal = hostOf(peer);
        if (terminal == from)
            return true;
    }
    qCWarning(lcTransfer) << "data connection from" << from.toString() << "refused: the terminal is at"
                          << (terminal.isNull() ? QStringLiteral("an unknown address") : terminal.toString());
    return false;
}

// The time of the call's last sign of life from the terminal (a byte taken, a reply line) follows what is seen
// now. Returns what the terminal has taken so far.
qint64 FtpCurlSession::noteActivity()
{
    const qint64 taken = takenSoFar();
    if (taken != seenTaken) {
        seenTaken = taken;
        lastTakenMs = lastActivityMs = callClock.elapsed();
    }
    if (replies.replyLines != seenReplies) {
        seenReplies = replies.replyLines;
        lastActivityMs = callClock.elapsed();
    }
    return taken;
}

qint64 FtpCurlSession::stallMs() const
{
    return qint64(std::max(1, timeouts.stallSeconds)) * 1000;
}

// From the calling thread: the running call's connections end, whatever libcurl is waiting for. Under the
// lock no listed socket can be closed and its number given to another file meanwhile.
void FtpCurlSession::breakOff()
{
    const std::lock_guard lock(socketsLock);
    for (const curl_socket_t socket : sockets)
        ::shutdown(socket, SHUT_RDWR);
}

// The options every call sets, so nothing of the previous call leaks into the next.
void FtpCurlSession::prepare(const QByteArray& url)
{
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(-1));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(std::max(1, timeouts.stallSeconds)));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(1, timeouts.stallSeconds)));
    target = nullptr;
    targetMaxBytes = 0;
    targetBytes = 0;
    listing = nullptr;
    tooLong = false;
    totalMs = 0;
    source = nullptr;
    expectedBytes = -1;
    closePutData();
    replyOverdue = false;
    foreignDataRefused = false;
    putDataAccepted = false;
    putStoreAccepted = false;
    performing = false;
    putReplyRecovered = false;
    // The transfer-info callback watches a put's final reply; nothing else needs it.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
}

// Drives the easy handle to its end on the multi handle, looking at the cancel flag and the call's bound
// between socket waits. A cancel reads as libcurl's own abort, a broken bound as its timeout; taking
// the handle off early drops the control connection, as both do.
CURLcode FtpCurlSession::drive(Bound bound)
{
    if (!multi)
        multi = curl_multi_init();
    if (!multi || curl_multi_add_handle(multi, easy) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    moved = 0;
    callClock.start();
    RateFloor floor(timeouts.floorBytesPerSecond, timeouts.floorWindowSeconds);
    callFloor = bound == Bound::TransferFloor ? &floor : nullptr;
    // libcurl's own speed check judges an average over seconds, so a burst before a silence would keep it
    // quiet for longer than the stall bound: the silence is measured here, on data and replies alike.
    lastActivityMs = 0;
    lastTakenMs = 0;
    seenTaken = 0;
    seenReplies = replies.replyLines;
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        performing = true;
        const CURLMcode performed = curl_multi_perform(multi, &running);
        performing = false;
        if (performed != CURLM_OK) {
            code = CURLE_OUT_OF_MEMORY;
            break;
        }
        bool done = false;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                code = message->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            break;
        if (cancel.load()) {
            qCInfo(lcTransfer) << "FTP call cancelled";
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        const qint64 taken = noteActivity();
        const qint64 now = callClock.elapsed();
        if (now - lastActivityMs >= stallMs()) {
            qCWarning(lcTransfer) << "FTP call silent for" << now - lastActivityMs << "ms";
            code = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        if (totalMs > 0 && now >= totalMs) {
            qCWarning(lcTransfer) << "FTP call still running after" << now << "ms";
            code = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        const bool allTaken = expectedBytes >= 0 && taken >= expectedBytes;
        if (bound == Bound::TransferFloor && !allTaken && floor.tooSlow(now, taken)) {
            qCWarning(lcTransfer) << "transfer below" << timeouts.floorBytesPerSecond << "B/s over"
                                  << timeouts.floorWindowSeconds << "s:" << taken << "bytes in" << now << "ms";
            code = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, WorkerPollMs, nullptr);
    }
    callFloor = nullptr;
    if (code != CURLE_OK && replyOverdue)
        code = CURLE_OPERATION_TIMEDOUT;
    if (code == CURLE_OK && (listing || target || source) && ftpReplyCode(replies.lastResponse) / 100 == 1)
        code = waitOutAccept();
    curl_multi_remove_handle(multi, easy);
    closePutData();
    // The connections a cancel shut down end the call with their own error.
    if (code != CURLE_OK && cancel.load())
        code = CURLE_ABORTED_BY_CALLBACK;
    return code;
}

// libcurl (7.88) ends an active transfer as done, without waiting for the data connection, when the
// server's 1xx reply is already there at its first look after the command (a listing on a connection
// already in ASCII sends LIST with no TYPE before it). The final reply never came: the data connection did
// not open. The call waits out the accept bound libcurl skipped, and times out.
CURLcode FtpCurlSession::waitOutAccept()
{
    qCWarning(lcTransfer) << "FTP transfer ended on" << replies.lastResponse << "without its data connection";
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeouts.connectMs && !cancel.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(
            std::min<qint64>(WorkerPollMs, std::max<qint64>(1, timeouts.connectMs - clock.elapsed()))));
    return cancel.load() ? CURLE_ABORTED_BY_CALLBACK : CURLE_FTP_ACCEPT_TIMEOUT;
}

// One libcurl call. The quote commands go first, on the control connection; after a transfer we broke
// off, a CWD back to our directory goes before them, so a new login does not work in the wrong place.
uint32_t FtpCurlSession::perform(const QByteArrayList& quoteCommands, Bound bound)
{
    QByteArrayList commands;
    if (mayReconnect && !currentDirectory.isEmpty())
        commands.append("CWD " + currentDirectory);
    commands += quoteCommands;
    curl_slist* list = nullptr;
    for (const QByteArray& command : commands) {
        curl_slist* longer = curl_slist_append(list, command.constData());
        if (!longer) {
            curl_slist_free_all(list);
            return FtpError::NotEnoughMemory;
        }
        list = longer;
    }
    const Slist quote(list);
    curl_easy_setopt(easy, CURLOPT_QUOTE, list);
    replies.openReplyCode = 0;
    replies.lastResponse.clear();
    const CURLcode code = drive(bound);
    curl_easy_setopt(easy, CURLOPT_QUOTE, nullptr);
    long osErrno = 0;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
    if (code != CURLE_OK)
        qCDebug(lcTransfer) << "libcurl:" << curl_easy_strerror(code);
    if (code == CURLE_OK)
        mayReconnect = false;
    else if (code == CURLE_WRITE_ERROR || code == CURLE_READ_ERROR || code == CURLE_ABORTED_BY_CALLBACK ||
             putReplyRecovered)
        mayReconnect = true;
    const int replyCode = code == CURLE_OK ? 0 : ftpReplyCode(replies.lastResponse);
    uint32_t error = ftpErrorFromCurl({int(code), int(osErrno), replies.lastVerb, sessionLost, replyCode});
    if (foreignDataRefused && !cancel.load())
        error = FtpError::ForeignDataConnection;
    else if (source && (code == CURLE_PARTIAL_FILE || putReplyRecovered) && replyCode >= 400 &&
             !ftpReplyClosesSession(replies.lastResponse))
        error = FtpError::ExtendedError; // the terminal broke the put off: its own reply says why
    if (code != CURLE_OK && ftpReplyClosesSession(replies.lastResponse) && stage == Stage::Open) {
        qCWarning(lcTransfer) << "the terminal closed the control connection:" << replies.lastResponse;
        release();
    } else if (error == FtpError::Timeout && stage == Stage::Open) {
        // A terminal that let a call time out (a stalled transfer, a data connection it never opened) is
        // gone for this session: the calls after it fail at once instead of each waiting its own timeout.
        qCWarning(lcTransfer) << "FTP call timed out: the session ends";
        release();
    } else if (stage == Stage::Open && !mayReconnect && controlSockets.isEmpty()) {
        // The peer closed the control connection, or libcurl dropped it over a reply it could not read.
        // After our own break-off libcurl may drop it too, and the next call logs in again instead.
        qCWarning(lcTransfer) << "FTP control connection lost: the session ends";
        release();
    }
    return error;
}

curl_socket_t FtpCurlSession::openSocketCallback(void* user, curlsocktype purpose, curl_sockaddr* address)
{
    return static_cast<FtpCurlSession*>(user)->openSocket(purpose, address);
}

int FtpCurlSession::closeSocketCallback(void* user, curl_socket_t socket)
{
    return static_cast<FtpCurlSession*>(user)->closeSocket(socket);
}

int FtpCurlSession::socketOptionsCallback(void* user, curl_socket_t socket, curlsocktype purpose)
{
    if (purpose != CURLSOCKTYPE_ACCEPT)
        return CURL_SOCKOPT_OK;
    auto* self = static_cast<FtpCurlSession*>(user);
    if (!self->acceptDataSocket(socket)) {
        self->foreignDataRefused = true;
        return CURL_SOCKOPT_ERROR;
    }
    self->putDataAccepted = self->source != nullptr;
    if (self->putDataAccepted)
        self->keepPutData(socket);
    // A put's last bytes go at once, not after the acknowledgement of those before them.
    const int noDelay = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    return CURL_SOCKOPT_OK;
}

size_t FtpCurlSession::writeCallback(char* data, size_t size, size_t count, void* user)
{
    auto* self = static_cast<FtpCurlSession*>(user);
    const qsizetype bytes = qsizetype(size * count);
    self->moved += bytes;
    if (self->target) {
        // The chunk that would pass the cap is refused whole: the file never grows past it.
        if (self->targetMaxBytes > 0 && self->targetBytes + bytes > self->targetMaxBytes) {
            self->tooLong = true;
            return 0;
        }
        self->targetBytes += bytes;
        return self->target->write(QByteArrayView(data, bytes)) ? size * count : 0;
    }
    if (self->listing) {
        if (self->listing->size() + bytes > MaxListingBytes) {
            self->tooLong = true;
            return 0;
        }
        self->listing->append(data, bytes);
        return size * count;
    }
    return 0;
}

size_t FtpCurlSession::readCallback(char* buffer, size_t size, size_t count, void* user)
{
    auto* self = static_cast<FtpCurlSession*>(user);
    if (!self->source)
        return CURL_READFUNC_ABORT;
    const qint64 left = self->expectedBytes - self->moved;
    // Never past the size libcurl announced, should the file have grown since.
    const qint64 room = std::min(qint64(size * count), std::max<qint64>(0, left));
    if (left > 0 && self->dataConnectionBroken()) {
        // Told as the end of the data, libcurl closes the connection and reads the terminal's reply.
        qCWarning(lcTransfer) << "the terminal ended the put's data connection after" << self->moved << "bytes";
        self->endPutData();
        return 0;
    }
    const qint64 got = self->source->read(buffer, room);
    if (got < 0)
        return CURL_READFUNC_ABORT;
    self->moved += got;
    if (got == 0)
        self->endPutData();
    return size_t(got);
}

// libcurl calls this after each of its turns (a put's: after each write), and about once a second while it
// waits for a put's final reply.
int FtpCurlSession::transferInfoCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto* self = static_cast<FtpCurlSession*>(user);
    if (self->cancel.load())
        return 1;
    if (!self->source)
        return 0;
    // libcurl has written the whole file to the system: it reads no more and next closes its number. A data
    // connection that could not be watched ends here too, judged from then on by what libcurl wrote.
    if (self->expectedBytes >= 0 && qint64(uploaded) >= self->expectedBytes &&
        (self->putData >= 0 || self->putDataAccepted))
        self->endPutData();
    if (self->putDataEnded && self->putEndOverdue()) {
        self->replyOverdue = true;
        return 1;
    }
    return 0;
}

} // namespace jvz
