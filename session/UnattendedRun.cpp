/*
 * Runs the unattended action of a batch run over a TerminalConnection and ends the program when
 * the connection closes. The connection's actionDue signal leads to the batch action (download,
 * delete or upload), then to the connection's disconnect. The connectionClosed signal with
 * RunEnd::Quit leads to a single quit. A stop signal records the run's code, text and message
 * before anything else can change them, and hands the connection Stop with m_inAction. m_quitDone
 * and m_stop.asked keep both the quit and the stop to one pass each.
 */
#include "session/UnattendedRun.h"

#include "core/BatchResultFile.h"
#include "core/BatchRun.h"
#include "core/ProgramEnd.h"
#include "core/StopResultFile.h"
#include "session/BatchActions.h"
#include "session/SessionLog.h"

#include <QTimer>
#include <exception>

namespace jvz {

UnattendedRun::UnattendedRun(TerminalConnection& connection, SessionWindow& window, BatchRun& batch,
                             BatchActions& actions, ProgramEnd& programEnd, StopResultFile* stopResult, QObject* parent)
    : QObject(parent), m_connection(connection), m_status(window, batch), m_batch(batch), m_actions(actions),
      m_programEnd(programEnd), m_stopResult(stopResult)
{
    setObjectName(QStringLiteral("UnattendedRun"));
    connect(&connection, &TerminalConnection::actionDue, this, &UnattendedRun::actionDue);
    connect(&connection, &TerminalConnection::connectionClosed, this, &UnattendedRun::connectionClosed);
}

void UnattendedRun::actionDue(TerminalConnection::ActionPath path)
{
    if (!m_batch.gBatchMode)
        return;
    // AfterDial runs the action at once. AfterAuthorisation is deferred by a zero timer, so the
    // action starts only after the socket's data handler has returned.
    if (path == TerminalConnection::ActionPath::AfterDial) {
        runAction(path);
        return;
    }
    // Out of the socket's event: the action and the disconnect wait on events of their own.
    QTimer::singleShot(0, this, [this, path] { runAction(path); });
}

void UnattendedRun::runAction(TerminalConnection::ActionPath path)
{
    m_inAction = true;
    try {
        switch (m_batch.gBatchAction) {
        case BatchAction::Download:
            // With activity 2 on the authorisation path, the run's code becomes DownloadForbidden
            // and no download happens. The disconnect below still follows.
            if (path == TerminalConnection::ActionPath::AfterAuthorisation && m_batch.gActivity == 2)
                m_batch.set(BatchCode::DownloadForbidden, m_status.label("MSG_DownloadingForbiden"));
            else
                m_actions.DownloadCatalogFile(m_batch.gBatchFile);
            break;
        case BatchAction::Delete:
            m_actions.DeleteCatalogFile(m_batch.gBatchFile);
            break;
        case BatchAction::Upload:
            m_actions.UploadCatalogFile(m_batch.gBatchFile);
            break;
        }
    } catch (const std::exception& e) {
        // On failure, the connection is closed with a hang-up instead of the disconnect exchange.
        // Its default RunEnd::Quit then reaches connectionClosed and quits the run.
        m_inAction = false;
        qCWarning(lcSession) << "failure in the unattended action:" << e.what();
        m_connection.CloseConnexion(true);
        return;
    }
    m_inAction = false;
    m_connection.MNU_Terminal_Disconnect_Click();
}

void UnattendedRun::StopRun(const QString& signalName)
{
    // A repeated stop, a stop after the quit, or a stop outside batch mode is ignored.
    if (m_stop.asked || m_quitDone || !m_batch.gBatchMode)
        return;
    const QString message = m_status.label("MSG_RunStopped") + QLatin1Char(' ') + signalName;
    // The code and text are captured now, so errors reported later by the broken-off calls cannot
    // replace them at quit.
    m_stop = {true, m_batch.gErrorCode, m_batch.gErrorText, message};
    // A second signal ends the process at once: it leaves the result this stop will end with.
    if (m_stopResult)
        m_stopResult->settle(stoppedResult());
    m_status.trace(message);
    m_connection.Stop(m_inAction);
}

void UnattendedRun::connectionClosed(TerminalConnection::RunEnd runEnd)
{
    if (m_batch.gBatchMode && runEnd == TerminalConnection::RunEnd::Quit)
        quitOnce();
}

BatchErrorCode UnattendedRun::stoppedResult() const
{
    BatchErrorCode stopped = stoppedRunResult(BatchErrorCode{m_stop.code, m_stop.text}, m_stop.message);
    // What the broken-off calls left on the terminal is still there, and the result says so.
    appendLinesNotHeld(stopped, m_batch.leftOnTerminal);
    return stopped;
}

void UnattendedRun::quitOnce()
{
    if (m_quitDone)
        return;
    m_quitDone = true;
    if (m_stop.asked) {
        // What the broken-off calls reported after the signal is its consequence, not the run's result.
        const BatchErrorCode stopped = stoppedResult();
        m_batch.gErrorCode = stopped.gErrorCode;
        m_batch.gErrorText = stopped.gErrorText;
    }
    m_programEnd.QuitApplication();
}

} // namespace jvz
