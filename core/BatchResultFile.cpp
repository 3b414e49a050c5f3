/*
 * Produces the result file an unattended run leaves and the result a stop signal ends it with.
 * WriteBatchResult joins the path and the bytes through the FileWriter. When writing fails, that
 * failure is recorded in the run's own text instead of in the file.
 */
#include "core/BatchResultFile.h"

#include "core/BatchRun.h"
#include "core/CoreLog.h"
#include "core/Cp1252.h"
#include "core/MBLanguages.h"
#include "platform/FileWriter.h"

#include <QFile>
#include <QFileInfo>

namespace jvz {

QString batchResultPath(const BatchRun& batch, const QString& programFolder)
{
    return batch.gResultFile.isEmpty() ? programFolder + QLatin1Char('/') + QLatin1String(kDefaultResultFileName)
                                       : batch.gResultFile;
}

QByteArray batchResultBytes(const BatchErrorCode& result)
{
    return Cp1252::encode(QString::number(result.gErrorCode) + kCrLf + result.gErrorText + kCrLf);
}

BatchErrorCode stoppedRunResult(const BatchErrorCode& beforeTheSignal, const QString& stopMessage)
{
    BatchErrorCode stopped;
    // A failure already met keeps its code, so 5 stays 5; only a code of 0 becomes the
    // cancelled-transfer code.
    stopped.gErrorCode = beforeTheSignal.gErrorCode != 0 ? beforeTheSignal.gErrorCode
                                                         : static_cast<int16_t>(BatchCode::TransferCancelled);
    // An empty earlier text gives the stop message alone; text "X" gives "X", CR LF, then the stop
    // message.
    stopped.gErrorText =
        beforeTheSignal.gErrorText.isEmpty() ? stopMessage : beforeTheSignal.gErrorText + kCrLf + stopMessage;
    return stopped;
}

bool WriteBatchResult(BatchRun& batch, const QString& programFolder, const MBLanguages* language, FileWriter& writer)
{
    batch.gResultFile = batchResultPath(batch, programFolder);
    const QString path = batch.gResultFile;

    FileWriteError error;
    bool written = false;
    const QFileInfo info(path);
    // A folder at the path is neither removed nor written through; it only yields this error text.
    if (info.isDir()) {
        error.text = QStringLiteral("a folder has that name");
    } else if (!info.isSymLink() && info.isFile() && !QFile::remove(path)) {
        // Only a plain previous result goes first (also one the user may not write); a link keeps pointing
        // where it did, a FIFO or a device stays, and the writer writes through them.
        error.text = QStringLiteral("cannot remove the previous file");
    } else {
        // The run goes in as its BatchErrorCode base, so only its code and text reach the file.
        written = writer.writeAll(path, batchResultBytes(batch), &error);
    }
    if (written)
        return true;

    qCWarning(jvzCore) << "result file" << path << "not written:" << error.text;
    // With no language table yet, or an empty label, the built-in message is used.
    QString message = language ? language->GetGeneralLabel(QStringLiteral("MSG_ErrWriteResult")) : QString();
    if (message.isEmpty())
        message = QString::fromLatin1(kErrWriteResultFallback);
    batch.appendOnNewLine(message + QStringLiteral(" '") + path + QLatin1Char('\''));
    return false;
}

} // namespace jvz
