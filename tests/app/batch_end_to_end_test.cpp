// Batch runs of the real program end to end: JVZ in a scratch program folder, the stand-in pppd first on
// PATH, a pty the test opens as the terminal's port, and the terminal played on loopback by the scripted
// session peer (calling from 127.0.0.2) and the FTP server on 127.0.0.2 port 21, where the program's FTP
// client looks for it as on a real terminal. Every run waits on the terminal or on a closing message, so each runs
// the program's batch host in this process with the program's waits shortened; tests/app/startup_test.cpp starts
// the real program file.

#include "../session/SessionFrames.h"
#include "FtpServerFixture.h"
#include "InProcessBatch.h"
#include "ProgramFolderCopy.h"
#include "RowName.h"
#include "ScopedPath.h"
#include "ScriptedTerminalPeer.h"
#include "StandInPppd.h"
#include "TestEnv.h"
#include "TestPty.h"
#include "TimeBound.h"
#include "UnwatchableDataSocket.h"
#include "WaitUntil.h"
#include "core/MbFileIni.h"
#include "platform/posix/SignalCleanup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

using jvztest::bytes;
using Step = jvztest::ScriptedTerminalPeer::Step;

namespace {

const QHostAddress kProgramAddress(QStringLiteral("127.0.0.1"));
const QHostAddress kTerminalAddress(QStringLiteral("127.0.0.2"));
constexpr int kRunBoundMs = 75000;

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(kProgramAddress, 0) ? probe.serverPort() : 0;
}

// The program folder: the program, its library, data files and ras/, with the test's settings and phonebook.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString& phonebookPort)
    {
        copied = jvztest::copyProgramFolder(folder);
        sessionPort = freeLoopbackPort();
        jvz::MbFileIni ini;
        ini.Create(folder + QStringLiteral("/JVZ.ini"));
        const struct {
            const char* section;
            const char* key;
            QString value;
        } keys[] = {
            {"Options", "EnumUSB", QStringLiteral("No")},
            {"Options", "NTProtocol", QStringLiteral("yes")},
            {"Protocol", "ConnectionName", QStringLiteral("JVZ Connection")},
            {"Protocol", "IP_LocalAddress", kProgramAddress.toString()},
            {"Protocol", "IP_Port", QString::number(sessionPort)},
            {"Protocol", "WaitingDcxTime", QStringLiteral("0")},
            {"Protocol", "PPP_DialTimeout", QStringLiteral("10")},
        };
        for (const auto& k : keys)
            ini.StringSet(QLatin1String(k.section), QLatin1String(k.key), k.value);
        jvztest::writeFileBytes((folder + QStringLiteral("/ras/rasphone2000.pbk")).toStdString(),
                                "[JVZ Connection]\r\nPort=" + phonebookPort.toStdString() +
                                    "\r\nConnectBPS=115200\r\nHwFlowControl=0\r\n");
    }

    struct Outcome {
        bool ended = false;
        QByteArray err;   // the run's log, diagnostics included
        QByteArray shown; // what an ordinary run prints on standard error
    };

    // The batch host in this process, the program's waits shortened. whileRunning: see runBatchInProcess.
    Outcome runInProcess(const QStringList& args, const std::function<void()>& whileRunning = {},
                         const jvz::RuntimeTimings& timings = jvztest::shortProgramTimings())
    {
        const auto r = jvztest::runBatchInProcess(folder, args, timings, kRunBoundMs, whileRunning);
        return {r.ended, r.log, r.shown};
    }

    std::string result() const
    {
        return jvztest::readFileBytes((folder + QStringLiteral("/ResBatch.txt")).toStdString());
    }

    QString folder = QString::fromStdString(jvztest::makeScratchDir("program"));
    quint16 sessionPort = 0;
    bool copied = false;
};

// Bytes that say where they stand in the file (counting numbers), cut to size.
QByteArray countingBytes(qsizetype size)
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += QByteArray::number(i) + ' ';
    bytes.truncate(size);
    return bytes;
}

QString writeCatalogue(const QString& folder, const QMap<QString, QByteArray>& files)
{
    QStringList lines{QStringLiteral(";end-to-end load"), QStringLiteral("-eSWAP")};
    for (auto it = files.begin(); it != files.end(); ++it) {
        jvztest::writeFileBytes((folder + QLatin1Char('/') + it.key()).toStdString(), it.value().toStdString());
        lines << it.key();
    }
    const QString list = folder + QStringLiteral("/LOAD.M40");
    jvztest::writeFileBytes(list.toStdString(),
                            (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toStdString());
    return list;
}

// The terminal's FTP side where the program looks for it. A batch run logs in with the command line's FTP user, or
// the terminal's usual one.
jvztest::FtpServerFixture::Options terminalFtp()
{
    jvztest::FtpServerFixture::Options options;
    options.host = kTerminalAddress.toString();
    options.port = 21;
    options.maxSeconds = 120;
    options.user = "ftpuser";
    options.password = "905173";
    return options;
}

// A download session: the terminal identifies itself, asks for the download, and once the files went over FTP
// meanwhile ends the activity with its report (0: all went well).
QList<Step> downloadSession(int report)
{
    return {
        Step::send(jvztest::terminalIdentification("M40")),
        Step::expect(jvztest::ownIdentification()),
        Step::send(bytes({17, 1, 0})),
        Step::expect(bytes({32, 1, 1})),
        Step::send(bytes({33, 27, 0}) + "DOWNLOAD   SWAP           "),
        Step::expect(bytes({34, 1, 0})),
        Step::send(bytes({34, 1, report})),
        Step::expect(bytes({0, 1, 0})),
        Step::close(),
    };
}

class BatchEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_pty.name().isEmpty());
        ASSERT_NE(m_program.sessionPort, 0);
        ASSERT_TRUE(m_program.copied);
    }

    // A run in this process; the peer, when given, calls in once the program has dialled. whileRunning, when
    // given, is called on every turn of the run's event loop after that.
    ProgramFolder::Outcome runInProcess(const QStringList& args, jvztest::ScriptedTerminalPeer* peer = nullptr,
                                        const jvz::RuntimeTimings& timings = jvztest::shortProgramTimings(),
                                        const std::function<void()>& whileRunning = {})
    {
        bool called = false;
        return m_program.runInProcess(
            args,
            [&] {
                if (peer && !called && m_pppd.pid() > 0) {
                    called = true;
                    peer->start(kProgramAddress, m_program.sessionPort, kTerminalAddress);
                }
                if (whileRunning)
                    whileRunning();
            },
            timings);
    }

    jvztest::TestPty m_pty;
    jvztest::StandInPppd m_pppd;
    ProgramFolder m_program{m_pty.name()};
    QString m_catalogFolder = QString::fromStdString(jvztest::makeScratchDir("catalog"));
};

TEST_F(BatchEndToEnd, DownloadReachesTheTerminalAndTheResultReadsZero)
{
    jvztest::FtpServerFixture ftp(terminalFtp());
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(
        ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"),
                     "[Running Component List]\r\nfilename=LIST.TXT\r\n[exchange]\r\nDisk free size=10000000\r\n"));
    const QByteArray app(5000, 'a');
    const QByteArray lib = QByteArray("library\0bytes", 13).repeated(300);
    const QString list =
        writeCatalogue(m_catalogFolder, {{QStringLiteral("app.sgn"), app}, {QStringLiteral("lib.sgn"), lib}});

    jvztest::ScriptedTerminalPeer peer(downloadSession(0));
    // In this process: the run waits eight seconds before its disconnect in the program.
    const auto o = runInProcess({QStringLiteral("-c") + list, QStringLiteral("-n")}, &peer);
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    EXPECT_TRUE(peer.waitFinished(5000)) << peer.failure().toStdString();

    const std::string result = m_program.result();
    std::cout << "ResBatch.txt of the download:\n" << result << std::endl;
    EXPECT_EQ(result.substr(0, result.find('\r')), "0") << result << o.err.toStdString();
    EXPECT_EQ(o.shown.toStdString(), "") << "a run that went well prints nothing on standard error";
    EXPECT_EQ(ftp.readLocal(QStringLiteral("\\SWAP\\APP.SGN")), app);
    EXPECT_EQ(ftp.readLocal(QStringLiteral("\\SWAP\\LIB.SGN")), lib);
    EXPECT_EQ(m_pppd.arguments().value(0), QStringLiteral("/dev/") + m_pty.name());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pppd.nothingLeft(); }, 10000)) << "pppd was hung up";
}

// An upload of a file the terminal sends slowly but above the rate floor: 1,500 bytes at 300 B/s take 5 s, past the
// listing's bound of 2 s; the size the terminal gives for the file buys it the time, and it arrives whole.
TEST_F(BatchEndToEnd, UploadOfASlowButSteadyFileArrivesWhole)
{
    jvztest::FtpServerFixture::Options options = terminalFtp();
    options.dataBytesPerSecond = 300;
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    QByteArray app(1500, 0);
    for (int i = 0; i < app.size(); ++i)
        app[i] = char(i * 7);
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\APP.SGN"), app));
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("APP.SGN"), "old local"}});

    jvztest::ScriptedTerminalPeer peer(downloadSession(0));
    jvz::RuntimeTimings timings = jvztest::shortProgramTimings();
    timings.ftp.listingTotalSeconds = 2;
    timings.ftp.floorWindowSeconds = 2;
    QElapsedTimer clock;
    clock.start();
    const auto o = runInProcess({QStringLiteral("-u") + list, QStringLiteral("-n")}, &peer, timings);
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    std::cout << "run of the slow upload: " << clock.elapsed() << " ms" << std::endl;

    const std::string result = m_program.result();
    std::cout << "ResBatch.txt of the slow upload:\n" << result << std::endl;
    EXPECT_EQ(result.substr(0, result.find('\r')), "0") << result << o.err.toStdString();
    EXPECT_TRUE(jvztest::readFileBytes((m_catalogFolder + QStringLiteral("/APP.SGN")).toStdString()) ==
                app.toStdString())
        << "not the whole file";
    EXPECT_EQ(QDir(m_catalogFolder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("APP.SGN"), QStringLiteral("LOAD.M40")}));
}

// The terminal's end-of-activity report names a problem: the run ends with -15 and the result file carries the
// shipped text of that report, never an empty message line.
TEST_F(BatchEndToEnd, ProblemReportedAtTheEndOfTheActivityEndsWithItsText)
{
    jvztest::FtpServerFixture ftp(terminalFtp());
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(
        ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"),
                     "[Running Component List]\r\nfilename=LIST.TXT\r\n[exchange]\r\nDisk free size=10000000\r\n"));
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("app.sgn"), QByteArray(100, 'a')}});

    jvztest::ScriptedTerminalPeer peer(downloadSession(4)); // a signature the terminal refused
    const auto o = runInProcess({QStringLiteral("-c") + list, QStringLiteral("-n")}, &peer);
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    EXPECT_TRUE(peer.waitFinished(5000)) << peer.failure().toStdString();

    const std::string result = m_program.result();
    std::cout << "ResBatch.txt of a refused signature:\n" << result << std::endl;
    EXPECT_EQ(result.rfind("-15\r\nThe terminal refused the signature of a file\r\n", 0), 0u)
        << result << o.err.toStdString();
}

