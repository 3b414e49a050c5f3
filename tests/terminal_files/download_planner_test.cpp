// The interactive download: the first pass (what is checked, asked and counted before anything is sent)
// and the second (the files put in order), against a real FTP server on loopback.
#include "FtpServerFixture.h"
#include "SpecialFiles.h"
#include "TransferWorld.h"
#include "platform/FtpClient.h"
#include "terminal_files/DownloadPlanner.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace jvz;

namespace {

const QByteArray kActivity = "[exchange]\r\nDisk free size=10000000\r\n";

// Builds a selected entry whose image is CatFile, which the planner reads as a list of files: each
// line names a local file relative to the local folder, a "-e" line names a terminal directory,
// and a line starting with ';' is skipped.
LocalSelectedItem list(const char* name)
{
    return {QString::fromLatin1(name), QStringLiteral("CatFile")};
}

// Builds a single selected entry; the default image "Unknown" makes it a plain file to send, while
// "ClsFolder" marks a folder, which the first pass turns into NothingToSend with no box.
LocalSelectedItem file(const char* name, const char* image = "Unknown")
{
    return {QString::fromLatin1(name), QString::fromLatin1(image)};
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), kActivity));
        ASSERT_TRUE(QDir().mkpath(m_server.localPath(QStringLiteral("\\HOST"))));
        ASSERT_EQ(m_client.open(m_server.host(), m_server.port(), m_server.user(), m_server.password()),
                  FtpError::None);
        ASSERT_EQ(m_client.setCurrentDirectory("\\SWAP\\"), FtpError::None);
        // Batch mode off, so questions and refusals go through the notifier, whose shown boxes and
        // queued answers the tests read and set.
        m_world.batch.gBatchMode = false;
        m_local = jvztest::scratchFolder("local");
        m_request.localFolder = m_local;
        // Commands sent during login and the first CWD are counted here so stores() and the other
        // command checks see only what the planner and the transfer sent.
        m_baseline = m_server.commands().size();
    }

    // The name is appended to m_local as it stands, so the paths in expected messages are built
    // the same way, as m_local plus the name.
    void local(const QString& name, const QByteArray& bytes) { jvztest::writeFile(m_local + name, bytes); }
    void local(const char* name, qsizetype size)
    {
        // Writes size bytes of pattern data, so the sizes the planner adds up are known: a
        // 100-byte A.SGN adds exactly 100 to swapTotalSize.
        local(QString::fromLatin1(name), jvztest::patternBytes(size, size));
    }
    void listFile(const char* name, const QStringList& lines)
    {
        // Each list line ends in CRLF, the last one too, and the text is written as Latin-1.
        local(QString::fromLatin1(name), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    }

    QByteArrayList stores() const
    {
        // Only directory changes, puts and renames are kept, so a test can compare their exact
        // order, and an unexpected rename would show up as an extra entry.
        QByteArrayList s;
        for (const QByteArray& c : m_server.commands().mid(m_baseline))
            if (c.startsWith("STOR") || c.startsWith("CWD") || c.startsWith("RNFR") || c.startsWith("RNTO"))
                s << c;
        return s;
    }

    QStringList putNames(const DownloadPlan& plan) const
    {
        QStringList names;
        for (const DownloadStep& s : plan.steps)
            names << (s.kind == DownloadStep::Kind::Put ? s.name : QStringLiteral("-e") + s.directory);
        return names;
    }

    static qsizetype countContaining(const QByteArrayList& lines, const QByteArray& part)
    {
        // Counts lines that contain part anywhere, not only at the start.
        return std::count_if(lines.begin(), lines.end(), [&](const QByteArray& l) { return l.contains(part); });
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        // Texts of the notifier's boxes in the order they were shown.
        for (const auto& s : m_world.notifier.shown)
            texts << s.text;
        return texts;
    }

    // The session open as long as the client holds its connection, as the session's holder answers.
    DownloadRunHooks clientHooks()
    {
        // No caption collector is set; only the second-pass test passes one to read the status bar
        // text.
        return {.sessionOpen = [this] { return m_client.isOpen(); }, .setStatusBar4 = {}};
    }

    jvztest::FtpServerFixture m_server;
    CurlFtpClient m_client{FtpTimeouts{5000, 5}};
    jvztest::TransferWorld m_world;
    // Members are built in declaration order, so m_ctx must stay after m_world and m_client, whose
    // objects it is made from.
    TransferContext m_ctx = m_world.context(m_client);
    QString m_local;
    DownloadRequest m_request;
    qsizetype m_baseline = 0;
};

