/*
 * Routes the catalogue transfers' reports into the main window. Status text goes to the link-state
 * panel of the second status bar, and trace lines go to the trace box. FTP errors go to the
 * session's Wininet report in the window's language. The copy progress window and its progress
 * wrapper are built on the first request and handed out again after that.
 */
#include "MainWindowTransferHost.h"

#include "core/AppSettings.h"
#include "core/ui/frmAnimCopie.h"
#include "session/Wininet.h"
#include "terminal_files/ui/AnimCopieProgress.h"
#include "workspace/ui/MainWindowControls.h"
#include "workspace/ui/StatusPanels.h"
#include "workspace/ui/TraceBox.h"

#include <QLabel>

namespace jvz {

MainWindowTransferHost::MainWindowTransferHost(TransferHostControls view, Wininet& wininet, Notifier& notifier,
                                               const AppSettings& settings, const BatchRun& batch)
    : m_view(view), m_wininet(wininet), m_notifier(notifier), m_settings(settings), m_batch(batch)
{
}

MainWindowTransferHost::~MainWindowTransferHost() = default;

void MainWindowTransferHost::setTransferStatus(const QString& text)
{
    // StatusPanel values count from one while bar2Panels is indexed from zero, hence the minus
    // one; at() throws if the panel lies past the end.
    m_view.controls.bar2Panels.at(static_cast<size_t>(StatusPanel::LinkState) - 1)->setText(text);
}

void MainWindowTransferHost::trace(const QString& line)
{
    m_view.trace.add(line);
}

void MainWindowTransferHost::ReportFtpError(uint32_t error, const QString& operation, const QString& remark)
{
    m_wininet.ReportFtpError(error, operation, m_view.language, remark);
}

TransferProgress* MainWindowTransferHost::progressWindow()
{
    // QPointer turns null if the owner destroys the window, so a later call builds a new window
    // and replaces the progress wrapper along with it.
    if (!m_copyWindow) {
        m_copyWindow = new frmAnimCopie(m_notifier, m_settings.gProgramFolder, &m_view.owner);
        // Though parented to the owner, the window shows as a top-level window of its own.
        m_copyWindow->setWindowFlag(Qt::Window);
        // In batch mode a cancel takes effect at once; otherwise the user confirms it.
        m_progress = std::make_unique<AnimCopieProgress>(*m_copyWindow, m_batch.gBatchMode
                                                                            ? AnimCopieProgress::CancelMode::Immediate
                                                                            : AnimCopieProgress::CancelMode::Confirm);
    }
    return m_progress.get();
}

} // namespace jvz