TEST_F(BatchEndToEnd, TerminalThatNeverCallsEndsWithNoAnswer)
{
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("app.sgn"), QByteArray(100, 'a')}});
    const auto o = runInProcess({QStringLiteral("-c") + list, QStringLiteral("-n")});
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    EXPECT_GT(m_pppd.pid(), 0) << "the program dialled";
    const std::string result = m_program.result();
    std::cout << "ResBatch.txt without a call:\n" << result << std::endl;
    EXPECT_EQ(result.substr(0, result.find('\r')), "-11") << result << o.err.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pppd.nothingLeft(); }, 10000)) << "pppd was hung up";
}

// Stopped while it waits for the terminal's call, with nothing under way: the run ends at once, not when the wait
// for the call would have.
TEST_F(BatchEndToEnd, StopWhileWaitingForTheCallEndsTheRunAtOnce)
{
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("app.sgn"), QByteArray(100, 'a')}});
    jvz::RuntimeTimings timings = jvztest::shortProgramTimings();
    timings.firstAnswerMs = 30000;
    QElapsedTimer sinceSignal;
    const auto o = runInProcess({QStringLiteral("-c") + list, QStringLiteral("-n")}, nullptr, timings, [&] {
        if (!sinceSignal.isValid() && m_pppd.pid() > 0) {
            sinceSignal.start();
            ::kill(::getpid(), SIGTERM);
        }
    });
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    ASSERT_TRUE(sinceSignal.isValid());
    std::cout << "SIGTERM while waiting for the call: signal to end " << sinceSignal.elapsed() << " ms" << std::endl;
    EXPECT_LT(sinceSignal.elapsed(), 5000);
    EXPECT_EQ(m_program.result(), "-21\r\nRun stopped by the signal SIGTERM\r\n") << o.err.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pppd.nothingLeft(); }, 5000)) << "pppd was hung up";
}

TEST_F(BatchEndToEnd, PortThatCannotBeOpenedIsTriedOnceMoreThenTheRunEnds)
{
    m_pppd.setMode(QStringLiteral("fail:7"));
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("app.sgn"), QByteArray(100, 'a')}});
    const auto o = runInProcess({QStringLiteral("-c") + list, QStringLiteral("-n")});
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    const std::string result = m_program.result();
    EXPECT_EQ(result.substr(0, result.find('\r')), "-8") << result << o.err.toStdString();
    EXPECT_NE(result.find("RAS error number 7"), std::string::npos) << result;
    EXPECT_EQ(o.err.count("dialling"), 2) << o.err.toStdString();
}

// A port that cannot carry the link ends the run with -19; its result file tells which check failed, what it
// found and what to do, in the shipped texts, and nothing is dialled.
TEST_F(BatchEndToEnd, PortThatFailsItsCheckEndsWithPortUnknownAndTheCause)
{
    const QString pty = m_pty.name();
    const struct {
        const char* what;
        QString port;   // the port option
        QString path;   // PATH for the run; empty: the stand-in pppd's
        QString result; // the whole result file
    } cases[] = {
        {"device missing", QStringLiteral("/dev/ttyJVZNOSUCH7"), QString(),
         QStringLiteral("-19\r\nCOM port unknown: ttyJVZNOSUCH7\r\n"
                        "Failed check: Port device present\r\n"
                        "Found: /dev/ttyJVZNOSUCH7 is missing or is not a device\r\n"
                        "What to do: Plug the terminal in and check its cable or choose its port again.\r\n")},
        {"pppd missing from PATH", QStringLiteral("/dev/") + pty, QStringLiteral("/usr/bin:/bin"),
         QStringLiteral("-19\r\nCOM port unknown: /dev/") + pty +
             QStringLiteral(
                 "\r\nFailed check: pppd found\r\n"
                 "Found: pppd is not on the search path\r\n"
                 "What to do: Install the ppp package: pppd must be on the search path and executable.\r\n")},
    };
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("app.sgn"), QByteArray(100, 'a')}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<jvztest::ScopedPath> path;
        if (!c.path.isEmpty())
            path.emplace(c.path);
        const auto o = runInProcess({QStringLiteral("-c") + list, QStringLiteral("-n"), QStringLiteral("-x") + c.port});
        ASSERT_TRUE(o.ended) << o.err.toStdString();
        const std::string result = m_program.result();
        std::cout << "ResBatch.txt, " << c.what << ":\n" << result << std::endl;
        EXPECT_EQ(result, c.result.toStdString()) << o.err.toStdString();
        EXPECT_EQ(m_pppd.pid(), 0) << "nothing was dialled";
    }
}

// A terminal whose FTP side fails a fetch: the activity file's of a download in a way that ends the session, or
// a file's of an upload (-u) sent for ever above the rate floor or past the size the terminal gave (cut as soon as
// it passes that size, long before the time its size buys). The run ends with -10 within the fetch's bound, and
// its result names that fetch and its own error in the shipped texts,
// never the "invalid handle" of a call made after it. An upload leaves the old local file whole and no temporary
// file beside it.
enum class BatchRunKind { Download, Upload };
struct FetchFailureCase {
    const char* what;
    std::function<void(jvztest::FtpServerFixture::Options&)> hostile;
    const char* expectedText; // what the result says after its code line
    BatchRunKind kind = BatchRunKind::Download;
    qint64 fetchBoundMs = 0; // the time bound that ends the fetch, the run's end soon after (0: none)
};

// The upload's file on the terminal, and the timings of the rows: the listing's bound cut to 2 s, so the 600 bytes
// the terminal gives for it would bound its fetch to 3 s at the 200 B/s floor plus those 2 s; at 300 B/s the fetch
// passes them after 2 s (a burst of a tenth of a second aside).
constexpr qint64 kTerminalAppBytes = 600;
constexpr int kListingSeconds = 2;
const QByteArray kOldLocalApp = "old local";

void PrintTo(const FetchFailureCase& row, std::ostream* out)
{
    *out << row.what;
}

class BatchEndToEndFetchFailure : public BatchEndToEnd, public ::testing::WithParamInterface<FetchFailureCase> {};

TEST_P(BatchEndToEndFetchFailure, ResultNamesTheFetchThatEndedTheSession)
{
    jvztest::FtpServerFixture::Options options = terminalFtp();
    GetParam().hostile(options);
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
    const bool upload = GetParam().kind == BatchRunKind::Upload;
    const QByteArray terminalApp(kTerminalAppBytes, 't');
    if (upload) {
        ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\APP.SGN"), terminalApp));
    }
    const QString list = upload ? writeCatalogue(m_catalogFolder, {{QStringLiteral("APP.SGN"), kOldLocalApp}})
                                : writeCatalogue(m_catalogFolder, {{QStringLiteral("app.sgn"), QByteArray(100, 'a')}});

    jvztest::ScriptedTerminalPeer peer(downloadSession(0));
    jvz::RuntimeTimings timings = jvztest::shortProgramTimings();
    timings.ftp.controlFileTotalSeconds = 2;
    timings.ftp.listingTotalSeconds = kListingSeconds;
    QElapsedTimer clock;
    clock.start();
    const auto o = runInProcess({(upload ? QStringLiteral("-u") : QStringLiteral("-c")) + list, QStringLiteral("-n")},
                                &peer, timings);
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    const qint64 elapsed = clock.elapsed();
    std::cout << "run of " << GetParam().what << ": " << elapsed << " ms" << std::endl;

    const std::string result = m_program.result();
    std::cout << "ResBatch.txt:\n" << result << std::endl;
    EXPECT_EQ(result, std::string("-10\r\n") + GetParam().expectedText) << o.err.toStdString();
    if (GetParam().fetchBoundMs > 0) {
        EXPECT_GE(elapsed, GetParam().fetchBoundMs) << "ended by another bound than the fetch's";
        EXPECT_LE(elapsed, GetParam().fetchBoundMs + 6000) << "the run went on after the fetch's bound";
    }
    if (upload) {
        EXPECT_EQ(jvztest::readFileBytes((m_catalogFolder + QStringLiteral("/APP.SGN")).toStdString()),
                  kOldLocalApp.toStdString())
            << "the old local file stays whole";
        EXPECT_EQ(QDir(m_catalogFolder).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("APP.SGN"), QStringLiteral("LOAD.M40")}))
            << "no temporary file left beside it";
        EXPECT_EQ(ftp.readLocal(QStringLiteral("\\SWAP\\APP.SGN")), terminalApp);
    } else {
        EXPECT_TRUE(ftp.readLocal(QStringLiteral("\\SWAP\\APP.SGN")).isEmpty()) << "nothing is put after the failure";
    }
}