// Two lists that are neither mockup nor prod, with the "other" confirmation on, must still raise
// one question in all, and its answer alone decides between Cancelled and Send.
TEST_F(DownloadTest, ConfirmationIsAskedOnceAndCancelSendsNothing)
{
    local("A.SGN", 10);
    listFile("ONE.M40", {QStringLiteral("A.SGN")});
    listFile("TWO.M40", {QStringLiteral("A.SGN")});
    m_request.items = {list("ONE.M40"), list("TWO.M40")};
    m_request.confirmations.other = true;
    const struct {
        MessageAnswer answer;
        DownloadPlan::Outcome outcome;
    } cases[] = {{MessageAnswer::Cancel, DownloadPlan::Outcome::Cancelled},
                 {MessageAnswer::Ok, DownloadPlan::Outcome::Send}};
    for (const auto& c : cases) {
        m_world.notifier.shown.clear();
        // A single queued answer is enough because exactly one box is expected per plan.
        m_world.notifier.answers = {c.answer};
        const DownloadPlan plan = planDownload(m_ctx, m_request);
        EXPECT_EQ(plan.outcome, c.outcome);
        ASSERT_EQ(m_world.notifier.shown.size(), 1u);
        EXPECT_EQ(m_world.notifier.shown[0].text,
                  QStringLiteral("<MSG_ConfirmOtherCatDL>\r\n\r\n<MSG_ConfirmThisOperation>"));
        EXPECT_EQ(m_world.notifier.shown[0].title, QStringLiteral("<TIT_ConfirmCatDL>"));
        EXPECT_EQ(m_world.notifier.shown[0].buttons, MessageButtons::OkCancel);
    }
    // The full download with Cancel returns false, meaning no relist, and sends no STOR, CWD or
    // rename at all.
    m_world.notifier.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(DownloadSelectedCatalogues(m_ctx, m_request, clientHooks())) << "no relist after a Cancel";
    EXPECT_TRUE(stores().isEmpty());
}

// The flags go by position: the first governs names with MOCKUP, the second names with PROD
// (matched regardless of case, as prod_load.m40 shows), the third every other list. MOCKUP_PROD
// with the first flag off asks nothing even though its prod flag is on, so a MOCKUP name is never
// also treated as prod.
TEST_F(DownloadTest, QuestionsFollowTheNameAndTheSettings)
{
    local("A.SGN", 10);
    const struct {
        const char* list;
        DownloadConfirmations confirm;
        const char* question; // empty: none
    } cases[] = {
        {"MOCKUP_LOAD.M40", {true, true, true}, "<MSG_ConfirmMockupCatDL>"},
        {"MOCKUP_PROD.M40", {false, true, true}, ""},
        {"prod_load.m40", {true, true, false}, "<MSG_ConfirmProdCatDL>"},
        {"LOAD.M40", {true, true, false}, ""},
    };
    for (const auto& c : cases) {
        listFile(c.list, {QStringLiteral("A.SGN")});
        m_request.items = {list(c.list)};
        m_request.confirmations = c.confirm;
        m_world.notifier.shown.clear();
        // The outcome is ignored here; only whether a question was shown, and its text, matters.
        planDownload(m_ctx, m_request);
        const QString expected = QString::fromLatin1(c.question);
        if (expected.isEmpty()) {
            EXPECT_TRUE(m_world.notifier.shown.empty()) << c.list;
        } else {
            EXPECT_TRUE(shownTexts().value(0).startsWith(expected)) << c.list;
        }
    }
}

