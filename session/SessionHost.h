#pragma once

#include <QString>
#include <cstdint>

namespace jvz {

class TerminalInfoFields;

// What the session protocol (SockProcessing) needs of the connection that owns the socket: its answer timer,
// the trace, the store of the terminal's identity and the user's choices. TerminalConnection is it in
// production; tests plug a recorder.
class SessionHost {
public:
    virtual ~SessionHost() = default;

    // Stops the answer timer, then, when active, starts it with the interval.
    virtual void ActivTempoRespSocket(bool active, int intervalMs) = 0;
    // One line for the trace box.
    virtual void trace(const QString& line) = 0;
    // The terminal authorised the activity (the disconnect can be asked from here on).
    virtual void activityAuthorised() = 0;
    // The identified terminal's product code, for the window's local catalogue filter; called outside batch
    // runs only.
    virtual void SeeProductCode(const QString& productCode) = 0;
    // Where each identification's fields go (the terminal-information window's store).
    virtual TerminalInfoFields& terminalInfo() = 0;

    // The activity chosen in the Activity menu (wire code 1-3).
    virtual uint8_t activityAsked() const = 0;
    virtual bool batchMode() const = 0;
};

} // namespace jvz