const FetchFailureCase kFetchFailures[] = {
    {"activity file sent for ever above the rate floor",
     [](jvztest::FtpServerFixture::Options& o) {
         o.endlessRetrNames = {"\\SWAP\\ACTIVITY.INF"};
         o.dataBytesPerSecond = 300;
     },
     "Error in FtpGetFile function. Error number: 12002\r\n\r\n"},
    {"control connection dropped at the activity file's RETR",
     [](jvztest::FtpServerFixture::Options& o) { o.dropAtVerbs = {"RETR"}; },
     "Error in FtpGetFile function.\r\nThe FTP connection was aborted\r\n\r\n"},
    {"upload of a listed name sent for ever above the rate floor",
     [](jvztest::FtpServerFixture::Options& o) {
         o.endlessRetrNames = {"APP.SGN"};
         o.dataBytesPerSecond = 300;
     },
     "Error in FtpGetFile function.\r\nThe file received is not the size the terminal gave for it: the local file "
     "was left as it was\r\n\r\n",
     BatchRunKind::Upload, kTerminalAppBytes * 1000 / 300 - 500},
    {"upload of a file sending more than the terminal gave for it",
     [](jvztest::FtpServerFixture::Options& o) { o.retrExtraBytes = 200000; },
     "Error in FtpGetFile function.\r\nThe file received is not the size the terminal gave for it: the local file "
     "was left as it was\r\n\r\n",
     BatchRunKind::Upload},
    // libcurl calls a 421 a timeout; the terminal ended the session, and its reply says why.
    {"421 at the activity file's RETR", [](jvztest::FtpServerFixture::Options& o) { o.closingReplyAtVerbs = {"RETR"}; },
     "Error in FtpGetFile function.\r\nThe terminal closed the FTP connection\r\nTerminal's reply: 421 Terminal busy: "
     "closing control connection.\r\n\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Terminals, BatchEndToEndFetchFailure, ::testing::ValuesIn(kFetchFailures), jvztest::RowName{});

// A run sent a signal while a file is under way ends as cancelled within a few seconds: the FTP call broken off, no
// temporary file left on either side (the fetch's hidden sibling in the list's folder, the put's temporary name on
// the terminal), an older copy of the file whole, pppd hung up, and the result file saying why. A second signal
// right behind the first ends the process at once, with the same result file; the fetch's temporary file still
// goes, and so does pppd. The terminal sends and takes 40,000 B/s, so the file of 400,000 bytes is still under way; the
// run's wait before its disconnect is long, so a stop that waited for it would show. A run stopped while it dials a
// link that never comes up ends as soon, not at the dial's 30 s bound, with the same result and no failed dial ahead.
struct StopCase {
    const char* what;
    const char* action; // "-u": the terminal's file fetched into the list's folder; "-c": the list's file put to it
    bool oldFile;       // the receiving side holds an older APP.SGN
    int signal;
    int second = 0; // another signal right behind the first (one of the same kind would merge with it); 0: none
    // The real program file with its own waits (a second signal always goes there: its end would take the test
    // along), which then ends by the signal itself; otherwise the batch host in this process, its waits shortened.
    bool programFile = false;
    // The stand-in pppd never brings the link up and the signal comes 300 ms after the start (once pppd runs):
    // the program is still dialling. Otherwise the signal comes mid-file.
    bool duringDial = false;
    // The terminal refuses every delete: what the stopped put left stands, and the result names it.
    bool deleteRefused = false;
};

void PrintTo(const StopCase& row, std::ostream* out)
{
    *out << row.what;
}

// A run a signal comes to while a file is under way.
class SignalledRun : public BatchEndToEnd {
protected:
    // What a cut-short transfer could leave: hidden files in the list's folder, TMP names on the terminal.
    QStringList leftovers(const jvztest::FtpServerFixture& ftp) const
    {
        QStringList found;
        for (const QString& name : QDir(m_catalogFolder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (name.startsWith(QLatin1Char('.')))
                found << QStringLiteral("local ") + name;
        for (const QString& name : QDir(ftp.localPath(QStringLiteral("\\SWAP"))).entryList(QDir::Files))
            if (name.startsWith(QStringLiteral("TMP")))
                found << QStringLiteral("terminal ") + name;
        return found;
    }

    // Some bytes of the file arrived, not all.
    bool midFile(const jvztest::FtpServerFixture& ftp, qint64 size, bool fetches) const
    {
        QStringList candidates;
        if (fetches) {
            for (const QString& name : QDir(m_catalogFolder).entryList(QDir::Files | QDir::Hidden))
                if (name.startsWith(QLatin1Char('.')))
                    candidates << m_catalogFolder + QLatin1Char('/') + name;
        } else {
            const QString swap = ftp.localPath(QStringLiteral("\\SWAP"));
            for (const QString& name : QDir(swap).entryList(QDir::Files))
                if (name.startsWith(QStringLiteral("TMP")) || name == QLatin1String("APP.SGN"))
                    candidates << swap + QLatin1Char('/') + name;
        }
        for (const QString& path : candidates) {
            const qint64 got = QFileInfo(path).size();
            if (got > 1000 && got < size)
                return true;
        }
        return false;
    }
};

class BatchEndToEndStop : public SignalledRun, public ::testing::WithParamInterface<StopCase> {
protected:
    bool fetches() const { return QLatin1String(GetParam().action) == QLatin1String("-u"); }
    bool midFile(const jvztest::FtpServerFixture& ftp, qint64 size) const
    {
        return SignalledRun::midFile(ftp, size, fetches());
    }
};

TEST_P(BatchEndToEndStop, RunEndsCancelledWithNothingLeftBehind)
{
    const StopCase& row = GetParam();
    jvztest::FtpServerFixture::Options options = terminalFtp();
    options.dataBytesPerSecond = 40000;
    if (row.deleteRefused)
        options.refusedCommands = {"DELE"};
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
    const QByteArray file = countingBytes(400000);
    const QByteArray old("the older copy");
    const QString localFile = m_catalogFolder + QStringLiteral("/app.sgn");
    const QString terminalFile = QStringLiteral("\\SWAP\\APP.SGN");
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("app.sgn"), fetches() ? old : file}});
    if (fetches()) {
        ASSERT_TRUE(ftp.putLocal(terminalFile, file));
        if (!row.oldFile)
            QFile::remove(localFile);
    } else if (row.oldFile) {
        ASSERT_TRUE(ftp.putLocal(terminalFile, old));
    }
    const QStringList args{QLatin1String(row.action) + list, QStringLiteral("-n")};
    jvztest::ScriptedTerminalPeer peer(downloadSession(0));
    QElapsedTimer sinceSignal;
    QElapsedTimer sinceStart;
    if (row.duringDial) {
        m_pppd.setMode(QStringLiteral("hang"));
        jvz::MbFileIni ini;
        ini.Create(m_program.folder + QStringLiteral("/JVZ.ini"));
        ini.StringSet(QStringLiteral("Protocol"), QStringLiteral("PPP_DialTimeout"), QStringLiteral("30"));
    }
    // Whether the signal is due now.
    const auto due = [&] {
        if (row.duringDial)
            return sinceStart.elapsed() >= 300 && m_pppd.pid() > 0;
        return midFile(ftp, file.size());
    };

    const auto stoppedBy = [](int signal) {
        return "-21\r\nRun stopped by the signal " +
               std::string(signal == SIGTERM  ? "SIGTERM"
                           : signal == SIGINT ? "SIGINT"
                                              : "SIGHUP") +
               "\r\n";
    };
    const std::string expectedResult =
        stoppedBy(row.signal) +
        (row.deleteRefused ? "A file cut short may be left on the terminal: \\SWAP\\APP.SGN\r\n" : "");
    if (!row.programFile) {
        jvz::RuntimeTimings timings = jvztest::shortProgramTimings();
        timings.batchWaitMs = 20000;
        // The dial serves no events: the signal comes from a thread of its own.
        std::thread sender;
        sinceStart.start();
        if (row.duringDial) {
            sender = std::thread([&] {
                while (!due() && sinceStart.elapsed() < 10000)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                sinceSignal.start();
                ::kill(::getpid(), row.signal);
            });
        }
        const auto o = runInProcess(args, row.duringDial ? nullptr : &peer, timings, [&] {
            if (!row.duringDial && !sinceSignal.isValid() && due()) {
                sinceSignal.start();
                ::kill(::getpid(), row.signal);
            }
        });
        const qint64 ms = sinceSignal.isValid() ? sinceSignal.elapsed() : -1;
        const qint64 run = sinceStart.elapsed();
        if (sender.joinable())
            sender.join();
        ASSERT_TRUE(o.ended) << o.err.toStdString();
        ASSERT_TRUE(sinceSignal.isValid()) << "the signal was never sent: " << o.err.toStdString();
        std::cout << row.what << ": signal to end " << ms << " ms, start to end " << run << " ms" << std::endl;
        if (row.duringDial) {
            EXPECT_EQ(o.err.count("dialling"), 1) << o.err.toStdString();
            EXPECT_FALSE(o.err.contains("RAS error number"))
                << "no failed dial ahead of the stop: " << o.err.toStdString();
        }
        EXPECT_LT(ms, 5000);
        const std::string result = m_program.result();
        std::cout << "ResBatch.txt:\n" << result << std::endl;
        EXPECT_EQ(result, expectedResult) << o.err.toStdString();
    } else {
        QProcess jvz;
        jvz.setWorkingDirectory(m_program.folder);
        jvz.start(m_program.folder + QStringLiteral("/JVZ"), args);
        ASSERT_TRUE(jvz.waitForStarted(30000));
        sinceStart.start();
        bool called = false;
        const bool sent = QTest::qWaitFor(
            [&] {
                if (!called && !row.duringDial && m_pppd.pid() > 0) {
                    called = true;
                    peer.start(kProgramAddress, m_program.sessionPort, kTerminalAddress);
                }
                if (jvz.state() != QProcess::Running || !due())
                    return false;
                ::kill(pid_t(jvz.processId()), row.signal);
                if (row.second)
                    ::kill(pid_t(jvz.processId()), row.second);
                sinceSignal.start();
                return true;
            },
            30000);
        ASSERT_TRUE(sent) << jvz.readAllStandardError().toStdString();
        ASSERT_TRUE(jvz.waitForFinished(10000));
        const qint64 ms = sinceSignal.elapsed();
        std::cout << row.what << ": signal to end " << ms << " ms" << std::endl;
        // Ended in order, the run's message stands its two seconds first; a second signal ends it at once.
        EXPECT_LT(ms, row.second ? 1000 : 5000);
        EXPECT_EQ(jvz.exitStatus(), QProcess::CrashExit) << "ended by the signal";
        // Two signals pending at once arrive lowest number first: either may be the one that ends it.
        EXPECT_TRUE(jvz.exitCode() == row.signal || (row.second && jvz.exitCode() == row.second)) << jvz.exitCode();
        if (row.second) {
            // Ended at once, with the result kept ready for it: the stop of the signal that came first.
            const std::string result = m_program.result();
            std::cout << "ResBatch.txt:\n" << result << std::endl;
            EXPECT_EQ(result, stoppedBy(jvz.exitCode() == row.second ? row.signal : row.second));
        } else {
            const std::string result = m_program.result();
            std::cout << "ResBatch.txt:\n" << result << std::endl;
            EXPECT_EQ(result, expectedResult);
        }
    }

    EXPECT_EQ(leftovers(ftp).join(QStringLiteral(", ")).toStdString(), "");
    if (fetches())
        EXPECT_EQ(jvztest::readFileBytes(localFile.toStdString()), row.oldFile ? old.toStdString() : std::string());
    else if (row.deleteRefused) {
        const qint64 cut = ftp.readLocal(terminalFile).size();
        std::cout << "cut file left under its name: " << cut << " of " << file.size() << " bytes" << std::endl;
        EXPECT_TRUE(cut > 0 && cut < file.size()) << cut;
    } else
        EXPECT_EQ(ftp.readLocal(terminalFile), row.oldFile ? old : QByteArray());
    EXPECT_GT(m_pppd.pid(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pppd.nothingLeft(); }, 5000)) << "pppd was hung up";
}

