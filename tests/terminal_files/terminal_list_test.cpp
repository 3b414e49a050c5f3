// The terminal list: rows made from the terminal's listing, the model under the item-model checks, and the
// list commands (navigation, back, delete, refresh, filter) against a real FTP server on loopback.
#include "FtpServerFixture.h"
#include "TestEnv.h"
#include "TransferWorld.h"
#include "core/Cp1252.h"
#include "platform/FtpClient.h"
#include "terminal_files/SafeTransfer.h"
#include "terminal_files/TerminalExplorer.h"
#include "terminal_files/TerminalListModel.h"
#include "terminal_files/TerminalUpload.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace jvz;

namespace {

// Tests the terminal file list from three sides: the function that turns FTP listing entries into
// display rows, the item model that holds those rows, and the explorer that drives navigation,
// back, delete, refresh and the filter box against a loopback FTP server. RecordedListSide stands
// in for both the session and the window the explorer talks to, and records each outgoing call as
// text, so tests compare whole call sequences in order. Each fixture starts the server, seeds
// files, opens the client, then builds the explorer and calls relist once, so every test begins
// with the root already listed.
const QStringList kFilters = {QStringLiteral("*.M40"), QStringLiteral("*.M30"), QStringLiteral("*.*")};

// The session and the window as the explorer reaches them: plain values, and the calls in order.
class RecordedListSide : public TerminalListSession, public TerminalListWindow {
public:
    virtual ~RecordedListSide() = default;
    // The explorer's view of the session comes from the open field alone: setting it false makes
    // refresh and the filter box list nothing.
    bool ftpSessionUsable() const override { return open; }
    void CloseFtpSession() override { calls << QStringLiteral("close FTP"); }
    bool canReopenFtpSession() const override { return reopenable; }
    void ReopenFtpSession() override { calls << QStringLiteral("reopen FTP"); }
    // Recorded as "message code asked"; with the default activity of 3 the refresh test expects
    // "message 0 3".
    void SendTerminalMessage(uint8_t code, uint8_t asked) override
    {
        calls << QStringLiteral("message %1 %2").arg(code).arg(asked);
    }
    void showProductFilter(const QString& code) override { calls << QStringLiteral("product ") + code; }

    bool sessionProtocol() const override { return protocol; }
    uint8_t activityAsked() const override { return activity; }
    QString filterText() const override { return filter; }
    void setFilterText(const QString& text) override { filter = text; }
    QStringList catalogFilterItems() const override { return filters; }
    QString localFolder() const override { return local; }
    void showCaption(const QString& text) override { caption = text; }
    void showAllLocalFiles() override { calls << QStringLiteral("all local files"); }
    // The directory and name are joined with no separator, so expected calls read as full terminal
    // paths such as "\HOST\HOST.LOG"; the size goes to openedSizes separately so ListedNamesTest
    // can check it.
    void openTerminalFile(const QString& directory, const QString& name, qint64 listedBytes) override
    {
        calls << directory + name;
        openedSizes << listedBytes;
    }