// A lower-case .m40 list is accepted; a .ALX list is refused as not adapted, citing its full local
// path; a UNC line is refused citing the line as written; a missing file is cited as local folder
// plus name; a folder gives NothingToSend without a box.
TEST_F(DownloadTest, FirstPassRefusals)
{
    local("A.SGN", 10);
    listFile("APP.m40", {QStringLiteral("A.SGN")});
    listFile("LOAD.ALX", {QStringLiteral("A.SGN")});
    listFile("NET.M40", {QStringLiteral("\\\\server\\share\\A.SGN")});
    listFile("GONE.M40", {QStringLiteral("MISSING.SGN")});
    const struct {
        LocalSelectedItem item;
        DownloadPlan::Outcome outcome;
        QString message;
    } cases[] = {
        {list("APP.m40"), DownloadPlan::Outcome::Send, {}},
        {list("LOAD.ALX"), DownloadPlan::Outcome::Refused,
         m_local + QStringLiteral("LOAD.ALX\r\n<MSG_CatalogueFileNotAdapted>")},
        {list("NET.M40"), DownloadPlan::Outcome::Refused,
         QStringLiteral("\\\\server\\share\\A.SGN : <MSG_NetworkFileDenied>")},
        {list("GONE.M40"), DownloadPlan::Outcome::Refused,
         m_local + QStringLiteral("MISSING.SGN : <MSG_FileNotFound>")},
        {file("FOLDER", "ClsFolder"), DownloadPlan::Outcome::NothingToSend, {}},
    };
    for (const auto& c : cases) {
        m_world.notifier.shown.clear();
        m_request.items = {c.item};
        const DownloadPlan plan = planDownload(m_ctx, m_request);
        EXPECT_EQ(plan.outcome, c.outcome) << c.item.text.toStdString();
        EXPECT_EQ(shownTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.item.text.toStdString();
    }
    // A refused selection is relisted; nothing was sent.
    m_request.items = {list("APP.m40"), list("LOAD.ALX")};
    EXPECT_TRUE(DownloadSelectedCatalogues(m_ctx, m_request, clientHooks()));
    EXPECT_TRUE(stores().isEmpty());
}

TEST_F(DownloadTest, MaintenanceKeepsDescriptorsAndSignaturesBack)
{
    const struct {
        const char* name;
        bool keptBack;
    } names[] = {{"APP.ADF", true},  {"APP.SGN", true},  {"APP.AGN", true}, {"APP.DF", false},
                 {"APP.adf", false}, {"APP.BIN", false}, {"ADF", false}};
    // Only the upper-case extensions ADF, SGN and AGN after a dot are kept back: APP.adf and
    // APP.DF go, and a bare "ADF" with no dot goes too.
    for (const auto& n : names)
        EXPECT_EQ(maintenanceKeepsBack(QString::fromLatin1(n.name)), n.keptBack) << n.name;

    for (const char* name : {"APP.ADF", "APP.SGN", "APP.AGN", "APP.DF", "SINGLE.SGN"})
        local(name, 10);
    listFile("LOAD.M40", {QStringLiteral("APP.ADF"), QStringLiteral("APP.SGN"), QStringLiteral("APP.AGN"),
                          QStringLiteral("APP.DF")});
    m_request.items = {list("LOAD.M40"), file("SINGLE.SGN")};
    // With activity 3 the plan holds maintenance: the three kept-back names in the list and the
    // directly selected SINGLE.SGN all drop out, leaving one put of 10 bytes, which is all that
    // swapTotalSize counts.
    m_request.activity = 3;
    const DownloadPlan plan = planDownload(m_ctx, m_request);
    EXPECT_EQ(plan.outcome, DownloadPlan::Outcome::Send);
    EXPECT_TRUE(plan.maintenanceHeld);
    EXPECT_EQ(plan.count, 1);
    EXPECT_EQ(putNames(plan), QStringList{QStringLiteral("APP.DF")});
    EXPECT_EQ(m_world.session.swapTotalSize, 10);

    // With activity 1 nothing is held back, so all five files count: four list lines plus the
    // single file.
    m_request.activity = 1;
    EXPECT_EQ(planDownload(m_ctx, m_request).count, 5);
}

// The count covers files only, three here, while the steps also carry the two directory lines; the
// comment line becomes no step.
TEST_F(DownloadTest, DirectoryLinesDecideWhatCountsForTheExchangeDirectory)
{
    local("A.SGN", 100);
    local("B.SGN", 1000);
    local("C.SGN", 10);
    listFile("ONE.M40",
             {QStringLiteral("-eSWAP"), QStringLiteral("A.SGN"), QStringLiteral("-eHOST"), QStringLiteral("B.SGN")});
    listFile("TWO.M40", {QStringLiteral("; comment"), QStringLiteral("C.SGN")});
    m_request.items = {list("ONE.M40"), list("TWO.M40")};
    const DownloadPlan plan = planDownload(m_ctx, m_request);
    EXPECT_EQ(plan.count, 3);
    // A.SGN (100) goes to SWAP; B.SGN (1000) follows the HOST line, and C.SGN (10) in the next
    // list still goes to HOST, so only 100 is counted against the exchange directory.
    EXPECT_EQ(m_world.session.swapTotalSize, 100) << "the HOST line holds for the next list too";
    EXPECT_EQ(putNames(plan), QStringList({QStringLiteral("-eSWAP"), QStringLiteral("A.SGN"), QStringLiteral("-eHOST"),
                                           QStringLiteral("B.SGN"), QStringLiteral("C.SGN")}));
}

// Each case resets the session so the free space is read again; the activity file is fetched only
// when the current terminal directory is \SWAP\, and the space box appears exactly when the
// outcome is NoSwapSpace.
TEST_F(DownloadTest, FreeSpaceOfTheExchangeDirectory)
{
    local("A.SGN", 100);
    listFile("LOAD.M40", {QStringLiteral("A.SGN")});
    m_request.items = {list("LOAD.M40")};
    const struct {
        const char* name;
        QByteArray activity;
        QString terminalDir;
        DownloadPlan::Outcome outcome;
        bool fetched;
    } cases[] = {
        {"missing key reads as no space", "[exchange]\r\n", QStringLiteral("\\SWAP\\"),
         DownloadPlan::Outcome::NoSwapSpace, true},
        {"just enough", "[exchange]\r\nDisk free size=100\r\n", QStringLiteral("\\SWAP\\"), DownloadPlan::Outcome::Send,
         true},
        {"too little", "[exchange]\r\nDisk free size=99\r\n", QStringLiteral("\\SWAP\\"),
         DownloadPlan::Outcome::NoSwapSpace, true},
        {"not in an exchange directory", "[exchange]\r\n", QStringLiteral("\\HOST\\"), DownloadPlan::Outcome::Send,
         false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), c.activity));
        m_world.session.swapTotalSize = 0;
        m_world.session.swapUnchecked = true;
        m_world.currentTerminalDir = c.terminalDir;
        m_world.notifier.shown.clear();
        const qsizetype before = m_server.commands().size();
        const DownloadPlan plan = planDownload(m_ctx, m_request);
        EXPECT_EQ(plan.outcome, c.outcome) << c.name;
        EXPECT_EQ(countContaining(m_server.commands().mid(before), "ACTIVITY.INF") > 0, c.fetched) << c.name;
        EXPECT_EQ(shownTexts().contains(QStringLiteral("<MSG_SwapSpace>")),
                  c.outcome == DownloadPlan::Outcome::NoSwapSpace)
            << c.name;
    }
    // Once read for the connection, the space is not compared again.
    ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=100\r\n"));
    m_world.currentTerminalDir = QStringLiteral("\\SWAP\\");
    m_world.session.swapTotalSize = 0;
    m_world.session.swapUnchecked = true;
    // The first plan reads the file and passes with 100 of 100; the second fetches nothing and
    // adds another 100, giving 200, yet still sends, since the free space is not compared again
    // once read for this connection.
    EXPECT_EQ(planDownload(m_ctx, m_request).outcome, DownloadPlan::Outcome::Send);
    const qsizetype before = m_server.commands().size();
    EXPECT_EQ(planDownload(m_ctx, m_request).outcome, DownloadPlan::Outcome::Send);
    EXPECT_EQ(m_world.session.swapTotalSize, 200);
    EXPECT_EQ(countContaining(m_server.commands().mid(before), "ACTIVITY.INF"), 0);
}

