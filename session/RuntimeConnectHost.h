#pragma once

// The connect sequence over the terminal connection and the window it drives.

#include "core/RequiredHook.h"
#include "session/ConnectSequence.h"

#include <QString>
#include <functional>

namespace jvz {

class TerminalConnection;
class SessionWindow;

// What the sequence needs of the main window beyond what the session already reaches; each host gives all.
struct ConnectWindowHooks {
    Required<void()> clearTrace;
    Required<QString()> entryName;     // Combo_DefaultConnection
    Required<QString()> listenAddress; // TXT_IP: the session socket's address
    Required<QString()> listenPort;    // TXT_Port: the session socket's port
    Required<void(bool)> setBusyCursor;
    // The USB selection window, modal; empty when cancelled.
    Required<QString(int count, const QString& list, const QString& current)> selectUsbPort;
    // The port installer window; true when the port is ready, else failure tells why.
    Required<bool(const QString& port, QString& failure)> installPort;
};

class RuntimeConnectHost : public ConnectHost {
public:
    RuntimeConnectHost(SessionWindow& window, TerminalConnection& connection, ConnectWindowHooks parts);

    void setTerminalFolder(const QString& folder) override;
    void clearTrace() override;
    void trace(const QString& line) override;
    void setStatus(const QString& text) override;
    void progressComment(const QString& text) override;
    void reportConnectionState(ConnectionState state) override;
    void setBusyCursor(bool busy) override;
    QString entryName() const override;
    QString listenAddressText() const override;
    QString listenPortText() const override;
    void showWarning(const QString& text) override;
    void closeWarning() override;
    QString selectUsbPort(int count, const QString& portList, const QString& current) override;
    bool installPort(const QString& port, QString& failure) override;
    void resetSession() override;
    bool listen(const QString& address, quint16 port, QString& error) override;
    void setCallerRule(CallerRule rule, const QString& address) override;
    void dialling() override;
    void linkEstablished() override;
    void armFirstAnswerTimer() override;
    void afterConnectCommands() override;
    void closeLink() override;

private:
    SessionWindow& m_window;
    TerminalConnection& m_connection;
    ConnectWindowHooks m_parts;
};

} // namespace jvz