    bool open = true;
    // False by default: after the session is lost there is no way back unless a test sets this.
    bool reopenable = false;
    bool protocol = true;
    uint8_t activity = 3;
    // Starts at "*.*", the text TerminalBackFolder puts back after leaving a folder.
    QString filter = QStringLiteral("*.*");
    QStringList filters = kFilters;
    // Empty means no local folder; the link test uses this as the drives' root, where no ".LNK"
    // name resolves to a shortcut.
    QString local;
    QString caption;
    QStringList calls;
    QList<qint64> openedSizes;
};

// Every entry gets the same last-write time, so each row's date text can be checked against one
// string.
FtpFileEntry entry(const QByteArray& name, quint64 size, bool folder = false)
{
    FtpFileEntry e;
    e.name = name;
    e.size = size;
    e.isDirectory = folder;
    e.lastWrite = QDateTime(QDate(2026, 3, 7), QTime(9, 5), Qt::UTC);
    return e;
}

TEST(TerminalListRows, NamesSizesImagesAndTheNamesLeftOut)
{
    // 5 << 30 = 5368709120 bytes, past 32 bits, so the row size must be 64-bit; 5368709120 / 1024
    // = 5242880 Kb.
    constexpr quint64 kFiveGiB = 5ull << 30;
    const QList<FtpFileEntry> listing = {
        entry("EMPTY.DAT", 0),
        entry("ONEKB.DAT", 1024),
        entry("TWOKB.DAT", 1025),
        entry("HUGE.BIN", kFiveGiB),
        entry("TERMINAL.CNF", 100),
        entry("terminal.cnf", 100),
        entry(".", 0, true),
        entry("..", 0, true),
        entry("../x", 10),
        entry("a\\b", 10),
        entry("HOST", 0, true),
        entry("LOAD.M40", 10),
        entry("load.m30", 10),
        entry("pkg_descriptor.xml", 10),
        entry("APP.SGN", 10),
        entry("  PAD.TXT  ", 10),
        entry(QByteArray("CUT.TXT\0junk", 12), 10),
        entry("APP.SGN", 99), // listed twice
        entry("   ", 10),
    };
    // Rows keep listing order with the left-out names removed. Sizes round up to whole Kb with at
    // least 1: 0 gives 1, 1024 gives 1, 1025 gives 2. "TERMINAL.CNF" is hidden while
    // "terminal.cnf" stays, "*.M40"/"*.M30" match either case as CatFile, padding is trimmed, the
    // name stops at the NUL, and the second "APP.SGN" is left out.
    const struct {
        const char* name;
        const char* image;
        const char* size;
    } expected[] = {
        {"EMPTY.DAT", "Unknown", "1 Kb   "},
        {"ONEKB.DAT", "Unknown", "1 Kb   "},
        {"TWOKB.DAT", "Unknown", "2 Kb   "},
        {"HUGE.BIN", "Unknown", "5242880 Kb   "},
        {"terminal.cnf", "Unknown", "1 Kb   "},
        {"HOST", "ClsFolder", ""},
        {"LOAD.M40", "CatFile", "1 Kb   "},
        {"load.m30", "CatFile", "1 Kb   "},
        {"pkg_descriptor.xml", "RacFolder", "1 Kb   "},
        {"APP.SGN", "Unknown", "1 Kb   "},
        {"PAD.TXT", "Unknown", "1 Kb   "},
        {"CUT.TXT", "Unknown", "1 Kb   "},
    };
    QStringList dropped;
    // No folder-shortcut predicate is given. Only names holding a path separator are reported in
    // dropped; ".", "..", the duplicate, the hidden name and the all-spaces name are left out
    // unreported.
    const QList<TerminalListRow> rows = terminalListRows(listing, {kFilters, {}}, &dropped);
    ASSERT_EQ(rows.size(), std::size(expected));
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, QString::fromLatin1(expected[i].name)) << i;
        EXPECT_EQ(rows[i].imageKey, QString::fromLatin1(expected[i].image)) << expected[i].name;
        EXPECT_EQ(rows[i].sizeText, QString::fromLatin1(expected[i].size)) << expected[i].name;
        EXPECT_EQ(rows[i].dateText, QStringLiteral("07/03/2026 09:05")) << expected[i].name;
    }
    // The raw byte count survives next to the text, so a later fetch can be bounded by the listed
    // size.
    EXPECT_EQ(rows[3].size, kFiveGiB);
    EXPECT_EQ(dropped, QStringList({QStringLiteral("../x"), QStringLiteral("a\\b")}));
}

TEST(TerminalListRows, FolderShortcutsAndUnreadableDates)
{
    FtpFileEntry link = entry("TOOLS.LNK", 10);
    link.lastWrite = QDateTime();
    // The predicate marks only TOOLS.LNK, so only that row becomes RacFolder; OTHER.LNK stays
    // Unknown despite the same extension.
    TerminalImageRules rules{kFilters, [](const QString& name) { return name == QLatin1String("TOOLS.LNK"); }};
    const QList<TerminalListRow> rows = terminalListRows({link, entry("OTHER.LNK", 10)}, rules);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].imageKey, QStringLiteral("RacFolder"));
    // An invalid last-write time gives an empty date text rather than a formatted default.
    EXPECT_TRUE(rows[0].dateText.isEmpty());
    EXPECT_EQ(rows[1].imageKey, QStringLiteral("Unknown"));
}

