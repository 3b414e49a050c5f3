#pragma once

// The terminal explorer placed in the main window: the terminal pane's controller on the window's own
// ListView2, Combo3, Toolbar3 and StatusBar4, and the interactive transfer commands on the window's actions.
// It reads the window through its controls and commands, and says what happened through its signals, which the
// assembly connects.

#include "terminal_files/TransferContext.h"
#include "terminal_files/ui/TerminalExplorerView.h"
#include "workspace/CommandState.h"
#include "workspace/ui/MainWindowTransferHost.h"

#include <QObject>
#include <memory>

class QWidget;

namespace jvz {

struct MainWindowControls;
struct SessionProgramState;
class FtpClient;
class MBLanguages;
class MainWindowCommands;
class Notifier;
class TerminalListSession;
class TraceBox;
class Wininet;

// The main window's parts the pane works on.
struct TerminalPaneControls {
    QWidget& window; // owns the pane's windows (the copy progress window)
    const MainWindowControls& controls;
    TraceBox& trace;
    const MBLanguages& language;
    MainWindowCommands& commands;
};

class TerminalPane : public QObject {
    Q_OBJECT
public:
    // session: what the terminal list asks of the session.
    TerminalPane(TerminalPaneControls window, const SessionProgramState& state, TerminalListSession& session,
                 Notifier& notifier, FtpClient& ftp, Wininet& wininet);
    ~TerminalPane() override;

    TerminalExplorerView& view() { return *m_view; }
    TransferContext& context() { return m_context; }

    // One of the context menu's commands, on the terminal list that has the focus.
    void runListCommand(Command command);

private:
    void showAllLocalFiles();

    TerminalPaneControls m_window;
    MainWindowTransferHost m_host;
    TransferContext m_context;
    std::unique_ptr<TerminalExplorerView> m_view;
};

} // namespace jvz