const StopCase kStops[] = {
    {"SIGTERM mid-fetch of -u", "-u", false, SIGTERM},
    {"SIGTERM mid-fetch of -u over an old local file", "-u", true, SIGTERM},
    {"SIGTERM mid-put of -c", "-c", false, SIGTERM},
    {"SIGTERM mid-put of -c over an old terminal file", "-c", true, SIGTERM},
    {"SIGINT mid-put of -c", "-c", false, SIGINT},
    {"SIGHUP mid-fetch of -u", "-u", false, SIGHUP},
    {"SIGTERM to the program file mid-put of -c over an old terminal file", "-c", true, SIGTERM, 0, true},
    {"SIGTERM then SIGINT mid-fetch of -u over an old local file", "-u", true, SIGTERM, SIGINT, true},
    {"SIGTERM while -c dials a link that never comes up", "-c", false, SIGTERM, 0, false, true},
    {"SIGTERM to the program file while -c dials a link that never comes up", "-c", false, SIGTERM, 0, true, true},
    {"SIGTERM mid-put of -c, the terminal refusing the delete", "-c", false, SIGTERM, 0, false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Signals, BatchEndToEndStop, ::testing::ValuesIn(kStops), jvztest::RowName{});

// The result file as the run writes it: the code, the message's lines, and the closing line end.
std::string resultFile(int code, const QStringList& lines)
{
    return (QString::number(code) + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n")) +
            QStringLiteral("\r\n"))
        .toStdString();
}

const QString kClosedBy421 = QStringLiteral("The terminal closed the FTP connection\r\nTerminal's reply: 421 Terminal "
                                            "busy: closing control connection.");
const QString kSessionLost = QStringLiteral("The FTP session with the terminal closed during the transfer");

// An upload (-u) asks each file's size just before it fetches it: a file that then ends short of that size or
// past it is a failure of its own (-10 and its text), the older local copy stays whole and nothing is left beside
// it. The terminal holds 5,000 bytes and answers SIZE truly; the local copy has 777.
struct SizedFetchCase {
    const char* what;
    qint64 stopsAfter; // the terminal ends the fetch with 226 after this many bytes (-1: all of them)
    qint64 extra;      // bytes sent past the file
    bool fails;
    qint64 cap = 0; // the fixed cap of a fetch by name, when not the shipped one: a size past it fails before any fetch
};

void PrintTo(const SizedFetchCase& row, std::ostream* out)
{
    *out << row.what;
}

class BatchEndToEndSizedFetch : public BatchEndToEnd, public ::testing::WithParamInterface<SizedFetchCase> {};

TEST_P(BatchEndToEndSizedFetch, FetchOfAnotherSizeFailsAndKeepsTheOldCopy)
{
    const SizedFetchCase& row = GetParam();
    jvztest::FtpServerFixture::Options options = terminalFtp();
    options.retrStopsAfterBytes = row.stopsAfter;
    options.retrExtraBytes = row.extra;
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    QByteArray terminalApp(5000, 0);
    for (int i = 0; i < terminalApp.size(); ++i)
        terminalApp[i] = char(i * 13 + 1);
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\APP.SGN"), terminalApp));
    const QByteArray oldLocal(777, 'o');
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("APP.SGN"), oldLocal}});

    jvztest::ScriptedTerminalPeer peer(downloadSession(0));
    QElapsedTimer clock;
    clock.start();
    jvz::RuntimeTimings timings = jvztest::shortProgramTimings();
    if (row.cap > 0)
        timings.ftp.unlistedMaxBytes = row.cap;
    const auto o = runInProcess({QStringLiteral("-u") + list, QStringLiteral("-n")}, &peer, timings);
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    const std::string result = m_program.result();
    const std::string local = jvztest::readFileBytes((m_catalogFolder + QStringLiteral("/APP.SGN")).toStdString());
    std::printf("[ figures  ] -u, %s: %lld ms, local APP.SGN %zu bytes, ResBatch.txt:\n%s\n", row.what,
                static_cast<long long>(clock.elapsed()), local.size(), result.c_str());

    EXPECT_TRUE(ftp.commands().contains("SIZE APP.SGN")) << "the size asked just before the fetch";
    EXPECT_EQ(ftp.commands().contains("RETR APP.SGN"), row.cap == 0) << "no fetch of a size past the cap";
    if (row.fails) {
        EXPECT_EQ(result, resultFile(-10, {QStringLiteral("Error in FtpGetFile function."),
                                           QStringLiteral("The file received is not the size the terminal gave for "
                                                          "it: the local file was left as it was"),
                                           QString()}))
            << o.err.toStdString();
        EXPECT_TRUE(local == oldLocal.toStdString()) << "the old local copy stays whole";
    } else {
        EXPECT_EQ(result, "0\r\n\r\n") << o.err.toStdString();
        EXPECT_TRUE(local == terminalApp.toStdString()) << "the terminal's file arrives whole";
    }
    EXPECT_EQ(QDir(m_catalogFolder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("APP.SGN"), QStringLiteral("LOAD.M40")}))
        << "no temporary file left beside it";
}

const SizedFetchCase kSizedFetches[] = {
    {"ends at 100 of 5000 bytes", 100, 0, true},      {"ends at 4999 of 5000 bytes", 4999, 0, true},
    {"ends with none of its 5000 bytes", 0, 0, true}, {"sends one byte past its 5000", -1, 1, true},
    {"arrives with its 5000 bytes", -1, 0, false},    {"its 5000 bytes past a fixed cap of 4999", -1, 0, true, 4999},
};

INSTANTIATE_TEST_SUITE_P(Terminals, BatchEndToEndSizedFetch, ::testing::ValuesIn(kSizedFetches), jvztest::RowName{});

// A failed run names what it left on the terminal that it did not mean there: the file under the temporary name
// (whole, once its put went through), and the name whose older file it deleted. A 421 at RNFR, RNTO or DELE reads as
// the terminal closing the connection with its reply, as at every other command, never as a later call's "invalid
// handle". The terminal's own files tell what stands where; each put sends 5,000 bytes.
struct LeftOnTerminalCase {
    const char* what;
    const char* action; // "-c" puts the list's file, "-d" deletes it on the terminal
    const char* name;   // the file of the list
    bool oldOnTerminal; // the terminal holds an older file under the name
    QList<jvztest::FtpServerFixture::Options::NthReply> replies;
    QByteArray nameAfter;       // what stands under the name afterwards ("" for nothing)
    bool temporaryHoldsTheFile; // the new file stands, whole, under a TMP name
    QStringList failure;        // the report's lines, before what was left
    QStringList left;           // the lines naming what was left, "%T" for the temporary name
};

void PrintTo(const LeftOnTerminalCase& row, std::ostream* out)
{
    *out << row.what;
}

class BatchEndToEndLeftOnTerminal : public BatchEndToEnd, public ::testing::WithParamInterface<LeftOnTerminalCase> {};

TEST_P(BatchEndToEndLeftOnTerminal, ResultNamesWhatStandsOnTheTerminal)
{
    const LeftOnTerminalCase& row = GetParam();
    jvztest::FtpServerFixture::Options options = terminalFtp();
    options.nthReplies = row.replies;
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
    const QString name = QString::fromLatin1(row.name);
    const QString terminalName = QStringLiteral("\\SWAP\\") + name;
    const QByteArray old = "the older copy";
    if (row.oldOnTerminal) {
        ASSERT_TRUE(ftp.putLocal(terminalName, old));
    }
    QByteArray file(5000, 0);
    for (int i = 0; i < file.size(); ++i)
        file[i] = char(i * 7 + 3);
    const QString list = writeCatalogue(m_catalogFolder, {{name, file}});

    jvztest::ScriptedTerminalPeer peer(downloadSession(0));
    QElapsedTimer clock;
    clock.start();
    const auto o = runInProcess({QLatin1String(row.action) + list, QStringLiteral("-n")}, &peer);
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    const std::string result = m_program.result();
    const QString swap = ftp.localPath(QStringLiteral("\\SWAP"));
    QStringList temporaries;
    for (const QString& entry : QDir(swap).entryList(QDir::Files))
        if (entry.startsWith(QStringLiteral("TMP")))
            temporaries << entry;
    std::printf("[ figures  ] %s %s: %lld ms, on the terminal: %s; ResBatch.txt:\n%s\n", row.action, row.what,
                static_cast<long long>(clock.elapsed()),
                QDir(swap).entryList(QDir::Files).join(QStringLiteral(", ")).toStdString().c_str(), result.c_str());

    EXPECT_EQ(ftp.readLocal(terminalName), row.nameAfter);
    ASSERT_EQ(temporaries.size(), row.temporaryHoldsTheFile ? 1 : 0)
        << temporaries.join(QStringLiteral(", ")).toStdString();
    const QString temporary = temporaries.value(0);
    if (row.temporaryHoldsTheFile) {
        EXPECT_TRUE(ftp.readLocal(QStringLiteral("\\SWAP\\") + temporary) == file) << "the new file, whole";
    }
    QStringList lines = row.failure;
    for (QString line : row.left)
        lines << line.replace(QStringLiteral("%T"), temporary);
    lines << QString() << kSessionLost;
    EXPECT_EQ(result, resultFile(-10, lines)) << o.err.toStdString();
    EXPECT_EQ(result.find("Error number: 6"), std::string::npos) << "a call made after the session ended";
}

const QString kPutFailed = QStringLiteral("Error in FtpPutFile function.");
const QString kWholeUnderTemporary =
    QStringLiteral("The new file stands whole on the terminal under a temporary name: \\SWAP\\%T");

const LeftOnTerminalCase kLeftOnTerminal[] = {
    {"long name, 421 right after its temporary put",
     "-c",
     "APPLICATION1.SGN",
     false,
     {{"RNFR", 1, 421}},
     "",
     true,
     {kPutFailed, kClosedBy421},
     {kWholeUnderTemporary}},
    {"long name, 421 at RNTO",
     "-c",
     "APPLICATION1.SGN",
     false,
     {{"RNTO", 1, 421}},
     "",
     true,
     {kPutFailed, kClosedBy421},
     {kWholeUnderTemporary}},
    {"short name over an old file, RNTO refused, 421 at the retried RNTO",
     "-c",
     "APP.SGN",
     true,
     {{"RNTO", 1, 550}, {"RNTO", 2, 421}},
     "",
     true,
     {kPutFailed, kClosedBy421},
     {QStringLiteral("The terminal's older file was deleted and the new one did not take its name: \\SWAP\\APP.SGN"),
      kWholeUnderTemporary}},
    {"short name over an old file, 421 at RNFR",
     "-c",
     "APP.SGN",
     true,
     {{"RNFR", 1, 421}},
     "the older copy",
     true,
     {kPutFailed, kClosedBy421},
     {kWholeUnderTemporary}},
    {"short name over an old file, RNTO refused, 421 at DELE of the old file",
     "-c",
     "APP.SGN",
     true,
     {{"RNTO", 1, 550}, {"DELE", 1, 421}},
     "the older copy",
     true,
     {kPutFailed, kClosedBy421},
     {kWholeUnderTemporary}},
    // Refused before any of its data went: nothing of it stands on the terminal, and nothing is named.
    {"new short name, 421 at its STOR",
     "-c",
     "APP.SGN",
     false,
     {{"STOR", 1, 421}},
     "",
     false,
     {kPutFailed, kClosedBy421},
     {}},
    {"delete, 421 at DELE",
     "-d",
     "APP.SGN",
     true,
     {{"DELE", 1, 421}},
     "the older copy",
     false,
     {QStringLiteral("Error in FtpDeleteFile function."), kClosedBy421},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Terminals, BatchEndToEndLeftOnTerminal, ::testing::ValuesIn(kLeftOnTerminal),
                         jvztest::RowName{});

// A terminal's FTP side that breaks a put off, and one whose data connections come from another address, under the
// FTP bounds as shipped (a minute of silence). The run fails with the terminal's own reply within seconds, or with
// the refusal's text and not a byte moved to or from the stranger; the run goes on to the terminal's end of
// activity either way, and pppd is hung up.
struct PutRefusedCase {
    const char* what;
    qint64 breakAfterBytes; // the terminal breaks the put off after these (-1: never)
    const char* dataFrom;   // the address data connections come from ("": the terminal's own)
    QStringList failure;    // the report's lines
};

void PrintTo(const PutRefusedCase& row, std::ostream* out)
{
    *out << row.what;
}

class BatchEndToEndPutRefused : public BatchEndToEnd, public ::testing::WithParamInterface<PutRefusedCase> {};

constexpr int kRefusedPutBytes = 200000;

TEST_P(BatchEndToEndPutRefused, EndsAtOnceWithWhatTheTerminalSaid)
{
    const PutRefusedCase& row = GetParam();
    jvztest::FtpServerFixture::Options options = terminalFtp();
    options.storBreak = {.afterBytes = row.breakAfterBytes, .code = 552, .reset = true, .occurrence = 1};
    options.dataFromHost = QLatin1String(row.dataFrom);
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
    QByteArray app(kRefusedPutBytes, 0);
    for (int i = 0; i < app.size(); ++i)
        app[i] = char(i * 13 + 1);
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("APP.SGN"), app}});

    jvztest::ScriptedTerminalPeer peer(downloadSession(0));
    jvz::RuntimeTimings timings = jvztest::shortProgramTimings();
    timings.ftp = jvz::RuntimeTimings{}.ftp;
    QElapsedTimer clock;
    clock.start();
    const auto o = runInProcess({QStringLiteral("-c") + list, QStringLiteral("-n")}, &peer, timings);
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    const std::string result = m_program.result();
    const QByteArray arrived = ftp.readLocal(QStringLiteral("\\SWAP\\APP.SGN"));
    std::printf("[ figures  ] %s: run %lld ms, %lld of %d bytes on the terminal; ResBatch.txt:\n%s\n", row.what,
                static_cast<long long>(elapsed), static_cast<long long>(arrived.size()), kRefusedPutBytes,
                result.c_str());

    EXPECT_EQ(result.substr(0, result.find('\r')), "-10") << result << o.err.toStdString();
    for (const QString& line : row.failure)
        EXPECT_NE(result.find(line.toStdString()), std::string::npos) << line.toStdString() << "\n" << result;
    EXPECT_LT(elapsed, jvz::RuntimeTimings{}.ftp.stallSeconds * 1000) << "waited for a bound";
    if (row.breakAfterBytes >= 0) {
        EXPECT_LE(arrived.size(), row.breakAfterBytes);
    } else {
        EXPECT_TRUE(arrived.isEmpty()) << "bytes went to the stranger";
    }
    EXPECT_TRUE(peer.waitFinished(5000)) << peer.failure().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pppd.nothingLeft(); }, 10000)) << "pppd was hung up";
}