TEST(TerminalListModelTest, PassesTheItemModelChecksAndCarriesItsRoles)
{
    TerminalListModel model;
    // Fatal mode aborts the test on the first structural inconsistency, so every later setRows and
    // clear is checked as it happens.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setHeaders({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date")});
    model.setRows(terminalListRows({entry("HOST", 0, true), entry("APP.SGN", 5000)}, {kFilters, {}}));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
    // 5000 bytes rounds up to 5 Kb (5000 / 1024 is about 4.9).
    EXPECT_EQ(model.index(1, TerminalListModel::SizeColumn).data().toString(), QStringLiteral("5 Kb   "));
    EXPECT_EQ(model.index(0, 0).data(TerminalListModel::ImageKeyRole).toString(), QStringLiteral("ClsFolder"));
    EXPECT_TRUE(model.index(0, 0).data(TerminalListModel::IsFolderRole).toBool());
    EXPECT_EQ(model.index(1, 0).data(TerminalListModel::SizeBytesRole).toULongLong(), 5000u);
    model.setIconProvider([](const QString&) { return QIcon(); });
    // Three indexes cover two rows; the payload names each row once, in row order, joined by
    // newlines, whatever the columns picked.
    std::unique_ptr<QMimeData> mime(model.mimeData({model.index(0, 0), model.index(1, 0), model.index(1, 2)}));
    EXPECT_EQ(mime->data(QString::fromLatin1(TerminalListModel::kMimeType)), QByteArray("HOST\nAPP.SGN"));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

// The explorer on a real server: a root with SWAP and HOST, the client in the root.
class TerminalExplorerTest : public ::testing::Test {
protected:
    // Seeds SWAP with two visible files plus the hidden TERMINAL.CNF, and HOST with one log. Paths
    // use backslashes as the terminal does.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\APP.SGN"), "app"));
        ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\LIB.SGN"), "lib"));
        ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\TERMINAL.CNF"), "cnf"));
        ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\HOST\\HOST.LOG"), "log"));
        ASSERT_EQ(m_client.open(m_server.host(), m_server.port(), m_server.user(), m_server.password()),
                  FtpError::None);
        m_world.currentTerminalDir = QStringLiteral("\\");
        // The product code decides the filter call made on entering SWAP, recorded as "product
        // M40".
        m_world.identity.productCode = QStringLiteral("M40");
        m_world.batch.gBatchMode = false;
        // The same recorder serves as both session and window, so all calls land in one ordered
        // list.
        m_explorer = std::make_unique<TerminalExplorer>(m_ctx, m_model, m_side, m_side);
        m_explorer->relist();
    }

    // Sorted so comparisons don't depend on the server's listing order.
    QStringList names() const
    {
        QStringList list;
        for (const TerminalListRow& row : m_model.rows())
            list << row.name;
        list.sort();
        return list;
    }

    // Returns -1 for a name not in the model; tests compare selections against that value.
    int rowOf(const QString& name) const
    {
        for (int i = 0; i < m_model.rows().size(); ++i)
            if (m_model.rows()[i].name == name)
                return i;
        return -1;
    }

    jvztest::FtpServerFixture m_server;
    CurlFtpClient m_client{FtpTimeouts{5000, 5}};
    jvztest::TransferWorld m_world;
    // Built from m_world and m_client, so those members must stay declared above this one: members
    // initialise in declaration order.
    TransferContext m_ctx = m_world.context(m_client);
    TerminalListModel m_model;
    // Attached for the fixture's whole life, so each list change the explorer makes is checked by
    // the model tester.
    QAbstractItemModelTester m_tester{&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    RecordedListSide m_side;
    std::unique_ptr<TerminalExplorer> m_explorer;
    // Aliases into the recorder so tests read and set its fields briefly.
    bool& m_open = m_side.open;
    bool& m_protocol = m_side.protocol;
    QString& m_filter = m_side.filter;
    QString& m_caption = m_side.caption;
    QStringList& m_calls = m_side.calls;
};

TEST_F(TerminalExplorerTest, FoldersOpenAndBackReselectsTheFolderLeft)
{
    EXPECT_EQ(names(), QStringList({QStringLiteral("HOST"), QStringLiteral("SWAP")}));
    // Entering SWAP changes directory, caption and list, and makes exactly one window call, the
    // product filter.
    m_explorer->OpenTerminalItem({rowOf(QStringLiteral("SWAP"))});
    EXPECT_EQ(m_world.currentTerminalDir, QStringLiteral("\\SWAP\\"));
    EXPECT_EQ(m_caption, QStringLiteral("<TerminalContent>'\\SWAP\\'"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("APP.SGN"), QStringLiteral("LIB.SGN")})) << "TERMINAL.CNF hidden";
    EXPECT_EQ(m_calls, QStringList{QStringLiteral("product M40")});

    // A changed filter before Back: Back puts "*.*" back and relists the parent unfiltered.
    m_filter = QStringLiteral("A*");
    const TerminalExplorer::BackSelection back = m_explorer->TerminalBackFolder();
    EXPECT_EQ(m_world.currentTerminalDir, QStringLiteral("\\"));
    EXPECT_EQ(m_filter, QStringLiteral("*.*"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("HOST"), QStringLiteral("SWAP")}));
    // Both selections point at the folder just left, found again by name in the parent's new rows.
    EXPECT_EQ(back.deselect, rowOf(QStringLiteral("SWAP")));
    EXPECT_EQ(back.select, rowOf(QStringLiteral("SWAP")));

    // HOST is handled apart from other folders: it shows all local files instead of a product
    // filter.
    m_explorer->OpenTerminalItem({rowOf(QStringLiteral("HOST"))});
    EXPECT_EQ(m_world.currentTerminalDir, QStringLiteral("\\HOST\\"));
    EXPECT_EQ(m_calls.last(), QStringLiteral("all local files"));
    // A file row is dispatched to openTerminalFile with the current directory joined to its name.
    m_explorer->OpenTerminalItem({rowOf(QStringLiteral("HOST.LOG"))});
    EXPECT_EQ(m_calls.last(), QStringLiteral("\\HOST\\HOST.LOG"));

    // At the root, Back lists nothing new but still looks for the rows to select.
    m_explorer->TerminalBackFolder();
    // The first Back leaves HOST; the second is at the root, where no FTP command is sent and
    // nothing is selected.
    const QByteArrayList before = m_server.commands();
    const TerminalExplorer::BackSelection atRoot = m_explorer->TerminalBackFolder();
    EXPECT_EQ(m_server.commands().size(), before.size());
    EXPECT_EQ(atRoot.deselect, rowOf(QStringLiteral("SWAP")));
    EXPECT_EQ(atRoot.select, -1);
}