// Names go uppercased and without their local folder (sub\app.sgn becomes STOR APP.SGN), CWD
// ..\SWAP is sent even though the client starts in SWAP, and the single file after the list goes
// to HOST because the list's last directory still holds.
TEST_F(DownloadTest, SecondPassPutsEveryFileInOrderWhereTheListsSay)
{
    const QByteArray app = jvztest::patternBytes(3000, 1);
    const QByteArray cfg = jvztest::patternBytes(500, 2);
    const QByteArray single = jvztest::patternBytes(700, 3);
    local(QStringLiteral("sub/app.sgn"), app);
    local(QStringLiteral("host.cfg"), cfg);
    local(QStringLiteral("single.bin"), single);
    listFile("LOAD.M40", {QStringLiteral("-eSWAP"), QStringLiteral("sub\\app.sgn"), QStringLiteral("-eHOST"),
                          QStringLiteral("host.cfg")});
    m_request.items = {list("LOAD.M40"), file("single.bin")};
    QStringList captions;
    EXPECT_TRUE(DownloadSelectedCatalogues(m_ctx, m_request,
                                           {.sessionOpen = [this] { return m_client.isOpen(); },
                                            .setStatusBar4 = [&](const QString& t) { captions << t; }}));
    EXPECT_EQ(stores(),
              QByteArrayList({"CWD ..\\SWAP", "STOR APP.SGN", "CWD ..\\HOST", "STOR HOST.CFG", "STOR SINGLE.BIN"}));
    EXPECT_EQ(m_server.readLocal(QStringLiteral("\\SWAP\\APP.SGN")), app);
    EXPECT_EQ(m_server.readLocal(QStringLiteral("\\HOST\\HOST.CFG")), cfg);
    EXPECT_EQ(m_server.readLocal(QStringLiteral("\\HOST\\SINGLE.BIN")), single);
    // The session's current terminal directory follows the last CWD, and the final caption names
    // it.
    EXPECT_EQ(m_world.currentTerminalDir, QStringLiteral("\\HOST\\"));
    EXPECT_EQ(captions.last(), QStringLiteral("<TerminalContent>'\\HOST\\'"));
    // The first trace is the single file's; the list's file appears among the traces under its
    // SWAP directory with its name as the list wrote it.
    EXPECT_EQ(m_world.host.traces.first(),
              QStringLiteral("<TRC_DownloadedFile><TRC_TerminalDisk>\\HOST\\: single.bin"));
    EXPECT_TRUE(
        m_world.host.traces.contains(QStringLiteral("<TRC_DownloadedFile><TRC_TerminalDisk>\\SWAP\\: sub\\app.sgn")));
    // Three files in the copy window, and the window is unloaded once at the end.
    EXPECT_EQ(m_world.host.progress.total, 3);
    EXPECT_EQ(m_world.host.progress.unloads, 1);
}

