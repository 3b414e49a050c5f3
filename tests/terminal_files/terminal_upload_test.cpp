// The upload of selected terminal files into a local folder, against a real FTP server on loopback.
#include "FtpServerFixture.h"
#include "TransferWorld.h"
#include "platform/FtpClient.h"
#include "terminal_files/TerminalUpload.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace jvz;

namespace {

// Selected names whose rows held no size.
QList<ListedTerminalFile> unsized(const QStringList& names)
{
    // Each entry carries -1 as its size, the value used here for a selected row that showed no
    // size.
    QList<ListedTerminalFile> files;
    for (const QString& name : names)
        files.append({name, -1});
    return files;
}

// Each test starts with a fresh loopback server, a client already logged in and placed in \SWAP\,
// an empty scratch destination and a hook that records refreshed folders.
class TerminalUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        // Two files whose names differ only in case and hold different bytes, so a fetch that
        // folded case would overwrite one with the other.
        ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\APP.SGN"), m_app));
        ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\app.sgn"), m_lower));
        // Size entries; the tests expect them skipped when selected, before any FTP command is
        // sent.
        ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\DIRFREE.SIZ"), "x"));
        ASSERT_TRUE(m_server.putLocal(QStringLiteral("\\SWAP\\DIRECTORY.SIZ"), "x"));
        ASSERT_EQ(m_client.open(m_server.host(), m_server.port(), m_server.user(), m_server.password()),
                  FtpError::None);
        ASSERT_EQ(m_client.setCurrentDirectory("\\SWAP\\"), FtpError::None);
        m_world.batch.gBatchMode = false;
        m_dest = jvztest::scratchFolder("dest");
        // Records each folder passed to the refresh hook; a test that fetched something expects
        // exactly the destination, once.
        m_hooks.refreshLocalList = [this](const QString& folder) { m_refreshed << folder; };
    }

    QStringList localFiles() const { return QDir(m_dest).entryList(QDir::Files, QDir::Name); }

    jvztest::FtpServerFixture m_server;
    CurlFtpClient m_client{FtpTimeouts{5000, 5}};
    jvztest::TransferWorld m_world;
    // Declared after m_client and m_world, and members are built in declaration order, so the
    // context is made from members that already exist.
    TransferContext m_ctx = m_world.context(m_client);
    // Different lengths and pattern seeds let a byte comparison tell the two case-sibling files
    // apart.
    QByteArray m_app = jvztest::patternBytes(4000, 1);
    QByteArray m_lower = jvztest::patternBytes(3000, 2);
    QString m_dest;
    // sessionOpen follows the real client's state; the refresh hook is left empty here and filled
    // in SetUp.
    UploadHooks m_hooks{.sessionOpen = [this] { return m_client.isOpen(); }, .refreshLocalList = {}};
    QStringList m_refreshed;
};

TEST_F(TerminalUploadTest, FilesArriveAsListedAndByteIdentical)
{
    const int got = UploadSelectedTerminalFiles(
        m_ctx, unsized({QStringLiteral("APP.SGN"), QStringLiteral("DIRFREE.SIZ"), QStringLiteral("app.sgn")}), m_dest,
        m_hooks);
    // Three names are selected and one is a size entry, so two files are fetched.
    EXPECT_EQ(got, 2);
    EXPECT_EQ(localFiles(), QStringList({QStringLiteral("APP.SGN"), QStringLiteral("app.sgn")}));
    EXPECT_EQ(jvztest::readFile(m_dest + QStringLiteral("APP.SGN")), m_app);
    EXPECT_EQ(jvztest::readFile(m_dest + QStringLiteral("app.sgn")), m_lower);
    EXPECT_TRUE(m_server.commands().contains("RETR app.sgn")) << "asked exactly as listed";
    EXPECT_EQ(m_refreshed, QStringList{m_dest});
    // The progress total counts the two fetched files, not the three selected, and the progress
    // window is unloaded once at the end.
    EXPECT_EQ(m_world.host.progress.total, 2);
    EXPECT_EQ(m_world.host.progress.from, QStringLiteral("\\SWAP\\"));
    EXPECT_EQ(m_world.host.progress.unloads, 1);
    // Newest first: the file's line stands above its status line.
    ASSERT_GE(m_world.host.traces.size(), 2);
    EXPECT_EQ(m_world.host.traces[0], QStringLiteral("<TRC_UploadedFile><TRC_TerminalDisk>\\SWAP\\: app.sgn"));
    EXPECT_EQ(m_world.host.traces[1], QStringLiteral("<FTPCmd><GetOK>"));
}

