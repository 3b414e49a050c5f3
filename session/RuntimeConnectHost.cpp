#include "RuntimeConnectHost.h"

#include "core/MBLanguages.h"
#include "session/SessionTransport.h"
#include "session/SessionWindow.h"
#include "session/TerminalConnection.h"

namespace jvz {

RuntimeConnectHost::RuntimeConnectHost(SessionWindow& window, TerminalConnection& connection, ConnectWindowHooks parts)
    : m_window(window), m_connection(connection), m_parts(std::move(parts))
{
    SessionTransport& transport = m_connection.tcpclient();
    m_turnedAway =
        QObject::connect(&transport, &SessionTransport::callerTurnedAway, &transport, [this](const QString& address) {
            m_window.AddTrace(m_window.language().GetGeneralLabel(QStringLiteral("TRC_CallerTurnedAway")) + address);
        });
}

RuntimeConnectHost::~RuntimeConnectHost()
{
    QObject::disconnect(m_turnedAway);
}

void RuntimeConnectHost::setTerminalFolder(const QString& folder)
{
    m_window.CurrentTerminalDir() = folder;
}

void RuntimeConnectHost::clearTrace()
{
    m_parts.clearTrace();
}

void RuntimeConnectHost::trace(const QString& line)
{
    m_window.AddTrace(line);
}

void RuntimeConnectHost::setStatus(const QString& text)
{
    m_window.SetLinkStatus(text);
}

void RuntimeConnectHost::progressComment(const QString& text)
{
    m_window.ProgressComment(text);
}

void RuntimeConnectHost::reportConnectionState(ConnectionState state)
{
    m_connection.reportConnectionState(state);
}

void RuntimeConnectHost::setBusyCursor(bool busy)
{
    m_parts.setBusyCursor(busy);
}

QString RuntimeConnectHost::entryName() const
{
    return m_parts.entryName();
}

QString RuntimeConnectHost::listenAddressText() const
{
    return m_parts.listenAddress();
}

QString RuntimeConnectHost::listenPortText() const
{
    return m_parts.listenPort();
}

void RuntimeConnectHost::showWarning(const QString& text)
{
    m_window.ShowWarningMessage(text);
}

void RuntimeConnectHost::closeWarning()
{
    m_window.UnloadWarningMessage();
}

QString RuntimeConnectHost::selectUsbPort(int count, const QString& portList, const QString& current)
{
    return m_parts.selectUsbPort(count, portList, current);
}

bool RuntimeConnectHost::installPort(const QString& port, QString& failure)
{
    return m_parts.installPort(port, failure);
}

void RuntimeConnectHost::resetSession()
{
    m_connection.protocol().ResetSession(m_window.language());
}

void RuntimeConnectHost::setSocketInUse(bool inUse)
{
    m_connection.setSocketInUse(inUse);
}

void RuntimeConnectHost::setLastSocketState(int16_t state)
{
    m_connection.setLastSocketState(state);
}

bool RuntimeConnectHost::listen(const QString& address, quint16 port, QString& error)
{
    if (m_connection.tcpclient().listen(address, QString::number(port)))
        return true;
    error = m_connection.tcpclient().errorString();
    return false;
}

void RuntimeConnectHost::setCallerRule(CallerRule rule, const QString& address)
{
    m_connection.tcpclient().setCallerRule(rule, address);
}

void RuntimeConnectHost::setLinkUp(bool up)
{
    m_connection.setLinkUp(up);
}

void RuntimeConnectHost::armFirstAnswerTimer()
{
    m_connection.protocol().ArmFirstAnswerTimer();
}

void RuntimeConnectHost::afterConnectCommands()
{
    m_connection.AfterConnectCommands();
}

// A batch run is ended once, by start-up, after the sequence's final outcome: a retried dial may still bring
// the link up.
void RuntimeConnectHost::closeLink()
{
    m_connection.CloseConnexion(true, TerminalConnection::RunEnd::LeaveToCaller);
    m_connection.setLinkUp(false);
}

} // namespace jvz
