/*
 * Runs the program's start-up in a fixed order and owns its end. Main resets the defaults and
 * parses the command line, then opens the settings file, loads the language table, reads the
 * options, builds the window and checks the data files. Interactive runs then show the window;
 * batch runs connect to the terminal. Any failing step makes Main call QuitApplication, which
 * writes the result file and either ends at once or lets a batch run's message stand on the end
 * timer. Missing files set StartupFileMissing and raise a dialog only outside batch mode.
 */
#include "Startup.h"

#include "core/AppSettings.h"
#include "core/BatchResultFile.h"
#include "core/BatchRun.h"
#include "core/CaseLookup.h"
#include "core/CommandLine.h"
#include "core/CoreLog.h"
#include "core/MBLanguages.h"
#include "core/MbFileIni.h"
#include "core/Settings.h"
#include "core/TerminalSession.h"
#include "platform/Notifier.h"

#include <QFileInfo>

namespace jvz {

Startup::Startup(StartupState state, StartupHost& host, Notifier& notifier, const QString& executablePath,
                 int quitMessageMs)
    : m_state(state), m_host(host), m_notifier(notifier), m_quitMessageMs(quitMessageMs)
{
    // Example: "/opt/jvz/Jvz.bin" gives the folder "/opt/jvz" and the name "Jvz", the base of the
    // INI and data file names.
    const QFileInfo exe(executablePath);
    m_programFolder = exe.absolutePath();
    m_programName = exe.completeBaseName();
}

void Startup::setStartValues()
{
    AppSettings& s = m_state.settings;
    BatchRun& b = m_state.batch;
    s.gNTProtocol = true;
    s.gDebug = false;
    s.gRemoteDirectory = false;
    s.gProgramFolder = m_programFolder;
    b.gSerialLink = true;
    b.gBatchMode = false;
    b.gShowProgress = true;
    b.gBatchAction = BatchAction::Download;
    b.gResultFile.clear();
    b.gErrorCode = 0;
    b.gErrorText.clear();
}

Startup::Outcome Startup::Main(const QStringList& arguments)
{
    BatchRun& batch = m_state.batch;
    // The defaults go first so that the values the command line gives override them.
    setStartValues();
    InitControlLibrary();
    ParseCommandLine(arguments, batch, m_state.settings);
    qCDebug(jvzCore) << "start-up, batch" << batch.gBatchMode << "code" << batch.gErrorCode;

    // True only when the run reached its normal continuation; every false return leads to
    // QuitApplication below.
    const bool reachedConnect = [&] {
        // The language file is checked only once the settings file opened, since its name comes
        // from the settings.
        if (!OpenSettingsFile() || !CheckLanguageFile())
            return false;
        m_state.language.InitDefaultLanguage(m_programFolder + QLatin1Char('/') + m_state.settings.gLanguageFile,
                                             m_state.userStore);
        // From here QuitApplication may pass the table to WriteBatchResult; before this it passes
        // null and the built-in message is used.
        m_languageLoaded = true;
        // The stop result starts only in batch mode, after the table is loaded so the stop message
        // is translated, at the same path WriteBatchResult will use.
        if (batch.gBatchMode)
            m_stopResult.begin(batch, batchResultPath(batch, m_programFolder),
                               m_state.language.GetGeneralLabel(QStringLiteral("MSG_RunStopped")));
        LoadOptions(m_state.settings, *m_state.settings.gIniFile);
        LoadProtocolSettings(m_state.settings, batch, *m_state.settings.gIniFile);
        m_host.FindModemPorts();
        // Debug marks time the start-up by stage (QT_LOGGING_RULES="jvz.core.debug=true").
        qCDebug(jvzCore) << "stage settings read";
        m_host.mainWindow().init(m_state.language);
        qCDebug(jvzCore) << "stage window built";
        // The return value is not used, but the code reportMissing sets still stops a batch run
        // below.
        CheckBookmarkFile(); // a missing bookmark file only leaves its code
        if (!CheckCatalogExtensionFile())
            return false;
        const bool another = CheckPreviousInstance();
        if (!batch.gBatchMode) {
            if (another)
                return false;
            m_host.mainWindow().showWindow();
            return true;
        }
        // The progress window opens before the code check, so QuitApplication can show a failure's
        // text in it.
        if (batch.gShowProgress)
            m_host.showProgressWindow(QStringLiteral("JVZ Running..."));
        // Any code set so far, by the command line or a missing bookmark file, ends the run before
        // it connects.
        if (batch.gErrorCode != 0)
            return false;
        qCDebug(jvzCore) << "stage start-up checks done";
        // Connecting may set a code of its own; the run continues only if it is still 0.
        m_host.mainWindow().TerminalConnect(false);
        resetSwapBookkeeping(m_state.session);
        return batch.gErrorCode == 0;
    }();

    if (!reachedConnect)
        QuitApplication();
    // Example: a batch run missing its catalogue extension file arms the timer rather than ending,
    // so RunEventLoop is returned and the timer can fire.
    return m_ended ? Outcome::Ended : Outcome::RunEventLoop;
}

void Startup::QuitApplication()
{
    if (m_quitDone)
        return; // one result file per run, whichever path ends it
    m_quitDone = true;
    BatchRun& batch = m_state.batch;
    // A signal that ends the process meanwhile leaves these same bytes; once they are written, none.
    m_stopResult.runWrites(batch);
    WriteBatchResult(batch, m_programFolder, m_languageLoaded ? &m_state.language : nullptr, m_state.writer);
    m_stopResult.forget();
    qCDebug(jvzCore) << "quit with" << batch.gErrorCode << batch.gErrorText;
    // A batch run with a message keeps the process alive for m_quitMessageMs; every other run ends
    // at once.
    if (batch.gBatchMode && !batch.gErrorText.isEmpty()) {
        if (batch.gShowProgress)
            m_host.progressComment(batch.gErrorText);
        m_host.mainWindow().armTimer4(m_quitMessageMs);
        return;
    }
    m_ended = true;
    m_host.endProgram();
}

bool Startup::presentInProgramFolder(const QString& name) const
{
    const QFileInfo info(m_programFolder + QLatin1Char('/') + name);
    // Names starting with a dot count as missing even when such a file exists.
    return info.isFile() && !info.fileName().startsWith(QLatin1Char('.'));
}

void Startup::reportMissing(const QString& message)
{
    m_state.batch.set(BatchCode::StartupFileMissing, message);
    if (!m_state.batch.gBatchMode)
        m_notifier.message(message, m_programName, MessageIcon::Critical, MessageButtons::Ok);
}

bool Startup::OpenSettingsFile()
{
    const QString name = m_programName + QStringLiteral(".ini");
    // The path is stored before the presence check, so the read error below can name it.
    m_state.settings.gIniPath = m_programFolder + QLatin1Char('/') + name;
    if (!presentInProgramFolder(name)) {
        reportMissing(QStringLiteral("file ") + m_programFolder + QLatin1Char('/') + name + QStringLiteral(" missing"));
        return false;
    }
    m_state.settings.gIniFile->Create(m_state.settings.gIniPath);
    // Settings that cannot be read would all take their defaults and the run would talk to the wrong terminal.
    if (!m_state.settings.gIniFile->Readable()) {
        reportMissing(QStringLiteral("file ") + m_state.settings.gIniPath + QStringLiteral(" cannot be read"));
        return false;
    }
    return true;
}

bool Startup::checkDataFile(const char* key, const char* extension, QString& field, const QString& messageWhenMissing)
{
    // The key is read from the "Files" section; when empty, the name falls back to the program
    // name plus the extension, e.g. "Jvz.lng".
    field = m_state.settings.gIniFile->StringGet(QStringLiteral("Files"), QLatin1String(key));
    if (field.isEmpty())
        field = m_programName + QLatin1String(extension);
    // The settings may have been written on a system that ignores letter case.
    const QString found = resolvePathAnyCase(m_programFolder + QLatin1Char('/') + field);
    // Only a match inside the program folder is kept, cut back to a relative name:
    // "/opt/jvz/jvz.LNG" becomes "jvz.LNG".
    if (found.startsWith(m_programFolder + QLatin1Char('/')))
        field = found.mid(m_programFolder.size() + 1);
    if (presentInProgramFolder(field))
        return true;
    // An empty message gives the generic "file … missing" text.
    reportMissing(messageWhenMissing.isEmpty() ? QStringLiteral("file ") + m_programFolder + QLatin1Char('/') + field +
                                                     QStringLiteral(" missing")
                                               : messageWhenMissing);
    return false;
}

bool Startup::CheckLanguageFile()
{
    // No translated message is passed because the language table is not loaded yet at this point.
    return checkDataFile("Language", ".lng", m_state.settings.gLanguageFile, QString());
}

bool Startup::CheckCatalogExtensionFile()
{
    return checkDataFile("CataExt", ".prm", m_state.settings.gCataExtFile,
                         m_state.language.GetGeneralLabel(QStringLiteral("msg_CataExtMissing")));
}

bool Startup::CheckBookmarkFile()
{
    return checkDataFile("Bookmark", ".bmk", m_state.settings.gBookmarkFile,
                         m_state.language.GetGeneralLabel(QStringLiteral("msg_DefaultDirectoryFileMissing")));
}

bool Startup::CheckPreviousInstance()
{
    // Returns true whenever another instance runs; only an interactive run is told so.
    if (!m_host.isAnotherInstanceRunning())
        return false;
    if (!m_state.batch.gBatchMode)
        m_notifier.message(m_programName + QLatin1Char(' ') +
                               m_state.language.GetGeneralLabel(QStringLiteral("msg_AlreadyRunning")),
                           m_programName, MessageIcon::Exclamation, MessageButtons::Ok);
    return true;
}

} // namespace jvz
