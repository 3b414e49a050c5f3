#include "terminal_files/SafeTransfer.h"

#include "core/BatchErrorCode.h"
#include "core/Cp1252.h"
#include "platform/FtpClient.h"
#include "platform/FtpClientListing.h"
#include "platform/FtpReplyClassifier.h"
#include "platform/NestedWait.h"
#include "platform/Notifier.h"
#include "platform/TransferLog.h"

#include <cmath>

namespace jvz {

namespace {

// Opens the progress window for the first file of an operation, or moves it on to the next file.
void announceFile(TransferContext& ctx, const QString& name, const QString& from, const QString& to, bool first,
                  int total)
{
    if (!ctx.showProgress())
        return;
    TransferProgress* progress = ctx.host.progressWindow();
    if (!progress)
        return;
    if (first) {
        progress->init(name, ctx.language, from, to, total);
        serveEvents();
    } else {
        progress->NewFile(name);
    }
}

// Lets the per-file animation run out, serving the Cancel button meanwhile; the file is already done.
void waitForAnimation(TransferContext& ctx, bool& cancelled)
{
    if (!ctx.showProgress())
        return;
    TransferProgress* progress = ctx.host.progressWindow();
    if (!progress)
        return;
    progress->LaunchTimer();
    constexpr int kPollMs = 5; // the window tells its end by Running only
    NestedWait(WaitKind::NestedLoop, ctx.maxAnimationWaitMs)
        .until([progress] { return !progress->Running() || progress->Canceled(); }, kPollMs)
        .run();
    cancelled = progress->Canceled();
}

uint32_t cancellablePut(TransferContext& ctx, const QString& localPath, const QByteArray& remoteName,
                        const std::function<bool()>& cancel)
{
    const FtpCancelScope scope(ctx.ftp, cancel);
    return ctx.ftp.putFile(localPath, remoteName);
}

// What a put left on the terminal that the run did not mean there.
enum class Leftover {
    CutShort,            // part of the file, or maybe all of it: the put did not end well
    WholeUnderTemporary, // the new file, whole, under the temporary name
    OldFileDeleted,      // the older file under the name went, and the new one did not take its place
};

// One line naming it: its text and the terminal's path of the file.
QString leftoverLine(const TransferContext& ctx, Leftover kind, const QByteArray& directory, const QByteArray& name)
{
    const char* key = nullptr;
    switch (kind) {
    case Leftover::CutShort:
        key = "MSG_LeftCutShort";
        break;
    case Leftover::WholeUnderTemporary:
        key = "MSG_LeftUnderTemporaryName";
        break;
    case Leftover::OldFileDeleted:
        key = "MSG_OldFileDeleted";
        break;
    }
    return ctx.label(key) + u' ' + Cp1252::decode(directory + name);
}

// The folder the reports name for the current terminal directory: the client's, or the window's before any change.
QByteArray terminalDirectory(const TransferContext& ctx)
{
    const QByteArray directory = ctx.ftp.currentDirectory();
    return directory.isEmpty() ? Cp1252::encode(ctx.currentTerminalDir) : directory;
}

void leftoversChanged(TransferContext& ctx)
{
    if (ctx.batch.leftoversChanged)
        ctx.batch.leftoversChanged();
}

// From before a put's command goes out until its file is whole, deleted or named, a stop signal that ends the
// process names the file as cut short: nothing else would.
void markMayBeCutShort(TransferContext& ctx, const QString& line)
{
    if (!ctx.batch.mayBeLeftCutShort.contains(line))
        ctx.batch.mayBeLeftCutShort.append(line);
    leftoversChanged(ctx);
}

void clearMayBeCutShort(TransferContext& ctx, const QString& line)
{
    if (ctx.batch.mayBeLeftCutShort.removeAll(line) > 0)
        leftoversChanged(ctx);
}

// The lines go to the trace and stay with the run's result, which a stop signal writes anew.
void recordLeftovers(TransferContext& ctx, const QStringList& left)
{
    for (const QString& line : left) {
        ctx.host.trace(line);
        ctx.batch.leftOnTerminal.append(line);
        ctx.batch.mayBeLeftCutShort.removeAll(line);
    }
    leftoversChanged(ctx);
}

// A failure's report, naming what it left on the terminal: in the box and the result alike.
void reportLeaving(TransferContext& ctx, uint32_t error, const QString& operation, const QStringList& left)
{
    recordLeftovers(ctx, left);
    ctx.host.ReportFtpError(error, operation, left.join(kCrLf));
}

// What is left when no failure of its own can carry it (a cancel on a session gone meanwhile).
void reportLeftoversAlone(TransferContext& ctx, const QStringList& left)
{
    recordLeftovers(ctx, left);
    const QString text = left.join(kCrLf);
    if (ctx.batch.gBatchMode) {
        if (ctx.batch.gErrorText.isEmpty())
            ctx.batch.gErrorText = text;
        else
            ctx.batch.appendOnNewLine(text);
    }
    ctx.notifier.message(text, QString(), MessageIcon::Exclamation, MessageButtons::Ok);
}

// Whether a delete that failed found nothing to delete: the terminal said the file is not there.
bool nothingToDelete(const TransferContext& ctx, uint32_t deleteError)
{
    if (deleteError != FtpError::ExtendedError || !ftpReplySaysNoSuchFile(ctx.ftp.lastResponse()))
        return false;
    qCInfo(lcTransfer) << "nothing to delete:" << ctx.ftp.lastResponse();
    return true;
}

// A file the run did not mean on the terminal goes, where the terminal lets it; what stays is reported with
// the delete's error and named. A session already gone cannot send the delete. A file the terminal says is not
// there leaves nothing to name.
void removeFromTerminal(TransferContext& ctx, const QByteArray& directory, const QByteArray& name, Leftover kind)
{
    const QString line = leftoverLine(ctx, kind, directory, name);
    if (!ctx.ftp.isOpen()) {
        reportLeftoversAlone(ctx, {line});
        return;
    }
    const uint32_t error = ctx.ftp.deleteFile(name);
    if (error != FtpError::None && !nothingToDelete(ctx, error))
        reportLeaving(ctx, error, QStringLiteral("FtpDeleteFile"), {line});
    else
        clearMayBeCutShort(ctx, line);
}

// Whether a failed put may have written anything on the terminal: not when it failed before its command went out
// (the local file, the session already gone, a name refused here).
bool putReachedTerminal(uint32_t error)
{
    switch (error) {
    case FtpError::FileNotFound:
    case FtpError::AccessDenied:
    case FtpError::InvalidHandle:
    case FtpError::InvalidParameter:
    case FtpError::TransferInProgress:
        return false;
    default:
        return true;
    }
}

// Whether a failed or cancelled put may have left a file under its name, empty or part of the file: once the
// terminal accepted its STOR (a 1xx reply), which creates or empties the file before any data comes. A put whose
// STOR was refused, or that was stopped before its STOR went out, wrote nothing.
bool putMayHaveLeftFile(const TransferContext& ctx, uint32_t error)
{
    return putReachedTerminal(error) && ctx.ftp.lastPutMayHaveLeftFile();
}

enum class Presence { Absent, Present, Cancelled, SessionEnded };

// Whether a name stands in the current terminal directory, from one listing of it per operation. Unknown
// counts as present: the old file is then kept safe at the cost of a rename. A listing that ended the session
// is SessionEnded, its error in *listError: the put is over before it began.
Presence presenceOf(TransferContext& ctx, const QByteArray& finalName, const std::function<bool()>& cancel,
                    uint32_t* listError)
{
    const QByteArray directory = ctx.ftp.currentDirectory();
    auto seen = ctx.namesSeen.directories.find(directory);
    if (seen == ctx.namesSeen.directories.end()) {
        QByteArrayList lines;
        uint32_t error = FtpError::None;
        {
            const FtpCancelScope scope(ctx.ftp, cancel);
            error = ctx.ftp.listDirectory(&lines);
        }
        if (error == FtpError::OperationCancelled)
            return Presence::Cancelled;
        if (error != FtpError::None && !ctx.ftp.isOpen()) {
            *listError = error;
            return Presence::SessionEnded;
        }
        TerminalNamesSeen::Directory listed;
        if (error == FtpError::None) {
            QList<FtpDroppedLine> dropped;
            for (const FtpFileEntry& entry : parseFtpListing(lines, QDate::currentDate(), &dropped))
                listed.names.insert(Cp1252::toUpper(Cp1252::decode(entry.name)));
            listed.complete = dropped.isEmpty();
        } else {
            qCWarning(lcTransfer) << "listing before the put failed:" << error;
        }
        seen = ctx.namesSeen.directories.insert(directory, listed);
    }
    if (!seen->complete || seen->names.contains(Cp1252::toUpper(Cp1252::decode(finalName))))
        return Presence::Present;
    return Presence::Absent;
}

// A file cut short by the cancel is no failure to report: the user asked for it.
void reportCancel(TransferContext& ctx, bool& cancelled)
{
    cancelled = true;
    const QString text = ctx.label("MSG_TransferCancelled");
    ctx.host.setTransferStatus(text);
    // An unattended run traces it with its result.
    if (!ctx.batch.gBatchMode)
        ctx.host.trace(text);
}

// The copy window's Cancel, once confirmed, ends the file under way, not only the files after it; so does a
// stop signal, with or without the window.
std::function<bool()> cancelCheck(TransferContext& ctx)
{
    TransferProgress* progress = ctx.showProgress() ? ctx.host.progressWindow() : nullptr;
    const BatchRun& batch = ctx.batch;
    return [progress, &batch] { return batch.stopSignal != 0 || (progress && progress->Canceled()); };
}

// A run stopped between two files starts no other.
bool stoppedBeforeTheFile(TransferContext& ctx, bool& cancelled)
{
    if (ctx.batch.stopSignal == 0)
        return false;
    reportCancel(ctx, cancelled);
    return true;
}

void reportSuccess(TransferContext& ctx, const char* okKey)
{
    const QString text = ctx.label("FTPCmd") + ctx.label(okKey);
    ctx.host.setTransferStatus(text);
    ctx.host.trace(text);
}

struct PutOutcome {
    uint32_t error = FtpError::None;
    bool reported = false;
};

// Where a put goes: the terminal's folder (for the paths the reports name) and the names.
struct PutTarget {
    QByteArray directory;
    QByteArray finalName;
};

// The temporary put failed; the final name was never touched. Reported first, so the report carries the put's own
// reply; what arrived under the temporary name then goes where the terminal lets it. A session that ended with the
// failure cannot remove it, and the report names it. A put refused at its STOR stored nothing and deletes nothing;
// one the terminal accepted and then broke off may have left a file, and a refused delete names it.
PutOutcome failTemporaryPut(TransferContext& ctx, const PutTarget& target, const QByteArray& temporary, uint32_t error)
{
    const QString cut = leftoverLine(ctx, Leftover::CutShort, target.directory, temporary);
    if (!putMayHaveLeftFile(ctx, error)) {
        clearMayBeCutShort(ctx, cut);
        ctx.host.ReportFtpError(error, QStringLiteral("FtpPutFile"));
        return {error, true};
    }
    if (!ctx.ftp.isOpen()) {
        reportLeaving(ctx, error, QStringLiteral("FtpPutFile"), {cut});
        return {error, true};
    }
    ctx.host.ReportFtpError(error, QStringLiteral("FtpPutFile"));
    const uint32_t deleteError = ctx.ftp.deleteFile(temporary);
    if (deleteError == FtpError::None || nothingToDelete(ctx, deleteError)) {
        clearMayBeCutShort(ctx, cut);
    } else {
        reportLeaving(ctx, deleteError, QStringLiteral("FtpDeleteFile"), {cut});
    }
    return {error, true};
}

// The file stands whole under the temporary name and did not take its final one. The failure is reported with
// what stands where; the temporary file goes unless it is the only copy, or the session that would remove it is
// gone.
PutOutcome failNaming(TransferContext& ctx, const PutTarget& target, const QByteArray& temporary,
                      const NameTaken& taken)
{
    QStringList left;
    if (taken.oldFileDeleted)
        left << leftoverLine(ctx, Leftover::OldFileDeleted, target.directory, target.finalName);
    // What a broken-off store left under the final name goes as a cancel's does, after the report that carries
    // the store's own reply.
    const bool removeCut = taken.finalNameCut && ctx.ftp.isOpen();
    if (taken.finalNameCut && !removeCut)
        left << leftoverLine(ctx, Leftover::CutShort, target.directory, target.finalName);
    const bool removeTemporary = !taken.temporaryHoldsTheFile && ctx.ftp.isOpen();
    if (!removeTemporary)
        left << leftoverLine(ctx, Leftover::WholeUnderTemporary, target.directory, temporary);
    reportLeaving(ctx, taken.error, QStringLiteral("FtpPutFile"), left);
    if (removeCut)
        removeFromTerminal(ctx, target.directory, target.finalName, Leftover::CutShort);
    if (removeTemporary)
        removeFromTerminal(ctx, target.directory, temporary, Leftover::WholeUnderTemporary);
    return {taken.error, true};
}

// Long names: the final name is only ever given by the rename, and a refused rename leaves what stood
// under it. An existing short name: the rename goes over the old file, which a cancel never touches.
PutOutcome putThroughTemporaryName(TransferContext& ctx, const QString& localPath, const PutTarget& target,
                                   const std::function<bool()>& cancel, bool overOldFile)
{
    const QByteArray temporary = Cp1252::encode(TemporaryPutName(ctx.clock()));
    const QString cut = leftoverLine(ctx, Leftover::CutShort, target.directory, temporary);
    markMayBeCutShort(ctx, cut);
    if (const uint32_t error = cancellablePut(ctx, localPath, temporary, cancel)) {
        if (error == FtpError::OperationCancelled) {
            if (putMayHaveLeftFile(ctx, error))
                removeFromTerminal(ctx, target.directory, temporary, Leftover::CutShort);
            clearMayBeCutShort(ctx, cut);
            return {error, false};
        }
        return failTemporaryPut(ctx, target, temporary, error);
    }
    clearMayBeCutShort(ctx, cut);
    if (overOldFile) {
        const NameTaken taken =
            giveTemporaryItsName(ctx, localPath, temporary, target.finalName, OldFileRoad::RenameOver);
        if (taken.error == FtpError::None)
            return {};
        return failNaming(ctx, target, temporary, taken);
    }
    NameTaken taken;
    taken.error = ctx.ftp.renameFile(temporary, target.finalName);
    if (taken.error == FtpError::None)
        return {};
    return failNaming(ctx, target, temporary, taken);
}

// A short name: straight under its name, unless it would go over an older file, which a cancel or a stop could
// leave cut short.
PutOutcome putShortName(TransferContext& ctx, const QString& localPath, const PutTarget& target)
{
    const std::function<bool()> cancel = cancelCheck(ctx);
    uint32_t listError = FtpError::None;
    switch (presenceOf(ctx, target.finalName, cancel, &listError)) {
    case Presence::Cancelled:
        return {FtpError::OperationCancelled, false};
    case Presence::SessionEnded:
        return {listError, false};
    case Presence::Present:
        return putThroughTemporaryName(ctx, localPath, target, cancel, true);
    case Presence::Absent:
        break;
    }
    const QString cut = leftoverLine(ctx, Leftover::CutShort, target.directory, target.finalName);
    markMayBeCutShort(ctx, cut);
    const uint32_t error = cancellablePut(ctx, localPath, target.finalName, cancel);
    if (error == FtpError::None || !putMayHaveLeftFile(ctx, error)) {
        clearMayBeCutShort(ctx, cut);
        return {error, false};
    }
    // Half a file under its final name would pass for the whole one.
    if (error == FtpError::OperationCancelled) {
        removeFromTerminal(ctx, target.directory, target.finalName, Leftover::CutShort);
        clearMayBeCutShort(ctx, cut);
        return {error, false};
    }
    if (!ctx.ftp.isOpen()) {
        // The session ended under the put (a stall, the terminal's close): what arrived stands under the name.
        reportLeaving(ctx, error, QStringLiteral("FtpPutFile"), {cut});
        return {error, true};
    }
    // The terminal broke the put off and kept the session: reported with its own reply, then what it left goes.
    ctx.host.ReportFtpError(error, QStringLiteral("FtpPutFile"));
    removeFromTerminal(ctx, target.directory, target.finalName, Leftover::CutShort);
    return {error, true};
}

// The name a put gave stands in its directory from now on.
void rememberPut(TransferContext& ctx, const QByteArray& finalName)
{
    const auto seen = ctx.namesSeen.directories.find(ctx.ftp.currentDirectory());
    if (seen != ctx.namesSeen.directories.end())
        seen->names.insert(Cp1252::toUpper(Cp1252::decode(finalName)));
}

// A file fetched by name gets the bounds its size gives, when the terminal tells it, and must then arrive with
// exactly that size. A terminal that cannot tell leaves the name's own bounds; a call that ended the session is
// the fetch's error.
uint32_t learnSizeBound(FtpClient& ftp, const QByteArray& remote, FetchBound& bound)
{
    qint64 bytes = -1;
    const uint32_t error = ftp.fileSize(remote, &bytes);
    if (error == FtpError::None && bytes >= 0) {
        bound = FetchBound::sized(bytes);
        return FtpError::None;
    }
    return error == FtpError::OperationCancelled || !ftp.isOpen() ? error : FtpError::None;
}

} // namespace

QString TemporaryPutName(double secondsSinceMidnight)
{
    const double rounded = std::nearbyint(std::max(0.0, secondsSinceMidnight)); // halves to even
    const QString text = QLatin1Char(' ') + QString::number(static_cast<qint64>(rounded));
    return QStringLiteral("TMP") + text.right(4);
}

std::optional<QByteArray> terminalFileName(const QString& name)
{
    bool lossless = false;
    QByteArray bytes = Cp1252::encode(Cp1252::toUpper(name), &lossless);
    if (!lossless)
        return std::nullopt;
    return bytes;
}

bool refuseInexactLocalName(TransferContext& ctx, const QString& name, const QString& path)
{
    if (terminalFileName(name))
        return false;
    const QString shown = visibleName(path);
    const QString message = shown + QStringLiteral(" : ") + ctx.label("MSG_LocalNameNotSendable");
    ctx.host.trace(ctx.label("TRC_LocalNameRefused") + shown);
    if (ctx.batch.gBatchMode) {
        if (ctx.batch.gErrorCode == 0)
            ctx.batch.set(BatchCode::TerminalFileOrSpace, message);
        else
            ctx.batch.appendOnNewLine(message);
    }
    ctx.notifier.message(message, QString(), MessageIcon::Exclamation, MessageButtons::Ok);
    return true;
}

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

QString visibleName(const QString& name)
{
    QString out;
    for (QChar c : name) {
        switch (c.unicode()) {
        case 0:
            out += QStringLiteral("<NUL>");
            break;
        case '\r':
            out += QStringLiteral("<CR>");
            break;
        case '\n':
            out += QStringLiteral("<LF>");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("<%1>").arg(uint(c.unicode()), 2, 16, QLatin1Char('0')).toUpper();
            else
                out += c;
        }
    }
    return out;
}

bool refuseUnsendableTerminalName(TransferContext& ctx, const QString& listedName)
{
    if (isPlainFileName(listedName))
        return false;
    const QString shown = visibleName(listedName);
    ctx.host.trace(ctx.label("TRC_TerminalNameRefused") + shown);
    ctx.notifier.message(ctx.label("MSG_TerminalNameNotSendable") + QStringLiteral(" '") + shown + u'\'', QString(),
                         MessageIcon::Exclamation, MessageButtons::Ok);
    return true;
}

NameTaken giveTemporaryItsName(TransferContext& ctx, const QString& localPath, const QByteArray& temporary,
                               const QByteArray& finalName, OldFileRoad road)
{
    // Each step that ended the session is the failure: nothing more can be sent, and the report gives its error.
    if (road == OldFileRoad::RenameOver) {
        const uint32_t error = ctx.ftp.renameFile(temporary, finalName);
        if (error == FtpError::None)
            return {};
        if (!ctx.ftp.isOpen())
            return {error};
    }
    // Many servers refuse a rename onto an existing name. A missing old file is no reason to stop; a refused
    // delete leaves the old file, so the rename below fails and the terminal keeps it.
    const uint32_t deleteError = ctx.ftp.deleteFile(finalName);
    if (!ctx.ftp.isOpen())
        return {deleteError};
    const bool oldGone = deleteError == FtpError::None;
    const uint32_t renameError = ctx.ftp.renameFile(temporary, finalName);
    if (renameError == FtpError::None)
        return {};
    if (!oldGone)
        return {renameError};
    if (!ctx.ftp.isOpen())
        return {renameError, true, true};
    ctx.host.trace(
        QStringLiteral("RNFR %1 RNTO %2 : STOR %2").arg(Cp1252::decode(temporary), Cp1252::decode(finalName)));
    const QByteArray directory = terminalDirectory(ctx);
    const QString cut = leftoverLine(ctx, Leftover::CutShort, directory, finalName);
    markMayBeCutShort(ctx, cut);
    const uint32_t putError = ctx.ftp.putFile(localPath, finalName);
    if (putError == FtpError::None) {
        clearMayBeCutShort(ctx, cut);
        // The file stands under its name; a copy the terminal keeps under the temporary one is named.
        if (const uint32_t error = ctx.ftp.deleteFile(temporary)) {
            const QStringList left{leftoverLine(ctx, Leftover::WholeUnderTemporary, directory, temporary)};
            reportLeaving(ctx, error, QStringLiteral("FtpDeleteFile"), left);
        }
        return {};
    }
    // A store that broke off once the terminal accepted it left a file under the name: the caller deletes or
    // names it, and the stop's result names it until then.
    const bool finalNameCut = putMayHaveLeftFile(ctx, putError);
    if (!finalNameCut)
        clearMayBeCutShort(ctx, cut);
    if (!ctx.ftp.isOpen() || finalNameCut)
        return {putError, true, true, finalNameCut};
    return {renameError, true, true};
}

void removeCutFinalName(TransferContext& ctx, const QByteArray& finalName)
{
    const QByteArray directory = terminalDirectory(ctx);
    removeFromTerminal(ctx, directory, finalName, Leftover::CutShort);
    clearMayBeCutShort(ctx, leftoverLine(ctx, Leftover::CutShort, directory, finalName));
}

bool FtpPutFileSafe(TransferContext& ctx, const QString& name, const QString& localFolder, QString& destLabel,
                    bool first, bool& cancelled, int total, const QString& remoteName)
{
    if (stoppedBeforeTheFile(ctx, cancelled))
        return false;
    const QString remote = remoteName.isEmpty() ? name : remoteName;
    if (first)
        ctx.namesSeen = {};
    if (first && destLabel.isEmpty())
        destLabel = QStringLiteral(".");
    announceFile(ctx, name, localFolder, destLabel, first, total);
    const QString localPath = localFolder + name;
    // Checked before any command for the file: neither the put nor the rename may carry another name.
    if (refuseInexactLocalName(ctx, remote, remoteName.isEmpty() ? localPath : remote)) {
        waitForAnimation(ctx, cancelled);
        return false;
    }
    // The folder is taken now: a session the put ends no longer knows it.
    const PutTarget target{terminalDirectory(ctx), terminalFileName(remote).value_or(QByteArray())};
    const QByteArray& finalName = target.finalName;
    PutOutcome outcome;
    if (!isPlainFileName(name) || !isPlainFileName(remote))
        outcome.error = FtpError::InvalidParameter;
    else if (remote.size() >= kTemporaryNameThreshold)
        outcome = putThroughTemporaryName(ctx, localPath, target, cancelCheck(ctx), false);
    else
        outcome = putShortName(ctx, localPath, target);
    waitForAnimation(ctx, cancelled);
    if (outcome.error == FtpError::None) {
        rememberPut(ctx, finalName);
        reportSuccess(ctx, "PutOK");
        return true;
    }
    if (outcome.error == FtpError::OperationCancelled) {
        reportCancel(ctx, cancelled);
        return false;
    }
    if (!outcome.reported)
        ctx.host.ReportFtpError(outcome.error, QStringLiteral("FtpPutFile"));
    return false;
}

bool FtpGetFileTraced(TransferContext& ctx, const QString& name, const QString& localFolder, QString& srcLabel,
                      bool first, bool& cancelled, int total, TerminalNameCase nameCase, FetchBound bound)
{
    if (stoppedBeforeTheFile(ctx, cancelled))
        return false;
    if (first && srcLabel.isEmpty())
        srcLabel = QStringLiteral(".");
    announceFile(ctx, name, srcLabel, localFolder, first, total);
    if (nameCase == TerminalNameCase::AsListed && refuseUnsendableTerminalName(ctx, name)) {
        waitForAnimation(ctx, cancelled);
        return false;
    }
    // A name of a list resolved to a local file in another case may have taken characters the terminal lacks.
    if (nameCase == TerminalNameCase::UpperCased && refuseInexactLocalName(ctx, name, localFolder + name)) {
        waitForAnimation(ctx, cancelled);
        return false;
    }
    const QByteArray remote =
        nameCase == TerminalNameCase::UpperCased ? terminalFileName(name).value_or(QByteArray()) : Cp1252::encode(name);
    uint32_t error = FtpError::InvalidParameter;
    if (isPlainFileName(name)) {
        const FtpCancelScope scope(ctx.ftp, cancelCheck(ctx));
        error = FtpError::None;
        if (bound.kind == FetchBound::Kind::Unlisted)
            error = learnSizeBound(ctx.ftp, remote, bound);
        if (error == FtpError::None)
            error = ctx.ftp.getFile(remote, localFolder + name, bound);
    }
    waitForAnimation(ctx, cancelled);
    if (error == FtpError::None) {
        reportSuccess(ctx, "GetOK");
        return true;
    }
    if (error == FtpError::OperationCancelled) {
        reportCancel(ctx, cancelled);
        return false;
    }
    ctx.host.ReportFtpError(error, QStringLiteral("FtpGetFile"));
    return false;
}

} // namespace jvz