TEST_F(TerminalUploadTest, NothingIsFetchedWithoutAFileOrAFolder)
{
    const struct {
        const char* name;
        QStringList selection;
        QString destination;
    } cases[] = {
        {"only size entries", {QStringLiteral("DIRFREE.SIZ"), QStringLiteral("directory.siz")}, m_dest},
        {"the tree's root", {QStringLiteral("APP.SGN")}, QString()},
        {"nothing selected", {}, m_dest},
    };
    for (const auto& c : cases) {
        // A snapshot of the server's command log; an unchanged size afterwards shows that no FTP
        // command at all was sent for the case.
        const qsizetype before = m_server.commands().size();
        // The lower-case directory.siz is skipped too, so the size filter ignores case; an empty
        // destination stands for the tree's root being selected.
        EXPECT_EQ(UploadSelectedTerminalFiles(m_ctx, unsized(c.selection), c.destination, m_hooks), 0) << c.name;
        EXPECT_EQ(m_server.commands().size(), before) << c.name;
        EXPECT_TRUE(m_refreshed.isEmpty()) << c.name;
        EXPECT_TRUE(m_world.notifier.shown.empty()) << c.name;
    }
    EXPECT_TRUE(localFiles().isEmpty());
}

TEST_F(TerminalUploadTest, FailedGetLeavesTheLocalFileAndOverwritesOnSuccess)
{
    // GONE.SGN is absent from the server, so its local copy must survive the failed get, while the
    // stale APP.SGN is replaced.
    jvztest::writeFile(m_dest + QStringLiteral("GONE.SGN"), "kept");
    jvztest::writeFile(m_dest + QStringLiteral("APP.SGN"), "old");
    EXPECT_EQ(UploadSelectedTerminalFiles(m_ctx, unsized({QStringLiteral("GONE.SGN"), QStringLiteral("APP.SGN")}),
                                          m_dest, m_hooks),
              1);
    EXPECT_EQ(jvztest::readFile(m_dest + QStringLiteral("GONE.SGN")), QByteArray("kept"));
    EXPECT_EQ(jvztest::readFile(m_dest + QStringLiteral("APP.SGN")), m_app);
    // Exactly one FTP error report, raised by the failed get of GONE.SGN; the second file still
    // goes through.
    ASSERT_EQ(m_world.host.reports.size(), 1u);
    EXPECT_EQ(m_world.host.reports[0].operation, QStringLiteral("FtpGetFile"));
    EXPECT_EQ(localFiles(), QStringList({QStringLiteral("APP.SGN"), QStringLiteral("GONE.SGN")}));
}

TEST_F(TerminalUploadTest, NamesThatLeaveTheFolderAreRefusedAndAClosedSessionStopsTheLoop)
{
    // Fetching into a subfolder means a name that escapes by '..' would land in m_dest, where
    // localFiles would see it.
    const QString inner = m_dest + QStringLiteral("inner/");
    ASSERT_TRUE(QDir().mkpath(inner));
    EXPECT_EQ(UploadSelectedTerminalFiles(m_ctx, unsized({QStringLiteral("../APP.SGN"), QStringLiteral("..")}), inner,
                                          m_hooks),
              0);
    EXPECT_TRUE(localFiles().isEmpty());
    // Refused before anything is sent: a message and a trace line each, no FTP error.
    EXPECT_TRUE(m_world.host.reports.empty());
    // One message per refused name: two names, two messages.
    ASSERT_EQ(m_world.notifier.shown.size(), 2u);
    EXPECT_EQ(m_world.notifier.shown[0].text, QStringLiteral("<MSG_TerminalNameNotSendable> '../APP.SGN'"));
    EXPECT_TRUE(m_world.host.traces.contains(QStringLiteral("<TRC_TerminalNameRefused>..")));
    m_world.notifier.shown.clear();

    // With the hook answering false, the first file still arrives and the count is 1, so the hook
    // is read only after a file is fetched; the loop then stops with one message.
    m_hooks.sessionOpen = [] { return false; };
    EXPECT_EQ(UploadSelectedTerminalFiles(m_ctx, unsized({QStringLiteral("APP.SGN"), QStringLiteral("app.sgn")}),
                                          m_dest, m_hooks),
              1);
    ASSERT_EQ(m_world.notifier.shown.size(), 1u);
    EXPECT_EQ(m_world.notifier.shown[0].text, QStringLiteral("<MSG_TerminalSessionClosed>"));
}

} // namespace
