#include "session/TerminalConnection.h"

#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/BatchRun.h"
#include "core/HexText.h"
#include "platform/Clock.h"
#include "platform/NestedWait.h"
#include "platform/Notifier.h"
#include "session/FtpSession.h"
#include "session/SessionLog.h"
#include "session/SessionTransport.h"
#include "session/SessionWindow.h"

#include <QTimer>
#include <exception>

namespace jvz {

TerminalConnection::TerminalConnection(SessionWindow& window, SessionProgramState state, ConnectionServices services,
                                       RuntimeTimings timings, QObject* parent)
    : QObject(parent), m_window(window), m_state(state), m_services(services), m_transport(services.transport),
      m_ftpSession(services.ftpSession), m_timings(timings), m_status(window, state.batch),
      m_protocol(*this, m_services.notifier, state.session, state.identity, state.batch,
                 SessionTimings{timings.firstAnswerMs, timings.answerMs})
{
    setObjectName(QStringLiteral("TerminalConnection"));
    m_answerTimer = makeTimer("answerTimer", &TerminalConnection::answerTimedOut);
    m_watchdog = makeTimer("watchdog", &TerminalConnection::watchdogTick);
    m_closeDelay = makeTimer("closeDelay", &TerminalConnection::closeDelayEnded);
    m_lineDownTime = makeTimer("lineDownTime", &TerminalConnection::lineDownTimeEnded);
    m_endCloseWait = makeTimer("endCloseWait", &TerminalConnection::terminalCloseNeverCame);

    connect(&m_transport, &SessionTransport::connectionRequested, this,
            &TerminalConnection::tcpclient_ConnectionRequest);
    connect(&m_transport, &SessionTransport::dataArrived, this, &TerminalConnection::tcpclient_DataArrival);
    connect(&m_transport, &SessionTransport::peerClosed, this, &TerminalConnection::tcpclient_Close);
    connect(&m_transport, &SessionTransport::errorOccurred, this, &TerminalConnection::tcpclient_Error);
    connect(&m_transport, &SessionTransport::callerTurnedAway, this,
            [this](const QString& address) { trace(m_status.general("TRC_CallerTurnedAway") + address); });
    // A call that lost the FTP connection says in its box how the user gets a session back.
    connect(&m_ftpSession, &FtpSession::usableChanged, this, [this](bool usable) {
        if (usable || m_state.batch.gBatchMode || !m_ftpSession.losingConnection())
            return;
        m_ftpSession.offerWayBack(
            m_status.label(outlivesItsFtpSession() ? "MSG_FtpSessionReopen" : "MSG_FtpSessionConnectAgain"));
    });
}

QTimer* TerminalConnection::makeTimer(const char* name, void (TerminalConnection::*handler)())
{
    auto* timer = new QTimer(this);
    timer->setObjectName(QLatin1String(name));
    timer->setSingleShot(true); // every handler decides itself whether its timer runs again
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, handler);
    return timer;
}

// --- trace and reports

void TerminalConnection::trace(const QString& line)
{
    m_window.AddTrace(line);
}

void TerminalConnection::activityAuthorised()
{
    reportConnectionState(ConnectionState::Authorised);
}

void TerminalConnection::reportConnectionState(ConnectionState state)
{
    m_connectionState = state;
    emit connectionStateChanged(state);
}

void TerminalConnection::SeeProductCode(const QString& productCode)
{
    // The window may ask about the code in a box: it opens once the handler has sent the identification's
    // reply, so the terminal never waits on the user.
    QMetaObject::invokeMethod(
        this, [this, productCode] { emit productCodeSeen(productCode); }, Qt::QueuedConnection);
}

TerminalInfoFields& TerminalConnection::terminalInfo()
{
    return m_state.terminalInfo;
}

void TerminalConnection::showProductFilter(const QString& productCode)
{
    emit productCodeSeen(productCode);
}

bool TerminalConnection::ftpSessionUsable() const
{
    return m_ftpSession.usable();
}

void TerminalConnection::CloseFtpSession()
{
    m_ftpSession.CloseFtpSession();
}

