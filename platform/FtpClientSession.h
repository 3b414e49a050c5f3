#pragma once

#include "platform/FtpClient.h"
#include "platform/FtpClientReplies.h"

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QList>
#include <atomic>
#include <curl/curl.h>
#include <deque>
#include <mutex>
#include <sys/socket.h>
#include <sys/types.h>

class QFile;

namespace jvz {

class FileReplacement;

// Whether a transfer keeps the floor rate: at every moment from one window after its start on, the bytes of the
// last window must reach floor x window.
class RateFloor {
public:
    RateFloor(int floorBytesPerSecond, int windowSeconds)
        : m_floor(std::max(0, floorBytesPerSecond)), m_windowMs(qint64(std::max(0, windowSeconds)) * 1000)
    {
    }

    bool tooSlow(qint64 nowMs, qint64 moved)
    {
        if (m_floor == 0 || m_windowMs == 0)
            return false;
        if (m_samples.empty() || nowMs - m_samples.back().atMs >= SampleMs)
            m_samples.push_back({nowMs, moved});
        // Keep the newest sample at or before the window's start, and those after it.
        while (m_samples.size() >= 2 && m_samples[1].atMs <= nowMs - m_windowMs)
            m_samples.pop_front();
        if (m_samples.front().atMs > nowMs - m_windowMs)
            return false; // less than one window seen
        return moved - m_samples.front().moved < qint64(m_floor) * m_windowMs / 1000;
    }

private:
    static constexpr qint64 SampleMs = 100;
    struct Sample {
        qint64 atMs;
        qint64 moved;
    };
    qint64 m_floor;
    qint64 m_windowMs;
    std::deque<Sample> m_samples;
};

// The curl session: the easy handle and the multi handle that drives it, the sockets libcurl opens through
// us, and one call driven to its end under its bounds. The worker owns it; only cancel and breakOff() are for
// the calling thread.
struct FtpCurlSession {
    enum class Stage { Idle, Opening, Open };
    // The bound a call has on top of the stall bound and its total time (totalMs).
    enum class Bound { None, TransferFloor };

    FtpTimeouts timeouts;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    Stage stage = Stage::Idle;
    QByteArray currentDirectory;

    FtpReplyReader replies;

    // Every address the login tried, so a silent reconnection to the server can be refused.
    QList<sockaddr_storage> serverEndpoints;
    bool sessionLost = false;
    // The sockets libcurl opened to the server (the control connection), worker only: none left after a call
    // means the connection is gone, whatever the call's result said.
    QList<curl_socket_t> controlSockets;
    // We broke off the last transfer ourselves (a local file failed, a cancel), and libcurl may have dropped
    // the control connection over it: the next call may log in again, and goes back to our directory first.
    bool mayReconnect = false;

    // Set from the calling thread; the worker ends the running call at its next look.
    std::atomic<bool> cancel{false};
    // The sockets libcurl opened through us and has not closed yet. Once a put's last bytes are handed to the
    // system, libcurl waits for the server's final reply inside one call, where the cancel flag is not looked
    // at; a cancel shuts these sockets down so that wait ends at once.
    std::mutex socketsLock;
    QList<curl_socket_t> sockets;

    // Per-call sinks and sources.
    FileReplacement* target = nullptr;
    qint64 targetMaxBytes = 0; // 0: no cap
    qint64 targetBytes = 0;
    QByteArray* listing = nullptr;
    bool tooLong = false; // the writer refused bytes past the call's cap
    qint64 totalMs = 0;   // the call's total time bound; 0: none
    QFile* source = nullptr;
    qint64 moved = 0;          // data bytes of the running call, either way (a put's: handed to libcurl)
    qint64 expectedBytes = -1; // a put's size: once the terminal took it all, only the stall bound waits for the reply

    // A put's data connection, which libcurl accepted from the terminal (active mode): our own number of the
    // socket, so it can still be watched once libcurl has closed its own (after the last byte, while it waits
    // for the final reply). -1: none. Worker only.
    int putData = -1;
    // All of the put's data is with libcurl: what is left is the terminal's taking it and its final reply.
    bool putDataEnded = false;
    // Our side of the data connection is shut down: the terminal has been told the file ends. The end
    // (FIN) takes one sequence number of its own, which is not data.
    bool putDataShut = false;
    bool putFinQueued = false;
    // Our bounds ended the wait for a put's final reply.
    bool replyOverdue = false;
    // The data connection came from another address than the control connection's peer, and was refused.
    bool foreignDataRefused = false;
    // A put's data connection failed while libcurl still sent (the terminal reset it): libcurl then drops the
    // control connection unread, so the terminal's reply is read as that socket closes, and the next call logs in
    // again. Only for a data connection that was taken, while libcurl runs the call (not when we end it).
    bool putDataAccepted = false;
    bool performing = false;
    // The terminal answered the put's STOR with a 1xx reply: from then on a file may stand under the put's name.
    bool putStoreAccepted = false;
    bool putReplyRecovered = false;

    // The running call's clock, and the last time the terminal showed it was alive: a byte taken, a reply line.
    QElapsedTimer callClock;
    qint64 lastActivityMs = 0;
    qint64 lastTakenMs = 0; // a byte taken only
    qint64 seenTaken = 0;
    int seenReplies = 0;
    // The running call's rate floor, where it has one.
    RateFloor* callFloor = nullptr;

    ~FtpCurlSession() { release(); }

    void release();
    void breakOff();
    void prepare(const QByteArray& url);
    uint32_t perform(const QByteArrayList& quoteCommands = {}, Bound bound = Bound::None);

    static curl_socket_t openSocketCallback(void* user, curlsocktype purpose, curl_sockaddr* address);
    static int closeSocketCallback(void* user, curl_socket_t socket);
    static int socketOptionsCallback(void* user, curl_socket_t socket, curlsocktype purpose);
    static size_t writeCallback(char* data, size_t size, size_t count, void* user);
    static size_t readCallback(char* buffer, size_t size, size_t count, void* user);
    static size_t replyLineCallback(char* data, size_t size, size_t count, void* user);
    static int transferInfoCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

private:
    curl_socket_t openSocket(curlsocktype purpose, curl_sockaddr* address);
    int closeSocket(curl_socket_t socket);
    void keepPutData(curl_socket_t socket);
    void closePutData();
    void endPutData();
    bool putEndOverdue();
    qint64 unacknowledgedBytes();
    qint64 takenSoFar();
    qint64 noteActivity();
    qint64 stallMs() const;
    bool dataConnectionBroken();
    bool acceptDataSocket(curl_socket_t socket);
    void readReplyBeforeClose(curl_socket_t socket);
    CURLcode drive(Bound bound);
    CURLcode waitOutAccept();
};

} // namespace jvz
