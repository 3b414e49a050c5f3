#pragma once

#include "core/BatchErrorCode.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace jvz {

struct BatchRun;

// Adds below result's text each of lines it does not already hold as a line of its own, in order.
void appendLinesNotHeld(BatchErrorCode& result, const QStringList& lines);

// The result file an unattended run leaves when a stop signal ends the process at once (a second one while the
// run ends in order). The signal handler can only write bytes made beforehand, so they are kept ready here:
// while the run goes on, its result as it stands with the stop's message below it, as the orderly stop would
// write it; once the stop is answered, the result it will end with; once the run writes its own, none.
class StopResultFile {
public:
    StopResultFile() = default;
    ~StopResultFile();
    StopResultFile(const StopResultFile&) = delete;
    StopResultFile& operator=(const StopResultFile&) = delete;

    // From now on a result for path is kept ready. stopText: the stop's message before the signal's name ("Run
    // stopped by the signal"). It follows batch each time this thread's event loop is about to wait, and at once
    // when what the run left on the terminal changes (batch's leftoversChanged): every result it keeps ready
    // names those files.
    void begin(BatchRun& batch, const QString& path, const QString& stopText);
    // Brings the result up to date with batch, before a step that serves no events (a stop signal is not
    // answered until it ends).
    void follow();
    // The result the run will end with, whatever signal comes; from now on it only follows what the run leaves
    // on the terminal.
    void settle(const BatchErrorCode& result);
    // The run writes result itself now; a FIFO or a device is left to it.
    void runWrites(const BatchErrorCode& result);
    // The run's own result is written: a signal writes none.
    void forget();

private:
    enum class Stage { Off, Following, Settled, Writing, Done };

    void prepare(const BatchErrorCode& base, bool withStopText);

    Stage m_stage = Stage::Off;
    BatchRun* m_batch = nullptr;
    QString m_path;
    QString m_stopText;
    BatchErrorCode m_settled;
    // What the prepared contents were made of: the result, and the lines of what was left on the terminal.
    std::optional<BatchErrorCode> m_followed;
    QStringList m_followedLeft;
    QMetaObject::Connection m_beforeWaits;
};

} // namespace jvz
