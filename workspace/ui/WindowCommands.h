#pragma once

#include "workspace/CommandState.h"
#include "workspace/ui/MainWindowCommands.h"
#include "workspace/ui/MainWindowControls.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <variant>

namespace jvz {

// The main window's command table: the command state, each command's handler, and the actions and icon
// buttons that show them. Every menu item and icon button, and every command a pane asks by its signals, runs
// through run() and its busy check; a pane's own keys (Delete, F5, Return in its list) run the pane's handlers.
// apply() is the one place where the commands' actions and buttons are enabled.
class WindowCommands : public QObject, public MainWindowCommands {
    Q_OBJECT
public:
    // The window's activity choice and current local folder, read where the commands need them.
    WindowCommands(const MainWindowControls& ui, const uint8_t& activityAsked, const QString& currentLocalFolder);

    // Hands a command its handler: the command is then enabled whenever its state allows, and the handler never
    // runs while the window is busy.
    void wireCommand(Command command, std::function<void()> handler) override;
    // Runs the command's handler as its menu item or button would (nothing when disabled or busy).
    void run(Command command);
    CommandState& state() { return m_state; }
    // Switches a command's own state (the terminal list standing, the pack list holding files, a command the
    // window starts without) and applies it.
    void switchCommand(Command command, bool on) override;
    // Applies the command state to every action: the one place where actions are enabled.
    void apply();

    void RefreshTransferCommands(bool enable) override;
    void DisableDownloadCommand();
    void DisableUploadCommand() override;
    void RefreshUploadCommand();
    void EnableTerminalInfoCommand() override;
    void DisableTerminalInfoCommand() override;
    bool DownloadEnabled() const override { return m_state.DownloadEnabled(); }
    // The FTP session usable, as its holder reports it (followFtpSessionUsable).
    bool FtpSessionOpen() const override { return m_state.ftpSessionOpen(); }

    // A state the session reported: the command state follows it.
    using SessionStateReport = std::variant<ConnectionState, FtpSessionState>;
    void followSessionState(SessionStateReport state);
    // The FTP session's holder says whether the session can be used (FtpSession::usableChanged).
    void followFtpSessionUsable(bool usable);

    // An icon button's state: the connect and disconnect buttons take both values into the command state; the
    // others only show pressed, their enabled state staying their command's. A click runs the button's command.
    void SetIconButton(IconButton button, bool enabled, bool pressed);
    void TLB_Icon_ButtonClick(IconButton button);

    // Busy: a command or nested wait runs (BusyScope); every command is refused meanwhile.
    bool isBusy() const override { return m_busyDepth > 0; }
    void setBusy(bool entering);
    // The lists and the tree accept drops as the command state allows.
    void applyDrops();

    uint8_t activityAsked() const override { return m_activityAsked; }
    const QString& currentLocalFolder() const override { return m_currentLocalFolder; }

signals:
    // The busy state changed.
    void busyChanged(bool busy);
    // The FTP session the commands follow opened or closed (seen when the state is applied): what the
    // selections offer is worked out again.
    void ftpSessionOpenChanged(bool open);

private:
    const MainWindowControls& m_ui;
    const uint8_t& m_activityAsked;
    const QString& m_currentLocalFolder;
    CommandState m_state;
    std::array<std::function<void()>, kCommandCount> m_handlers;
    int m_busyDepth = 0;
    bool m_appliedFtpSessionOpen = false;
};

// Marks the window busy while a nested wait runs (a transfer, a companion run): every command is refused and
// the window does not close until the last scope ends.
class BusyScope {
public:
    explicit BusyScope(WindowCommands& commands);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    WindowCommands& m_commands;
};

} // namespace jvz
