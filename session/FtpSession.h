#pragma once

#include "session/SessionProgramState.h"
#include "session/SessionStates.h"
#include "session/SessionStatus.h"
#include "session/Wininet.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>

namespace jvz {

class FtpClient;
class MBLanguages;
class Notifier;
class SessionTransport;
class SessionWindow;

// The FTP session with the terminal: its open, its close, and the answers to "is it open". It also follows the FTP
// client's calls, so that a call that lost the connection closes the session here too.
class FtpSession : public QObject {
    Q_OBJECT
public:
    // transport: the session socket, whose local address the open traces.
    FtpSession(SessionWindow& window, SessionProgramState state, FtpClient& ftp, Notifier& notifier,
               const SessionTransport& transport, uint16_t ftpPort = Wininet::kFtpPort, QObject* parent = nullptr);
    ~FtpSession() override;

    Wininet& wininet() { return m_wininet; }

    // terminalAddress: the session call's address, which a dial with the session protocol logs in to.
    void OpenFtpSession(const QString& terminalAddress);
    void CloseFtpSession();
    // Opened: a successful open, and no close since, whatever became of the client's connection meanwhile.
    bool opened() const { return m_open; }
    // An open is under way.
    bool opening() const { return m_opening; }
    // Usable: opened, no open under way, and the client still holds its connection.
    bool usable() const;
    // Closed because a call lost the connection, not by a close of ours.
    bool closedByLoss() const { return m_closedByLoss; }
    // A call has just lost the connection of the open session; the session closes once the call is over.
    bool losingConnection() const;
    bool SetWorkOnline();
    uint32_t ConnectFtpAndList(const QString& address, const QString& user, const QString& password,
                               const MBLanguages& language);

    // The window's busy state changed: a lost session waits for its end.
    void windowBusyChanged(bool busy);
    // What the FTP error boxes add about the way back to a session, from a call that lost the connection until
    // the session's close or next open.
    void offerWayBack(const QString& remark);

signals:
    void ftpSessionChanged(jvz::FtpSessionState state);
    // The terminal list: emptied as the session closes, filled with the folder it entered (outside unattended
    // runs).
    void terminalListCleared();
    void terminalFolderEntered(const QString& folder);
    // An FTP call runs: the window holds its busy state meanwhile.
    void ftpCallRunning(bool running);
    // The answer of usable() changed: as an open begins and ends, at a close, and at the end of a call that lost
    // the connection (then opened() still holds).
    void usableChanged(bool usable);

private:
    void ftpOpenFailed(const QString& port);
    void followUsability();
    void callEnded();
    void closeLostSession();

    SessionWindow& m_window;
    SessionProgramState m_state;
    FtpClient& m_ftp;
    const SessionTransport& m_transport;
    SessionStatus m_status;
    Wininet m_wininet;
    bool m_open = false;
    bool m_opening = false;
    bool m_reportedUsable = false; // the last answer usableChanged gave
    bool m_closingLost = false;
    bool m_closedByLoss = false;
    bool m_windowBusy = false;
    QTimer m_sessionLost;       // closes the session once a call lost its connection
    bool m_lossWaiting = false; // the loss waits for the window to be no longer busy
    QString m_recordAtLoss;     // the run's error record when the call lost the connection
};

} // namespace jvz
