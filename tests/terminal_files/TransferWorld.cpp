/*
 * Builds the state and test doubles that a file-transfer test runs against. These are a language
 * table whose texts are their own bracketed keys, a progress window driven from the event loop,
 * and a host that records status, traces and FTP errors into the batch run. TransferWorld owns all
 * of them and lends them out as a TransferContext. context() also stores the client pointer that
 * the host shares by reference, so the host can only read a server reply after context() has run.
 * Free helpers write and read scratch files, make repeatable byte content and filter the server's
 * command log.
 */
#include "TransferWorld.h"

#include "TestEnv.h"
#include "platform/FtpClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

namespace jvztest {

const std::vector<const char*>& transferTextKeys()
{
    // Built once, on the first call, and shared by every later caller.
    static const std::vector<const char*> keys = {
        "FTPCmd",
        "PutOK",
        "GetOK",
        "MSG_FileNotFound",
        "MSG_SwapSpace",
        "MSG_CatalogueFileNotAdapted",
        "MSG_AllDelFile",
        "MSG_TransferCancelled",
        "MSG_DescriptorBadTarget",
        // the terminal explorer and the interactive transfers
        "TerminalContent",
        "TRC_TerminalNameDropped",
        "TRC_TerminalNameRefused",
        "MSG_TerminalNameNotSendable",
        "TRC_TerminalLineTooLong",
        "TRC_TerminalSizeTooLarge",
        "DelOK",
        "DelKO",
        "TRC_DelFile",
        "TRC_DownloadedFile",
        "TRC_UploadedFile",
        "TRC_TerminalDisk",
        "MSG_DelFile",
        "MSG_DelFiles1",
        "MSG_DelFiles2",
        "TIT_DelFile",
        "MSG_SIZ_VisibleItemsIn",
        "MSG_SIZ_FreeSpace",
        "MSG_SIZ_UsedSpace",
        "MSG_SIZ_TotalSpace",
        "MSG_SIZ_InfoAbout",
        "MSG_ConfirmMockupCatDL",
        "MSG_ConfirmProdCatDL",
        "MSG_ConfirmOtherCatDL",
        "MSG_ConfirmThisOperation",
        "TIT_ConfirmCatDL",
        "MSG_DescriptorFileNotAdapted",
        "MSG_NetworkFileDenied",
        "MSG_MaintenanceDlFiles",
        "MSG_TerminalSessionClosed",
        "MSG_FtpSessionLost",
        "MSG_LeftCutShort",
        "MSG_LeftUnderTemporaryName",
        "MSG_OldFileDeleted",
        "TRC_LocalNameRefused",
        "MSG_LocalNameNotSendable",
    };
    return keys;
}

jvz::MBLanguages bracketedTransferTexts()
{
    std::string contents = "[General]\r\n";
    for (const char* key : transferTextKeys())
        contents += std::string(key) + "=<" + key + ">\r\n";
    const std::string path = makeScratchDir("lng") + "/JVZ.lng";
    EXPECT_TRUE(writeFileBytes(path, contents));
    jvz::MBLanguages language;
    language.init(QString::fromStdString(path), 1);
    return language;
}

void ScriptedProgress::init(const QString& fileName, const jvz::MBLanguages&, const QString& fromText,
                            const QString& toText, int totalFiles)
{
    ++inits;
    files.append(fileName);
    from = fromText;
    to = toText;
    total = totalFiles;
}

void ScriptedProgress::NewFile(const QString& fileName)
{
    files.append(fileName);
}

void ScriptedProgress::LaunchTimer()
{
    m_running = true;
    // The count rises before the timer fires, so duringWait and the cancel check both count the
    // file just launched. With cancelAfterFiles at 2, Cancel is set when the second file's wait
    // ends.
    ++filesDone;
    // Ends from the event loop, as the window's timer does, so the transfer's wait really runs.
    QTimer::singleShot(1, [this] {
        if (duringWait)
            duringWait(filesDone);
        // Running turns false in the same event-loop turn that Canceled may turn true, so a
        // transfer polling both sees the cancel as soon as its wait ends.
        m_running = false;
        if (cancelAfterFiles >= 0 && filesDone >= cancelAfterFiles)
            m_canceled = true;
    });
}

void RecordingTransferHost::ReportFtpError(uint32_t error, const QString& operation, const QString& remark)
{
    // m_ftp refers to the world's ftp pointer, which is null until context() runs; in that case
    // the recorded response is empty.
    const QByteArray response = m_ftp ? m_ftp->lastResponse() : QByteArray();
    reports.push_back({error, operation, response, remark});
    m_batch.gErrorCode = static_cast<int16_t>(jvz::BatchCode::FtpOperationFailed);
    // For example "FtpGetFile 12002: <reply>". The CR LF and remark are added only when a remark
    // is given.
    m_batch.appendLine(operation + u' ' + QString::number(error) + QStringLiteral(": ") +
                       QString::fromLatin1(response) + (remark.isEmpty() ? QString() : jvz::kCrLf + remark));
}

TransferWorld::TransferWorld()
{
    batch.gBatchMode = true;
    batch.gTerminalDir = QStringLiteral("SWAP");
    identity.swapDisk = QStringLiteral("SWAP");
    info.SetProductCode(QStringLiteral("M40"));
    tempFolder = scratchFolder("temp");
}

jvz::TransferContext TransferWorld::context(jvz::FtpClient& client)
{
    ftp = &client;
    // The clock reads the world's seconds at each call, so a test that changes seconds moves the
    // clock seen by the transfer.
    return jvz::TransferContext{
        .ftp = client,
        .host = host,
        .notifier = notifier,
        .language = language,
        .batch = batch,
        .session = session,
        .identity = identity,
        .terminalInfo = info,
        .currentTerminalDir = currentTerminalDir,
        .tempFolder = tempFolder,
        .clock = [this] { return seconds; },
        .maxAnimationWaitMs = 10000,
    };
}

QString scratchFolder(const char* hint)
{
    return QString::fromStdString(makeScratchDir(hint)) + u'/';
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT returns from this helper only; the caller keeps running with the test marked
    // failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray patternBytes(qsizetype size, int seed)
{
    QByteArray bytes(size, '\0');
    // Adding 1 to the seed keeps seed 0 from starting the state at zero. Each seed gives the same
    // byte sequence on every run, with each byte taken from the top 8 bits of the state.
    uint32_t state = 2654435761u * uint32_t(seed + 1);
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    return bytes;
}

QByteArrayList commandsAfterLogin(const QByteArrayList& commands)
{
    qsizetype last = -1;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (commands[i].startsWith("PASS"))
            last = i;
    }
    // With no PASS line, last stays -1 and the whole list is returned.
    return commands.mid(last + 1);
}

bool anyCommandStartsWith(const QByteArrayList& commands, const QByteArray& prefix)
{
    return std::any_of(commands.begin(), commands.end(),
                       [&](const QByteArray& line) { return line.toUpper().startsWith(prefix); });
}

} // namespace jvztest
