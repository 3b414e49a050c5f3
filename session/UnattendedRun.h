#pragma once

#include "core/BatchErrorCode.h"
#include "session/SessionStatus.h"
#include "session/TerminalConnection.h"

#include <QObject>
#include <QString>

namespace jvz {

struct BatchRun;
class BatchActions;
class ProgramEnd;
class SessionWindow;
class StopResultFile;

// An unattended run's part of the session: its action once the connection is ready for it, its stop, and the
// program's end once the connection closed. Built after the connection, it listens to it and drives it; the
// connection knows nothing of it.
class UnattendedRun : public QObject {
    Q_OBJECT
public:
    UnattendedRun(TerminalConnection& connection, SessionWindow& window, BatchRun& batch, BatchActions& actions,
                  ProgramEnd& programEnd, StopResultFile* stopResult = nullptr, QObject* parent = nullptr);

    // A stop signal in an unattended run (batch.stopSignal set): the run ends as cancelled, without the
    // disconnect's waits. The action under way ends its file (the caller broke off its FTP call) and its clean-up
    // runs first; the result keeps a failure met before the signal and ends with the stop's text and signalName.
    void StopRun(const QString& signalName);

private:
    void actionDue(TerminalConnection::ActionPath path);
    void runAction(TerminalConnection::ActionPath path);
    void connectionClosed(TerminalConnection::RunEnd runEnd);
    void quitOnce();
    // The result of a run a stop signal ended, from what it had met before the signal.
    BatchErrorCode stoppedResult() const;

    TerminalConnection& m_connection;
    SessionStatus m_status;
    BatchRun& m_batch;
    BatchActions& m_actions;
    ProgramEnd& m_programEnd;
    StopResultFile* m_stopResult;
    bool m_inAction = false; // the action runs: its end leads to the disconnect
    bool m_quitDone = false;
    struct StopResult {
        bool asked = false;
        int16_t code = 0; // the run's result when the signal came
        QString text;
        QString message;
    } m_stop;
};

} // namespace jvz
