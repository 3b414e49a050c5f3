#pragma once

#include "core/RuntimeTimings.h"
#include "session/SessionHost.h"
#include "session/SessionProgramState.h"
#include "session/SessionStates.h"
#include "session/SessionStatus.h"
#include "session/SessionTransport.h"
#include "session/SockProcessing.h"
#include "session/TerminalListSession.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

class QTimer;

namespace jvz {

class Clock;
class DialUpLink;
class FtpSession;
class NestedWait;
class Notifier;
class SessionWindow;
class StopResultFile;

// The longest frame: a type byte, a length byte and the 255 payload bytes a length byte can announce. One
// received chunk is one frame, so a longer chunk is no frame of this protocol.
inline constexpr qsizetype kMaxFrameBytes = 2 + 255;
// How much of a refused chunk the trace shows.
inline constexpr qsizetype kTracedFrameBytes = 16;

// What the connection reaches outside the program's state.
struct ConnectionServices {
    Notifier& notifier;
    const Clock& clock;
    SessionTransport& transport;
    FtpSession& ftpSession;
    DialUpLink* dialUp = nullptr; // the link to hang up; none on a network link
    // Kept up to date with what a stop signal that ends the process at once leaves as an unattended run's result.
    StopResultFile* stopResult = nullptr;
};

// One connection with the terminal, from the accepted call to the hang-up: the session socket and its frames,
// the timers that bound them, the disconnect and the close. Everything runs on the GUI thread, one event at a
// time. It opens and closes the FTP session it was given, and reports what happened by signals: the window's
// commands and the unattended run follow them; it calls neither.
class TerminalConnection : public QObject, public TerminalListSession, private SessionHost {
    Q_OBJECT
public:
    // Where the unattended action may start: once the terminal authorised the activity, or once the FTP session
    // is open straight after the dial.
    enum class ActionPath { AfterAuthorisation, AfterDial };
    // What a close does to an unattended run: end it (the normal case), or leave its end to the caller, as the
    // connect sequence does when its dial fails.
    enum class RunEnd { Quit, LeaveToCaller };

    TerminalConnection(SessionWindow& window, SessionProgramState state, ConnectionServices services,
                       RuntimeTimings timings = {}, QObject* parent = nullptr);

    const RuntimeTimings& timings() const { return m_timings; }

    // What the connect sequence asks as it brings the socket and the link up.
    // A fresh session before the socket listens: the protocol back to Idle, the socket not in use.
    void resetSession();
    // Who the session socket takes a call from (see CallerRule).
    void setCallerRule(CallerRule rule, const QString& address = QString());
    // Binds and listens (port 0: any); the socket is then in use. False with the reason when it cannot.
    bool listen(const QString& address, quint16 port, QString& error);
    // The terminal's first answer is due within the first-answer time (after a dial, with the session protocol).
    void armFirstAnswerTimer();
    // The dial begins: the link counts as up only once it succeeded.
    void dialling();
    void linkEstablished();
    // Closes the socket and hangs the link up without ending an unattended run: the connect sequence decides
    // the run's outcome.
    void closeLink();

    bool socketActive() const { return m_socketActive; }
    bool linkUp() const { return m_linkUp; }
    // The accepted call's address.
    const QString& terminalAddress() const { return m_terminalAddress; }
    // The activity frame that waits for the terminal's report (0: the session end), if one does.
    std::optional<uint8_t> pendingActivity() const;

    // Stops the answer timer; when active, starts it with the interval.
    void ActivTempoRespSocket(bool active, int intervalMs) override;
    // Ends the running activity with the code, then asks for the activity (0: the session end), now or once
    // the session allows it.
    void SendTerminalMessage(uint8_t endCode, uint8_t activity) override;
    // An activity chosen while the FTP session is closed: a request still waiting for the terminal's report asks
    // for it instead; a request the terminal is already answering is followed, once authorised, by a change to it.
    void FollowActivityChoice(uint8_t activity);
    // The socket's state number and its fixed text.
    QString GetSockState(int16_t& state) const;

    // TerminalListSession, over the FTP session.
    bool ftpSessionUsable() const override;
    void CloseFtpSession() override;
    bool canReopenFtpSession() const override;
    void ReopenFtpSession() override;
    void showProductFilter(const QString& productCode) override;

