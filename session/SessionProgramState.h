#pragma once

namespace jvz {

struct AppSettings;
struct BatchRun;
struct LinkState;
struct TerminalSession;
struct TerminalIdentity;
class TerminalInfoFields;

// The program-wide state the session reads and writes.
struct SessionProgramState {
    AppSettings& settings;
    BatchRun& batch;
    TerminalSession& session;
    TerminalIdentity& identity;
    TerminalInfoFields& terminalInfo;
    LinkState& link;
};

struct AppState;
// The session's part of the program's state.
SessionProgramState sessionStateOf(AppState& state);

} // namespace jvz