const PutRefusedCase kPutsRefused[] = {
    {"552 and a reset near the end of the put",
     kRefusedPutBytes - 1000,
     "",
     {kPutFailed, QStringLiteral("Terminal's reply: 552 Refused: no room left for the file.")}},
    {"data connection from another address",
     -1,
     "127.0.0.3",
     {QStringLiteral("A data connection came from another address than the terminal's: it was refused and nothing "
                     "was transferred")}},
};

INSTANTIATE_TEST_SUITE_P(Terminals, BatchEndToEndPutRefused, ::testing::ValuesIn(kPutsRefused), jvztest::RowName{});

// A terminal that breaks a put off mid-data and keeps the session: what the put left under the file's name goes as a
// cancel's does, and where the terminal refuses the delete, the result names it. The run goes on to its end with the
// session; each put sends 3,000 bytes. The terminal's own files tell what stands where. A reset can reach the client
// while it still sends, and the client may then end the session with the put: the file is then named, never gone
// unnamed.
const QString kCutApp = QStringLiteral("A file cut short may be left on the terminal: \\SWAP\\APP.SGN");

struct PutBrokenOffCase {
    const char* what;
    bool oldOnTerminal; // the terminal holds an older APP.SGN: the put goes through the temporary name
    jvztest::FtpServerFixture::Options::StorBreak brokenOff;
    QList<jvztest::FtpServerFixture::Options::NthReply> replies;
    QByteArrayList refused;
    qint64 cutLeft;             // bytes that stand under the name afterwards (-1 for nothing)
    bool temporaryHoldsTheFile; // the new file stands, whole, under a TMP name
    QStringList lines;          // the result's text, "%T" for the temporary name
};

void PrintTo(const PutBrokenOffCase& row, std::ostream* out)
{
    *out << row.what;
}

class BatchEndToEndPutBrokenOff : public BatchEndToEnd, public ::testing::WithParamInterface<PutBrokenOffCase> {};

TEST_P(BatchEndToEndPutBrokenOff, WhatThePutLeftGoesOrIsNamed)
{
    const PutBrokenOffCase& row = GetParam();
    jvztest::FtpServerFixture::Options options = terminalFtp();
    options.storBreak = row.brokenOff;
    options.nthReplies = row.replies;
    options.refusedCommands = row.refused;
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
    const QString terminalName = QStringLiteral("\\SWAP\\APP.SGN");
    if (row.oldOnTerminal) {
        ASSERT_TRUE(ftp.putLocal(terminalName, "the older copy"));
    }
    QByteArray file(3000, 0);
    for (int i = 0; i < file.size(); ++i)
        file[i] = char(i * 7 + 3);
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("APP.SGN"), file}});

    jvztest::ScriptedTerminalPeer peer(downloadSession(0));
    QElapsedTimer clock;
    clock.start();
    const auto o = runInProcess({QStringLiteral("-c") + list, QStringLiteral("-n")}, &peer);
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    const std::string result = m_program.result();
    const QString swap = ftp.localPath(QStringLiteral("\\SWAP"));
    QStringList temporaries;
    for (const QString& entry : QDir(swap).entryList(QDir::Files))
        if (entry.startsWith(QStringLiteral("TMP")))
            temporaries << entry;
    std::printf("[ figures  ] -c %s: %lld ms, on the terminal: %s; ResBatch.txt:\n%s\n", row.what,
                static_cast<long long>(clock.elapsed()),
                QDir(swap).entryList(QDir::Files).join(QStringLiteral(", ")).toStdString().c_str(), result.c_str());

    EXPECT_TRUE(ftp.commands().join('\n').contains("#stor-broken-off")) << "the terminal broke the put off";
    EXPECT_EQ(ftp.commands().count("#disconnect"), 1) << "one session, kept to the run's end";
    const bool sessionEnded = result.find(kSessionLost.toStdString()) != std::string::npos;
    if (row.brokenOff.reset && sessionEnded) {
        // The session the reset ended could delete nothing: what the store left under the name is named.
        EXPECT_TRUE(QFileInfo::exists(ftp.localPath(terminalName)));
        EXPECT_NE(result.find(kCutApp.toStdString()), std::string::npos) << "the cut file named";
        return;
    }
    if (row.cutLeft < 0) {
        EXPECT_FALSE(QFileInfo::exists(ftp.localPath(terminalName))) << "what the put left is gone";
    } else {
        EXPECT_TRUE(ftp.readLocal(terminalName) == file.left(row.cutLeft)) << ftp.readLocal(terminalName).size();
    }
    ASSERT_EQ(temporaries.size(), row.temporaryHoldsTheFile ? 1 : 0)
        << temporaries.join(QStringLiteral(", ")).toStdString();
    const QString temporary = temporaries.value(0);
    if (row.temporaryHoldsTheFile) {
        EXPECT_TRUE(ftp.readLocal(QStringLiteral("\\SWAP\\") + temporary) == file) << "the new file, whole";
    }
    QStringList lines;
    for (QString line : row.lines)
        lines << line.replace(QStringLiteral("%T"), temporary);
    EXPECT_EQ(result, resultFile(-10, lines)) << o.err.toStdString();
}

// The put's failure reads as the terminal's own reply; the lines naming what was left are this table's.
const QString kBroken426 = QStringLiteral(
    "The terminal refused the file operation\r\nTerminal's reply: 426 Refused: transfer broken off by the terminal.");
const QString kRefused552 = QStringLiteral(
    "The terminal refused the file operation\r\nTerminal's reply: 552 Refused: no room left for the file.");

const PutBrokenOffCase kPutsBrokenOff[] = {
    {"new short name, 426 after 2,999 of its 3,000 bytes",
     false,
     {2999, 426, false, 0},
     {},
     {},
     -1,
     false,
     {kPutFailed, kBroken426, QString()}},
    {"new short name, data connection reset after 1,500 bytes",
     false,
     {1500, 426, true, 0},
     {},
     {},
     -1,
     false,
     {kPutFailed, kBroken426, QString()}},
    {"new short name, 552 after 1,500 bytes",
     false,
     {1500, 552, false, 0},
     {},
     {},
     -1,
     false,
     {kPutFailed, kRefused552, QString()}},
    {"new short name, 426 after 2,999 bytes, the delete refused",
     false,
     {2999, 426, false, 0},
     {},
     {"DELE APP.SGN"},
     2999,
     false,
     {kPutFailed, kBroken426, QStringLiteral("Error in FtpDeleteFile function."),
      QStringLiteral("The terminal refused the file operation\r\nTerminal's reply: 550 Refused."), kCutApp, QString()}},
    {"over an old file, renames refused, the second store 426 after 2,999 bytes",
     true,
     {2999, 426, false, 2},
     {{"RNTO", 1, 550}, {"RNTO", 2, 550}},
     {},
     -1,
     true,
     {kPutFailed, kBroken426,
      QStringLiteral("The terminal's older file was deleted and the new one did not take its name: \\SWAP\\APP.SGN"),
      kWholeUnderTemporary, QString()}},
    {"over an old file, renames refused, the second store reset after 1,500 bytes",
     true,
     {1500, 426, true, 2},
     {{"RNTO", 1, 550}, {"RNTO", 2, 550}},
     {},
     -1,
     true,
     {kPutFailed, kBroken426,
      QStringLiteral("The terminal's older file was deleted and the new one did not take its name: \\SWAP\\APP.SGN"),
      kWholeUnderTemporary, QString()}},
};

INSTANTIATE_TEST_SUITE_P(Terminals, BatchEndToEndPutBrokenOff, ::testing::ValuesIn(kPutsBrokenOff), jvztest::RowName{});

// A second stop signal ends the program file at once wherever the first stop is, and still leaves the result file
// the stop would have written (kept ready before the signal came: -21 and the stop's text, below a failure met
// before the signal), with nothing half-written beside it; the link's pppd ends with the program, killed where it
// ignores SIGTERM. The terminal sends and takes 40,000 B/s, so the file of 400,000 bytes is still under way.
struct SecondSignalCase {
    enum class When {
        MidFileThen50Ms,   // the first mid-file, the second 50 ms later
        MidFileThen20Ms,   // the first mid-file, the second 20 ms later
        MidFileThenHangUp, // the first mid-file, the second once the stop's hang-up sent pppd SIGTERM
        MidPutThenDelete,  // the first mid-put, the second once the stop asks a silent terminal to delete the cut file
        HangUpThen50Ms,    // no signal until the run's own hang-up sent pppd SIGTERM; the second 50 ms later
    };
    const char* what;
    const char* action; // "-u" fetch, "-c" put
    const char* pppd;   // the stand-in's mode
    When when;
    int first;
    int second;
    int report; // the terminal's end-of-activity report
    // The result file; a put's row names the cut file below it wherever one stands, a row that names it itself aside.
    const char* expected;
    int third = 0; // a third signal 20 ms after the second (a storm); 0: none
};

void PrintTo(const SecondSignalCase& row, std::ostream* out)
{
    *out << row.what;
}

class BatchEndToEndSecondSignal : public SignalledRun, public ::testing::WithParamInterface<SecondSignalCase> {};