TEST_F(TerminalExplorerTest, FolderThatCannotBeEnteredLeavesTheDirectoryAndTheList)
{
    // Removing the folder on disk after listing makes the directory change fail on the server.
    ASSERT_TRUE(QDir(m_server.localPath(QStringLiteral("\\HOST"))).removeRecursively());
    m_explorer->OpenTerminalItem({rowOf(QStringLiteral("HOST"))});
    EXPECT_EQ(m_world.currentTerminalDir, QStringLiteral("\\"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("HOST"), QStringLiteral("SWAP")}));
    // One report names the failed operation; the directory and the list stay as they were.
    ASSERT_EQ(m_world.host.reports.size(), 1u);
    EXPECT_EQ(m_world.host.reports[0].operation, QStringLiteral("FtpSetCurrentDirectory"));
}

TEST_F(TerminalExplorerTest, DeleteAsksOnceAndRelistsWhateverTheAnswer)
{
    m_explorer->OpenTerminalItem({rowOf(QStringLiteral("SWAP"))});
    const struct {
        const char* name;
        MessageAnswer answer;
        QStringList rows;
        QStringList left;
        const char* question;
    } cases[] = {
        {"No to one file",
         MessageAnswer::No,
         {QStringLiteral("APP.SGN")},
         {QStringLiteral("APP.SGN"), QStringLiteral("LIB.SGN")},
         "<MSG_DelFile> 'APP.SGN' ?"},
        {"Yes to two files",
         MessageAnswer::Yes,
         {QStringLiteral("APP.SGN"), QStringLiteral("LIB.SGN")},
         {},
         "<MSG_DelFiles1> 2 <MSG_DelFiles2> ?"},
    };
    // Each case primes a single answer and clears what was shown, so exactly one question is
    // expected per delete.
    for (const auto& c : cases) {
        m_world.notifier.shown.clear();
        m_world.notifier.answers = {c.answer};
        QList<int> rows;
        for (const QString& n : c.rows)
            rows << rowOf(n);
        EXPECT_TRUE(m_explorer->DeleteTerminalSelection(rows)) << c.name;
        ASSERT_EQ(m_world.notifier.shown.size(), 1u) << c.name;
        EXPECT_EQ(m_world.notifier.shown[0].text, QString::fromLatin1(c.question)) << c.name;
        EXPECT_EQ(m_world.notifier.shown[0].title, QStringLiteral("<TIT_DelFile>")) << c.name;
        // Both answers relist: "No" keeps both files, "Yes" removes both, and the hidden
        // TERMINAL.CNF never shows.
        EXPECT_EQ(names(), c.left) << c.name;
    }
    // Each deleted file is traced with the terminal directory before its name.
    EXPECT_TRUE(m_world.host.traces.contains(QStringLiteral("<TRC_DelFile><TRC_TerminalDisk>\\SWAP\\: LIB.SGN")));
    // The hidden file stays on disk after deleting everything visible.
    EXPECT_TRUE(m_server.readLocal(QStringLiteral("\\SWAP\\TERMINAL.CNF")) == "cnf");

    // Nothing selected: no question, no listing.
    m_world.notifier.shown.clear();
    const QByteArrayList before = m_server.commands();
    // With no rows, delete returns false before asking or touching the server.
    EXPECT_FALSE(m_explorer->DeleteTerminalSelection({}));
    EXPECT_TRUE(m_world.notifier.shown.empty());
    EXPECT_EQ(m_server.commands().size(), before.size());
}

