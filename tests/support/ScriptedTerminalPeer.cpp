/*
 * Drives a scripted byte exchange over one TCP socket from Qt signals alone: the connection,
 * incoming data, a disconnect and two single-shot timers each re-enter runSteps, which moves
 * m_next through the steps until one has to wait. Received bytes pile up in m_buffer and Expect
 * steps consume them from the front, while m_received keeps every byte for failure texts. fail
 * records the first mismatch and finishes before it aborts the socket. finish turns leftover
 * unmatched bytes into a failure, so finished is emitted once, with the outcome.
 */
#include "ScriptedTerminalPeer.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace jvztest {

ScriptedTerminalPeer::ScriptedTerminalPeer(QList<Step> steps, QObject* parent)
    : QObject(parent), m_steps(std::move(steps)), m_socket(new QTcpSocket(this)), m_waitTimer(new QTimer(this)),
      m_pollTimer(new QTimer(this))
{
    m_pollTimer->setSingleShot(true);
    connect(m_pollTimer, &QTimer::timeout, this, &ScriptedTerminalPeer::runSteps);
    m_waitTimer->setSingleShot(true);
    // Only this timeout moves past a Wait step. While the timer runs, readyRead and disconnected
    // just record, so bytes that come during a Wait are matched after it.
    connect(m_waitTimer, &QTimer::timeout, this, [this] {
        ++m_next;
        runSteps();
    });
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_connected = true;
        // Frames are small; do not let the stack hold one back to merge it with the next.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The script starts only once connected, so a leading Send never writes to an unconnected
        // socket.
        runSteps();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &ScriptedTerminalPeer::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ScriptedTerminalPeer::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The program closing the connection is a close, handled on its own.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;
        // Errors after connecting are left to the disconnected handler and the Expect and
        // ExpectClosed steps; only a failed connect ends the script here.
        if (!m_connected)
            fail(QStringLiteral("cannot connect: %1").arg(m_socket->errorString()));
    });
}

ScriptedTerminalPeer::~ScriptedTerminalPeer() = default;

void ScriptedTerminalPeer::start(const QHostAddress& address, quint16 port, const QHostAddress& from)
{
    // Both the target and, when given, the source must be loopback; a null from leaves the local
    // address to the system.
    if (!address.isLoopback() || (!from.isNull() && !from.isLoopback())) {
        fail(QStringLiteral("refusing a non-loopback address %1").arg(address.toString()));
        return;
    }
    if (!from.isNull() && !m_socket->bind(from)) {
        fail(QStringLiteral("cannot bind to %1: %2").arg(from.toString(), m_socket->errorString()));
        return;
    }
    m_socket->connectToHost(address, port);
}

bool ScriptedTerminalPeer::waitFinished(int timeoutMs)
{
    // An already finished script returns at once, without running the loop.
    if (!m_finished) {
        QEventLoop loop;
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &ScriptedTerminalPeer::finished, &loop, &QEventLoop::quit);
        bound.start(timeoutMs);
        loop.exec();
        // The loop ended by the bound, not by finished: the failure names the step still pending
        // and every byte received so far.
        if (!m_finished)
            fail(QStringLiteral("timed out after %1 ms at %2 (received so far: %3)")
                     .arg(timeoutMs)
                     .arg(stepName(m_next), spacedHex(m_received)));
    }
    return succeeded();
}

QString ScriptedTerminalPeer::spacedHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString ScriptedTerminalPeer::stepName(int index) const
{
    // An index past the last step, as m_next is once all steps ran, reads as the end of the
    // script.
    if (index >= m_steps.size())
        return QStringLiteral("the end of the script");
    const Step& s = m_steps.at(index);
    // Step numbers are one-based: index 0 prints as step 1.
    const QString n = QStringLiteral("step %1 ").arg(index + 1);
    switch (s.kind) {
    case Step::Kind::Send:
        return n + QStringLiteral("send [%1]").arg(spacedHex(s.bytes));
    case Step::Kind::Expect:
        return n + QStringLiteral("expect [%1]").arg(spacedHex(s.bytes));
    case Step::Kind::Wait:
        return n + QStringLiteral("wait %1 ms").arg(s.ms);
    case Step::Kind::Close:
        return n + QStringLiteral("close");
    case Step::Kind::ExpectClosed:
        return n + QStringLiteral("expect the program to close");
    case Step::Kind::WaitUntil:
        return n + QStringLiteral("wait for a condition");
    }
    return n;
}