bool TerminalConnection::outlivesItsFtpSession() const
{
    const bool phaseHadIt =
        m_connectionState == ConnectionState::ActivityRunning || m_connectionState == ConnectionState::Connected;
    const bool terminalThere = !m_state.settings.gNTProtocol || (m_socketActive && !m_peerDropped);
    return phaseHadIt && terminalThere && !m_closing && !m_disconnecting;
}

bool TerminalConnection::canReopenFtpSession() const
{
    return !m_ftpSession.opened() && m_ftpSession.closedByLoss() && outlivesItsFtpSession();
}

void TerminalConnection::ReopenFtpSession()
{
    if (!canReopenFtpSession())
        return;
    m_ftpSession.OpenFtpSession(m_terminalAddress);
    // The commands the open session had come back with its phase.
    if (m_ftpSession.opened())
        reportConnectionState(m_connectionState);
}

std::optional<uint8_t> TerminalConnection::pendingActivity() const
{
    return m_pendingActivity;
}

uint8_t TerminalConnection::activityAsked() const
{
    return m_window.ActivityAsked();
}

bool TerminalConnection::batchMode() const
{
    return m_state.batch.gBatchMode;
}

// --- frames

void TerminalConnection::sendFrame(const SessionFrame& frame)
{
    m_transport.send(frame.bytes);
    trace(m_status.label("SocketSent") + m_protocol.FormatFrameTrace(frame));
}

void TerminalConnection::ActivTempoRespSocket(bool active, int intervalMs)
{
    m_answerTimer->stop();
    if (active)
        m_answerTimer->start(intervalMs);
}

void TerminalConnection::SendTerminalMessage(uint8_t endCode, uint8_t activity)
{
    SendEndOfActivity(endCode);
    SendActivityFrame(activity);
}

void TerminalConnection::SendEndOfActivity(uint8_t code)
{
    const SessionFrame frame = m_protocol.BuildEndOfActivityFrame(code);
    if (!frame.isEmpty())
        sendFrame(frame);
}

void TerminalConnection::SendActivityFrame(uint8_t code)
{
    const SessionFrame frame = m_protocol.BuildNextActivityFrame(code);
    if (frame.isEmpty()) {
        // Not now: the frame goes once the terminal's report lets the session choose again.
        m_pendingActivity = code;
        return;
    }
    if (code != 0) {
        m_endFrameSent = false;
        ActivTempoRespSocket(true, m_timings.answerMs);
    } else {
        ActivTempoRespSocket(false, m_timings.answerMs);
        markEndFrameSent();
    }
    m_pendingActivity.reset();
    sendFrame(frame);
}

void TerminalConnection::SendPendingFrame()
{
    if (m_pendingActivity)
        SendActivityFrame(*m_pendingActivity);
}

void TerminalConnection::FollowActivityChoice(uint8_t activity)
{
    if (activity < 1 || activity > 3)
        return;
    if (m_pendingActivity) {
        // A waiting session end (code 0) is a disconnect under way: the choice does not undo it.
        if (*m_pendingActivity != 0)
            m_pendingActivity = activity;
        return;
    }
    if (m_socketActive && m_state.session.sessionState == SessionState::Identified &&
        !m_protocol.RequestedActivityIs(0))
        m_activityChangeOwed = true;
}

// The terminal closes after the session end; one that never does must not hold the run forever.
void TerminalConnection::markEndFrameSent()
{
    m_endFrameSent = true;
    m_endCloseWait->start(m_timings.endCloseWaitMs);
}

// --- socket events

void TerminalConnection::tcpclient_ConnectionRequest()
{
    m_socketActive = true;
    m_peerDropped = false;
    m_activityChangeOwed = false;
    m_status.show(m_status.label("SocketState") + m_status.label("SocketConnectionRequest"),
                  SessionStatus::Progress::NoCopy);
    m_terminalAddress = m_transport.remoteHostAddress();
    m_transport.accept();
    // The watchdog measures the whole connection from the accepted call.
    m_watchdogTicks = 0;
    StartConnexionTimer();
    m_protocol.BeginSession();
}