// The product code set in the identity matches the descriptor's application entry, so its two code
// files are sent from their source locations under their target names, into SWAP since no
// directory line moves them.
TEST_F(DownloadTest, DescriptorSourcesGoStraightUnderTheirTargetNames)
{
    m_world.identity.productCode = QStringLiteral("M40");
    const QByteArray app = jvztest::patternBytes(800, 4);
    const QByteArray lib = jvztest::patternBytes(900, 5);
    local(QStringLiteral("bin/app.sgn"), app);
    // The source location written with a backslash, LIB.SGN.d\lib.sgn, must find this file in its
    // subfolder.
    local(QStringLiteral("LIB.SGN.d/lib.sgn"), lib);
    local(QStringLiteral("DESCRIPTOR.XML"),
          "<PACKAGE name=\"demo\" technology=\"MORVIX\">\r\n<application productCode=\"M40\">\r\n"
          "<codeFile>\r\n<target location=\"RENAMED.SGN\"/>\r\n<source location=\"bin/app.sgn\"/>\r\n</codeFile>\r\n"
          "<codeFile>\r\n<target location=\"LIB.SGN\"/>\r\n<source location=\"LIB.SGN.d\\lib.sgn\"/>\r\n"
          "</codeFile>\r\n</application>\r\n</PACKAGE>\r\n");
    m_request.items = {file("DESCRIPTOR.XML")};
    EXPECT_TRUE(DownloadSelectedCatalogues(m_ctx, m_request, clientHooks()));
    EXPECT_EQ(stores(), QByteArrayList({"STOR RENAMED.SGN", "STOR LIB.SGN"}));
    EXPECT_EQ(m_server.readLocal(QStringLiteral("\\SWAP\\RENAMED.SGN")), app);
    EXPECT_EQ(m_server.readLocal(QStringLiteral("\\SWAP\\LIB.SGN")), lib);
    // No file copied under the target name is left in the temporary folder, and the local source
    // is still in place after the put.
    EXPECT_TRUE(QDir(m_world.tempFolder).entryList(QDir::Files).filter(QStringLiteral(".SGN")).isEmpty())
        << "no copy named after the target";
    EXPECT_TRUE(QFile::exists(m_local + QStringLiteral("bin/app.sgn")));
}

