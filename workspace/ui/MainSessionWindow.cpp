/*
 * Adapts the main window's controls, status bars, trace box and settings to the SessionWindow
 * interface that the session runtime calls. Most methods forward to one held part: the controls,
 * status bars, trace box or commands, or one of the two hooks given at construction. The warning
 * form is created on first use and held through a QPointer, so it reads as null once it is
 * destroyed elsewhere. Credentials come from the connection text boxes, and fall back to the
 * settings when a box was never built.
 */
#include "MainSessionWindow.h"

#include "core/AppSettings.h"
#include "core/BatchRun.h"
#include "core/TerminalSession.h"
#include "core/ui/FrmWarningMsg.h"
#include "workspace/ui/MainWindowCommands.h"
#include "workspace/ui/MainWindowControls.h"
#include "workspace/ui/StatusPanels.h"
#include "workspace/ui/TraceBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QStatusBar>

namespace jvz {

MainSessionWindow::MainSessionWindow(MainSessionWindowControls view, AppSettings& settings, BatchRun& batch,
                                     TerminalSession& session, MainSessionWindowHooks parts)
    : m_view(view), m_settings(settings), m_batch(batch), m_session(session), m_parts(std::move(parts))
{
}

MainSessionWindow::~MainSessionWindow()
{
    // The QPointer is null if the form is already gone, and deleting null does nothing, so this
    // never deletes twice.
    delete m_warning.data();
}

const MBLanguages& MainSessionWindow::language() const
{
    return m_view.language;
}

void MainSessionWindow::AddTrace(const QString& line)
{
    m_view.trace.add(line);
}

void MainSessionWindow::SetLinkStatus(const QString& text)
{
    m_view.statusBars.SetStatusPanel(StatusPanel::LinkState, text);
}

void MainSessionWindow::ProgressComment(const QString& text)
{
    m_parts.progressComment(text);
}

QString& MainSessionWindow::CurrentTerminalDir()
{
    return m_session.currentTerminalDir;
}

void MainSessionWindow::HideStatusBar1()
{
    if (QWidget* bar = m_view.controls.statusBar1)
        bar->hide();
}

void MainSessionWindow::SetStatusBar4(const QString& text)
{
    m_view.statusBars.SetStatusBar4(text);
}

void MainSessionWindow::ResetMousePointer()
{
    // Override cursors stack, so restoring until none is left clears every level that was pushed,
    // however many waits were nested.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void MainSessionWindow::ShowWarningMessage(const QString& text, int32_t flashingMs, int32_t displayingMs)
{
    // The form is made on the first warning and reused after that; each call re-inits it with the
    // new text and timings.
    if (!m_warning)
        m_warning = new FrmWarningMsg([this] { return m_batch.gBatchMode; });
    m_warning->init(m_view.language, text, flashingMs, displayingMs);
    m_warning->show();
    m_warning->repaint();
}

void MainSessionWindow::UnloadWarningMessage()
{
    // The call does nothing when no form was ever made or the form is already hidden.
    if (m_warning && m_warning->isVisible())
        m_warning->frmUnload();
}

QString MainSessionWindow::lineText(const QLineEdit* box, const QString& fallback)
{
    // A control that was not built falls back to the setting; for example, a null txtIp gives
    // gIpLocalAddress.
    return box ? box->text() : fallback;
}

FtpCredentials MainSessionWindow::credentials() const
{
    const MainWindowControls& ui = m_view.controls;
    return {lineText(ui.txtIp, m_settings.gIpLocalAddress), lineText(ui.txtLogin, m_settings.gFtpUserName),
            lineText(ui.txtPassword, m_settings.gFtpPassword)};
}

QString MainSessionWindow::PhonebookPort() const
{
    return m_parts.phonebookPort();
}

uint8_t MainSessionWindow::ActivityAsked() const
{
    return m_view.commands.activityAsked();
}

} // namespace jvz
