// Which bound each fetch passes (a control file, a listed file with its row's size, a file fetched by name), and
// which call is reported when a fetch or the listing before a put ends the FTP session: that call, as the
// operation under way, and nothing after it.
#include "FakeTerminalFtp.h"
#include "TransferWorld.h"
#include "core/BatchErrorCode.h"
#include "terminal_files/BatchTransfers.h"
#include "terminal_files/DownloadPlanner.h"
#include "terminal_files/TerminalFetch.h"
#include "terminal_files/TerminalUpload.h"

#include <gtest/gtest.h>

using namespace jvz;
using jvztest::FakeTerminalFtp;
using jvztest::readFile;
using jvztest::scratchFolder;
using jvztest::writeFile;

namespace {

using Kind = FetchBound::Kind;

// Contents of ACTIVITY.INF on the fake terminal, an exchange section with a disk free size. It is
// the file the free-space fetch retrieves, sent as "RETR \\SWAP\\ACTIVITY.INF" in the second test.
const QByteArray kActivity = "[exchange]\r\nDisk free size=10000000\r\n";

// One fresh fake terminal per row, with its folder seeded with ACTIVITY.INF, plus a transfer world
// and the context built from both. ctx is initialised from world and ftp, so both must stay
// declared above it.
struct Terminal {
    Terminal() : ftp(scratchFolder("terminal")) { writeFile(ftp.local("ACTIVITY.INF"), kActivity); }