// A local name with a character the terminal's code page lacks would go with '?' in its place: Zhe and Ya
// would both land on "?.SGN", the second over the first; a decomposed accent would give "CAFE?.SGN". Each
// such put is refused before any command for it, with its own box; the walk goes on to the sound file.
TEST_F(DownloadTest, NamesWithoutAnExactTerminalNameAreNeverSent)
{
    const QString zhe = QString::fromUtf8("\u0416.SGN");
    const QString ya = QString::fromUtf8("\u042F.SGN");
    const QString decomposed = QString::fromUtf8("cafe\u0301.sgn");
    const QString longName = QString::fromUtf8("component_\u0416_long.sgn"); // the temporary name's road
    // K.SGN in the list matches this Kelvin-sign file in another case, so a name reached through a
    // list is refused just like a directly selected one.
    const QString kelvin = QString::fromUtf8("\u212A.SGN"); // what the list's "K.SGN" finds in another case
    for (const QString& name : {zhe, ya, decomposed, longName, kelvin})
        local(name, jvztest::patternBytes(40, int(name.size())));
    const QByteArray sound = jvztest::patternBytes(300, 7);
    local(QStringLiteral("SOUND.SGN"), sound);
    listFile("LOAD.M40", {QStringLiteral("K.SGN"), QStringLiteral("SOUND.SGN")});
    // Files already in SWAP before the run, so the check below shows SOUND.SGN as the only one
    // added.
    const QStringList before = QDir(m_server.localPath(QStringLiteral("\\SWAP"))).entryList(QDir::Files);
    const auto single = [](const QString& name) { return LocalSelectedItem{name, QStringLiteral("Unknown")}; };
    m_request.items = {single(zhe), single(ya), single(decomposed), single(longName), list("LOAD.M40")};

    EXPECT_TRUE(DownloadSelectedCatalogues(m_ctx, m_request, clientHooks()));

    EXPECT_EQ(stores(), QByteArrayList{"STOR SOUND.SGN"});
    // No command at all may carry a replacement character or the uppercased forms of the refused
    // names, not only the STOR commands.
    for (const QByteArray& command : m_server.commands().mid(m_baseline))
        EXPECT_FALSE(command.contains('?') || command.contains("CAFE") || command.contains("COMPONENT"))
            << command.toStdString();
    QStringList after = before;
    after << QStringLiteral("SOUND.SGN");
    after.sort();
    EXPECT_EQ(QDir(m_server.localPath(QStringLiteral("\\SWAP"))).entryList(QDir::Files, QDir::Name), after);
    EXPECT_EQ(m_server.readLocal(QStringLiteral("\\SWAP\\SOUND.SGN")), sound);
    QStringList refusals;
    for (const QString& name : {zhe, ya, decomposed, longName, kelvin})
        refusals << m_local + name + QStringLiteral(" : <MSG_LocalNameNotSendable>");
    EXPECT_EQ(shownTexts(), refusals);
    for (const QString& name : {zhe, ya, decomposed, longName, kelvin})
        EXPECT_TRUE(m_world.host.traces.contains(QStringLiteral("<TRC_LocalNameRefused>") + m_local + name))
            << name.toStdString();
    EXPECT_TRUE(m_world.host.reports.empty()) << "no FTP error: nothing was tried";
    // Six files: four single selections and the two list lines, each refused name still taking its
    // turn in the copy window.
    EXPECT_EQ(m_world.host.progress.total, 6);
    EXPECT_EQ(m_world.host.progress.files.size(), 6) << "each file had its turn in the copy window";
}

