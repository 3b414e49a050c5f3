#pragma once

#include <QString>
#include <cstdint>

namespace jvz {

// What the terminal list asks of the session: whether the FTP session can be used, closing it and opening it again
// after the terminal ended it, the end-of-activity message that has the terminal list again, and the catalogue filter
// of the terminal's product. The session implements it.
class TerminalListSession {
public:
    // The FTP session is open and the client still holds its connection (FtpSession::usable).
    virtual bool ftpSessionUsable() const = 0;
    virtual void CloseFtpSession() = 0;
    // The terminal ended the FTP session while the connection stayed up: it can be opened again, as the
    // connection's own FTP step opens it.
    virtual bool canReopenFtpSession() const = 0;
    virtual void ReopenFtpSession() = 0;
    // Ends the running activity with the code, then asks for the activity (0: the session end).
    virtual void SendTerminalMessage(uint8_t endCode, uint8_t activity) = 0;
    // The window's local catalogue filter of the product, at once.
    virtual void showProductFilter(const QString& productCode) = 0;

protected:
    ~TerminalListSession() = default;
};

} // namespace jvz
