/*
 * Backs the windowless main window of a batch run. init copies the texts, creates the needed
 * folders, and picks the dial entry and the activity. The session and the transfers then call the
 * interface methods. Trace lines and warnings go to the "jvz.trace" logging category, and requests
 * to connect, end or read the phonebook port go through the host's hooks. The end-of-run timer is
 * a single-shot QTimer created when it is first armed.
 */
#include "BatchWindow.h"

#include "core/AppSettings.h"
#include "core/BatchRun.h"
#include "core/PerUserFolder.h"
#include "core/ProgramInfo.h"
#include "platform/Notifier.h"
#include "session/ConnectionList.h"
#include "session/FtpSession.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

// The category is enabled from info level, while AddTrace writes at debug level. Trace lines
// therefore appear only when the logging rules turn on debug output for "jvz.trace".
Q_LOGGING_CATEGORY(lcBatchTrace, "jvz.trace", QtInfoMsg)

namespace jvz {

BatchWindow::BatchWindow(AppSettings& settings, BatchRun& batch, Notifier& notifier, RasFunctions& ras, Hooks hooks)
    : m_settings(settings), m_batch(batch), m_notifier(notifier), m_ras(ras), m_hooks(std::move(hooks))
{
}

BatchWindow::~BatchWindow()
{
    // The timer has no parent, so it is deleted here. If the timer was never armed, this deletes a
    // null pointer, which does nothing.
    delete m_timer4;
}

// What loading and initialising the main window leave behind for a run: the window's texts, the folders the
// link and the transfers use, the entry the run dials and the activity asked.
void BatchWindow::init(const MBLanguages& language)
{
    m_language.Copy(language);
    m_language.SetCurrentSection(QStringLiteral("frmMainJVZ"));
    makeFolders();
    m_entryName = unattendedConnectionEntry(m_ras, m_language, m_settings.gConnectionName, m_batch);
    // Activities 2 and 3 are kept as asked. Any other value, 0 for instance, becomes 1.
    m_activity = m_batch.gActivity == 2 || m_batch.gActivity == 3 ? m_batch.gActivity : 1;
}

void BatchWindow::makeFolders()
{
    QStringList notCreated;
    const auto make = [&notCreated](const QString& path) {
        // A path that is already a directory counts as made. Otherwise mkpath also creates any
        // missing parents, and only a failed path is listed, in native separators.
        if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
            notCreated.append(QDir::toNativeSeparators(path));
    };
    // With no program folder set, the ras subfolder is skipped. The temporary folder is always
    // attempted.
    if (!m_settings.gProgramFolder.isEmpty())
        make(m_settings.gProgramFolder + QStringLiteral("/ras"));
    make(GetAppTempDir());
    if (notCreated.isEmpty())
        return;
    const QString text = m_language.GetFormLabel(QStringLiteral("MSG_FolderNotCreated")) + QStringLiteral(": ") +
                         notCreated.join(QStringLiteral(", "));
    AddTrace(text);
    // The message goes both to the trace and to the notifier, and init carries on either way.
    m_notifier.message(text, QLatin1String(kProgramTitle), MessageIcon::Exclamation, MessageButtons::Ok);
}

void BatchWindow::TerminalConnect(bool modemSetupDone)
{
    m_hooks.connect(modemSetupDone);
}

void BatchWindow::armTimer4(int intervalMs)
{
    if (!m_timer4) {
        m_timer4 = new QTimer;
        m_timer4->setSingleShot(true);
        // The timer is created once. Arming it again restarts the same single-shot timer, so only
        // the latest interval counts.
        QObject::connect(m_timer4, &QTimer::timeout, [this] { m_hooks.endProgram(); });
    }
    m_timer4->start(intervalMs);
}

void BatchWindow::AddTrace(const QString& line)
{
    qCDebug(lcBatchTrace).noquote() << line;
}

// Without a window, the flashing and display times have no use, so the warning becomes a trace
// line.
void BatchWindow::ShowWarningMessage(const QString& text, int32_t, int32_t)
{
    AddTrace(text);
}

FtpCredentials BatchWindow::credentials() const
{
    return {m_settings.gIpLocalAddress, m_settings.gFtpUserName, m_settings.gFtpPassword};
}

QString BatchWindow::PhonebookPort() const
{
    return m_hooks.phonebookPort();
}

void BatchWindow::ReportFtpError(uint32_t error, const QString& operation, const QString& remark)
{
    // Errors reported before setFtpSession are dropped.
    if (m_ftpSession)
        m_ftpSession->wininet().ReportFtpError(error, operation, m_language, remark);
}

} // namespace jvz
