// Putting and getting one file at a time against a real FTP server on 127.0.0.1: upper-cased terminal
// names, the temporary name and rename of long names, the progress window and the reports.
#include "FakeTerminalFtp.h"
#include "FtpServerFixture.h"
#include "Paths.h"
#include "TransferWorld.h"
#include "WaitUntil.h"
#include "core/ui/frmAnimCopie.h"
#include "platform/FtpClient.h"
#include "terminal_files/SafeTransfer.h"
#include "terminal_files/ui/AnimCopieProgress.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace jvz;
using jvztest::anyCommandStartsWith;
using jvztest::commandsAfterLogin;
using jvztest::patternBytes;
using jvztest::readFile;
using jvztest::scratchFolder;
using jvztest::writeFile;

namespace {

TEST(TemporaryPutName, ClockDigitsWithTheirLeadingBlank)
{
    const std::pair<double, const char*> cases[] = {
        {3512.0, "TMP3512"}, {3512.4, "TMP3512"},  {3512.5, "TMP3512"}, // halves go to the even neighbour
        {3513.5, "TMP3514"}, {43512.0, "TMP3512"}, {999.0, "TMP 999"},  {999.6, "TMP1000"},   {99.0, "TMP 99"},
        {5.0, "TMP 5"},      {0.0, "TMP 0"},       {0.5, "TMP 0"},      {86399.7, "TMP6400"},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(TemporaryPutName(seconds), QString::fromLatin1(expected)) << seconds;
}

// isPlainFileName rejects an empty name, "." and "..", slashes, backslashes and tabs, but accepts
// "..." and names with blanks. terminalFileName upper-cases and returns nullopt for any character
// without an exact single-byte form in the terminal code page.
TEST(TerminalNames, PlainFileNamesOnly)
{
    const std::pair<const char*, bool> cases[] = {
        {"APP.SGN", true}, {"app with blank.sgn", true},
        {"", false},       {".", false},
        {"..", false},     {"a/b", false},
        {"a\\b", false},   {"a\tb", false},
        {"...", true},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(isPlainFileName(QString::fromLatin1(name)), plain) << name;
    // A name is exact in the terminal's code page or it has no terminal name: '?' would name another file.
    const std::pair<const char*, std::optional<QByteArray>> names[] = {
        {"app.sgn", QByteArray("APP.SGN")},
        {"été.sgn", QByteArray("\xc9T\xc9.SGN")},
        {"\u00b5\u0153.sgn", QByteArray("\xb5\x8c.SGN")}, // micro sign stays, oe takes its capital
        {"\u0416.SGN", std::nullopt},                     // Cyrillic
        {"cafe\u0301.sgn", std::nullopt},                 // a decomposed accent
        {"\u212A.SGN", std::nullopt},                     // the Kelvin sign
        {"\U0001F600.SGN", std::nullopt},                 // outside the basic plane
        {"\ufffd.SGN", std::nullopt},                     // a byte the local file system could not decode
    };
    // The input is read as UTF-8 here, so each source escape becomes one QString character before
    // the conversion. The expected terminal bytes are compared as raw QByteArrays.
    for (const auto& [name, terminal] : names)
        EXPECT_EQ(terminalFileName(QString::fromUtf8(name)), terminal) << name;
}

class SafeTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body runs when the server, login or
        // directory change fails.
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\.keep"), QByteArray()));
        ASSERT_EQ(m_client.open(m_server.host(), m_server.port(), m_server.user(), m_server.password()),
                  FtpError::None);
        ASSERT_EQ(m_client.setCurrentDirectory("\\SWAP\\"), FtpError::None);
        m_local = scratchFolder("local");
    }

    // Puts one local file from m_local into the client's current directory. first marks the first
    // put of an operation. The trailing 2 is the file total the progress window is given, as
    // ProgressWindowStatusAndTrace checks.
    bool put(const QString& name, bool first = true)
    {
        QString label = QStringLiteral("\\SWAP\\");
        return FtpPutFileSafe(m_ctx, name, m_local, label, first, m_cancelled, 2);
    }

    // Everything the server holds under \SWAP, read from its disk rather than over FTP. Tests use
    // it to check that no TMP3512 is left behind.
    QStringList swapEntries() const
    {
        return QDir(m_server.localPath(QStringLiteral("\\SWAP")))
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    jvztest::FtpServerFixture m_server;
    CurlFtpClient m_client{FtpTimeouts{5000, 5}};
    jvztest::TransferWorld m_world;
    TransferContext m_ctx = m_world.context(m_client);
    QString m_local;
    bool m_cancelled = false;
};

// A name of 16 or more characters is stored as TMP3512 and then renamed. A shorter new name is
// stored directly, for example 15 against 16 characters. Each case gets different pattern bytes so
// an earlier file cannot pass for a later one.
TEST_F(SafeTransferTest, NamesFromSixteenCharactersGoThroughTheTemporaryName)
{
    struct Case {
        const char* name;
        const char* terminalName;
        bool temporary;
    } const cases[] = {
        {"abcdefghijk.sgn", "ABCDEFGHIJK.SGN", false},  // 15 characters
        {"abcdefghijkl.sgn", "ABCDEFGHIJKL.SGN", true}, // 16 characters
        {"app.sgn", "APP.SGN", false},
        {"A_VERY_LONG_COMPONENT_NAME.AGN", "A_VERY_LONG_COMPONENT_NAME.AGN", true},
    };
    int seed = 0;
    for (const Case& c : cases) {
        const QByteArray bytes = patternBytes(70000 + seed, seed);
        ++seed;
        writeFile(m_local + QString::fromLatin1(c.name), bytes);
        // The server's command count is taken before the put so that sent holds only this put's
        // commands.
        const qsizetype before = m_server.commands().size();
        EXPECT_TRUE(put(QString::fromLatin1(c.name))) << c.name;
        const QByteArrayList sent = m_server.commands().mid(before);
        const QByteArray terminalName(c.terminalName);
        if (c.temporary) {
            const qsizetype stor = sent.indexOf("STOR TMP3512");
            ASSERT_GE(stor, 0) << c.name;
            // The rename must follow the temporary store directly, as RNFR then RNTO with the
            // upper-cased final name.
            EXPECT_EQ(sent.mid(stor + 1, 2), (QByteArrayList{"RNFR TMP3512", "RNTO " + terminalName})) << c.name;
        }
        EXPECT_EQ(sent.contains("STOR " + terminalName), !c.temporary) << c.name;
        EXPECT_EQ(m_server.readLocal(QStringLiteral("\\SWAP\\") + QString::fromLatin1(c.terminalName)), bytes)
            << c.name;
    }
    // After all four puts no temporary file may remain, even though every long name used the same
    // one.
    EXPECT_FALSE(swapEntries().contains(QStringLiteral("TMP3512")));
    EXPECT_TRUE(m_world.host.reports.empty());
    EXPECT_EQ(m_world.batch.gErrorCode, 0);
}

// A folder named COMPONENT_LONG.SGN is created beforehand, so the long name's rename has nowhere
// to go.
TEST_F(SafeTransferTest, FailedRenameReportsTheRenameAndRemovesTheTemporaryFile)
{
    writeFile(m_local + QStringLiteral("component_long.sgn"), "new");
    // A folder under the final name makes the rename fail; what stood there stays.
    ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\COMPONENT_LONG.SGN\\inside"), "old"));
    EXPECT_FALSE(put(QStringLiteral("component_long.sgn")));

    ASSERT_EQ(m_world.host.reports.size(), 1u);
    EXPECT_EQ(m_world.host.reports[0].operation, QStringLiteral("FtpPutFile"));
    EXPECT_EQ(m_world.host.reports[0].error, FtpError::ExtendedError);
    // The report keeps the server's own reply text, which starts with 550 here.
    EXPECT_TRUE(m_world.host.reports[0].response.startsWith("550")) << m_world.host.reports[0].response.toStdString();
    const QByteArrayList sent = commandsAfterLogin(m_server.commands());
    // On the failed rename the put deletes its temporary file; the check looks for that DELE after
    // login.
    EXPECT_TRUE(sent.contains("DELE TMP3512"));
    EXPECT_FALSE(swapEntries().contains(QStringLiteral("TMP3512")));
    EXPECT_EQ(m_server.readLocal(QStringLiteral("\\SWAP\\COMPONENT_LONG.SGN\\inside")), "old");
    EXPECT_EQ(m_world.batch.gErrorCode, int16_t(BatchCode::FtpOperationFailed));
}

// The local file does not exist, so the put fails with FileNotFound before any STOR. The scripted
// progress cancels after one file, and m_cancelled still turns true, so the cancel is read after
// the failure too.
TEST_F(SafeTransferTest, FailedPutIsReportedAndTheCancelIsStillSeen)
{
    m_world.host.progress.cancelAfterFiles = 1;
    EXPECT_FALSE(put(QStringLiteral("missing.sgn")));
    ASSERT_EQ(m_world.host.reports.size(), 1u);
    EXPECT_EQ(m_world.host.reports[0].operation, QStringLiteral("FtpPutFile"));
    EXPECT_EQ(m_world.host.reports[0].error, FtpError::FileNotFound);
    EXPECT_TRUE(m_cancelled);
    EXPECT_FALSE(anyCommandStartsWith(commandsAfterLogin(m_server.commands()), "STOR"));
}

// Two puts, the first marked first and the second not. The window is initialised once, with both
// names in order, two done, and the from and to folders. Each successful put also sets the status
// and adds one trace.
TEST_F(SafeTransferTest, ProgressWindowStatusAndTrace)
{
    writeFile(m_local + QStringLiteral("one.sgn"), "1");
    writeFile(m_local + QStringLiteral("two.sgn"), "2");
    QString label; // empty at the first file: shown as "."
    EXPECT_TRUE(FtpPutFileSafe(m_ctx, QStringLiteral("one.sgn"), m_local, label, true, m_cancelled, 2));
    EXPECT_EQ(label, QStringLiteral("."));
    EXPECT_TRUE(FtpPutFileSafe(m_ctx, QStringLiteral("two.sgn"), m_local, label, false, m_cancelled, 2));

    const jvztest::ScriptedProgress& progress = m_world.host.progress;
    EXPECT_EQ(progress.inits, 1);
    EXPECT_EQ(progress.files, (QStringList{"one.sgn", "two.sgn"}));
    EXPECT_EQ(progress.from, m_local);
    EXPECT_EQ(progress.to, QStringLiteral("."));
    EXPECT_EQ(progress.total, 2);
    EXPECT_EQ(progress.filesDone, 2);
    EXPECT_FALSE(m_cancelled);
    EXPECT_EQ(m_world.host.status, QStringLiteral("<FTPCmd><PutOK>"));
    EXPECT_EQ(m_world.host.traces, (QStringList{"<FTPCmd><PutOK>", "<FTPCmd><PutOK>"}));
}

// With gShowProgress false the window is never initialised and no file is counted. The scripted
// cancel therefore has no way to reach m_cancelled.
TEST_F(SafeTransferTest, WithoutProgressNothingWaitsAndNothingCancels)
{
    m_world.batch.gShowProgress = false;
    m_world.host.progress.cancelAfterFiles = 0;
    writeFile(m_local + QStringLiteral("one.sgn"), "1");
    EXPECT_TRUE(put(QStringLiteral("one.sgn")));
    EXPECT_EQ(m_world.host.progress.inits, 0);
    EXPECT_EQ(m_world.host.progress.filesDone, 0);
    EXPECT_FALSE(m_cancelled);
}

// Both long names go through the same TMP3512 within one operation. Both contents must arrive
// under their own final names, so the first rename has finished before the second store reuses the
// name.
TEST_F(SafeTransferTest, TwoLongFilesInTheSameSecondBothArrive)
{
    writeFile(m_local + QStringLiteral("first_long_name.sgn"), "first");
    writeFile(m_local + QStringLiteral("second_long_name.sgn"), "second");
    EXPECT_TRUE(put(QStringLiteral("first_long_name.sgn")));
    EXPECT_TRUE(put(QStringLiteral("second_long_name.sgn"), false));
    EXPECT_EQ(m_server.readLocal(QStringLiteral("\\SWAP\\FIRST_LONG_NAME.SGN")), "first");
    EXPECT_EQ(m_server.readLocal(QStringLiteral("\\SWAP\\SECOND_LONG_NAME.SGN")), "second");
    EXPECT_FALSE(swapEntries().contains(QStringLiteral("TMP3512")));
}

// The local name is lower case, but the command asks for APP.SGN. The file is written locally
// under the name as given, with the server's bytes unchanged. The progress goes from the label to
// the local folder.
TEST_F(SafeTransferTest, GetAsksForTheUpperCasedNameAndKeepsTheBytes)
{
    const QByteArray bytes = patternBytes(100000, 7);
    ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\APP.SGN"), bytes));
    QString label = QStringLiteral("\\SWAP\\");
    EXPECT_TRUE(FtpGetFileTraced(m_ctx, QStringLiteral("app.sgn"), m_local, label, true, m_cancelled, 1));
    EXPECT_EQ(readFile(m_local + QStringLiteral("app.sgn")), bytes);
    EXPECT_TRUE(commandsAfterLogin(m_server.commands()).contains("RETR APP.SGN"));
    EXPECT_EQ(m_world.host.progress.from, QStringLiteral("\\SWAP\\"));
    EXPECT_EQ(m_world.host.progress.to, m_local);
    EXPECT_EQ(m_world.host.status, QStringLiteral("<FTPCmd><GetOK>"));
}

// A local file of the same name exists beforehand. After the failed get it still holds "local", so
// a failed get leaves it untouched.
TEST_F(SafeTransferTest, GetOfAnAbsentFileIsReportedWithTheServersReply)
{
    writeFile(m_local + QStringLiteral("kept.sgn"), "local");
    QString label = QStringLiteral("\\SWAP\\");
    EXPECT_FALSE(FtpGetFileTraced(m_ctx, QStringLiteral("kept.sgn"), m_local, label, true, m_cancelled, 1));
    ASSERT_EQ(m_world.host.reports.size(), 1u);
    EXPECT_EQ(m_world.host.reports[0].operation, QStringLiteral("FtpGetFile"));
    EXPECT_EQ(m_world.host.reports[0].error, FtpError::ExtendedError);
    EXPECT_EQ(readFile(m_local + QStringLiteral("kept.sgn")), "local");
}

// The commands that name files or listings, without the data-connection set-up (PORT, TYPE).
QByteArrayList fileCommands(const QByteArrayList& commands)
{
    // EPRT and PWD are dropped too, leaving only LIST, STOR, RNFR, RNTO, CWD and DELE in the lists
    // the tests compare.
    QByteArrayList kept;
    for (const QByteArray& line : commands) {
        if (!line.startsWith("PORT") && !line.startsWith("TYPE") && !line.startsWith("EPRT") && !line.startsWith("PWD"))
            kept << line;
    }
    return kept;
}

// The Cancel, or a stop signal with or without the window, can cut a put short: a short name that stands on the
// terminal goes through the temporary name and a rename over the old file, as a long name does; a new name goes
// straight, as it always has.
TEST_F(SafeTransferTest, ShortNameOverAnOldFileGoesThroughTheTemporaryNameWhileACancelCanCutIt)
{
    struct Case {
        const char* what;
        bool progress;
        const char* oldFile; // the name it stands under on the terminal; null: none
        QByteArrayList wire;
    } const cases[] = {
        {"new name", true, nullptr, {"LIST", "STOR APP.SGN"}},
        {"old file", true, "APP.SGN", {"LIST", "STOR TMP3512", "RNFR TMP3512", "RNTO APP.SGN"}},
        // The terminal's names are upper case; another case is taken as the same file, to be safe.
        {"old file listed in lower case", true, "app.sgn", {"LIST", "STOR TMP3512", "RNFR TMP3512", "RNTO APP.SGN"}},
        // A stop signal can cut a put short without the window too.
        {"new name, no progress window", false, nullptr, {"LIST", "STOR APP.SGN"}},
        {"old file, no progress window", false, "APP.SGN", {"LIST", "STOR TMP3512", "RNFR TMP3512", "RNTO APP.SGN"}},
    };
    int seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SWAP is emptied before each case, including the .keep file and the previous case's
        // APP.SGN. Each case therefore starts with only its own old file, if any.
        for (const QString& name : swapEntries())
            QFile::remove(m_server.localPath(QStringLiteral("\\SWAP\\") + name));
        // oldFile may be in lower case. The put still treats it as standing under the upper-cased
        // name and renames over it.
        if (c.oldFile) {
            ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\") + QLatin1String(c.oldFile), "old"));
        }
        m_world.batch.gShowProgress = c.progress;
        const QByteArray bytes = patternBytes(30000, ++seed);
        writeFile(m_local + QStringLiteral("app.sgn"), bytes);
        const qsizetype before = m_server.commands().size();
        EXPECT_TRUE(put(QStringLiteral("app.sgn")));
        // Every case lists the folder first. A name already standing on the terminal, in any case,
        // goes through TMP3512 and a rename; a new name is stored directly.
        EXPECT_EQ(fileCommands(m_server.commands().mid(before)), c.wire);
        EXPECT_EQ(m_server.readLocal(QStringLiteral("\\SWAP\\APP.SGN")), bytes);
        EXPECT_FALSE(swapEntries().contains(QStringLiteral("TMP3512")));
    }
    EXPECT_TRUE(m_world.host.reports.empty());
}

// Each directory is listed once per operation, at its first put; a name the operation put stands from then on.
TEST_F(SafeTransferTest, OneListingPerDirectoryAndOperation)
{
    // A second folder, HOST, is created so the operation can move into a directory it has not
    // listed yet.
    ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\HOST\\.keep"), QByteArray()));
    for (const char* name : {"one.sgn", "two.sgn", "three.sgn"})
        writeFile(m_local + QLatin1String(name), name);
    const qsizetype before = m_server.commands().size();
    EXPECT_TRUE(put(QStringLiteral("one.sgn"), true));
    EXPECT_TRUE(put(QStringLiteral("two.sgn"), false));
    // one.sgn was put earlier in this operation. It now counts as standing, so it goes through
    // TMP3512 and a rename without a new LIST.
    EXPECT_TRUE(put(QStringLiteral("one.sgn"), false));
    // After moving to HOST, the next put lists HOST even though it is not marked first.
    ASSERT_EQ(m_client.setCurrentDirectory("..\\HOST"), FtpError::None);
    EXPECT_TRUE(put(QStringLiteral("three.sgn"), false));
    ASSERT_EQ(m_client.setCurrentDirectory("..\\SWAP"), FtpError::None);
    // Back in SWAP, first=true starts a new operation, so SWAP is listed again. THREE.SGN, not yet
    // known there, is stored directly.
    EXPECT_TRUE(put(QStringLiteral("three.sgn"), true)); // a new operation lists again
    const QByteArrayList expected = {"LIST",           "STOR ONE.SGN", "STOR TWO.SGN", "STOR TMP3512",
                                     "RNFR TMP3512",   "RNTO ONE.SGN", "CWD ..\\HOST", "LIST",
                                     "STOR THREE.SGN", "CWD ..\\SWAP", "LIST",         "STOR THREE.SGN"};
    EXPECT_EQ(fileCommands(m_server.commands().mid(before)), expected);
    EXPECT_EQ(m_server.readLocal(QStringLiteral("\\HOST\\THREE.SGN")), "three.sgn");
    EXPECT_TRUE(m_world.host.reports.empty());
}

// A terminal that refuses a rename onto an existing name: the old file is deleted, then the rename; once the
// old file is gone the new one is never lost. The terminal's files are checked after each refusal.
TEST(SafeTransferOverOldFile, RefusedStepsNeverLoseBothFiles)
{
    // failRename makes the fake refuse the retried rename as well. refused lists commands the fake
    // rejects. done is the expected result. finalAfter, temporaryAfter and traces describe the
    // terminal and trace afterwards.
    struct Case {
        const char* what;
        bool failRename;
        QByteArrayList refused;
        bool done;
        QByteArrayList wire;
        QByteArray finalAfter;     // under APP.SGN ("" for nothing)
        QByteArray temporaryAfter; // under TMP3512
        QStringList traces;
    } const cases[] = {
        {"rename onto the old name refused",
         false,
         {},
         true,
         {"LIST", "STOR TMP3512", "RNFR TMP3512 RNTO APP.SGN", "DELE APP.SGN", "RNFR TMP3512 RNTO APP.SGN"},
         "new",
         "",
         {"<FTPCmd><PutOK>"}},
        {"old file not deleted",
         false,
         {"DELE APP.SGN"},
         false,
         {"LIST", "STOR TMP3512", "RNFR TMP3512 RNTO APP.SGN", "DELE APP.SGN", "RNFR TMP3512 RNTO APP.SGN",
          "DELE TMP3512"},
         "old",
         "",
         {}},
        {"every rename refused: stored again under the name",
         true,
         {},
         true,
         {"LIST", "STOR TMP3512", "RNFR TMP3512 RNTO APP.SGN", "DELE APP.SGN", "RNFR TMP3512 RNTO APP.SGN",
          "STOR APP.SGN", "DELE TMP3512"},
         "new",
         "",
         {"<FTPCmd><PutOK>", "RNFR TMP3512 RNTO APP.SGN : STOR APP.SGN"}},
        {"every rename and the second store refused: kept under the temporary name",
         true,
         {"STOR APP.SGN"},
         false,
         {"LIST", "STOR TMP3512", "RNFR TMP3512 RNTO APP.SGN", "DELE APP.SGN", "RNFR TMP3512 RNTO APP.SGN",
          "STOR APP.SGN"},
         "",
         "new",
         {"<MSG_LeftUnderTemporaryName> \\SWAP\\TMP3512", "<MSG_OldFileDeleted> \\SWAP\\APP.SGN",
          "RNFR TMP3512 RNTO APP.SGN : STOR APP.SGN"}},
        {"temporary file not deleted either",
         false,
         {"DELE APP.SGN", "DELE TMP3512"},
         false,
         {"LIST", "STOR TMP3512", "RNFR TMP3512 RNTO APP.SGN", "DELE APP.SGN", "RNFR TMP3512 RNTO APP.SGN",
          "DELE TMP3512"},
         "old",
         "new",
         {"<MSG_LeftUnderTemporaryName> \\SWAP\\TMP3512"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh fake terminal holding "old" under APP.SGN and a local APP.SGN
        // holding "new".
        jvztest::FakeTerminalFtp ftp(scratchFolder("terminal"));
        ftp.failRename = c.failRename;
        ftp.refused = c.refused;
        jvztest::TransferWorld world;
        TransferContext ctx = world.context(ftp);
        const QString local = scratchFolder("local");
        writeFile(local + QStringLiteral("APP.SGN"), "new");
        writeFile(ftp.local("APP.SGN"), "old");
        QString label = QStringLiteral("\\SWAP\\");
        bool cancelled = false;
        // Across the cases, once DELE APP.SGN succeeds, "new" always stands under APP.SGN or
        // TMP3512. A refused DELE APP.SGN keeps "old" in place.
        EXPECT_EQ(FtpPutFileSafe(ctx, QStringLiteral("APP.SGN"), local, label, true, cancelled, 1), c.done);
        EXPECT_EQ(ftp.commands, c.wire);
        EXPECT_EQ(readFile(ftp.local("APP.SGN")), c.finalAfter);
        EXPECT_EQ(readFile(ftp.local("TMP3512")), c.temporaryAfter);
        EXPECT_EQ(world.host.traces, c.traces);
        // A failure is reported once for the rename, once more for a temporary file the terminal kept.
        const size_t reports = c.done ? 0 : 1 + (c.refused.contains("DELE TMP3512") ? 1 : 0);
        EXPECT_EQ(world.host.reports.size(), reports);
        if (!c.done) {
            ASSERT_FALSE(world.host.reports.empty());
            EXPECT_EQ(world.host.reports[0].operation, QStringLiteral("FtpPutFile"));
        }
        // What stands where it should not is named in the last report, and kept for the run's result.
        QStringList left;
        // The <MSG_ lines are prepended, so leftOnTerminal is expected in reverse trace order. In
        // the fourth case OldFileDeleted comes before LeftUnderTemporaryName. The last report's
        // remark joins them with CRLF.
        for (const QString& line : world.host.traces)
            if (line.startsWith(QStringLiteral("<MSG_")))
                left.prepend(line);
        EXPECT_EQ(world.batch.leftOnTerminal, left);
        if (!left.isEmpty()) {
            EXPECT_EQ(world.host.reports.back().remark, left.join(QStringLiteral("\r\n")));
        }
        EXPECT_FALSE(cancelled);
    }
}

// A put whose session ends under one of its steps: the step's error is the one failure reported, nothing more is
// sent on the gone session, and the report names what stands on the terminal that the put did not mean there.
TEST(SafeTransferSessionEnd, ReportNamesWhatThePutLeft)
{
    // endsAt is the command at which the fake closes the session, and endError is the error that
    // step returns. remark is what the one report and leftOnTerminal must name.
    struct Case {
        const char* what;
        const char* name;
        bool oldFile;
        bool failRename;
        QByteArray endsAt; // the command the session ends at
        uint32_t endError;
        QByteArrayList wire;
        const char* remark;
    } const cases[] = {
        {"new short name, cut under its put",
         "APP.SGN",
         false,
         false,
         "STOR APP.SGN",
         FtpError::Timeout,
         {"LIST", "STOR APP.SGN"},
         "<MSG_LeftCutShort> \\SWAP\\APP.SGN"},
        {"long name, cut under its temporary put",
         "APPLICATION1.SGN",
         false,
         false,
         "STOR TMP3512",
         FtpError::ConnectionAborted,
         {"STOR TMP3512"},
         "<MSG_LeftCutShort> \\SWAP\\TMP3512"},
        {"long name, closed at its rename",
         "APPLICATION1.SGN",
         false,
         false,
         "RNFR TMP3512 RNTO APPLICATION1.SGN",
         FtpError::ConnectionAborted,
         {"STOR TMP3512", "RNFR TMP3512 RNTO APPLICATION1.SGN"},
         "<MSG_LeftUnderTemporaryName> \\SWAP\\TMP3512"},
        {"old file, closed at the rename over it",
         "APP.SGN",
         true,
         false,
         "RNFR TMP3512 RNTO APP.SGN",
         FtpError::ConnectionAborted,
         {"LIST", "STOR TMP3512", "RNFR TMP3512 RNTO APP.SGN"},
         "<MSG_LeftUnderTemporaryName> \\SWAP\\TMP3512"},
        {"old file, rename refused, closed at its delete",
         "APP.SGN",
         true,
         true,
         "DELE APP.SGN",
         FtpError::ConnectionAborted,
         {"LIST", "STOR TMP3512", "RNFR TMP3512 RNTO APP.SGN", "DELE APP.SGN"},
         "<MSG_LeftUnderTemporaryName> \\SWAP\\TMP3512"},
        // The session is gone before the put begins: nothing went out, nothing is left.
        {"session gone before the put", "APPLICATION1.SGN", false, false, "", FtpError::None, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jvztest::FakeTerminalFtp ftp(scratchFolder("terminal"));
        ftp.failRename = c.failRename;
        // An empty endsAt closes the session before the put. Its first call then reaches a closed
        // session, counted once in callsWhileClosed and reported as InvalidHandle.
        if (c.endsAt.isEmpty())
            ftp.close();
        ftp.endsSession = {c.endsAt};
        ftp.endError = c.endError;
        jvztest::TransferWorld world;
        TransferContext ctx = world.context(ftp);
        const QString local = scratchFolder("local");
        writeFile(local + QLatin1String(c.name), "new");
        if (c.oldFile)
            writeFile(ftp.local(c.name), "old");
        QString label = QStringLiteral("\\SWAP\\");
        bool cancelled = false;
        EXPECT_FALSE(FtpPutFileSafe(ctx, QLatin1String(c.name), local, label, true, cancelled, 1));
        EXPECT_EQ(ftp.commands, c.wire);
        // Where the session ends at a step, no call may follow it. Where it was already gone,
        // exactly the first call is counted.
        EXPECT_EQ(ftp.callsWhileClosed, c.endsAt.isEmpty() ? 1 : 0) << "calls sent on the gone session";
        ASSERT_EQ(world.host.reports.size(), 1u);
        EXPECT_EQ(world.host.reports[0].operation, QStringLiteral("FtpPutFile"));
        EXPECT_EQ(world.host.reports[0].error, c.endsAt.isEmpty() ? FtpError::InvalidHandle : c.endError);
        EXPECT_EQ(world.host.reports[0].remark, QLatin1String(c.remark));
        EXPECT_EQ(world.batch.leftOnTerminal.join(QString()), QLatin1String(c.remark));
        // In the old-file cases the session ends before any step that replaces APP.SGN, so "old"
        // must still be there.
        if (c.oldFile) {
            EXPECT_EQ(readFile(ftp.local("APP.SGN")), "old");
        }
    }
}

// A put the terminal breaks off while the session stays, or one whose data never began. What a broken-off put left
// under the final name goes as a cancel's does, after the report that carries the put's own failure; a delete the
// terminal refuses names it. A put refused at its command, or stopped before its data, sends no delete and names
// nothing. From before each put until its file is whole, deleted or named, a stop's result names it as cut short.
TEST(SafeTransferBrokenOff, WhatThePutLeftGoesOrIsNamed)
{
    // cutPuts are puts broken off mid-data and refused are commands rejected outright.
    // cancelledPuts are puts stopped before their data. endsAt, with sessionEndsBeforeData, ends
    // the session at that put's command before any data.
    struct Case {
        const char* what;
        const char* name;
        bool oldFile;
        bool failRename;
        QByteArrayList cutPuts;
        QByteArrayList refused;
        QByteArrayList cancelledPuts;
        QByteArray endsAt; // a put whose session ends before its data
        QByteArrayList wire;
        QByteArray finalAfter;    // under the name ("" for nothing)
        QStringList reports;      // operation, then the remark when there is one
        QStringList markedAtPuts; // what a stop's result named as each put began
        bool cancelled;
    } const cases[] = {
        {"new short name, broken off mid-data",
         "APP.SGN",
         false,
         false,
         {"STOR APP.SGN"},
         {},
         {},
         "",
         {"LIST", "STOR APP.SGN", "DELE APP.SGN"},
         "",
         {"FtpPutFile"},
         {"<MSG_LeftCutShort> \\SWAP\\APP.SGN"},
         false},
        {"new short name, broken off mid-data, the delete refused",
         "APP.SGN",
         false,
         false,
         {"STOR APP.SGN"},
         {"DELE APP.SGN"},
         {},
         "",
         {"LIST", "STOR APP.SGN", "DELE APP.SGN"},
         "new ",
         {"FtpPutFile", "FtpDeleteFile <MSG_LeftCutShort> \\SWAP\\APP.SGN"},
         {"<MSG_LeftCutShort> \\SWAP\\APP.SGN"},
         false},
        {"new short name refused at its command",
         "APP.SGN",
         false,
         false,
         {},
         {"STOR APP.SGN"},
         {},
         "",
         {"LIST", "STOR APP.SGN"},
         "",
         {"FtpPutFile"},
         {"<MSG_LeftCutShort> \\SWAP\\APP.SGN"},
         false},
        {"new short name stopped before its data",
         "APP.SGN",
         false,
         false,
         {},
         {},
         {"STOR APP.SGN"},
         "",
         {"LIST", "STOR APP.SGN"},
         "",
         {},
         {"<MSG_LeftCutShort> \\SWAP\\APP.SGN"},
         true},
        {"new short name, the session ends at its command",
         "APP.SGN",
         false,
         false,
         {},
         {},
         {},
         "STOR APP.SGN",
         {"LIST", "STOR APP.SGN"},
         "",
         {"FtpPutFile"},
         {"<MSG_LeftCutShort> \\SWAP\\APP.SGN"},
         false},
        {"long name, temporary put refused at its command",
         "APPLICATION1.SGN",
         false,
         false,
         {},
         {"STOR TMP3512"},
         {},
         "",
         {"STOR TMP3512"},
         "",
         {"FtpPutFile"},
         {"<MSG_LeftCutShort> \\SWAP\\TMP3512"},
         false},
        {"long name, temporary put stopped before its data",
         "APPLICATION1.SGN",
         false,
         false,
         {},
         {},
         {"STOR TMP3512"},
         "",
         {"STOR TMP3512"},
         "",
         {},
         {"<MSG_LeftCutShort> \\SWAP\\TMP3512"},
         true},
        {"long name, temporary put broken off mid-data",
         "APPLICATION1.SGN",
         false,
         false,
         {"STOR TMP3512"},
         {},
         {},
         "",
         {"STOR TMP3512", "DELE TMP3512"},
         "",
         {"FtpPutFile"},
         {"<MSG_LeftCutShort> \\SWAP\\TMP3512"},
         false},
        {"over an old file, every rename refused, the second store broken off mid-data",
         "APP.SGN",
         true,
         true,
         {"STOR APP.SGN"},
         {},
         {},
         "",
         {"LIST", "STOR TMP3512", "RNFR TMP3512 RNTO APP.SGN", "DELE APP.SGN", "RNFR TMP3512 RNTO APP.SGN",
          "STOR APP.SGN", "DELE APP.SGN"},
         "",
         {"FtpPutFile <MSG_OldFileDeleted> \\SWAP\\APP.SGN\r\n<MSG_LeftUnderTemporaryName> \\SWAP\\TMP3512"},
         {"<MSG_LeftCutShort> \\SWAP\\TMP3512", "<MSG_LeftCutShort> \\SWAP\\APP.SGN"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jvztest::FakeTerminalFtp ftp(scratchFolder("terminal"));
        ftp.failRename = c.failRename;
        ftp.cutPuts = c.cutPuts;
        ftp.refused = c.refused;
        ftp.cancelledPuts = c.cancelledPuts;
        if (!c.endsAt.isEmpty()) {
            ftp.endsSession = {c.endsAt};
            ftp.sessionEndsBeforeData = true;
        }
        jvztest::TransferWorld world;
        // The host runs without the progress window, so a stop can only come from cancelledPuts.
        world.host.withProgress = false;
        TransferContext ctx = world.context(ftp);
        QStringList marked;
        int changes = 0;
        // changes counts each time the stop's result changed. onPut records what mayBeLeftCutShort
        // named as each put began, so markedAtPuts shows that marking always precedes the put.
        world.batch.leftoversChanged = [&changes] { ++changes; };
        ftp.onPut = [&] { marked += world.batch.mayBeLeftCutShort; };
        const QString local = scratchFolder("local");
        writeFile(local + QLatin1String(c.name), "new data");
        if (c.oldFile)
            writeFile(ftp.local(c.name), "old");
        QString label = QStringLiteral("\\SWAP\\");
        bool cancelled = false;
        EXPECT_FALSE(FtpPutFileSafe(ctx, QLatin1String(c.name), local, label, true, cancelled, 1));
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(ftp.commands, c.wire);
        // Only where the terminal refused the delete after a broken-off put does something remain
        // under the name: the cut-short "new ".
        EXPECT_EQ(readFile(ftp.local(QByteArray(c.name))), c.finalAfter);
        QStringList reports;
        for (const auto& report : world.host.reports)
            reports << (report.remark.isEmpty() ? report.operation : report.operation + u' ' + report.remark);
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(marked, c.markedAtPuts);
        EXPECT_GT(changes, 0) << "the stop's result followed";
        // After the put, whatever its outcome, nothing may remain marked as possibly cut short.
        EXPECT_EQ(world.batch.mayBeLeftCutShort, QStringList()) << "nothing left marked once the put is over";
        QStringList named;
        // The part after the first blank of each report remark naming <MSG_LeftCutShort> must
        // equal the LeftCutShort entries kept in leftOnTerminal.
        for (const QString& report : reports)
            if (report.contains(QStringLiteral("<MSG_LeftCutShort>")))
                named << report.mid(report.indexOf(u' ') + 1);
        EXPECT_EQ(world.batch.leftOnTerminal.filter(QStringLiteral("<MSG_LeftCutShort>")), named);
    }
}

// The real copy progress window behind the transfers.
class AnimCopieProgressTest : public ::testing::Test {
protected:
    // The real window is built over a fake notifier, so a confirmation question shows up in shown
    // and is answered from answers. The language holds bracketed test texts.
    jvztest::FakeNotifier m_notifier;
    frmAnimCopie m_window{m_notifier, QString()};
    MBLanguages m_language = jvztest::bracketedTransferTexts();
};

// In Immediate mode a Cancel click cancels at once. The queued No answer is never used, and no
// message is shown. unload hides the window again.
TEST_F(AnimCopieProgressTest, BatchCancelNeedsNoQuestion)
{
    AnimCopieProgress progress(m_window, AnimCopieProgress::CancelMode::Immediate);
    progress.init(QStringLiteral("APP.SGN"), m_language, QStringLiteral("/from/"), QStringLiteral("\\SWAP\\"), 2);
    EXPECT_TRUE(m_window.isVisible());
    m_notifier.answers.push_back(MessageAnswer::No);
    QTest::mouseClick(m_window.findChild<QPushButton*>(QStringLiteral("BTN_Cancel")), Qt::LeftButton);
    EXPECT_TRUE(progress.Canceled());
    EXPECT_TRUE(m_notifier.shown.empty());
    progress.unload();
    EXPECT_FALSE(m_window.isVisible());
}

// In Confirm mode a Cancel click asks once, and the answer No leaves the transfer running.
TEST_F(AnimCopieProgressTest, InteractiveCancelAsksFirst)
{
    AnimCopieProgress progress(m_window, AnimCopieProgress::CancelMode::Confirm);
    progress.init(QStringLiteral("APP.SGN"), m_language, QStringLiteral("/from/"), QStringLiteral("\\SWAP\\"), 2);
    m_notifier.answers.push_back(MessageAnswer::No);
    QTest::mouseClick(m_window.findChild<QPushButton*>(QStringLiteral("BTN_Cancel")), Qt::LeftButton);
    EXPECT_FALSE(progress.Canceled());
    EXPECT_EQ(m_notifier.shown.size(), 1u);
}

// LaunchTimer starts the animation; Running must turn false by itself, the test waiting up to 5000
// ms.
TEST_F(AnimCopieProgressTest, AnimationEndsTheWait)
{
    AnimCopieProgress progress(m_window, AnimCopieProgress::CancelMode::Immediate);
    progress.init(QStringLiteral("APP.SGN"), m_language, QStringLiteral("/from/"), QStringLiteral("\\SWAP\\"), 1);
    progress.LaunchTimer();
    EXPECT_TRUE(progress.Running());
    ASSERT_TRUE(jvztest::waitUntil([&] { return !progress.Running(); }, 5000));
}

} // namespace

namespace {

// The shipped language file holds every text the transfers put in front of people, in both languages.
TEST(TransferTexts, EveryKeyIsInTheLanguageFile)
{
    // Both language numbers are checked. Every transfer text key must give a non-blank label in
    // the frmMainJVZ section of the language file in the source tree.
    for (int16_t language : {1, 2}) {
        MBLanguages texts;
        texts.init(jvztest::sourceDir() + QStringLiteral("/data/files/JVZ.lng"), language);
        texts.SetCurrentSection(QStringLiteral("frmMainJVZ"));
        for (const char* key : jvztest::transferTextKeys())
            EXPECT_FALSE(texts.GetFormLabel(QString::fromLatin1(key)).trimmed().isEmpty()) << key << " " << language;
    }
}

} // namespace
