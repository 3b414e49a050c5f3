// The end of a connection: the disconnect, the socket's close, the hang-up.

#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/BatchRun.h"
#include "core/StopResultFile.h"
#include "platform/Clock.h"
#include "platform/NestedWait.h"
#include "platform/Notifier.h"
#include "platform/PppDialer.h"
#include "session/FtpSession.h"
#include "session/RasFunctions.h"
#include "session/SessionLog.h"
#include "session/SessionTransport.h"
#include "session/SessionWindow.h"
#include "session/TerminalConnection.h"

#include <QTimer>

namespace jvz {

// --- disconnect

void TerminalConnection::MNU_Terminal_Disconnect_Click()
{
    DisconnectTerminal();
}

void TerminalConnection::DisconnectTerminal()
{
    // The waits below handle events, so a second disconnect could start inside the first.
    if (m_disconnecting)
        return;
    m_disconnecting = true;
    const int closedBefore = m_closeCount;
    const AppSettings& settings = m_state.settings;
    const BatchRun& batch = m_state.batch;

    reportConnectionState(ConnectionState::Disconnecting);
    // A connection that ends meanwhile (a failure, the terminal's close) ends the run at once, not after it.
    if (batch.gBatchMode && !m_stopAsked)
        waitHandlingEvents(m_timings.batchWaitMs, nullptr, WaitEnd::EndsOnClose);
    if (m_closeCount != closedBefore) {
        // The connection ended while waiting (the terminal closed, an answer timed out): nothing is left.
        m_disconnecting = false;
        return;
    }
    if (m_stopAsked) {
        stopNow();
        m_disconnecting = false;
        return;
    }
    if (m_peerDropped) {
        // The terminal is gone: the end-of-activity frame would go into a closed socket and wait for a report
        // that cannot come. The user's disconnect closes at once; an unattended run lets the answer timer armed
        // at the drop end it, with the no-answer result that scripts read.
        m_ftpSession.CloseFtpSession();
        if (!batch.gBatchMode) {
            CloseConnexion(true);
            m_linkUp = false;
        } else if (!m_answerTimer->isActive()) {
            ActivTempoRespSocket(true, m_timings.answerMs);
        }
        m_disconnecting = false;
        return;
    }
    if (!batch.gBatchMode && settings.gDisplayMsg && m_linkUp)
        m_window.ShowWarningMessage(m_status.label("MSG_WarningRestart"));
    m_ftpSession.CloseFtpSession();
    serveEvents();

    // A stop that came meanwhile does not wait for the terminal's report.
    if (settings.gNTProtocol && m_socketActive && !m_stopAsked) {
        m_answerRetries = static_cast<int16_t>(settings.gCptWaitEndOfActivity - 1);
        SendTerminalMessage(0, 0);
    } else {
        CloseConnexion(true);
        m_linkUp = false;
    }
    m_disconnecting = false;
}

void TerminalConnection::CloseConnexion(bool hangUp, RunEnd runEnd)
{
    // The hang-up wait handles events; a timer or socket event must not close the connection twice.
    if (m_closing)
        return;
    m_closing = true;
    ++m_closeCount;
    // Nothing that was waiting on this connection acts any more.
    m_closeDelay->stop();
    m_endCloseWait->stop();

    if (m_state.settings.gNTProtocol)
        CloseSocket();
    if (m_state.batch.gSerialLink)
        HangUpPpp(hangUp);
    StopConnexionTimer();

    reportConnectionState(ConnectionState::Closed);
    m_window.HideStatusBar1();
    m_window.SetStatusBar4(m_status.label("TerminalContent"));
    m_window.ResetMousePointer();
    m_status.show(m_status.label("TerminalState") + m_status.label("Disconnected"), SessionStatus::Progress::Copy);
    m_window.UnloadWarningMessage();
    m_closing = false;
    if (m_waitEndedByClose)
        m_waitEndedByClose->end();

    emit connectionClosed(runEnd);
}

void TerminalConnection::CloseSocket()
{
    if (m_socketActive) {
        m_status.show(m_status.label("SocketState") + m_status.general("TRC_ClosingSocket"),
                      SessionStatus::Progress::Copy);
        ActivTempoRespSocket(false, m_timings.answerMs);
        m_transport.close();
        m_socketActive = false;
    }
}

void TerminalConnection::HangUpPpp(bool hangUp)
{
    const Clock& clock = m_services.clock;
    uint64_t elapsed = 0;
    int32_t error = 0;
    if (hangUp) {
        // The hang-up holds the window's input: a stop signal meanwhile is answered only after it.
        if (m_services.stopResult)
            m_services.stopResult->follow();
        const uint64_t t0 = clock.monotonicMs();
        error = m_services.dialUp ? m_services.dialUp->hangUp() : 0;
        elapsed = clock.monotonicMs() - t0;
        trace(m_status.label("TRC_HangUpTime") + QString::number(elapsed) + QStringLiteral(" ms"));
    }
    if (error != 0) {
        if (!m_state.batch.gBatchMode)
            m_services.notifier.message(RasFunctions::hangUpFailureText(error, &m_window.language()), QString(),
                                        MessageIcon::Critical, MessageButtons::Ok);
        return;
    }
    m_status.show(m_status.label("PPPState") + m_status.label("PPP_Disconnected"), SessionStatus::Progress::Copy);
    const int64_t minimum = m_state.settings.gWaitingDcxTime;
    if (static_cast<int64_t>(elapsed) >= minimum)
        return;
    // The line stays down for the minimum time, counting what the hang-up itself took.
    const uint64_t t1 = clock.monotonicMs();
    m_lineDownTimeDone = false;
    m_lineDownTime->start(static_cast<int>(minimum - static_cast<int64_t>(elapsed)));
    if (!m_lineDownTimeDone)
        waitHandlingEvents(static_cast<int>(minimum), m_lineDownTime);
    m_lineDownTime->stop();
    trace(m_status.label("TRC_DcxTime") + QString::number(clock.monotonicMs() - t1) + QStringLiteral(" + ") +
          QString::number(elapsed) + QStringLiteral(" ms"));
}

void TerminalConnection::Stop(bool actionRunning)
{
    m_stopAsked = true;
    // The disconnect's wait before its close goes on at once.
    if (m_waitEndedByClose)
        m_waitEndedByClose->end();
    // The action's end and a close under way lead to the close themselves; so does the disconnect.
    if (actionRunning || m_closing || m_disconnecting)
        return;
    stopNow();
}

// No end-of-activity exchange: the terminal learns of the end from the link going down.
void TerminalConnection::stopNow()
{
    m_ftpSession.CloseFtpSession();
    CloseConnexion(true);
}

} // namespace jvz
