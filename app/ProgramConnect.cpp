/*
 * Supplies the windowed program's connect sequence with its window parts. The hooks read the main
 * window's connection bar, clear its trace box and set the wait cursor, while the USB choice and
 * the port installation open dialogs. It owns a LinkConnect built with these parts and an
 * OwnedNotifier over the main window. Both dialogs are created on first use and reused afterwards.
 */
#include "ProgramConnect.h"

#include "core/AppState.h"
#include "session/SessionWindow.h"
#include "session/TerminalConnection.h"
#include "session/ui/FrmConfigComModem.h"
#include "session/ui/frmUsbSelection.h"
#include "workspace/ui/frmMainJVZ.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>

namespace jvz {

ProgramConnect::ProgramConnect(AppState& state, frmMainJVZ& window, SessionWindow& sessionWindow,
                               TerminalConnection& connection, Notifier& notifier, RasFunctions& ras,
                               SerialPortInventory& ports, PortCheckSystem& portCheck)
    : m_window(window), m_sessionWindow(sessionWindow), m_boxes(notifier, &window)
{
    // The hooks from windowParts capture this, and they stay valid because this object owns
    // m_link, which holds them.
    m_link = std::make_unique<LinkConnect>(state, sessionWindow, connection, windowParts(), window.language(), m_boxes,
                                           ras, ports, portCheck);
}

ProgramConnect::~ProgramConnect() = default;

void ProgramConnect::TerminalConnect(bool modemSetupDone)
{
    m_link->TerminalConnect(modemSetupDone);
}

ConnectWindowHooks ProgramConnect::windowParts()
{
    return {.clearTrace = [this] { m_window.traceBox().clear(); },
            .entryName = [this] { return m_window.controls().comboDefaultConnection->currentText(); },
            // The session socket listens where the connection bar says: its port may have been typed anew.
            .listenAddress = [this] { return m_window.controls().txtIp->text(); },
            .listenPort = [this] { return m_window.controls().txtPort->text(); },
            .setBusyCursor =
                [this](bool busy) {
                    // The wait cursor is pushed only when no override cursor is set, so repeated
                    // busy calls do not stack overrides. Ending busy is left to the session
                    // window's ResetMousePointer.
                    if (busy && !QApplication::overrideCursor())
                        QApplication::setOverrideCursor(Qt::WaitCursor);
                    else if (!busy)
                        m_sessionWindow.ResetMousePointer();
                },
            .selectUsbPort = [this](int count, const QString& list,
                                    const QString& current) { return selectUsbPort(count, list, current); },
            .installPort = [this](const QString& port, QString& failure) { return installPort(port, failure); }};
}

QString ProgramConnect::selectUsbPort(int count, const QString& list, const QString& current)
{
    // The QPointer turns null if the main window deletes the dialog, and then a new dialog is
    // made.
    if (!m_usbSelection)
        m_usbSelection = new frmUsbSelection(&m_window);
    m_usbSelection->init(count, list, current);
    // exec blocks until the user closes the dialog. The port returned is whatever SelectedPort
    // holds at that moment.
    m_usbSelection->exec();
    return m_usbSelection->SelectedPort;
}

FrmConfigComModem& ProgramConnect::portInstaller()
{
    if (!m_portInstaller) {
        // Its first use gives it the main window as owner.
        m_portInstaller = new FrmConfigComModem(m_link->portCheckSystem());
        m_portInstaller->setTrace([this](const QString& line) { m_window.traceBox().add(line); });
    }
    // The texts are loaded again on each use, so the dialog follows the main window's current
    // language.
    m_portInstaller->InitLanguage(m_window.language());
    return *m_portInstaller;
}

bool ProgramConnect::installPort(const QString& port, QString& failure)
{
    FrmConfigComModem& w = portInstaller();
    const bool ready = w.InstallPort(port, &m_window);
    // failure is overwritten on every call, after a success too, with the dialog's failureText.
    failure = w.failureText();
    return ready;
}

bool ProgramConnect::checkPort(const QString& port)
{
    return portInstaller().CheckPort(port, &m_window);
}

} // namespace jvz
