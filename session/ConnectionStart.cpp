// The start of a connection: what the connect sequence asks as it brings the socket and the link up. The
// connection keeps its socket, its protocol and its flags; the sequence only asks.

#include "session/FtpSession.h"
#include "session/SessionTransport.h"
#include "session/SessionWindow.h"
#include "session/TerminalConnection.h"

namespace jvz {

void TerminalConnection::resetSession()
{
    m_protocol.ResetSession(m_window.language());
    m_socketActive = false;
}

void TerminalConnection::setCallerRule(CallerRule rule, const QString& address)
{
    m_transport.setCallerRule(rule, address);
}

bool TerminalConnection::listen(const QString& address, quint16 port, QString& error)
{
    if (!m_transport.listen(address, QString::number(port))) {
        error = m_transport.errorString();
        return false;
    }
    m_socketActive = true;
    m_lastSocketState = 0;
    return true;
}

void TerminalConnection::armFirstAnswerTimer()
{
    m_protocol.ArmFirstAnswerTimer();
}

void TerminalConnection::dialling()
{
    m_linkUp = false;
}

void TerminalConnection::linkEstablished()
{
    m_linkUp = true;
}

void TerminalConnection::closeLink()
{
    CloseConnexion(true, RunEnd::LeaveToCaller);
    m_linkUp = false;
}

void TerminalConnection::AfterConnectCommands()
{
    m_ftpSession.OpenFtpSession(m_terminalAddress);
    if (!m_ftpSession.opened()) {
        CloseConnexion(true);
        return;
    }
    reportConnectionState(ConnectionState::Connected);
    emit actionDue(ActionPath::AfterDial);
}

} // namespace jvz