    // The FTP session straight after the dial or the network link, then the unattended action.
    void AfterConnectCommands();
    void MNU_Terminal_Disconnect_Click();
    void DisconnectTerminal();
    void CloseConnexion(bool hangUp, RunEnd runEnd = RunEnd::Quit);
    // The link's hang-up, then the line kept down for its minimum time.
    void HangUpPpp(bool hangUp);
    // A stop signal in an unattended run: the waits before the close end at once, and the connection closes
    // without the end-of-activity exchange (the terminal learns of the end from the link going down): now, or,
    // while the action, a close or a disconnect is under way, once it reaches the close.
    void Stop(bool actionRunning);

    // The connection's phase as last reported; the connect sequence reports the phases it begins here too.
    ConnectionState connectionState() const { return m_connectionState; }
    void reportConnectionState(ConnectionState state);

signals:
    // Reported where a phase begins, each time it begins, in its place among the SessionWindow steps.
    void connectionStateChanged(jvz::ConnectionState state);
    // The identified terminal's product code, once the identification's reply has gone (outside unattended runs).
    void productCodeSeen(const QString& productCode);
    // The FTP session is open for the activity: an unattended run starts its action.
    void actionDue(jvz::TerminalConnection::ActionPath path);
    // The connection ended.
    void connectionClosed(jvz::TerminalConnection::RunEnd runEnd);

private:
    // SessionHost
    void trace(const QString& line) override;
    void activityAuthorised() override;
    void SeeProductCode(const QString& productCode) override;
    TerminalInfoFields& terminalInfo() override;
    uint8_t activityAsked() const override;
    bool batchMode() const override;

    // Socket events.
    void tcpclient_ConnectionRequest();
    void tcpclient_DataArrival(const QByteArray& chunk);
    void tcpclient_Close();
    void tcpclient_Error(const QString& description);

    // Timer handlers, one a bound.
    void answerTimedOut();
    void watchdogTick();
    void closeDelayEnded();
    void lineDownTimeEnded();
    void terminalCloseNeverCame();

    void SendEndOfActivity(uint8_t code);
    void SendActivityFrame(uint8_t code);
    void SendPendingFrame();
    void StartConnexionTimer();
    void StopConnexionTimer();
    void sendFrame(const SessionFrame& frame);
    // A chunk longer than any frame: traced (length and first bytes), the run's code set, the connection
    // closed. True when it was refused.
    bool refuseOversizedChunk(const QByteArray& chunk);
    void onActivityAuthorised();
    void markEndFrameSent();
    void CloseSocket();
    // Handles events until boundMs passed or endsEarly fired; with EndsOnClose, also once the connection closes.
    enum class WaitEnd { Bound, EndsOnClose };
    void waitHandlingEvents(int boundMs, QTimer* endsEarly = nullptr, WaitEnd end = WaitEnd::Bound);
    void stopNow();
    // The connection stays up for a new FTP session: its phase had one open, and it neither closes nor lost the
    // terminal.
    bool outlivesItsFtpSession() const;
    QTimer* makeTimer(const char* name, void (TerminalConnection::*handler)());

    SessionWindow& m_window;
    SessionProgramState m_state;
    ConnectionServices m_services;
    SessionTransport& m_transport;
    FtpSession& m_ftpSession;
    RuntimeTimings m_timings;
    SessionStatus m_status;
    SockProcessing m_protocol;

    QTimer* m_answerTimer;  // the terminal's answer is due
    QTimer* m_watchdog;     // the whole connection's bound, in ticks
    QTimer* m_closeDelay;   // from the terminal's close after the session end to ours
    QTimer* m_lineDownTime; // the line stays down this long after a hang-up
    QTimer* m_endCloseWait; // the terminal's close after the session end

    bool m_socketActive = false;              // listening or connected
    int16_t m_lastSocketState = 0;            // last socket state shown
    bool m_endFrameSent = false;              // the session end went out: the terminal's close ends the connection
    bool m_peerDropped = false;               // the terminal closed in the middle of the session: nothing more is sent
    std::optional<uint8_t> m_pendingActivity; // 0 the session end, 1-3 an activity request
    bool m_activityChangeOwed = false;        // another activity was chosen while the terminal answered a request
    int16_t m_watchdogTicks = 0;
    int16_t m_answerRetries = 0; // extra answer rounds still allowed; set by the disconnect only
    bool m_linkUp = false;       // the dial succeeded
    bool m_lineDownTimeDone = false;
    QString m_terminalAddress; // address of the accepted call

    ConnectionState m_connectionState = ConnectionState::Closed;
    bool m_disconnecting = false;
    bool m_closing = false;
    bool m_stopAsked = false;
    int m_closeCount = 0; // connections closed so far; a wait learns from it that its connection ended
    NestedWait* m_waitEndedByClose = nullptr; // the running wait that a close ends
};

} // namespace jvz
