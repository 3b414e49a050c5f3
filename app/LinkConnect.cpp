/*
 * Wires the connect sequence to the program's private phonebook, the USB port list, the port
 * checks and the dial-up functions. Whatever depends on a window arrives as hooks, which a
 * RuntimeConnectHost wraps for the sequence. phonebookPort builds a fresh phonebook on each call
 * to read the port.
 */
#include "LinkConnect.h"

#include "core/AppState.h"

namespace jvz {

QString phonebookPort(const AppState& state, SerialPortInventory& ports)
{
    return PrivatePhonebook(state.settings.gProgramFolder, ports).GetPhonebookPort();
}

// m_phonebookConnect takes m_phonebook by reference, together with the address of the program-wide
// modem port list, so m_phonebook is declared first. The sequence holds a reference to m_host, so
// m_host is created before it and, being declared earlier, is destroyed after it.
LinkConnect::LinkConnect(AppState& state, SessionWindow& window, TerminalConnection& connection,
                         ConnectWindowHooks parts, MBLanguages& language, Notifier& notifier, RasFunctions& ras,
                         SerialPortInventory& ports, PortCheckSystem& portCheck)
    : m_phonebook(state.settings.gProgramFolder, ports), m_phonebookConnect(m_phonebook, &state.link.gModemPorts),
      m_usb(state.settings.gProgramFolder), m_portCheck(portCheck)
{
    m_host = std::make_unique<RuntimeConnectHost>(window, connection, std::move(parts));
    m_sequence = std::make_unique<ConnectSequence>(ConnectSequenceServices{.settings = state.settings,
                                                                           .batch = state.batch,
                                                                           .language = language,
                                                                           .notifier = notifier,
                                                                           .host = *m_host,
                                                                           .phonebook = m_phonebookConnect,
                                                                           .usb = m_usb,
                                                                           .ras = ras,
                                                                           .launchRoute = detachedRouteLauncher()});
}

LinkConnect::~LinkConnect() = default;

} // namespace jvz