TEST_P(BatchEndToEndSecondSignal, ResultIsWrittenAndPppdEnds)
{
    using When = SecondSignalCase::When;
    const SecondSignalCase& row = GetParam();
    const bool fetch = QLatin1String(row.action) == QLatin1String("-u");
    jvztest::FtpServerFixture::Options options = terminalFtp();
    options.dataBytesPerSecond = row.when == When::HangUpThen50Ms ? 0 : 40000;
    if (row.when == When::MidPutThenDelete)
        options.silentAtVerbs = {"DELE"}; // the put deletes nothing before
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
    const QByteArray file = countingBytes(400000);
    const QByteArray old("the older copy");
    const QString localFile = m_catalogFolder + QStringLiteral("/app.sgn");
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("app.sgn"), fetch ? old : file}});
    if (fetch) {
        ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\APP.SGN"), file));
    }
    m_pppd.setMode(QLatin1String(row.pppd));
    jvztest::ScriptedTerminalPeer peer(downloadSession(row.report));

    QProcess jvz;
    jvz.setWorkingDirectory(m_program.folder);
    jvz.start(m_program.folder + QStringLiteral("/JVZ"), {QLatin1String(row.action) + list, QStringLiteral("-n")});
    ASSERT_TRUE(jvz.waitForStarted(30000));
    const pid_t pid = pid_t(jvz.processId());
    QElapsedTimer sinceFirst;
    QElapsedTimer sinceSecond;
    bool called = false;
    const bool sent = QTest::qWaitFor(
        [&] {
            if (!called && m_pppd.pid() > 0) {
                called = true;
                peer.start(kProgramAddress, m_program.sessionPort, kTerminalAddress);
            }
            if (jvz.state() != QProcess::Running)
                return false;
            if (!sinceFirst.isValid()) {
                const bool due =
                    row.when == When::HangUpThen50Ms ? m_pppd.receivedTerm() : midFile(ftp, file.size(), fetch);
                if (!due)
                    return false;
                ::kill(pid, row.first);
                sinceFirst.start();
            }
            switch (row.when) {
            case When::MidFileThen50Ms:
            case When::HangUpThen50Ms:
                if (sinceFirst.elapsed() < 50)
                    return false;
                break;
            case When::MidFileThen20Ms:
                if (sinceFirst.elapsed() < 20)
                    return false;
                break;
            case When::MidFileThenHangUp:
                if (!m_pppd.receivedTerm())
                    return false;
                break;
            case When::MidPutThenDelete:
                if (!ftp.commands().join('\n').contains("#silent"))
                    return false;
                break;
            }
            ::kill(pid, row.second);
            sinceSecond.start();
            if (row.third) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ::kill(pid, row.third);
            }
            return true;
        },
        60000);
    ASSERT_TRUE(sent) << jvz.readAllStandardError().toStdString() << ftp.commands().join('\n').toStdString();
    const qint64 firstToSecond = sinceFirst.elapsed() - sinceSecond.elapsed();
    ASSERT_TRUE(jvz.waitForFinished(10000));
    const qint64 secondToEnd = sinceSecond.elapsed();
    const std::string result = m_program.result();
    std::cout << row.what << ": first to second signal " << firstToSecond << " ms, second signal to the end "
              << secondToEnd << " ms\nResBatch.txt:\n"
              << result << std::endl;
    EXPECT_EQ(jvz.exitStatus(), QProcess::CrashExit) << "ended by the signal";
    EXPECT_TRUE(jvz.exitCode() == row.second || (row.third && jvz.exitCode() == row.third)) << jvz.exitCode();
    // At once: what it waits for is pppd, SIGTERM, then SIGKILL when SIGTERM did not end it.
    EXPECT_LT(secondToEnd, jvzio::kChildGroupTermWaitMs + 1500);
    // Whatever the stop's clean-up did not get to delete is named.
    std::string expected = row.expected;
    const QString appOnTerminal = ftp.localPath(QStringLiteral("\\SWAP\\APP.SGN"));
    const bool cutStands = !fetch && QFileInfo::exists(appOnTerminal) && QFileInfo(appOnTerminal).size() < file.size();
    const std::string cutLine = "A file cut short may be left on the terminal: \\SWAP\\APP.SGN\r\n";
    if (cutStands && expected.find(cutLine) == std::string::npos)
        expected += cutLine;
    std::cout << "cut file on the terminal: " << (cutStands ? QFileInfo(appOnTerminal).size() : -1) << " bytes"
              << std::endl;
    EXPECT_EQ(result, expected) << jvz.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(m_program.folder).entryList({QStringLiteral(".ResBatch*")}, QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_GT(m_pppd.pid(), 0);
    EXPECT_TRUE(m_pppd.receivedTerm());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pppd.nothingLeft(); }, 3000))
        << "pppd " << m_pppd.pid() << " or its group is left";
    if (fetch) {
        EXPECT_EQ(leftovers(ftp).join(QStringLiteral(", ")).toStdString(), "");
        EXPECT_EQ(jvztest::readFileBytes(localFile.toStdString()), old.toStdString());
    }
    if (row.when == When::MidPutThenDelete) {
        EXPECT_TRUE(cutStands) << "the end came before the cut file was deleted";
    }
}