bool TerminalConnection::refuseOversizedChunk(const QByteArray& chunk)
{
    if (chunk.size() <= kMaxFrameBytes)
        return false;
    // Traced in a bounded form: its length and the hex of its first bytes, never the whole chunk.
    trace(m_status.label("SocketReceived") + m_status.label("TRC_FrameTooLong") + QString::number(chunk.size()) +
          m_status.label("TRC_FrameBytes") + BytesToHex(chunk.first(kTracedFrameBytes), kTracedFrameBytes) +
          QStringLiteral("..."));
    qCWarning(lcSession) << "chunk of" << chunk.size() << "bytes refused in state"
                         << static_cast<int>(m_state.session.sessionState);
    if (m_state.batch.gErrorCode == 0) {
        // Before the terminal is known its identification cannot be accepted; after, the activity failed.
        const bool identified = m_state.session.sessionState >= SessionState::Identified;
        m_state.batch.set(identified ? BatchCode::EndOfActivityProblem : BatchCode::IdentificationRefused,
                          m_status.label("MSG_FrameTooLong"));
    }
    CloseConnexion(true);
    return true;
}

void TerminalConnection::tcpclient_DataArrival(const QByteArray& chunk)
{
    if (refuseOversizedChunk(chunk))
        return;
    try {
        const SessionFrame frame{chunk};
        const FrameOutcome outcome = m_protocol.ProcessTerminalFrame(frame);
        m_protocol.ParseTerminalFrame(frame);
        trace(m_status.label("SocketReceived") + m_protocol.FormatFrameTrace(frame));
        m_endFrameSent = false;
        if (!outcome.reply.isEmpty())
            sendFrame(outcome.reply);
        if (outcome.replyEndsSession)
            markEndFrameSent();

        // Once opened, the FTP session stands for the activity until it is closed, even when a call lost its
        // connection meanwhile: a frame during the activity (the terminal's notice that its time is up, say) opens
        // nothing and runs no action again. Nor does one that comes while the open itself runs.
        if (outcome.closeRequested)
            CloseConnexion(true);
        else if (outcome.authorised && !m_ftpSession.opened() && !m_ftpSession.opening())
            onActivityAuthorised();
        else if (outcome.reply.isEmpty())
            SendPendingFrame();
    } catch (const std::exception& e) {
        qCWarning(lcSession) << "failure while handling a received frame:" << e.what();
        trace(m_status.label("SocketError") + QString::fromLocal8Bit(e.what()));
        CloseConnexion(true);
    }
}

void TerminalConnection::onActivityAuthorised()
{
    const bool changeOwed = m_activityChangeOwed;
    m_activityChangeOwed = false;
    if (changeOwed && !m_protocol.RequestedActivityIs(m_window.ActivityAsked())) {
        // Authorised for what was asked before the menu changed: end it and ask for the menu's activity.
        SendTerminalMessage(0, m_window.ActivityAsked());
        return;
    }
    m_ftpSession.OpenFtpSession(m_terminalAddress);
    if (!m_ftpSession.opened()) {
        // Tell the terminal; the session end follows its report.
        SendTerminalMessage(2, 0);
        return;
    }
    // The window's commands follow the activity its menu asks now.
    reportConnectionState(ConnectionState::ActivityRunning);
    emit actionDue(ActionPath::AfterAuthorisation);
}

void TerminalConnection::tcpclient_Close()
{
    if (m_endFrameSent) {
        trace(m_status.label("TRC_EndCommunication"));
        m_endCloseWait->stop();
        m_closeDelay->start(m_timings.closeDelayMs);
        return;
    }
    // Dropped in the middle of the session: unless an answer is awaited already, the answer timer is what
    // ends it, within the time armed now: no later frame can reach the terminal, so no round is added.
    m_peerDropped = true;
    m_answerRetries = 0;
    if (!m_answerTimer->isActive())
        ActivTempoRespSocket(true, m_timings.answerMs);
}

void TerminalConnection::tcpclient_Error(const QString& description)
{
    trace(m_status.label("SocketError") + description);
    const SocketStateNumber state = m_transport.state();
    if (state == SocketStateNumber::ClosingByPeer || state == SocketStateNumber::Error ||
        state == SocketStateNumber::Closed) {
        CloseFtpSession();
        CloseConnexion(true);
    }
}

