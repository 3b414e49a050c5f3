/*
 * Adapts the connect sequence's host calls to the running program by forwarding each one
 * unchanged. Window texts, traces, status and warning boxes go to the session window. Listening,
 * the dial and link steps and the close go to the terminal connection. Entry name, listen fields,
 * busy cursor, USB choice and port installer go to the window hooks. The host keeps no state of
 * its own.
 */
#include "RuntimeConnectHost.h"

#include "session/SessionWindow.h"
#include "session/TerminalConnection.h"

namespace jvz {

// The window and connection are held by reference and must outlive the host; the hooks are moved
// in and owned here.
RuntimeConnectHost::RuntimeConnectHost(SessionWindow& window, TerminalConnection& connection, ConnectWindowHooks parts)
    : m_window(window), m_connection(connection), m_parts(std::move(parts))
{
}

void RuntimeConnectHost::setTerminalFolder(const QString& folder)
{
    // Written through the window's reference, so the next FTP open changes into this folder; an
    // empty one is taken there as the root.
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
    // The address and port come back as the fields' raw text; parsing them is left to the caller.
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
    m_connection.resetSession();
}

bool RuntimeConnectHost::listen(const QString& address, quint16 port, QString& error)
{
    return m_connection.listen(address, port, error);
}

void RuntimeConnectHost::setCallerRule(CallerRule rule, const QString& address)
{
    m_connection.setCallerRule(rule, address);
}

void RuntimeConnectHost::dialling()
{
    m_connection.dialling();
}

void RuntimeConnectHost::linkEstablished()
{
    m_connection.linkEstablished();
}

void RuntimeConnectHost::armFirstAnswerTimer()
{
    m_connection.armFirstAnswerTimer();
}

void RuntimeConnectHost::afterConnectCommands()
{
    m_connection.AfterConnectCommands();
}

// A batch run is ended once, by start-up, after the sequence's final outcome: a retried dial may still bring
// the link up.
void RuntimeConnectHost::closeLink()
{
    m_connection.closeLink();
}

} // namespace jvz