// Runs steps until one has to wait for the program or the clock.
void ScriptedTerminalPeer::runSteps()
{
    while (!m_finished && m_next < m_steps.size()) {
        const Step& step = m_steps.at(m_next);
        switch (step.kind) {
        case Step::Kind::Send:
            if (m_closed)
                return fail(stepName(m_next) + QStringLiteral(": the program already closed the connection"));
            m_socket->write(step.bytes);
            m_socket->flush();
            ++m_next;
            break;
        case Step::Kind::Expect:
            // Waits until at least as many bytes as expected are buffered. Expecting 3 with 2
            // buffered returns and waits for the next readyRead, unless the program already
            // closed, which fails.
            if (m_buffer.size() < step.bytes.size()) {
                if (m_closed)
                    return fail(stepName(m_next) + QStringLiteral(": closed after [%1]").arg(spacedHex(m_buffer)));
                return; // more bytes to come
            }
            // Only a prefix as long as the expected bytes is compared; surplus bytes stay buffered
            // for the next step.
            if (m_buffer.left(step.bytes.size()) != step.bytes)
                return fail(stepName(m_next) +
                            QStringLiteral(": got [%1]").arg(spacedHex(m_buffer.left(step.bytes.size()))));
            m_buffer.remove(0, step.bytes.size());
            ++m_next;
            break;
        case Step::Kind::Wait:
            // Not restarted while running, so a re-entry cannot push the Wait's end back; the
            // timer's handler moves past the step.
            if (!m_waitTimer->isActive())
                m_waitTimer->start(step.ms);
            return;
        case Step::Kind::Close:
            // Does not wait for the close to complete; the script moves on at once.
            m_socket->disconnectFromHost();
            ++m_next;
            break;
        case Step::Kind::WaitUntil:
            if (!step.until()) {
                // The condition is asked again every 10 ms, through the single-shot poll timer
                // re-entering runSteps.
                if (!m_pollTimer->isActive())
                    m_pollTimer->start(10);
                return;
            }
            ++m_next;
            break;
        case Step::Kind::ExpectClosed:
            // Any unmatched byte fails this step, even before the close arrives.
            if (!m_buffer.isEmpty())
                return fail(stepName(m_next) + QStringLiteral(": got [%1] instead").arg(spacedHex(m_buffer)));
            if (!m_closed)
                return;
            ++m_next;
            break;
        }
    }
    // Running past the last step finishes, and finish still fails if bytes remain buffered.
    if (!m_finished && m_next >= m_steps.size())
        finish();
}

void ScriptedTerminalPeer::onReadyRead()
{
    const QByteArray chunk = m_socket->readAll();
    m_received += chunk;
    // m_received keeps growing after the end, for received(), but nothing more is matched.
    if (m_finished)
        return;
    m_buffer += chunk;
    if (!m_waitTimer->isActive())
        runSteps();
}

void ScriptedTerminalPeer::onDisconnected()
{
    // Recorded even while a Wait runs, so a Send or Expect after it sees the close.
    m_closed = true;
    if (!m_finished && !m_waitTimer->isActive())
        runSteps();
}

void ScriptedTerminalPeer::fail(const QString& why)
{
    if (m_finished)
        return;
    m_failure = why;
    // Stopped so that a pending Wait's timeout cannot move m_next past the step that failed.
    m_waitTimer->stop();
    // Finished before the abort, whose close signal must not overwrite the first mismatch.
    finish();
    m_socket->abort();
}

void ScriptedTerminalPeer::finish()
{
    // A second finish, such as one reached after fail, keeps the first outcome and emits nothing.
    if (m_finished)
        return;
    // Bytes the script never asked for are a mismatch too.
    if (m_failure.isEmpty() && !m_buffer.isEmpty())
        m_failure = QStringLiteral("unexpected bytes after the script: [%1]").arg(spacedHex(m_buffer));
    m_finished = true;
    emit finished(m_failure.isEmpty());
}

} // namespace jvztest