// A FIFO where a selected file should be (with no writer, its open would wait for ever) is a file that is not
// there: its put fails at once with nothing sent for it, the session stays and the next file goes.
TEST_F(DownloadTest, FifoSelectedForDownloadFailsAsAMissingFileAndTheNextFileGoes)
{
    ASSERT_TRUE(jvztest::makeFifo((m_local + QStringLiteral("PIPE.SGN")).toStdString()));
    const QByteArray sound = jvztest::patternBytes(300, 7);
    local(QStringLiteral("SOUND.SGN"), sound);
    const auto single = [](const QString& name) { return LocalSelectedItem{name, QStringLiteral("Unknown")}; };
    m_request.items = {single(QStringLiteral("PIPE.SGN")), single(QStringLiteral("SOUND.SGN"))};

    // Opening the FIFO would block with no writer, so finishing within a second shows the put
    // failed without opening it.
    QElapsedTimer clock;
    clock.start();
    DownloadSelectedCatalogues(m_ctx, m_request, clientHooks());
    EXPECT_LT(clock.elapsed(), 1000);

    EXPECT_EQ(stores(), QByteArrayList{"STOR SOUND.SGN"});
    EXPECT_EQ(m_server.readLocal(QStringLiteral("\\SWAP\\SOUND.SGN")), sound);
    // One FTP error report for the FIFO's put as FileNotFound; SOUND.SGN still goes and the client
    // keeps its connection.
    ASSERT_EQ(m_world.host.reports.size(), 1u);
    EXPECT_EQ(m_world.host.reports.front().operation, QStringLiteral("FtpPutFile"));
    EXPECT_EQ(m_world.host.reports.front().error, FtpError::FileNotFound);
    EXPECT_TRUE(m_client.isOpen());
}

TEST_F(DownloadTest, TransferStopsOnceWhenTheSessionClosesAndOnAFailedDirectoryChange)
{
    local("A.SGN", 10);
    local("B.SGN", 10);
    listFile("LOAD.M40", {QStringLiteral("A.SGN"), QStringLiteral("B.SGN")});
    listFile("BAD.M40", {QStringLiteral("-eNOSUCH"), QStringLiteral("A.SGN")});
    m_request.items = {list("LOAD.M40")};
    // sessionOpen answers false from the start, yet A.SGN is still stored, so the session is
    // checked after a put and the run stops before B.SGN with one closed-session box and one
    // unload.
    EXPECT_FALSE(
        DownloadSelectedCatalogues(m_ctx, m_request, {.sessionOpen = [] { return false; }, .setStatusBar4 = {}}));
    EXPECT_EQ(stores(), QByteArrayList{"STOR A.SGN"});
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("<MSG_TerminalSessionClosed>")});
    EXPECT_EQ(m_world.host.progress.unloads, 1);

    m_request.items = {list("BAD.M40")};
    // A failed CWD to NOSUCH ends the run with a directory-change report, and A.SGN under it is
    // not sent: the one STOR counted since the baseline is the first run's.
    EXPECT_FALSE(DownloadSelectedCatalogues(m_ctx, m_request, clientHooks()));
    ASSERT_FALSE(m_world.host.reports.empty());
    EXPECT_EQ(m_world.host.reports.back().operation, QStringLiteral("FtpSetCurrentDirectory"));
    EXPECT_EQ(countContaining(stores(), "STOR"), 1);
}

} // namespace
