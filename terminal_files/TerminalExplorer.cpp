/*
 * Drives the terminal list. It fetches an FTP LIST of the session's current directory and turns
 * the entries into rows for the list model. It also moves between terminal directories, opens
 * entries, deletes them and refreshes. The directory path lives in the shared context as
 * backslash-bounded text such as "\SWAP\", and the FTP session's own directory has to follow it.
 * Every listing ends in the model's setRows, which replaces all rows at once.
 */
#include "terminal_files/TerminalExplorer.h"

#include "core/Cp1252.h"
#include "platform/FtpClient.h"
#include "platform/Notifier.h"
#include "terminal_files/BatchTransfers.h"
#include "terminal_files/SafeTransfer.h"
#include "terminal_files/TerminalDiskInfo.h"

namespace jvz {

TerminalExplorer::TerminalExplorer(TransferContext& ctx, TerminalListModel& model, TerminalListSession& session,
                                   TerminalListWindow& window)
    : m_ctx(ctx), m_model(model), m_session(session), m_window(window)
{
}

QString TerminalExplorer::pattern() const
{
    return m_window.filterText();
}

void TerminalExplorer::showDirectoryCaption()
{
    // The caption is the label followed by the path in single quotes, for example the label then
    // '\SWAP\'.
    m_window.showCaption(label("TerminalContent") + u'\'' + m_ctx.currentTerminalDir + u'\'');
}

void TerminalExplorer::ClearTerminalList()
{
    m_model.clear();
}

// The directory argument is ignored: LIST runs in whatever directory the FTP session is in, so
// callers change the session's directory first.
void TerminalExplorer::FtpEnumDirectory(const QString& /*directory*/, const QString& pattern)
{
    // The model is emptied before the fetch, so a failed listing leaves an empty list rather than
    // the previous directory's rows.
    m_model.clear();
    const QString command = label("FTPCmd") + QStringLiteral("LIST");
    m_ctx.host.setTransferStatus(command);
    m_ctx.host.trace(command);
    QList<FtpFileEntry> entries;
    QList<FtpDroppedLine> droppedLines;
    const uint32_t error =
        findFtpFiles(m_ctx.ftp, Cp1252::encode(pattern), &entries, QDate::currentDate(), &droppedLines);
    for (const FtpDroppedLine& line : droppedLines) {
        // Each line the parser dropped is traced with its reason, cut to 120 characters; a
        // 300-character line shows as its first 120 followed by "...".
        const char* key = line.reason == FtpLineDrop::TooLong ? "TRC_TerminalLineTooLong" : "TRC_TerminalSizeTooLarge";
        constexpr qsizetype kShown = 120; // of a line that may hold megabytes
        QString text = visibleName(Cp1252::decode(line.line.left(kShown)));
        if (line.line.size() > kShown)
            text += QStringLiteral("...");
        m_ctx.host.trace(label(key) + text);
    }
    // NoMoreFiles is not reported as an error; any other error is, but the entries gathered so far
    // are still listed.
    if (error != FtpError::None && error != FtpError::NoMoreFiles)
        m_ctx.host.ReportFtpError(error, QStringLiteral("FtpFindFirstFile"));
    TerminalImageRules rules;
    rules.catalogFilterItems = m_window.catalogFilterItems();
    // A ".LNK" entry named like a local link to a folder shows as a folder shortcut, as in the local list.
    rules.isFolderShortcut = [folder = m_window.localFolder()](const QString& name) {
        return isLocalFolderShortcut(folder, name);
    };
    QStringList dropped;
    // Names that could lead out of the fetch folder come back in dropped and are only traced.
    QList<TerminalListRow> rows = terminalListRows(entries, rules, &dropped);
    for (const QString& name : dropped)
        m_ctx.host.trace(label("TRC_TerminalNameDropped") + name);
    m_model.setRows(std::move(rows));
}

void TerminalExplorer::relist()
{
    FtpEnumDirectory(m_ctx.currentTerminalDir, pattern());
}

void TerminalExplorer::OpenTerminalItem(const QList<int>& selectedRows)
{
    if (selectedRows.isEmpty())
        return;
    // Only the first selected row is opened, and an index outside the model does nothing.
    const int rowIndex = selectedRows.first();
    if (rowIndex < 0 || rowIndex >= m_model.rows().size())
        return;
    // A copy rather than a reference, because relist() below replaces the model's rows.
    const TerminalListRow row = m_model.rows().at(rowIndex);
    if (row.imageKey == QLatin1String("ClsFolder")) {
        if (refuseUnsendableTerminalName(m_ctx, row.listedName))
            return;
        if (row.name == QLatin1String("HOST"))
            m_window.showAllLocalFiles();
        else
            m_session.showProductFilter(m_ctx.identity.productCode);
        const QString remembered = m_ctx.currentTerminalDir;
        // The untrimmed name as listed is appended with a closing backslash: "\" and "SWAP" give
        // "\SWAP\".
        m_ctx.currentTerminalDir = remembered + row.listedName + u'\\';
        // When the session refuses the change, the old path is restored so the text still matches
        // the session's directory.
        if (changeTerminalDirectory(m_ctx, m_ctx.currentTerminalDir) != FtpError::None) {
            m_ctx.currentTerminalDir = remembered;
            return;
        }
        showDirectoryCaption();
        relist();
        return;
    }
    // The last four characters are upper-cased, so "DISK.siz" also shows the disk information.
    if (Cp1252::toUpper(row.name.right(4)) == QLatin1String(".SIZ")) {
        ShowTerminalDiskInfo(m_ctx.currentTerminalDir, m_model.rows(), m_ctx.language, m_ctx.notifier);
        return;
    }
    // listedBytes turns a size beyond qint64 into -1.
    m_window.openTerminalFile(m_ctx.currentTerminalDir, row.listedName, listedBytes(row.size));
}

TerminalExplorer::BackSelection TerminalExplorer::TerminalBackFolder()
{
    const QString old = m_ctx.currentTerminalDir;
    if (old != QLatin1String("\\")) {
        // The parent path drops the trailing backslash, then keeps everything up to and including
        // the last backslash: "\SWAP\DATA\" becomes "\SWAP\DATA", then "\SWAP\".
        QString parent = old.left(old.size() - 1);
        parent = parent.left(parent.lastIndexOf(u'\\') + 1);
        m_ctx.currentTerminalDir = parent;
        showDirectoryCaption();
        // The path text and caption change before the session moves up with "..". The filter is
        // reset to "*.*" and the list refreshed only when the move succeeds.
        if (changeTerminalDirectory(m_ctx, QStringLiteral("..")) == FtpError::None) {
            m_window.setFilterText(QStringLiteral("*.*"));
            FtpEnumDirectory(m_ctx.currentTerminalDir, QStringLiteral("*.*"));
        }
    }
    // At the root nothing moves, but both selections are still looked up in the current rows.
    BackSelection selection;
    const QList<TerminalListRow>& rows = m_model.rows();
    for (int i = 0; i < rows.size(); ++i) {
        // The exchange folder is the row whose upper-cased name equals the identity's swapDisk.
        if (Cp1252::toUpper(rows.at(i).name) == m_ctx.identity.swapDisk) {
            selection.deselect = i;
            break;
        }
    }
    for (int i = 0; i < rows.size(); ++i) {
        // This matches only when the folder just left sat directly under the root: old "\SWAP\"
        // selects the row "SWAP", while "\SWAP\DATA\" selects nothing.
        if (u'\\' + rows.at(i).listedName + u'\\' == old) {
            selection.select = i;
            break;
        }
    }
    return selection;
}

bool TerminalExplorer::DeleteTerminalFile(const QString& name)
{
    const bool refused = refuseUnsendableTerminalName(m_ctx, name);
    // A refused name becomes InvalidParameter without any FTP call, and no FTP error is reported
    // for it.
    const uint32_t error = refused ? FtpError::InvalidParameter : m_ctx.ftp.deleteFile(Cp1252::encode(name));
    if (error == FtpError::None) {
        const QString status = label("FTPCmd") + label("DelOK");
        m_ctx.host.setTransferStatus(status);
        m_ctx.host.trace(status);
        m_ctx.host.trace(label("TRC_DelFile") + label("TRC_TerminalDisk") + m_ctx.currentTerminalDir +
                         QStringLiteral(": ") + name);
        return true;
    }
    if (!refused)
        m_ctx.host.ReportFtpError(error, QStringLiteral("FtpDeleteFile"));
    const QString status = label("FTPCmd") + label("DelKO");
    m_ctx.host.setTransferStatus(status);
    m_ctx.host.trace(status);
    return false;
}

bool TerminalExplorer::DeleteTerminalSelection(const QList<int>& selectedRows)
{
    QList<int> rows;
    for (int r : selectedRows) {
        // Rows outside the model and repeated indexes are skipped, then sorted so the question and
        // the deletions follow list order.
        if (r >= 0 && r < m_model.rows().size() && !rows.contains(r))
            rows.append(r);
    }
    if (rows.isEmpty())
        return false;
    std::sort(rows.begin(), rows.end());
    QStringList names;  // as shown, for the question
    QStringList listed; // as the terminal listed them, to delete
    for (int r : rows) {
        names.append(m_model.rows().at(r).name);
        listed.append(m_model.rows().at(r).listedName);
    }
    const QString text = names.size() == 1
                             ? label("MSG_DelFile") + QStringLiteral(" '") + names.first() + QStringLiteral("' ?")
                             : label("MSG_DelFiles1") + u' ' + QString::number(names.size()) + u' ' +
                                   label("MSG_DelFiles2") + QStringLiteral(" ?");
    const MessageAnswer answer =
        m_ctx.notifier.message(text, label("TIT_DelFile"), MessageIcon::Question, MessageButtons::YesNo);
    if (answer == MessageAnswer::Yes) {
        // The names as the terminal listed them are deleted one by one. Each failure is reported
        // inside DeleteTerminalFile and the loop goes on.
        for (const QString& name : std::as_const(listed))
            DeleteTerminalFile(name);
    }
    // Relisted whatever the answer; true means only that something was selected.
    relist();
    return true;
}

void TerminalExplorer::RefreshTerminalList()
{
    if (!m_session.ftpSessionUsable()) {
        // The way back after the terminal ended the FTP session: with the protocol, the activity is asked again
        // and its authorisation opens the session; without, the session opens straight away.
        if (!m_session.canReopenFtpSession())
            return;
        m_model.clear();
        if (m_window.sessionProtocol())
            m_session.SendTerminalMessage(0, m_window.activityAsked());
        else
            m_session.ReopenFtpSession();
        return;
    }
    // With the protocol, even a usable session is closed and the activity asked again, rather than
    // relisted.
    if (m_window.sessionProtocol()) {
        m_session.CloseFtpSession();
        m_model.clear();
        m_session.SendTerminalMessage(0, m_window.activityAsked());
        return;
    }
    relist();
}

void TerminalExplorer::Combo3_Click()
{
    if (m_session.ftpSessionUsable())
        relist();
}

void TerminalExplorer::Combo3_Validate()
{
    // A blank filter becomes "*" before the refresh.
    if (m_window.filterText().trimmed().isEmpty())
        m_window.setFilterText(QStringLiteral("*"));
    if (m_session.ftpSessionUsable())
        RefreshTerminalList();
}

} // namespace jvz
