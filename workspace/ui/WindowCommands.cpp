/*
 * Keeps the main window's actions in step with CommandState. Each setter changes the state and
 * then calls apply(). apply() enables the actions, icon buttons and catalogue menu, and emits
 * ftpSessionOpenChanged when the session state has changed. Triggered actions and icon-bar clicks
 * go through run(), which checks the busy state and the command's enablement before calling the
 * wired handler. BusyScope counts nested busy periods so that busyChanged fires only when the
 * first one starts and the last one ends.
 */
#include "WindowCommands.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>

namespace jvz {

// Paired with the destructor: nested scopes raise the depth, and the window leaves busy only when
// the outermost scope ends.
BusyScope::BusyScope(WindowCommands& commands) : m_commands(commands)
{
    m_commands.setBusy(true);
}

BusyScope::~BusyScope()
{
    m_commands.setBusy(false);
}

WindowCommands::WindowCommands(const MainWindowControls& ui, const uint8_t& activityAsked,
                               const QString& currentLocalFolder)
    : m_ui(ui), m_activityAsked(activityAsked), m_currentLocalFolder(currentLocalFolder)
{
    for (int i = 0; i < kCommandCount; ++i) {
        const auto command = static_cast<Command>(i);
        QAction* a = m_ui.action(command);
        // The icon bar's buttons run through TLB_Icon_ButtonClick.
        if (!a || command == Command::IconConnect || command == Command::IconDisconnect)
            continue;
        // The command is captured by value, so each action runs its own command.
        connect(a, &QAction::triggered, this, [this, command] { run(command); });
    }
    // A click toggles the connect and disconnect buttons: what they show stays the command state's.
    for (const IconButtonRow& b : kIconButtons)
        if (b.ownCommand)
            connect(m_ui.iconButton(b.button), &QAction::toggled, this,
                    [this, command = b.command](bool on) { m_state.setPressed(command, on); });
    // Any triggered icon-bar action is matched against kIconButtons; an action not in the table
    // does nothing.
    connect(m_ui.tlbIcon, &QToolBar::actionTriggered, this, [this](QAction* a) {
        for (const IconButtonRow& b : kIconButtons)
            if (m_ui.iconButton(b.button) == a)
                TLB_Icon_ButtonClick(b.button);
    });
}

void WindowCommands::wireCommand(Command command, std::function<void()> handler)
{
    // Wiring an empty function unwires the command: setWired(false) leaves it disabled.
    m_handlers[static_cast<int>(command)] = std::move(handler);
    m_state.setWired(command, static_cast<bool>(m_handlers[static_cast<int>(command)]));
    apply();
}

void WindowCommands::run(Command command)
{
    // A shown action's state is the command state applied, and what the user sees; a hidden action reads as
    // disabled, so the command state decides for it.
    const QAction* a = m_ui.action(command);
    // For example, a visible action that is greyed out refuses even if the state has since
    // changed; a hidden action goes by m_state.enabled().
    const bool enabled = a && a->isVisible() ? a->isEnabled() : m_state.enabled(command);
    // Quit is the only command let through while busy.
    if ((isBusy() && command != Command::Quit) || !enabled)
        return;
    if (const auto& handler = m_handlers[static_cast<int>(command)])
        handler();
}

void WindowCommands::switchCommand(Command command, bool on)
{
    m_state.setSwitched(command, on);
    apply();
}

void WindowCommands::apply()
{
    m_state.setActivity(m_activityAsked);
    for (int i = 0; i < kCommandCount; ++i)
        if (QAction* a = m_ui.actions[i])
            a->setEnabled(m_state.enabled(static_cast<Command>(i)));
    // The icon bar's terminal commands follow their menu items; the connect and disconnect show pressed.
    for (const IconButtonRow& b : kIconButtons) {
        if (b.ownCommand)
            m_ui.iconButton(b.button)->setChecked(m_state.pressed(b.command));
        else
            m_ui.iconButton(b.button)->setEnabled(m_state.enabled(b.command));
    }
    m_ui.mnuCatalog->setEnabled(m_state.catalogueMenuEnabled());
    // The signal fires only when the applied value differs from the last one, not on every apply.
    // It starts false, so the first open emits true.
    if (m_appliedFtpSessionOpen != m_state.ftpSessionOpen()) {
        m_appliedFtpSessionOpen = m_state.ftpSessionOpen();
        emit ftpSessionOpenChanged(m_appliedFtpSessionOpen);
    }
}

void WindowCommands::setBusy(bool entering)
{
    const bool was = m_busyDepth > 0;
    m_busyDepth += entering ? 1 : -1;
    // An unmatched exit is clamped at zero rather than going negative, so a later entry still
    // marks the window busy.
    if (m_busyDepth < 0)
        m_busyDepth = 0;
    m_state.setBusy(m_busyDepth > 0);
    apply();
    // Depth 1 to 2 emits nothing, while 1 to 0 emits busyChanged(false); apply() runs on every
    // call either way.
    if (was != (m_busyDepth > 0))
        emit busyChanged(m_busyDepth > 0);
}

void WindowCommands::RefreshTransferCommands(bool enable)
{
    // The activity choice is read again before the transfer commands are worked out, so they see
    // the window's current choice.
    m_state.setActivity(m_activityAsked);
    m_state.RefreshTransferCommands(enable);
    applyDrops();
    apply();
}

// Only these two switches change what the lists and the tree accept; focus changes leave it.
void WindowCommands::applyDrops()
{
    // All three views take the same setting from the state.
    for (QTreeView* view : {m_ui.listView1, m_ui.listView2, m_ui.treeView1})
        view->setAcceptDrops(m_state.dropsAccepted());
}

void WindowCommands::DisableDownloadCommand()
{
    m_state.DisableDownloadCommand();
    apply();
}

void WindowCommands::DisableUploadCommand()
{
    m_state.DisableUploadCommand();
    apply();
}

void WindowCommands::RefreshUploadCommand()
{
    m_state.RefreshUploadCommand();
    // While the session is open, both lists accept drops here directly, and the tree is left as it
    // was; apply() does not touch drops.
    if (m_state.ftpSessionOpen()) {
        m_ui.listView1->setAcceptDrops(true);
        m_ui.listView2->setAcceptDrops(true);
    }
    apply();
}

void WindowCommands::EnableTerminalInfoCommand()
{
    m_state.EnableTerminalInfoCommand();
    apply();
}

void WindowCommands::DisableTerminalInfoCommand()
{
    m_state.DisableTerminalInfoCommand();
    apply();
}

void WindowCommands::followFtpSessionUsable(bool usable)
{
    m_state.setFtpSessionOpen(usable);
    apply();
}

void WindowCommands::followSessionState(SessionStateReport state)
{
    m_state.setActivity(m_activityAsked);
    // std::visit passes whichever alternative the variant holds to the matching follow overload.
    std::visit([this](auto s) { m_state.follow(s); }, state);
    // Closing the FTP session refreshes the transfer commands: the lists and the tree refuse drops again.
    if (state == SessionStateReport{FtpSessionState::Closed})
        applyDrops();
    apply();
}

void WindowCommands::TLB_Icon_ButtonClick(IconButton button)
{
    run(iconButtonRow(button).command);
}

void WindowCommands::SetIconButton(IconButton button, bool enabled, bool pressed)
{
    const IconButtonRow& b = iconButtonRow(button);
    // Connect and disconnect keep both values in the state. For the other buttons, only checked is
    // set here, the enabled argument goes unused, and apply() then sets their enabled state from
    // their command.
    if (b.ownCommand) {
        m_state.setSwitched(b.command, enabled);
        m_state.setPressed(b.command, pressed);
    } else {
        m_ui.iconButton(button)->setChecked(pressed);
    }
    apply();
}

} // namespace jvz
