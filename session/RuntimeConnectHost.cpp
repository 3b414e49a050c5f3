#include "RuntimeConnectHost.h"

#include "core/MBLanguages.h"
#include "session/SessionRuntime.h"
#include "session/SessionTransport.h"
#include "session/SessionWindow.h"

namespace jvz {

RuntimeConnectHost::RuntimeConnectHost(SessionWindow& window, SessionRuntime& runtime, ConnectWindowHooks parts)
    : m_window(window), m_runtime(runtime), m_parts(std::move(parts))
{
    SessionTransport& transport = m_runtime.tcpclient();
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
    m_runtime.reportConnectionState(state);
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
    m_runtime.protocol().ResetSession(m_window.language());
}

void RuntimeConnectHost::setSocketInUse(bool inUse)
{
    m_runtime.vars.SocketActive = inUse;
}

void RuntimeConnectHost::setLastSocketState(int16_t state)
{
    m_runtime.vars.LastSocketState = state;
}

bool RuntimeConnectHost::listen(const QString& address, quint16 port, QString& error)
{
    if (m_runtime.tcpclient().listen(address, QString::number(port)))
        return true;
    error = m_runtime.tcpclient().errorString();
    return false;
}

void RuntimeConnectHost::setCallerRule(CallerRule rule, const QString& address)
{
    m_runtime.tcpclient().setCallerRule(rule, address);
}

void RuntimeConnectHost::setLinkUp(bool up)
{
    m_runtime.vars.LinkUp = up;
}

void RuntimeConnectHost::armFirstAnswerTimer()
{
    m_runtime.protocol().ArmFirstAnswerTimer();
}

void RuntimeConnectHost::afterConnectCommands()
{
    m_runtime.AfterConnectCommands();
}

// A batch run is ended once, by start-up, after the sequence's final outcome: a retried dial may still bring
// the link up.
void RuntimeConnectHost::closeLink()
{
    m_runtime.CloseConnexion(true, SessionRuntime::RunEnd::LeaveToCaller);
    m_runtime.vars.LinkUp = false;
}

} // namespace jvz