TEST_F(TerminalExplorerTest, FailedDeleteIsReportedAndTheOthersStillGo)
{
    m_explorer->OpenTerminalItem({rowOf(QStringLiteral("SWAP"))});
    // APP.SGN is removed behind the explorer's back, so its DELE fails while LIB.SGN's succeeds.
    ASSERT_TRUE(QFile::remove(m_server.localPath(QStringLiteral("\\SWAP\\APP.SGN"))));
    m_explorer->DeleteTerminalSelection({rowOf(QStringLiteral("APP.SGN")), rowOf(QStringLiteral("LIB.SGN"))});
    ASSERT_EQ(m_world.host.reports.size(), 1u);
    EXPECT_EQ(m_world.host.reports[0].operation, QStringLiteral("FtpDeleteFile"));
    // After the failed delete, LIB.SGN is still deleted, and the relist shows nothing left
    // visible.
    EXPECT_TRUE(names().isEmpty());
    EXPECT_TRUE(m_world.host.traces.contains(QStringLiteral("<FTPCmd><DelKO>")));
}

TEST_F(TerminalExplorerTest, RefreshGoesThroughTheTerminalWithTheProtocolOn)
{
    m_protocol = true;
    // With the protocol on, refresh closes FTP and asks the terminal for the activity, and the
    // list stays empty until the session reopens.
    m_explorer->RefreshTerminalList();
    EXPECT_EQ(m_calls, QStringList({QStringLiteral("close FTP"), QStringLiteral("message 0 3")}));
    EXPECT_EQ(m_model.rowCount(), 0) << "empty until the terminal reopens the session";

    m_calls.clear();
    m_protocol = false;
    // With the protocol off, refresh makes no outside call and relists at once, giving the two
    // root folders.
    m_explorer->RefreshTerminalList();
    EXPECT_TRUE(m_calls.isEmpty());
    EXPECT_EQ(m_model.rowCount(), 2);

    m_open = false;
    m_model.clear();
    // With the session closed and the model cleared, neither refresh nor the filter box puts rows
    // back.
    m_explorer->RefreshTerminalList();
    m_explorer->Combo3_Click();
    EXPECT_EQ(m_model.rowCount(), 0) << "nothing without a session";
}

