/*
 * Fetches the terminal list's selected entries into a local folder, one traced FTP get at a time,
 * after dropping the disk-size pseudo-entries. After each file the walk asks the session holder
 * whether the session is still open, and stops on Cancel or on a closed session. It then closes
 * the progress window and asks for the local list of the folder to be redrawn.
 */
#include "terminal_files/TerminalUpload.h"

#include "core/Cp1252.h"
#include "platform/Notifier.h"
#include "terminal_files/SafeTransfer.h"
#include "terminal_files/TerminalListModel.h"

namespace jvz {

bool isDiskSizeEntry(const QString& name)
{
    // The test runs on the shown text, so a listed "DISK.siz" padded with spaces or followed by a
    // NUL still matches once it is cut, trimmed and its last four characters upper-cased.
    return Cp1252::toUpper(terminalRowText(name).right(4)) == QLatin1String(".SIZ");
}

int UploadSelectedTerminalFiles(TransferContext& ctx, const QList<ListedTerminalFile>& selected,
                                const QString& destination, const UploadHooks& hooks)
{
    QList<ListedTerminalFile> files;
    for (const ListedTerminalFile& file : selected) {
        if (!isDiskSizeEntry(file.listedName))
            files.append(file);
    }
    if (files.isEmpty() || destination.isEmpty())
        return 0;
    // Both "C:/x" and "C:/x/" give "C:/x/", so every get and the final refresh see the same folder
    // ending in "/".
    const QString folder = destination.endsWith(u'/') ? destination : destination + u'/';
    // With no current terminal directory yet, the gets are given "." as their source.
    QString source = ctx.currentTerminalDir.isEmpty() ? QStringLiteral(".") : ctx.currentTerminalDir;
    // True only for the first get of the walk; it is cleared after every get, whether that get
    // fetched or not.
    bool first = true;
    bool cancelled = false;
    // Counts only the gets that succeeded; this count is the return value.
    int got = 0;
    for (const ListedTerminalFile& file : files) {
        const bool fetched = FtpGetFileTraced(ctx, file.listedName, folder, source, first, cancelled, int(files.size()),
                                              TerminalNameCase::AsListed, FetchBound::listed(file.listedBytes));
        if (fetched) {
            ++got;
            ctx.host.trace(ctx.label("TRC_UploadedFile") + ctx.label("TRC_TerminalDisk") + ctx.currentTerminalDir +
                           QStringLiteral(": ") + file.listedName);
        }
        first = false;
        if (cancelled)
            break;
        // A get that ended the session was reported as it failed: the walk stops there, before any later call
        // could fail on the closed session. Otherwise the terminal may have ended the session while the progress
        // window's wait handled events.
        const bool open = hooks.sessionOpen();
        if (!fetched && !open)
            break;
        if (!open) {
            ctx.notifier.message(ctx.label("MSG_TerminalSessionClosed"), QString(), MessageIcon::Exclamation,
                                 MessageButtons::Ok);
            break;
        }
    }
    if (ctx.showProgress()) {
        if (TransferProgress* progress = ctx.host.progressWindow())
            progress->unload();
    }
    if (hooks.refreshLocalList)
        hooks.refreshLocalList(folder);
    return got;
}

} // namespace jvz