// Once the run wrote its result, a second stop signal leaves it as it is: SIGTERM twice, 50 ms apart, while the
// run's message still stands (two seconds in the program file).
TEST_F(BatchEndToEnd, SecondSignalAfterTheResultWasWrittenLeavesIt)
{
    QProcess jvz;
    jvz.setWorkingDirectory(m_program.folder);
    jvz.start(m_program.folder + QStringLiteral("/JVZ"),
              {QStringLiteral("-c") + m_catalogFolder + QStringLiteral("/MISSING.M40"), QStringLiteral("-n")});
    ASSERT_TRUE(jvz.waitForStarted(30000));
    const QString resultFile = m_program.folder + QStringLiteral("/ResBatch.txt");
    QElapsedTimer sinceResult;
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(resultFile); }, 30000))
        << jvz.readAllStandardError().toStdString();
    sinceResult.start();
    ASSERT_EQ(jvz.state(), QProcess::Running) << "the message stands";
    ::kill(pid_t(jvz.processId()), SIGTERM);
    const qint64 first = sinceResult.elapsed();
    QTest::qWait(50);
    ::kill(pid_t(jvz.processId()), SIGTERM);
    const qint64 second = sinceResult.elapsed();
    ASSERT_TRUE(jvz.waitForFinished(10000));
    std::cout << "result written to the first signal " << first << " ms, to the second " << second << " ms, to the end "
              << sinceResult.elapsed() << " ms" << std::endl;
    EXPECT_EQ(jvz.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(jvz.exitCode(), SIGTERM);
    EXPECT_LT(sinceResult.elapsed() - second, 1000);
    EXPECT_EQ(m_program.result(), "-2\r\ncatalogue file not found\r\n");
    EXPECT_EQ(QDir(m_program.folder).entryList({QStringLiteral(".ResBatch*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

const SecondSignalCase kSecondSignals[] = {
    {"SIGTERM twice 50 ms apart mid-put, pppd ignoring SIGTERM", "-c", "up-ignore-term",
     SecondSignalCase::When::MidFileThen50Ms, SIGTERM, SIGTERM, 0, "-21\r\nRun stopped by the signal SIGTERM\r\n"},
    {"SIGTERM twice 50 ms apart mid-fetch, pppd ignoring SIGTERM", "-u", "up-ignore-term",
     SecondSignalCase::When::MidFileThen50Ms, SIGTERM, SIGTERM, 0, "-21\r\nRun stopped by the signal SIGTERM\r\n"},
    {"SIGTERM mid-put, then SIGTERM while the stop waits for pppd ignoring SIGTERM", "-c", "up-ignore-term",
     SecondSignalCase::When::MidFileThenHangUp, SIGTERM, SIGTERM, 0, "-21\r\nRun stopped by the signal SIGTERM\r\n"},
    {"SIGTERM mid-put, then SIGINT while the stop deletes the cut file", "-c", "up",
     SecondSignalCase::When::MidPutThenDelete, SIGTERM, SIGINT, 0,
     "-21\r\nRun stopped by the signal SIGTERM\r\nA file cut short may be left on the terminal: \\SWAP\\APP.SGN\r\n"},
    {"storm of SIGTERM, SIGINT, SIGHUP 20 ms apart mid-put", "-c", "up", SecondSignalCase::When::MidFileThen20Ms,
     SIGTERM, SIGINT, 0, "-21\r\nRun stopped by the signal SIGTERM\r\n", SIGHUP},
    {"SIGTERM mid-put, then SIGINT and SIGHUP 20 ms apart while the stop deletes the cut file", "-c", "up",
     SecondSignalCase::When::MidPutThenDelete, SIGTERM, SIGINT, 0,
     "-21\r\nRun stopped by the signal SIGTERM\r\nA file cut short may be left on the terminal: \\SWAP\\APP.SGN\r\n",
     SIGHUP},
    {"SIGHUP then SIGTERM while a refused signature's run hangs up pppd ignoring SIGTERM", "-c", "up-ignore-term",
     SecondSignalCase::When::HangUpThen50Ms, SIGHUP, SIGTERM, 4,
     "-15\r\nThe terminal refused the signature of a file\r\n\r\nRun stopped by the signal SIGHUP\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Signals, BatchEndToEndSecondSignal, ::testing::ValuesIn(kSecondSignals), jvztest::RowName{});

} // namespace

namespace {

// A put to a terminal that takes its data slowly, under the FTP bounds as shipped (60 s of silence, 200 B/s over
// every 60 s): the terminal reads 1,000 bytes every 0.75 s (1,333 B/s) through the small receive buffer of an
// embedded terminal's stack (4 KB, or 32 KB), while the system takes the whole file of 200,000 bytes from the program
// within a second. A terminal that keeps reading gets the file whole, however long it takes; one that stops reading is
// still cut the stall bound after its last read. The runs take minutes: each terminal's own address keeps them
// clear of each other and of every other test's server on 127.0.0.2 port 21.
constexpr int kSlowPutBytes = 200000;
constexpr int kSlowReadBytes = 1000;
constexpr int kSlowReadEveryMs = 750;
constexpr int kSlowReadBytesPerSecond = kSlowReadBytes * 1000 / kSlowReadEveryMs;
constexpr int kShippedStallMs = jvz::FtpTimeouts{}.stallSeconds * 1000;

struct SlowPutCase {
    const char* what;
    const char* terminalAddress;
    qint64 stopAfterBytes;  // the terminal reads nothing more after these (-1: never)
    int receiveBuffer;      // the terminal's data socket's
    const char* resultCode; // the result file's first line
    const char* resultText; // what its message holds
    qint64 earliestMs;      // when the run ends
    qint64 latestMs;
};

void PrintTo(const SlowPutCase& row, std::ostream* out)
{
    *out << row.what;
}

const SlowPutCase kSlowPuts[] = {
    {"200,000 bytes read at 1,333 B/s arrive whole", "127.0.29.4", -1, 4096, "0", "",
     qint64(kSlowPutBytes) * 1000 / kSlowReadBytesPerSecond - 5000,
     qint64(kSlowPutBytes) * 1000 / kSlowReadBytesPerSecond + 15000},
    // What the larger buffer of an embedded stack holds when the end goes is read well within the stall bound.
    {"200,000 bytes read at 1,333 B/s through a 32 KB buffer arrive whole", "127.0.29.7", -1, 32768, "0", "",
     qint64(kSlowPutBytes) * 1000 / kSlowReadBytesPerSecond - 5000,
     qint64(kSlowPutBytes) * 1000 / kSlowReadBytesPerSecond + 15000},
    // Cut the stall bound after the terminal last took data: by its last read (50,000 bytes take 37.5 s) at the
    // latest, and earlier by what its receive buffer held then.
    {"a terminal that stops reading after 50,000 bytes is cut", "127.0.29.5", 50000, 4096, "-10",
     "Error in FtpPutFile function. Error number: 12002", kShippedStallMs,
     50000 * 1000 / kSlowReadBytesPerSecond + kShippedStallMs + 10000},
};

class LongWaitBatchEndToEndSlowPut : public BatchEndToEnd, public ::testing::WithParamInterface<SlowPutCase> {};

TEST_P(LongWaitBatchEndToEndSlowPut, ResultFollowsWhatTheTerminalTook)
{
    const SlowPutCase& row = GetParam();
    const QHostAddress terminalAddress{QLatin1String(row.terminalAddress)};
    m_pppd.setRemoteAddress(terminalAddress.toString()); // the link's peer, from which the terminal calls
    jvztest::FtpServerFixture::Options options = terminalFtp();
    options.host = terminalAddress.toString();
    options.maxSeconds = 280;
    options.storReadBytes = kSlowReadBytes;
    options.storReadEveryMs = kSlowReadEveryMs;
    options.storStopAfterBytes = row.stopAfterBytes;
    options.dataReceiveBufferBytes = row.receiveBuffer;
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
    const QByteArray app = countingBytes(kSlowPutBytes);
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("app.sgn"), app}});
    const QString resultFile = m_program.folder + QStringLiteral("/SlowPut.txt");

    jvztest::ScriptedTerminalPeer peer(downloadSession(0));
    jvz::RuntimeTimings timings = jvztest::shortProgramTimings();
    timings.ftp = jvz::RuntimeTimings{}.ftp;
    bool called = false;
    QElapsedTimer clock;
    clock.start();
    const auto o = jvztest::runBatchInProcess(
        m_program.folder, {QStringLiteral("-c") + list, QStringLiteral("-n"), QStringLiteral("-r") + resultFile},
        timings, 250000, [&] {
            if (!called && m_pppd.pid() > 0) {
                called = true;
                peer.start(kProgramAddress, m_program.sessionPort, terminalAddress);
            }
        });
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(o.ended) << o.log.toStdString();
    const QByteArray arrived = ftp.readLocal(QStringLiteral("\\SWAP\\APP.SGN"));
    const std::string result = jvztest::readFileBytes(resultFile.toStdString());
    std::cout << row.what << ": run " << elapsed << " ms (" << row.earliestMs << " to " << row.latestMs
              << " ms expected), " << arrived.size() << " of " << kSlowPutBytes << " bytes on the terminal; result:\n"
              << result << std::endl;

    EXPECT_EQ(result.substr(0, result.find('\r')), row.resultCode) << result << o.log.toStdString();
    EXPECT_NE(result.find(row.resultText), std::string::npos) << result;
    EXPECT_GE(elapsed, row.earliestMs);
    EXPECT_LE(elapsed, row.latestMs);
    if (row.stopAfterBytes < 0) {
        EXPECT_TRUE(arrived == app) << "not the whole file";
    } else {
        EXPECT_LT(arrived.size(), kSlowPutBytes);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pppd.nothingLeft(); }, 10000)) << "pppd was hung up";
}

INSTANTIATE_TEST_SUITE_P(Terminals, LongWaitBatchEndToEndSlowPut, ::testing::ValuesIn(kSlowPuts), jvztest::RowName{});

} // namespace

namespace {

// On a dial-up link the session's call is taken only from the link's peer (pppd reports 127.0.0.2, where the
// terminal calls from). A stranger who calls first, on whichever local address the program listens on, is turned
// away at once with nothing sent to it, and the run goes on waiting for the terminal, whose load goes through.
struct StrangerCase {
    const char* what;
    const char* listenAddress; // IP_LocalAddress; empty: every address, as shipped
    const char* strangerCalls; // the address the stranger calls
    bool programFile;          // the real program file, else the batch host in this process
};

void PrintTo(const StrangerCase& row, std::ostream* out)
{
    *out << row.what;
}

const StrangerCase kStrangers[] = {
    {"stranger calls another address of a program listening on every address", "", "127.0.0.5", false},
    {"stranger calls the configured address", "127.0.0.1", "127.0.0.1", false},
    {"stranger calls the program file listening on every address", "", "127.0.0.5", true},
};

class BatchEndToEndStranger : public BatchEndToEnd, public ::testing::WithParamInterface<StrangerCase> {};

TEST_P(BatchEndToEndStranger, IsTurnedAwayAndTheTerminalGetsTheLoad)
{
    const StrangerCase& row = GetParam();
    const QHostAddress stranger(QStringLiteral("127.0.0.9"));
    {
        jvz::MbFileIni ini;
        ini.Create(m_program.folder + QStringLiteral("/JVZ.ini"));
        ini.StringSet(QStringLiteral("Protocol"), QStringLiteral("IP_LocalAddress"), QLatin1String(row.listenAddress));
    }
    jvztest::FtpServerFixture ftp(terminalFtp());
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
    // The stranger serves FTP too: a program that took its call would log in there.
    jvztest::FtpServerFixture::Options strangerOptions = terminalFtp();
    strangerOptions.host = stranger.toString();
    jvztest::FtpServerFixture strangerFtp(strangerOptions);
    ASSERT_TRUE(strangerFtp.start()) << strangerFtp.errorString().toStdString();
    const QByteArray app(5000, 'a');
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("app.sgn"), app}});
    const QString resultFile = m_program.folder + QStringLiteral("/Stranger.txt");
    const QStringList args{QStringLiteral("-c") + list, QStringLiteral("-n"), QStringLiteral("-r") + resultFile};

    // The stranger plays a terminal: it introduces itself and waits for the program's answer, which never comes.
    jvztest::ScriptedTerminalPeer intruder({Step::send(jvztest::terminalIdentification("M40")), Step::expectClosed()});
    jvztest::ScriptedTerminalPeer terminal(downloadSession(0));
    bool strangerCalled = false;
    bool terminalCalled = false;
    const auto play = [&] {
        if (!strangerCalled && m_pppd.pid() > 0) {
            strangerCalled = true;
            intruder.start(QHostAddress(QLatin1String(row.strangerCalls)), m_program.sessionPort, stranger);
        }
        // The terminal calls only once the stranger was turned away: its call came first.
        if (strangerCalled && !terminalCalled && intruder.isFinished()) {
            terminalCalled = true;
            terminal.start(kProgramAddress, m_program.sessionPort, kTerminalAddress);
        }
    };
    QElapsedTimer clock;
    clock.start();
    QByteArray log;
    if (row.programFile) {
        QProcess jvz;
        jvz.setWorkingDirectory(m_program.folder);
        jvz.start(m_program.folder + QStringLiteral("/JVZ"), args);
        ASSERT_TRUE(jvz.waitForStarted(30000));
        const bool ended = QTest::qWaitFor(
            [&] {
                play();
                return jvz.state() != QProcess::Running;
            },
            kRunBoundMs);
        log = jvz.readAllStandardError();
        ASSERT_TRUE(ended) << log.toStdString();
        EXPECT_EQ(jvz.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(jvz.exitCode(), 0) << log.toStdString();
    } else {
        const auto o = m_program.runInProcess(args, play);
        log = o.err;
        ASSERT_TRUE(o.ended) << log.toStdString();
    }
    const qint64 elapsed = clock.elapsed();
    EXPECT_TRUE(intruder.waitFinished(5000));
    EXPECT_TRUE(intruder.succeeded()) << "turned away: " << intruder.failure().toStdString();
    EXPECT_EQ(intruder.received(), QByteArray()) << "nothing is sent to the stranger";
    EXPECT_TRUE(terminal.waitFinished(5000)) << terminal.failure().toStdString();
    EXPECT_TRUE(terminal.succeeded()) << terminal.failure().toStdString();
    const std::string result = jvztest::readFileBytes(resultFile.toStdString());
    std::cout << row.what << ": run " << elapsed << " ms; result:\n" << result << std::endl;
    EXPECT_EQ(result, "0\r\n\r\n") << log.toStdString();
    EXPECT_EQ(ftp.readLocal(QStringLiteral("\\SWAP\\APP.SGN")), app);
    EXPECT_TRUE(log.contains("127.0.0.9")) << "the stranger's call is logged: " << log.toStdString();
    EXPECT_EQ(strangerFtp.commands(), QByteArrayList()) << "the FTP session went to the terminal alone";
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pppd.nothingLeft(); }, 10000)) << "pppd was hung up";
}

INSTANTIATE_TEST_SUITE_P(Callers, BatchEndToEndStranger, ::testing::ValuesIn(kStrangers), jvztest::RowName{});

// The terminal's FTP side ends the session in the middle of the load (421 at the second put) and the terminal, as it
// drops FTP, sends its notice that the communication time is up while the activity still runs. The activity's FTP
// session stands until the run closes it: one login, one series of puts, and the run ends with the put's failure,
// not with a second login's.
TEST_F(BatchEndToEnd, FrameAfterTheFtpSessionWasLostOpensNoSecondSession)
{
    jvztest::FtpServerFixture::Options options = terminalFtp();
    options.nthReplies = {{"STOR", 2, 421}};
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("A.SGN"), QByteArray(3000, 'a')},
                                                          {QStringLiteral("B.SGN"), QByteArray(3000, 'b')},
                                                          {QStringLiteral("C.SGN"), QByteArray(3000, 'c')}});
    const auto lost = [&] { return ftp.commands().contains("#disconnect"); };
    jvztest::ScriptedTerminalPeer peer({
        Step::send(jvztest::terminalIdentification("M40")),
        Step::expect(jvztest::ownIdentification()),
        Step::send(bytes({17, 1, 0})),
        Step::expect(bytes({32, 1, 1})),
        Step::send(bytes({33, 27, 0}) + "DOWNLOAD   SWAP           "),
        Step::waitUntil(lost),
        Step::send(bytes({34, 1, 3})), // the maximum communication time reached
        Step::expect(bytes({34, 1, 0})),
        Step::send(bytes({34, 1, 0})),
        Step::expect(bytes({0, 1, 0})),
        Step::close(),
    });
    // The run waits long enough before its disconnect for the terminal's frame to come meanwhile.
    jvz::RuntimeTimings timings = jvztest::shortProgramTimings();
    timings.batchWaitMs = 3000;
    QElapsedTimer clock;
    clock.start();
    const auto o = runInProcess({QStringLiteral("-c") + list, QStringLiteral("-n")}, &peer, timings);
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    EXPECT_TRUE(peer.waitFinished(5000)) << peer.failure().toStdString();

    const std::string result = m_program.result();
    const QByteArrayList commands = ftp.commands();
    std::cout << "frame after the FTP session was lost: run " << elapsed << " ms; ResBatch.txt:\n"
              << result << std::endl;
    const auto count = [&](const char* verb) {
        return std::count_if(commands.begin(), commands.end(), [&](const QByteArray& c) { return c.startsWith(verb); });
    };
    EXPECT_EQ(count("USER "), 1) << commands.join(", ").toStdString();
    EXPECT_EQ(count("STOR "), 2) << commands.join(", ").toStdString();
    // The put's failure, then the walk's word that the session closed under it: nothing of a second login.
    EXPECT_EQ(result, (QStringLiteral("-10\r\n") + kPutFailed + QStringLiteral("\r\n") + kClosedBy421 +
                       QStringLiteral("\r\n\r\n") + kSessionLost + QStringLiteral("\r\n"))
                          .toStdString())
        << o.err.toStdString();
    EXPECT_EQ(ftp.readLocal(QStringLiteral("\\SWAP\\A.SGN")), QByteArray(3000, 'a'));
    EXPECT_TRUE(jvztest::waitUntil([&] { return m_pppd.nothingLeft(); }, 10000)) << "pppd was hung up";
}

} // namespace