// --- timers

void TerminalConnection::answerTimedOut()
{
    m_answerTimer->stop();
    if (m_socketActive && m_answerRetries > 0) {
        --m_answerRetries;
        ActivTempoRespSocket(true, m_timings.answerMs);
        return;
    }
    const QString text = m_status.label("SocketState") + m_status.label("MSG_NoAnswer");
    m_status.show(text, SessionStatus::Progress::NoCopy);
    m_state.batch.set(BatchCode::NoAnswer, text);
    if (!m_state.batch.gBatchMode)
        m_services.notifier.message(m_status.label("MSG_NoAnswer"), QString(), MessageIcon::Exclamation,
                                    MessageButtons::Ok);
    // A terminal gone in the middle of its activity leaves no FTP session behind.
    CloseFtpSession();
    CloseConnexion(true);
}

void TerminalConnection::StartConnexionTimer()
{
    ++m_watchdogTicks;
    m_watchdog->start(m_timings.watchdogTickMs);
}

void TerminalConnection::StopConnexionTimer()
{
    m_watchdog->stop();
}

void TerminalConnection::watchdogTick()
{
    m_watchdog->stop();
    if (m_watchdogTicks < m_timings.watchdogTicks) {
        StartConnexionTimer();
        return;
    }
    m_status.show(m_status.label("SocketState") + m_status.label("MSG_TimeoutConnection"),
                  SessionStatus::Progress::NoCopy);
    // Shown in an unattended run too, where the notifier only writes it out and never waits.
    m_services.notifier.message(m_status.label("MSG_TimeoutConnection"), QString(), MessageIcon::Exclamation,
                                MessageButtons::Ok);
    CloseFtpSession();
    if (m_state.settings.gNTProtocol)
        SendTerminalMessage(0, 0);
    else
        CloseConnexion(true);
}

void TerminalConnection::closeDelayEnded()
{
    m_closeDelay->stop();
    CloseConnexion(true);
}

void TerminalConnection::lineDownTimeEnded()
{
    m_lineDownTimeDone = true;
}

void TerminalConnection::terminalCloseNeverCame()
{
    m_endCloseWait->stop();
    trace(m_status.label("TRC_NoCloseFromTerminal"));
    CloseConnexion(true);
}

QString TerminalConnection::GetSockState(int16_t& state) const
{
    const SocketStateNumber number = m_transport.state();
    state = static_cast<int16_t>(number);
    switch (number) {
    case SocketStateNumber::Closed:
        return QStringLiteral("Socket Fermée");
    case SocketStateNumber::Open:
        return QStringLiteral("Socket Ouverte");
    case SocketStateNumber::Listening:
        return QStringLiteral("À l'écoute");
    case SocketStateNumber::ConnectionPending:
        return QStringLiteral("Connexion en attente");
    case SocketStateNumber::ResolvingHost:
        return QStringLiteral("Hôte en cours de résolution");
    case SocketStateNumber::HostResolved:
        return QStringLiteral("Hôte résolu");
    case SocketStateNumber::Connecting:
        return QStringLiteral("Connexion en cours ...");
    case SocketStateNumber::Connected:
        return QStringLiteral("Socket Connectée");
    case SocketStateNumber::ClosingByPeer:
        return QStringLiteral("Socket en cours de fermeture par le pair distant");
    case SocketStateNumber::Error:
        return QStringLiteral("Erreur socket");
    }
    return QString();
}

// --- waits

void TerminalConnection::waitHandlingEvents(int boundMs, QTimer* endsEarly, WaitEnd end)
{
    // A nested loop: the application's exit ends it as it ends the main loop. The bound is promised in full
    // (the terminal's time to finish).
    NestedWait wait(WaitKind::NestedLoop, boundMs);
    wait.precise();
    if (endsEarly)
        wait.endsOn(endsEarly, &QTimer::timeout);
    NestedWait* const outer = m_waitEndedByClose;
    if (end == WaitEnd::EndsOnClose)
        m_waitEndedByClose = &wait;
    wait.run();
    m_waitEndedByClose = outer;
}

} // namespace jvz
