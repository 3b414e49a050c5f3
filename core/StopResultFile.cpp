#include "core/StopResultFile.h"

#include "core/BatchResultFile.h"
#include "core/BatchRun.h"
#include "platform/posix/SignalCleanup.h"

#include <QAbstractEventDispatcher>
#include <QFile>

namespace jvz {

namespace {

std::string pathBytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

std::string bytesOf(const BatchErrorCode& result)
{
    return batchResultBytes(result).toStdString();
}

// Everything the run may have left on the terminal, named.
QStringList leftLines(const BatchRun& batch)
{
    return batch.leftOnTerminal + batch.mayBeLeftCutShort;
}

} // namespace

void appendLinesNotHeld(BatchErrorCode& result, const QStringList& lines)
{
    QStringList held = result.gErrorText.split(kCrLf);
    for (const QString& line : lines) {
        if (held.contains(line))
            continue;
        if (result.gErrorText.isEmpty())
            result.gErrorText = line;
        else
            result.appendOnNewLine(line);
        held.append(line);
    }
}

StopResultFile::~StopResultFile()
{
    forget();
}

void StopResultFile::begin(BatchRun& batch, const QString& path, const QString& stopText)
{
    if (m_stage != Stage::Off)
        return;
    m_stage = Stage::Following;
    m_batch = &batch;
    batch.leftoversChanged = [this] { follow(); };
    m_path = path;
    m_stopText = stopText;
    // What the run records comes from this thread's events: before it waits for the next one, the result is
    // up to date.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        m_beforeWaits =
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] { follow(); });
    follow();
}

void StopResultFile::follow()
{
    if (m_stage == Stage::Following)
        prepare(BatchErrorCode{m_batch->gErrorCode, m_batch->gErrorText}, true);
    else if (m_stage == Stage::Settled)
        prepare(m_settled, false);
}

// The result as it stands (with the stop's text of each signal below it while the run goes on), and below it
// every file the run may have left on the terminal.
void StopResultFile::prepare(const BatchErrorCode& base, bool withStopText)
{
    const QStringList left = leftLines(*m_batch);
    if (m_followed && base.gErrorCode == m_followed->gErrorCode && base.gErrorText == m_followed->gErrorText &&
        left == m_followedLeft)
        return;
    m_followed = base;
    m_followedLeft = left;
    std::array<std::string, 3> contents;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        BatchErrorCode result =
            withStopText ? stoppedRunResult(base, m_stopText + QLatin1Char(' ') +
                                                      QLatin1String(jvzio::signalName(jvzio::kStopSignals[i])))
                         : base;
        appendLinesNotHeld(result, left);
        contents[i] = bytesOf(result);
    }
    jvzio::prepareStopResult(pathBytes(m_path), contents);
}

void StopResultFile::settle(const BatchErrorCode& result)
{
    if (m_stage != Stage::Following && m_stage != Stage::Settled)
        return;
    m_stage = Stage::Settled;
    m_settled = result;
    m_followed.reset();
    prepare(m_settled, false);
}

void StopResultFile::runWrites(const BatchErrorCode& result)
{
    if (m_stage != Stage::Following && m_stage != Stage::Settled)
        return;
    // The run's own bytes: nothing changes them any more.
    m_stage = Stage::Writing;
    QObject::disconnect(m_beforeWaits);
    const std::string bytes = bytesOf(result);
    jvzio::prepareStopResult(pathBytes(m_path), {bytes, bytes, bytes});
    jvzio::ownResultUnderWay();
}

void StopResultFile::forget()
{
    if (m_stage == Stage::Off || m_stage == Stage::Done)
        return;
    m_stage = Stage::Done;
    QObject::disconnect(m_beforeWaits);
    if (m_batch)
        m_batch->leftoversChanged = {};
    jvzio::forgetStopResult();
}

} // namespace jvz
