#pragma once

// When the program's FTP data connections are open, as the system sees them: a thread reads /proc/net/tcp every
// millisecond, whatever the program's own thread does, and notes each change in the number of the program's
// connections to the terminal that are not the control connection (port 21) nor the session (its listening
// port). A socket no descriptor holds any more (closed, its end left to the system) no longer counts, even while
// the system still sends what it holds: for a put that the program shut down, only the close ends it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace jvztest {

class DataConnectionWatch {
public:
    // Times are ms of clock. program: the program's address; terminal: the terminal's; sessionPort: the program's
    // session port, whose connection is not a data connection.
    DataConnectionWatch(const QElapsedTimer& clock, const QHostAddress& program, const QHostAddress& terminal,
                        quint16 sessionPort)
        : m_clock(clock), m_program(hexOf(program)), m_terminal(hexOf(terminal)), m_sessionPort(sessionPort)
    {
        m_thread = std::thread([this] {
            int last = -1;
            while (!m_stop.load()) {
                const qint64 started = m_clock.elapsed();
                const int open = countOpen();
                const qint64 at = m_clock.elapsed(); // after the read: a change is never dated before it happened
                if (open != last) {
                    const std::lock_guard lock(m_mutex);
                    m_changes.emplace_back(at, open);
                    last = open;
                }
                m_readStartedAt.store(started);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~DataConnectionWatch()
    {
        m_stop.store(true);
        m_thread.join();
    }
    DataConnectionWatch(const DataConnectionWatch&) = delete;
    DataConnectionWatch& operator=(const DataConnectionWatch&) = delete;

    // Whether a read of the table started at ms or later: what it says of the time before ms is known.
    bool readSince(qint64 ms) const { return m_readStartedAt.load() >= ms; }

    // How many were open at ms (of the clock).
    int openAt(qint64 ms) const
    {
        const std::lock_guard lock(m_mutex);
        int open = 0;
        for (const auto& [at, count] : m_changes)
            if (at <= ms)
                open = count;
        return open;
    }

    // The first time at or after ms when none was open; -1 while one still is.
    qint64 noneOpenFrom(qint64 ms) const
    {
        const std::lock_guard lock(m_mutex);
        int open = 0;
        for (const auto& [at, count] : m_changes) {
            if (at <= ms) {
                open = count;
                continue;
            }
            if (open == 0)
                return ms;
            if (count == 0)
                return at;
            open = count;
        }
        return open == 0 ? ms : -1;
    }

    // Whether one was ever open.
    bool seenOpen() const
    {
        const std::lock_guard lock(m_mutex);
        for (const auto& change : m_changes)
            if (change.second > 0)
                return true;
        return false;
    }

    // The changes seen, "ms:count" each, for a failure's message.
    std::string timeline() const
    {
        const std::lock_guard lock(m_mutex);
        std::string text;
        for (const auto& [at, count] : m_changes)
            text += std::to_string(at) + ':' + std::to_string(count) + ' ';
        return text;
    }

private:
    // An IPv4 address as /proc/net/tcp writes it: the four bytes in the machine's order, in hex.
    static QByteArray hexOf(const QHostAddress& address)
    {
        const quint32 v = address.toIPv4Address();
        const quint32 little = ((v & 0xff) << 24) | ((v & 0xff00) << 8) | ((v >> 8) & 0xff00) | (v >> 24);
        return QByteArray::number(little, 16).rightJustified(8, '0').toUpper();
    }

    int countOpen() const
    {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> lines = table.readAll().split('\n');
        int open = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> f = lines.at(i).simplified().split(' ');
            if (f.size() < 10)
                continue;
            const QList<QByteArray> local = f.at(1).split(':');
            const QList<QByteArray> remote = f.at(2).split(':');
            if (local.size() != 2 || remote.size() != 2 || local.at(0) != m_program || remote.at(0) != m_terminal)
                continue;
            bool ok = false;
            if (remote.at(1).toUInt(&ok, 16) == 21 || local.at(1).toUInt(&ok, 16) == m_sessionPort)
                continue;
            // The socket's inode: 0 once no descriptor holds it.
            if (f.at(9) == "0")
                continue;
            ++open;
        }
        return open;
    }

    const QElapsedTimer& m_clock;
    const QByteArray m_program;
    const QByteArray m_terminal;
    const quint16 m_sessionPort;
    mutable std::mutex m_mutex;
    std::vector<std::pair<qint64, int>> m_changes;
    std::atomic<qint64> m_readStartedAt{-1};
    std::atomic<bool> m_stop{false};
    std::thread m_thread; // last: it starts once the members above exist
};

} // namespace jvztest