// A listed ".LNK" name shows as a folder shortcut when the local folder holds a link of that name to a folder.
TEST_F(TerminalExplorerTest, LinkNamesShowAsFolderShortcutsByTheLocalFolder)
{
    // The scratch folder holds a folder "target", a file "target.txt", and a plain folder named
    // PLAIN.LNK.
    const QString local = QString::fromStdString(jvztest::makeScratchDir("shortcuts"));
    ASSERT_TRUE(QDir(local).mkpath(QStringLiteral("target")));
    ASSERT_TRUE(QDir(local).mkpath(QStringLiteral("PLAIN.LNK")));
    QFile file(local + QStringLiteral("/target.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        const char* name;   // listed by the terminal
        const char* local;  // what the local folder holds under that name: a link to it, or nothing
        const char* image;  // with that local folder shown
        const char* atRoot; // with the drives' root shown, which holds no link
    } rows[] = {
        {"TOOLS.LNK", "target", "RacFolder", "Unknown"},
        {"tools.lnk", "target", "RacFolder", "Unknown"}, // the name is upper-cased for the test
        {"A.LNK.M40", "target", "RacFolder", "Unknown"}, // ".LNK" anywhere in the name
        {"DIRLINK", "target", "Unknown", "Unknown"},     // a link without ".LNK" in its name
        {"FILE.LNK", "target.txt", "Unknown", "Unknown"},
        {"GONE.LNK", "nowhere", "Unknown", "Unknown"},
        {"PLAIN.LNK", nullptr, "Unknown", "Unknown"}, // a folder, not a link
        {"ABSENT.LNK", nullptr, "Unknown", "Unknown"},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\") + QLatin1String(row.name), "x")) << row.name;
        // Rows with a local target get a link of their own name beside it; "nowhere" makes a link
        // to nothing.
        if (row.local) {
            ASSERT_TRUE(QFile::link(local + u'/' + QLatin1String(row.local), local + u'/' + QLatin1String(row.name)))
                << row.name;
        }
    }
    m_explorer->OpenTerminalItem({rowOf(QStringLiteral("SWAP"))});
    // Each pass relists with a different local folder, so the same listing is judged by what that
    // folder holds.
    for (const bool root : {false, true}) {
        // The local folder is passed with a trailing slash, and empty for the drives' root.
        m_side.local = root ? QString() : local + u'/';
        m_explorer->relist();
        for (const auto& row : rows) {
            const int at = rowOf(QLatin1String(row.name));
            ASSERT_GE(at, 0) << row.name;
            EXPECT_EQ(m_model.rows()[at].imageKey.toStdString(), root ? row.atRoot : row.image)
                << row.name << (root ? " at the root" : " in the folder");
            // The link rules change only the image; every size still shows 1 Kb for the one-byte
            // files.
            EXPECT_EQ(m_model.rows()[at].sizeText, QStringLiteral("1 Kb   ")) << row.name;
        }
    }
}

// After the terminal ended the FTP session, the refresh is the way back: with the protocol the activity is asked
// again (its authorisation opens the session), without it the session opens at once; with no way back, nothing.
TEST_F(TerminalExplorerTest, RefreshAfterTheTerminalEndedTheSessionOpensItAgain)
{
    const struct {
        const char* name;
        bool reopenable;
        bool protocol;
        QStringList calls;
    } rows[] = {
        {"protocol", true, true, {QStringLiteral("message 0 3")}},
        {"no protocol", true, false, {QStringLiteral("reopen FTP")}},
        {"no way back", false, true, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_calls.clear();
        m_open = false;
        m_side.reopenable = row.reopenable;
        m_protocol = row.protocol;
        m_explorer->RefreshTerminalList();
        EXPECT_EQ(m_calls, row.calls);
        // A way back clears the stale rows; with none, the two root rows stay.
        EXPECT_EQ(m_model.rowCount(), row.reopenable ? 0 : 2) << "the stale list goes with a way back";
        // The relist restores the rows so the next case starts from the same list.
        m_explorer->relist();
    }
}

TEST_F(TerminalExplorerTest, FilterBoxPatterns)
{
    m_explorer->OpenTerminalItem({rowOf(QStringLiteral("SWAP"))});
    m_filter = QStringLiteral("L*");
    // Combo3_Click reapplies the filter box text to the current folder.
    m_explorer->Combo3_Click();
    EXPECT_EQ(names(), QStringList{QStringLiteral("LIB.SGN")});
    m_filter = QStringLiteral("Z*");
    m_explorer->Combo3_Click();
    EXPECT_TRUE(names().isEmpty());
    // An empty result from a pattern is not reported as a failure.
    EXPECT_TRUE(m_world.host.reports.empty()) << "a pattern matching nothing is no error";

    m_protocol = false;
    m_filter = QStringLiteral("   ");
    // With the protocol off, a blank filter validates to "*" and relists; the hidden file still
    // stays out.
    m_explorer->Combo3_Validate();
    EXPECT_EQ(m_filter, QStringLiteral("*"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("APP.SGN"), QStringLiteral("LIB.SGN")}));
}

TEST_F(TerminalExplorerTest, SizeEntriesShowTheDiskAndListingsOfFiveGibibytesKeepTheirSize)
{
    ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\DIRFREE.SIZ"), QByteArray()));
    QFile big(m_server.localPath(QStringLiteral("\\SWAP\\DIRECTORY.SIZ")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // A 5 GiB size listed from the server checks the 64-bit path end to end.
    ASSERT_TRUE(big.resize(5ll << 30)); // sparse: no disk space is used
    big.close();
    m_explorer->OpenTerminalItem({rowOf(QStringLiteral("SWAP"))});
    const int row = rowOf(QStringLiteral("DIRECTORY.SIZ"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(m_model.rows()[row].sizeText, QStringLiteral("5242880 Kb   "));
    // Opening a .SIZ row shows an information message instead of dispatching. Four items are
    // visible: APP, LIB and the two .SIZ files. Free shows as 1 Kb, and used is total minus free:
    // 5242880 - 1 = 5242879 Kb.
    m_explorer->OpenTerminalItem({row});
    ASSERT_EQ(m_world.notifier.shown.size(), 1u);
    EXPECT_EQ(m_world.notifier.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(m_world.notifier.shown[0].text,
              QStringLiteral("4 <MSG_SIZ_VisibleItemsIn> \\SWAP\\\r\n    <MSG_SIZ_FreeSpace>\t1 Kb"
                             "\r\n    <MSG_SIZ_UsedSpace>\t5242879 Kb\r\n    <MSG_SIZ_TotalSpace>\t5242880 Kb"));
    // No recorded call names a .SIZ file, so the row was never passed to openTerminalFile.
    EXPECT_TRUE(m_calls.filter(QStringLiteral(".SIZ")).isEmpty()) << "never fetched";
}

// Names go back to the terminal as it listed them. The server answers LIST with canned lines (names no file
// system holds) and holds the files a changed name would reach instead: "LEAD.TXT" for " LEAD.TXT", "X" for
// "X<CR>Y.TXT", "A" for "A<NUL>B.TXT".
class ListedNamesTest : public ::testing::Test {
protected:
    // The two LEAD lines differ only by a leading space in the name. The third holds a bare CR and
    // the fourth a NUL; its explicit length of 40 bytes keeps the bytes after the NUL. The fifth
    // is too long, and the sixth has a size of 20 nines, beyond the largest 64-bit value.
    static jvztest::FtpServerFixture::Options cannedListing()
    {
        jvztest::FtpServerFixture::Options options;
        options.cannedListing = "-rw-r--r-- 1 u g 6 Mar 01 2025  LEAD.TXT\r\n"
                                "-rw-r--r-- 1 u g 5 Mar 01 2025 LEAD.TXT\r\n"
                                "-rw-r--r-- 1 u g 6 Mar 01 2025 X\rY.TXT\r\n" +
                                QByteArray("-rw-r--r-- 1 u g 6 Mar 01 2025 A\0B.TXT\r\n", 40) +
                                "-rw-r--r-- 1 u g 6 Mar 01 2025 " + QByteArray(5000, 'L') + "\r\n" +
                                "-rw-r--r-- 1 u g 99999999999999999999 Mar 01 2025 HUGE.BIN\r\n";
        return options;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        // These files sit where a trimmed or cut name would land, so a wrong name would fetch the
        // wrong content.
        for (const auto& [name, bytes] :
             {std::pair{" LEAD.TXT", "spaced"}, {"LEAD.TXT", "plain"}, {"X", "x"}, {"A", "a"}})
            ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\") + QLatin1String(name), bytes));
        ASSERT_EQ(m_client.open(m_server.host(), m_server.port(), m_server.user(), m_server.password()),
                  FtpError::None);
        m_world.currentTerminalDir = QStringLiteral("\\");
        m_world.batch.gBatchMode = false;
        // No FTP session for the explorer's own checks, no catalogue filters, the download activity.
        m_side.open = false;
        m_side.filters.clear();
        m_side.activity = 1;
        m_explorer = std::make_unique<TerminalExplorer>(m_ctx, m_model, m_side, m_side);
        m_explorer->relist();
    }

    // Picks commands from the server log by their leading verb, so tests can count RETR or DELE
    // sent.
    QByteArrayList wire(const char* verb) const
    {
        QByteArrayList lines;
        for (const QByteArray& line : m_server.commands()) {
            if (line.startsWith(verb))
                lines << line;
        }
        return lines;
    }

    jvztest::FtpServerFixture m_server{cannedListing()};
    CurlFtpClient m_client{FtpTimeouts{5000, 5}};
    jvztest::TransferWorld m_world;
    TransferContext m_ctx = m_world.context(m_client);
    TerminalListModel m_model;
    RecordedListSide m_side;
    std::unique_ptr<TerminalExplorer> m_explorer;
    QStringList& m_opened = m_side.calls;
    QList<qint64>& m_openedSizes = m_side.openedSizes; // the sizes the rows held, which bound the fetch
};

TEST_F(ListedNamesTest, RowsShowTheirTextAndTheDroppedLinesAreTraced)
{
    QStringList shown;
    for (const TerminalListRow& row : m_model.rows())
        shown << row.name;
    // The CR reaches the list as a line break: the row keeps both parts.
    EXPECT_EQ(shown, QStringList({"LEAD.TXT", "LEAD.TXT", "X\nY.TXT", "A"}));
    // The too-long line is traced cut to 120 characters (the 31-character prefix plus 89 L's),
    // followed by "...".
    EXPECT_TRUE(m_world.host.traces.contains("<TRC_TerminalLineTooLong>-rw-r--r-- 1 u g 6 Mar 01 2025 " +
                                             QString(89, u'L') + "..."));
    EXPECT_TRUE(m_world.host.traces.contains(
        "<TRC_TerminalSizeTooLarge>-rw-r--r-- 1 u g 99999999999999999999 Mar 01 2025 HUGE.BIN"));
}

TEST_F(ListedNamesTest, EveryCommandSendsTheListedNameOrNothing)
{
    const QString local = QString::fromStdString(jvztest::makeScratchDir("listed")) + u'/';
    const struct {
        int row;
        const char* refusedAs; // empty: the command goes through
        const char* fetched;   // what the fetch gets
    } cases[] = {
        {0, "", "spaced"},
        {1, "", "plain"},
        {2, "X<LF>Y.TXT", ""},
        {3, "A<NUL>B.TXT", ""},
    };
    for (const auto& c : cases) {
        const TerminalListRow row = m_model.rows().at(c.row);
        SCOPED_TRACE(visibleName(row.listedName).toStdString());
        m_world.notifier.shown.clear();
        m_world.host.traces.clear();
        m_world.host.reports.clear();
        const qsizetype retrBefore = wire("RETR").size();
        // Fetch.
        const int got =
            UploadSelectedTerminalFiles(m_ctx, {{row.listedName, listedBytes(row.size)}}, local,
                                        {.sessionOpen = [this] { return m_ctx.ftp.isOpen(); }, .refreshLocalList = {}});
        // Open.
        m_opened.clear();
        m_openedSizes.clear();
        // Opening dispatches even refused names; only the server commands refuse them.
        m_explorer->OpenTerminalItem({c.row});
        ASSERT_EQ(m_opened.size(), 1);
        EXPECT_EQ(m_opened[0], u'\\' + row.listedName) << "the dispatch gets the listed name";
        EXPECT_EQ(m_openedSizes, QList<qint64>{qint64(row.size)}) << "and the size its row holds";
        if (!*c.refusedAs) {
            EXPECT_EQ(got, 1);
            // The RETR line carries exactly the Cp1252 bytes of the listed name.
            EXPECT_EQ(wire("RETR").mid(retrBefore), QByteArrayList{"RETR " + Cp1252::encode(row.listedName)});
            QFile fetched(local + row.listedName);
            ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
            EXPECT_EQ(fetched.readAll(), QByteArray(c.fetched));
            EXPECT_TRUE(m_world.notifier.shown.empty());
            continue;
        }
        EXPECT_EQ(got, 0);
        // A refused name sends no RETR at all, so no other file is fetched in its place.
        EXPECT_EQ(wire("RETR").size(), retrBefore) << "nothing fetched, no other file either";
        ASSERT_EQ(m_world.notifier.shown.size(), 1u);
        EXPECT_EQ(m_world.notifier.shown[0].text,
                  QStringLiteral("<MSG_TerminalNameNotSendable> '") + QLatin1String(c.refusedAs) + u'\'');
        EXPECT_TRUE(
            m_world.host.traces.contains(QStringLiteral("<TRC_TerminalNameRefused>") + QLatin1String(c.refusedAs)));
        EXPECT_TRUE(m_world.host.reports.empty());
        // Delete.
        m_world.notifier.shown.clear();
        // Deleting a refused name fails with one message and sends nothing.
        EXPECT_FALSE(m_explorer->DeleteTerminalFile(row.listedName));
        EXPECT_EQ(m_world.notifier.shown.size(), 1u);
    }
    EXPECT_FALSE(QFile::exists(local + "X")) << "the CR name never fetched the file X";
    EXPECT_FALSE(QFile::exists(local + "A"));

    // Delete the spaced one: the plain one stays.
    m_world.notifier.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(m_explorer->DeleteTerminalSelection({0}));
    // Two spaces: one ends the verb, the other starts the listed name, so only " LEAD.TXT" is
    // deleted.
    EXPECT_TRUE(wire("DELE").contains("DELE  LEAD.TXT"));
    EXPECT_FALSE(QFile::exists(m_server.localPath(" LEAD.TXT")));
    // The plainly named file keeps its content, showing the delete reached the spaced name only.
    EXPECT_EQ(m_server.readLocal("LEAD.TXT"), QByteArray("plain"));
    EXPECT_TRUE(QFile::exists(m_server.localPath("X")));
    EXPECT_TRUE(QFile::exists(m_server.localPath("A")));
}

} // namespace
