#include "session/FtpSession.h"

#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/BatchRun.h"
#include "core/TerminalSession.h"
#include "platform/FtpClient.h"
#include "session/SessionTransport.h"
#include "session/SessionWindow.h"

namespace jvz {

FtpSession::FtpSession(SessionWindow& window, SessionProgramState state, FtpClient& ftp, Notifier& notifier,
                       const SessionTransport& transport, uint16_t ftpPort, QObject* parent)
    : QObject(parent), m_window(window), m_state(state), m_ftp(ftp), m_transport(transport),
      m_status(window, state.batch), m_wininet(state.link, ftp, notifier, state.batch, ftpPort)
{
    setObjectName(QStringLiteral("FtpSession"));
    // An FTP call lets the window repaint and take the user's keys and clicks (the copy window's Cancel); the window
    // is busy meanwhile, so its commands are refused, and a quit says why, until the call's end.
    m_ftp.setCallObserver([this](bool running) {
        emit ftpCallRunning(running);
        if (!running)
            callEnded();
    });
    m_sessionLost.setSingleShot(true);
    connect(&m_sessionLost, &QTimer::timeout, this, &FtpSession::closeLostSession);
}

FtpSession::~FtpSession()
{
    m_ftp.setCallObserver({});
}

bool FtpSession::usable() const
{
    return m_open && !m_opening && m_ftp.isOpen();
}

void FtpSession::followUsability()
{
    const bool now = usable();
    if (now == m_reportedUsable)
        return;
    m_reportedUsable = now;
    emit usableChanged(now);
}

void FtpSession::offerWayBack(const QString& remark)
{
    m_wininet.setWayBack(remark);
}

bool FtpSession::losingConnection() const
{
    return m_open && !m_ftp.isOpen();
}

bool FtpSession::SetWorkOnline()
{
    return true; // the client has no offline state to leave
}

void FtpSession::OpenFtpSession(const QString& terminalAddress)
{
    // The exchange directory's free space is read again for every session, whatever command opened it.
    resetSwapBookkeeping(m_state.session);
    m_closedByLoss = false;
    m_wininet.setWayBack(QString());
    // A session open before is replaced: nothing uses it while the open runs.
    m_opening = true;
    followUsability();
    emit ftpSessionChanged(FtpSessionState::Opening);
    const BatchRun& batch = m_state.batch;
    const FtpCredentials credentials = m_window.credentials();
    const QString address = m_state.settings.gNTProtocol && batch.gSerialLink ? terminalAddress : credentials.address;
    m_status.trace(m_status.general("TRC_RemoteAdd") + address + kCrLf + m_status.general("TRC_LocalAdd") +
                   m_transport.localAddress());
    const QString port = m_window.PhonebookPort();
    if (!SetWorkOnline()) {
        ftpOpenFailed(port);
        return;
    }
    const QString& user = credentials.login;
    const QString& password = credentials.password;
    const uint32_t error = ConnectFtpAndList(address, user, password, m_window.language());
    if (error == FtpError::None) {
        m_state.settings.gFtpUserName = user;
        m_state.settings.gFtpPassword = password;
        m_open = true;
        m_opening = false;
        followUsability();
        m_status.show(m_status.label("FTPState") + m_status.label("FTP_successful") + QStringLiteral(" (") + port +
                          QLatin1Char(')'),
                      SessionStatus::Progress::Copy);
        emit ftpSessionChanged(FtpSessionState::Open);
        m_window.ResetMousePointer();
    } else {
        ftpOpenFailed(port);
    }
    m_window.UnloadWarningMessage();
}

// The result text keeps the FTP messages already added to it.
void FtpSession::ftpOpenFailed(const QString& port)
{
    m_open = false;
    m_opening = false;
    followUsability();
    m_status.show(m_status.label("FTPState") + m_status.label("FTP_Failled") + QStringLiteral(" (") + port +
                      QLatin1Char(')'),
                  SessionStatus::Progress::Copy);
    m_state.batch.gErrorCode = static_cast<int16_t>(BatchCode::FtpOpenFailed);
}

uint32_t FtpSession::ConnectFtpAndList(const QString& address, const QString& user, const QString& password,
                                       const MBLanguages& language)
{
    const auto text = [&language](const char* key) { return language.GetFormLabel(QString::fromLatin1(key)); };
    m_status.trace(text("TRC_TemptingFTPConnexion") + address + kCrLf + text("TRC_UserName") + user);
    const uint32_t opened = m_wininet.FtpOpenConnection(address, user, password, language);
    if (opened != FtpError::None)
        return opened;
    QString& folder = m_window.CurrentTerminalDir();
    if (folder.isEmpty())
        folder = QStringLiteral("\\");
    if (m_state.settings.gNTProtocol && folder == QLatin1String("\\"))
        folder = QLatin1Char('\\') + m_state.identity.swapDisk + QLatin1Char('\\');
    m_window.SetStatusBar4(text("TerminalContent") + QLatin1Char('\'') + folder + QLatin1Char('\''));
    const uint32_t changed = m_wininet.FtpChangeDirectory(folder, language);
    if (changed == FtpError::None && !m_state.batch.gBatchMode)
        emit terminalFolderEntered(folder);
    return changed;
}

void FtpSession::CloseFtpSession()
{
    if (!m_open)
        return;
    m_open = false;
    m_closedByLoss = m_closingLost;
    m_wininet.setWayBack(QString());
    followUsability();
    emit ftpSessionChanged(FtpSessionState::Closed);
    m_wininet.FtpCloseConnection();
    m_status.show(m_status.label("FTPState") + m_status.label("FTP_Disconnected"), SessionStatus::Progress::Copy);
    emit terminalListCleared();
}

// --- a call that lost the connection

// The window closes its side too, once the command under way is over, rather than show a session that answers
// nothing. An unattended run reports the lost session itself and ends.
void FtpSession::callEnded()
{
    followUsability();
    if (m_opening || m_ftp.isOpen() || !m_open || m_state.batch.gBatchMode || m_sessionLost.isActive() || m_lossWaiting)
        return;
    m_recordAtLoss = m_state.batch.gErrorText;
    m_sessionLost.start(0);
}

void FtpSession::windowBusyChanged(bool busy)
{
    m_windowBusy = busy;
    if (busy || !m_lossWaiting)
        return;
    m_lossWaiting = false;
    m_sessionLost.start(0);
}

void FtpSession::closeLostSession()
{
    if (m_windowBusy) {
        m_lossWaiting = true; // windowBusyChanged starts it again
        return;
    }
    if (m_ftp.isOpen() || !m_open)
        return; // opened again or closed meanwhile
    // A walk of several files may have said it already, as it stopped: its report closes the run's record.
    const QString lost = m_status.general("MSG_FtpSessionLost");
    const QString& record = m_state.batch.gErrorText;
    if (record == m_recordAtLoss || !record.endsWith(lost))
        m_status.trace(lost);
    m_closingLost = true;
    CloseFtpSession();
    m_closingLost = false;
}

} // namespace jvz