    FakeTerminalFtp ftp;
    jvztest::TransferWorld world;
    // The context is built once here; every call in a row goes through it, so the fake's recorded
    // bounds and commands and the world's reports all belong to that row.
    TransferContext ctx = world.context(ftp);
    QString local = scratchFolder("local");
};

// Each row runs one kind of fetch on its own Terminal. It then checks the one bound the fake FTP
// recorded, its kind and its listed byte count (-1 where no listed size applies), and that no
// report came up.
TEST(FetchBounds, EachGetPassesTheBoundOfWhatItIsFor)
{
    struct Row {
        const char* what;
        std::function<void(Terminal&)> run;
        Kind kind;
        qint64 listedBytes;
    };
    const Row rows[] = {
        {"the free space of the exchange directory", [](Terminal& t) { ReadSwapFreeSize(t.ctx); }, Kind::ControlFile,
         -1},
        {"the terminal's configuration",
         [](Terminal& t) {
             writeFile(t.ftp.local("TERMINAL.CNF"), "cnf");
             // The configuration file is fetched to a temporary copy under another name, and it is
             // bounded as a control file like ACTIVITY.INF, with -1 bytes.
             FetchTerminalFileToTemp(t.ctx, QStringLiteral("\\SWAP\\"), QStringLiteral("TERMINAL.CNF"), true,
                                     QStringLiteral("TERMINAL.TXT"));
         },
         Kind::ControlFile, -1},
        {"a file of the terminal list",
         [](Terminal& t) {
             writeFile(t.ftp.local("APP.SGN"), "app");
             // Clearing gBatchMode takes the window path. The 4000 given with the name is the size
             // the terminal list shows, and the row expects that same 4000 back in the bound.
             t.world.batch.gBatchMode = false;
             UploadSelectedTerminalFiles(t.ctx, {{QStringLiteral("APP.SGN"), 4000}}, t.local,
                                         {.sessionOpen = [&t] { return t.ctx.ftp.isOpen(); }, .refreshLocalList = {}});
         },
         Kind::Listed, 4000},
        {"a file the batch upload names, of the size the terminal gives",
         [](Terminal& t) {
             writeFile(t.ftp.local("APP.SGN"), "app");
             writeFile(t.local + QStringLiteral("UP.M40"), "APP.SGN\r\n");
             // The catalogue names APP.SGN only. With SIZE answered, the fake's size for the
             // 3-byte "app" becomes the bound's listed bytes, so the row expects 3.
             UploadCatalogFile(t.ctx, t.local + QStringLiteral("UP.M40"));
         },
         Kind::Listed, 3},
        {"a file the batch upload names, its size refused",
         [](Terminal& t) {
             writeFile(t.ftp.local("APP.SGN"), "app");
             // Refusing the SIZE command leaves the upload no size to pass, so the row expects an
             // Unlisted bound with -1.
             t.ftp.refused = {"SIZE APP.SGN"};
             writeFile(t.local + QStringLiteral("UP.M40"), "APP.SGN\r\n");
             UploadCatalogFile(t.ctx, t.local + QStringLiteral("UP.M40"));
         },
         Kind::Unlisted, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Terminal t;
        row.run(t);
        // An ASSERT here ends the whole test, not only this row. Indexing bounds[0] below is
        // therefore reached only when exactly one get was bounded.
        ASSERT_EQ(t.ftp.bounds.size(), 1);
        EXPECT_EQ(t.ftp.bounds[0].kind, row.kind);
        EXPECT_EQ(t.ftp.bounds[0].listedBytes, row.listedBytes);
        EXPECT_TRUE(t.world.host.reports.empty());
    }
}

// A fetch or listing that fails: with the session still there it is silent and the action goes on (no free-space
// comparison this time); one that ended the session is reported as the operation under way with its own error,
// and nothing is sent after it (no "invalid handle" from a later call).
TEST(FetchBounds, TheCallThatEndedTheSessionIsTheOneReported)
{
    // Two download paths and two upload paths. Each either fetches ACTIVITY.INF and lists the
    // folder before its puts, or fetches terminal files.
    enum class Action { BatchDownload, WindowDownload, WindowUpload, BatchUpload };
    struct Row {
        const char* what;
        Action action;
        QByteArray failing;
        bool ends;
        QStringList reported;    // operation and error of each report, in order
        QStringList storedAfter; // the terminal's SWAP afterwards (besides ACTIVITY.INF)
        int fetched;             // files the upload got
    };
    // Each row names the one command that fails. ends chooses between the session closing at it
    // and a plain refusal. A report is written as its operation and error number.
    const Row rows[] = {
        {"batch: the free-space fetch ends the session",
         Action::BatchDownload,
         "RETR \\SWAP\\ACTIVITY.INF",
         true,
         {"FtpGetFile 12002"},
         {},
         0},
        {"batch: the free-space fetch fails, the session stays",
         Action::BatchDownload,
         "RETR \\SWAP\\ACTIVITY.INF",
         false,
         {},
         {"A.SGN", "B.SGN"},
         0},
        {"batch: the listing before the put ends the session",
         Action::BatchDownload,
         "LIST",
         true,
         {"FtpPutFile 12002"},
         {},
         0},
        {"window: the free-space fetch ends the session",
         Action::WindowDownload,
         "RETR \\SWAP\\ACTIVITY.INF",
         true,
         {"FtpGetFile 12002"},
         {},
         0},
        {"window: the free-space fetch fails, the session stays",
         Action::WindowDownload,
         "RETR \\SWAP\\ACTIVITY.INF",
         false,
         {},
         {"A.SGN", "B.SGN"},
         0},
        {"window: the listing before the put ends the session",
         Action::WindowDownload,
         "LIST",
         true,
         {"FtpPutFile 12002"},
         {},
         0},
        {"window: the put ends the session", Action::WindowDownload, "STOR A.SGN", true, {"FtpPutFile 12002"}, {}, 0},
        {"window: the first fetch of the list ends the session",
         Action::WindowUpload,
         "RETR A.SGN",
         true,
         {"FtpGetFile 12002"},
         {"A.SGN", "B.SGN"},
         0},
        {"batch upload: the size asked first ends the session",
         Action::BatchUpload,
         "SIZE A.SGN",
         true,
         {"FtpGetFile 12002"},
         {"A.SGN", "B.SGN"},
         0},
        {"batch upload: the fetch ends the session",
         Action::BatchUpload,
         "RETR A.SGN",
         true,
         {"FtpGetFile 12002"},
         {"A.SGN", "B.SGN"},
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Terminal t;
        t.world.batch.gShowProgress = true; // the put lists its folder first
        // endsSession makes the fake close the session at that exact command. Otherwise the
        // session stays and only the ACTIVITY.INF fetch fails.
        if (row.ends)
            t.ftp.endsSession = {row.failing};
        else
            QFile::remove(t.ftp.local("ACTIVITY.INF")); // the fetch is refused
        // Both files exist locally so downloads have something to put. For uploads they are also
        // placed on the terminal so the fetches have something to get.
        for (const char* name : {"A.SGN", "B.SGN"}) {
            writeFile(t.local + QLatin1String(name), name);
            if (row.action == Action::WindowUpload || row.action == Action::BatchUpload)
                writeFile(t.ftp.local(name), name);
        }
        // fetched stays 0 except for the window upload, which returns the number of files it got.
        // Every row expects 0 because the first fetch already fails.
        int fetched = 0;
        switch (row.action) {
        case Action::BatchDownload:
            // A batch catalogue naming A.SGN and B.SGN after its first line. DownloadCatalogFile
            // reads it from the local folder.
            writeFile(t.local + QStringLiteral("LOAD.M40"), "-eSWAP\r\nA.SGN\r\nB.SGN\r\n");
            t.world.session.swapTotalSize = 0;
            DownloadCatalogFile(t.ctx, t.local + QStringLiteral("LOAD.M40"));
            break;
        case Action::WindowDownload: {
            t.world.batch.gBatchMode = false;
            DownloadRequest request;
            request.items = {{QStringLiteral("A.SGN"), QStringLiteral("Unknown")},
                             {QStringLiteral("B.SGN"), QStringLiteral("Unknown")}};
            request.localFolder = t.local;
            DownloadSelectedCatalogues(t.ctx, request,
                                       {.sessionOpen = [&t] { return t.ctx.ftp.isOpen(); }, .setStatusBar4 = {}});
            break;
        }
        case Action::BatchUpload:
            writeFile(t.local + QStringLiteral("UP.M40"), "A.SGN\r\nB.SGN\r\n");
            UploadCatalogFile(t.ctx, t.local + QStringLiteral("UP.M40"));
            break;
        case Action::WindowUpload:
            t.world.batch.gBatchMode = false;
            fetched = UploadSelectedTerminalFiles(
                t.ctx, {{QStringLiteral("A.SGN"), 5}, {QStringLiteral("B.SGN"), 5}}, scratchFolder("into"),
                {.sessionOpen = [&t] { return t.ctx.ftp.isOpen(); }, .refreshLocalList = {}});
            break;
        }
        QStringList reported;
        for (const auto& report : t.world.host.reports)
            reported << report.operation + u' ' + QString::number(report.error);
        EXPECT_EQ(reported, row.reported);
        // callsWhileClosed counts calls made on the fake after its session ended. On failure the
        // full command log is printed to show which call came late.
        EXPECT_EQ(t.ftp.callsWhileClosed, 0) << t.ftp.commands.join(" | ").toStdString();
        EXPECT_EQ(t.ftp.isOpen(), !row.ends);
        EXPECT_EQ(fetched, row.fetched);
        // The fake's local folder stands for the terminal's SWAP. Dropping ACTIVITY.INF leaves
        // only the files the action stored, so rows that end before any put expect an empty list.
        QStringList swap = QDir(t.ftp.local("")).entryList(QDir::Files);
        swap.removeAll(QStringLiteral("ACTIVITY.INF"));
        EXPECT_EQ(swap, row.storedAfter);
        // The window tells it in the one FTP error box; nothing else comes up.
        EXPECT_TRUE(t.world.notifier.shown.empty()) << t.world.notifier.shown.front().text.toStdString();
        // Batch runs whose session ended must also set the batch error code. They must set error
        // text that begins with the reported "operation error" and a colon, and that does not name
        // a directory-change call.
        if ((row.action == Action::BatchDownload || row.action == Action::BatchUpload) && row.ends) {
            EXPECT_EQ(t.world.batch.gErrorCode, int16_t(BatchCode::FtpOperationFailed));
            EXPECT_TRUE(t.world.batch.gErrorText.startsWith(row.reported.first() + u':'))
                << t.world.batch.gErrorText.toStdString();
            EXPECT_FALSE(t.world.batch.gErrorText.contains(QStringLiteral("FtpSetCurrentDirectory")));
        }
    }
}

} // namespace