namespace {

// A terminal that takes the last put (200,000 bytes) and answers it, then never answers QUIT: the run still writes
// its result and hangs the link up within the stall bound of that QUIT, not after the put's own wait for its final
// reply (its size at the rate floor: over 1,000 s with the run's bounds).
TEST_F(BatchEndToEnd, TerminalSilentAtQuitAfterALargePutHoldsTheEndNoLongerThanTheStallBound)
{
    jvztest::FtpServerFixture::Options options = terminalFtp();
    options.silentAtVerbs = {"QUIT"};
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
    const QByteArray app = countingBytes(200000);
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("app.sgn"), app}});
    const QString resultFile = m_program.folder + QStringLiteral("/ResBatch.txt");

    jvztest::ScriptedTerminalPeer peer(downloadSession(0));
    const jvz::RuntimeTimings timings = jvztest::shortProgramTimings();
    const qint64 stallMs = qint64(timings.ftp.stallSeconds) * 1000;
    QElapsedTimer sinceQuit;
    qint64 toResult = -1;
    qint64 toHangUp = -1;
    const auto o = runInProcess({QStringLiteral("-c") + list, QStringLiteral("-n")}, &peer, timings, [&] {
        if (!sinceQuit.isValid() && ftp.commands().contains("#silent"))
            sinceQuit.start();
        if (sinceQuit.isValid() && toResult < 0 && QFileInfo::exists(resultFile))
            toResult = sinceQuit.elapsed();
        if (sinceQuit.isValid() && toHangUp < 0 && m_pppd.receivedTerm())
            toHangUp = sinceQuit.elapsed();
    });
    // The result is written as the run's loop ends: by the time the run is over at the latest.
    if (toResult < 0 && sinceQuit.isValid() && QFileInfo::exists(resultFile))
        toResult = sinceQuit.elapsed();
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pppd.nothingLeft(); }, 10000)) << "pppd was hung up";
    if (toHangUp < 0 && sinceQuit.isValid() && m_pppd.receivedTerm())
        toHangUp = sinceQuit.elapsed();
    const std::string result = m_program.result();
    std::cout << "[ figures  ] silent at QUIT after a 200,000-byte put: from QUIT, result file after " << toResult
              << " ms, hang-up after " << toHangUp << " ms (stall bound " << stallMs << " ms); ResBatch.txt:\n"
              << result << std::endl;

    ASSERT_TRUE(sinceQuit.isValid()) << "QUIT never reached the terminal" << o.err.toStdString();
    EXPECT_EQ(ftp.readLocal(QStringLiteral("\\SWAP\\APP.SGN")), app);
    EXPECT_EQ(result.substr(0, result.find('\r')), "0") << result << o.err.toStdString();
    EXPECT_GE(toResult, 0);
    EXPECT_LE(toResult, jvztest::timeBoundMs(stallMs + 3000));
    EXPECT_GE(toHangUp, 0);
    EXPECT_LE(toHangUp, jvztest::timeBoundMs(stallMs + 3000));
}

} // namespace

namespace {

// A put whose data connection the program cannot give a number of its own (out of descriptors, injected) to a
// terminal that takes the file and never answers: the put ends by the stall bound after its last byte went, not
// after libcurl's own wait for the final reply (here 3 s + 20,000 bytes at 200 B/s: 103 s), and the run ends with
// the put's timeout.
TEST_F(BatchEndToEnd, UnwatchedPutToATerminalThatNeverAnswersEndsByTheStallBound)
{
    jvztest::FtpServerFixture::Options options = terminalFtp();
    options.storNoFinalReply = true;
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
    const QByteArray app(20000, 'p');
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("app.sgn"), app}});

    jvztest::ScriptedTerminalPeer peer(downloadSession(0));
    jvz::RuntimeTimings timings = jvztest::shortProgramTimings();
    timings.ftp.duplicateDataSocket = &jvztest::refuseDataSocketDuplicate;
    const int refusedBefore = jvztest::g_refusedDataSocketDuplicates.load();
    const qint64 stallMs = qint64(timings.ftp.stallSeconds) * 1000;
    QElapsedTimer sinceStor;
    qint64 toUnanswered = -1;
    qint64 toEnd = -1;
    const auto o = runInProcess({QStringLiteral("-c") + list, QStringLiteral("-n")}, &peer, timings, [&] {
        const QByteArrayList commands = ftp.commands();
        if (!sinceStor.isValid() && commands.contains("STOR APP.SGN"))
            sinceStor.start();
        if (sinceStor.isValid() && toUnanswered < 0 && commands.contains("#no-final-reply"))
            toUnanswered = sinceStor.elapsed();
        if (toUnanswered >= 0 && toEnd < 0 && commands.lastIndexOf("#disconnect") > commands.indexOf("#no-final-reply"))
            toEnd = sinceStor.elapsed();
    });
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    const std::string result = m_program.result();
    std::cout << "[ figures  ] unwatched put of 20,000 bytes never answered: from STOR, the terminal had it all after "
              << toUnanswered << " ms, the put was given up after " << toEnd << " ms (stall bound " << stallMs
              << " ms); ResBatch.txt:\n"
              << result << std::endl;

    EXPECT_GT(jvztest::g_refusedDataSocketDuplicates.load(), refusedBefore) << "the duplicate was not asked for";
    EXPECT_EQ(ftp.readLocal(QStringLiteral("\\SWAP\\APP.SGN")), app);
    EXPECT_EQ(result.substr(0, result.find('\r')), "-10") << result << o.err.toStdString();
    EXPECT_NE(result.find("Error in FtpPutFile function. Error number: 12002"), std::string::npos) << result;
    ASSERT_GE(toUnanswered, 0) << ftp.commands().join(", ").toStdString();
    ASSERT_GE(toEnd, 0) << ftp.commands().join(", ").toStdString();
    EXPECT_GE(toEnd - toUnanswered, stallMs - 500);
    EXPECT_LE(toEnd, jvztest::timeBoundMs(stallMs + 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pppd.nothingLeft(); }, 10000)) << "pppd was hung up";
}

// A terminal whose FTP side half-closes every put's data connection (its FIN before the STOR's 1xx reply, as TCP
// allows) and reads it 100 ms later: every file of the load arrives whole, through the temporary name too, and the
// run ends with 0.
TEST_F(BatchEndToEnd, TerminalThatHalfClosesEveryPutsDataConnectionGetsEveryFileWhole)
{
    jvztest::FtpServerFixture::Options options = terminalFtp();
    options.storHalfClose = true;
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
    QMap<QString, QByteArray> files;
    for (const auto& [name, size] :
         {std::pair{"EMPTY.SGN", 0}, {"APP.SGN", 3000}, {"LIB.SGN", 200000}, {"APPLICATION1.SGN", 50000}}) {
        QByteArray bytes(size, 0);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 11 + size);
        files.insert(QLatin1String(name), bytes);
    }
    const QString list = writeCatalogue(m_catalogFolder, files);

    jvztest::ScriptedTerminalPeer peer(downloadSession(0));
    QElapsedTimer clock;
    clock.start();
    const auto o = runInProcess({QStringLiteral("-c") + list, QStringLiteral("-n")}, &peer);
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    EXPECT_TRUE(peer.waitFinished(5000)) << peer.failure().toStdString();
    const std::string result = m_program.result();
    std::printf("[ figures  ] every put's data connection half-closed: run %lld ms; ResBatch.txt:\n%s\n",
                static_cast<long long>(elapsed), result.c_str());

    EXPECT_EQ(result, "0\r\n\r\n") << o.err.toStdString();
    EXPECT_EQ(ftp.commands().count("#stor-half-closed"), files.size()) << "every put's connection half-closed";
    for (auto it = files.begin(); it != files.end(); ++it) {
        EXPECT_TRUE(ftp.readLocal(QStringLiteral("\\SWAP\\") + it.key()) == it.value())
            << it.key().toStdString() << ": " << ftp.readLocal(QStringLiteral("\\SWAP\\") + it.key()).size()
            << " bytes";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pppd.nothingLeft(); }, 10000)) << "pppd was hung up";
}

// A put the terminal accepted (its 1xx reply to STOR) and that ended before a byte of its data: the terminal created
// the file, empty, under its name. The run deletes it, or names it in the result with the failure's text where the
// session the failure ended cannot.
struct AcceptedPutCase {
    const char* what;
    std::function<void(jvztest::FtpServerFixture::Options&)> terminal;
    bool fileStays;    // the empty file stands on the terminal afterwards
    QStringList lines; // the result's text
};

void PrintTo(const AcceptedPutCase& row, std::ostream* out)
{
    *out << row.what;
}

class BatchEndToEndAcceptedPut : public BatchEndToEnd, public ::testing::WithParamInterface<AcceptedPutCase> {};

TEST_P(BatchEndToEndAcceptedPut, WhatThePutLeftGoesOrIsNamed)
{
    const AcceptedPutCase& row = GetParam();
    jvztest::FtpServerFixture::Options options = terminalFtp();
    row.terminal(options);
    jvztest::FtpServerFixture ftp(options);
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    ASSERT_TRUE(ftp.putLocal(QStringLiteral("\\SWAP\\ACTIVITY.INF"), "[exchange]\r\nDisk free size=10000000\r\n"));
    const QString list = writeCatalogue(m_catalogFolder, {{QStringLiteral("APP.SGN"), QByteArray(3000, 'a')}});

    jvztest::ScriptedTerminalPeer peer(downloadSession(0));
    QElapsedTimer clock;
    clock.start();
    const auto o = runInProcess({QStringLiteral("-c") + list, QStringLiteral("-n")}, &peer);
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(o.ended) << o.err.toStdString();
    const std::string result = m_program.result();
    const QString terminalName = QStringLiteral("\\SWAP\\APP.SGN");
    std::printf("[ figures  ] -c %s: run %lld ms, on the terminal: %s; ResBatch.txt:\n%s\n", row.what,
                static_cast<long long>(elapsed),
                QDir(ftp.localPath(QStringLiteral("\\SWAP"))).entryList(QDir::Files).join(u", ").toStdString().c_str(),
                result.c_str());

    EXPECT_EQ(QFileInfo::exists(ftp.localPath(terminalName)), row.fileStays);
    if (row.fileStays) {
        EXPECT_EQ(QFileInfo(ftp.localPath(terminalName)).size(), 0);
    }
    EXPECT_EQ(result, resultFile(-10, row.lines)) << o.err.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pppd.nothingLeft(); }, 10000)) << "pppd was hung up";
}

const AcceptedPutCase kAcceptedPuts[] = {
    {"426 and a reset before the first byte",
     [](auto& o) {
         o.storBreak = {0, 426, true, 0};
     },
     false,
     {QStringLiteral("Error in FtpPutFile function."),
      QStringLiteral("The terminal refused the file operation\r\nTerminal's reply: 426 Refused: transfer broken off by "
                     "the terminal."),
      QString()}},
    {"150 and no data connection",
     [](auto& o) { o.storNeverOpensData = true; },
     true,
     {QStringLiteral("Error in FtpPutFile function. Error number: 12002"),
      QStringLiteral("A file cut short may be left on the terminal: \\SWAP\\APP.SGN"), QString(), kSessionLost}},
};

INSTANTIATE_TEST_SUITE_P(Terminals, BatchEndToEndAcceptedPut, ::testing::ValuesIn(kAcceptedPuts), jvztest::RowName{});

} // namespace
