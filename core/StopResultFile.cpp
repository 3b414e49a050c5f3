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

} // namespace

StopResultFile::~StopResultFile()
{
    forget();
}

void StopResultFile::begin(const BatchRun& batch, const QString& path, const QString& stopText)
{
    if (m_stage != Stage::Off)
        return;
    m_stage = Stage::Following;
    m_batch = &batch;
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
    if (m_stage != Stage::Following)
        return;
    const BatchErrorCode now{m_batch->gErrorCode, m_batch->gErrorText};
    if (m_followed && now.gErrorCode == m_followed->gErrorCode && now.gErrorText == m_followed->gErrorText)
        return;
    m_followed = now;
    std::array<std::string, 3> contents;
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = bytesOf(stoppedRunResult(now, m_stopText + QLatin1Char(' ') +
                                                        QLatin1String(jvzio::signalName(jvzio::kStopSignals[i]))));
    jvzio::prepareStopResult(pathBytes(m_path), contents);
}

void StopResultFile::settle(const BatchErrorCode& result)
{
    if (m_stage != Stage::Following && m_stage != Stage::Settled)
        return;
    m_stage = Stage::Settled;
    QObject::disconnect(m_beforeWaits);
    const std::string bytes = bytesOf(result);
    jvzio::prepareStopResult(pathBytes(m_path), {bytes, bytes, bytes});
}

void StopResultFile::runWrites(const BatchErrorCode& result)
{
    settle(result);
    if (m_stage == Stage::Settled)
        jvzio::ownResultUnderWay();
}

void StopResultFile::forget()
{
    if (m_stage == Stage::Off || m_stage == Stage::Done)
        return;
    m_stage = Stage::Done;
    QObject::disconnect(m_beforeWaits);
    jvzio::forgetStopResult();
}

} // namespace jvz
