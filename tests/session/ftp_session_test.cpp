// The FTP session functions: the error report and its texts, opening and closing, the directory change,
// over the libcurl client against a real FTP server on 127.0.0.1 (the fixture plays the terminal).
#include "FtpServerFixture.h"
#include "QtPrint.h"
#include "RuntimeWorld.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace jvz;
using jvztest::FakeFtpClient;
using jvztest::FtpServerFixture;
using jvztest::RuntimeWorld;

namespace {

// Ends each message that is added to gErrorText. The tests also split gErrorText on it to count
// the lines of stacked messages.
const QString kCrLfText = QStringLiteral("\r\n");

// A few seconds at most for a dead call; the fixture's server answers at once.
constexpr FtpTimeouts kShortTimeouts{3000, 2};

// gtest prints a test parameter with PrintTo when one is found. The requires clause limits this
// overload to row structs that have a name member, so a failing row is shown by its name rather
// than as raw bytes.
template <typename Row>
requires requires(const Row& r)
{
    r.name;
}
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// One case of ReportFtpError: the error number, the name of the failing function, the last reply
// the client holds, and the full message that is expected.
struct ReportRow {
    const char* name;
    uint32_t error;
    const char* function;
    // Put into world.ftp.response before the call. The rows show it only after <ExtendedError> for
    // ExtendedError and for a closing 421 reply. Replies such as 150 or 226 are dropped from the
    // message.
    QByteArray response;
    const char* message;
    bool ownText;            // what ReportFtpError answers
    const char* remark = ""; // what the failure left on the terminal
};

class FtpErrorReport : public ::testing::TestWithParam<ReportRow> {};

// Each row runs twice, interactive and batch, because the message box depends on the mode but the
// result, the code and the error text do not.
TEST_P(FtpErrorReport, MessageBoxResultAndText)
{
    const ReportRow& row = GetParam();
    for (bool batchMode : {false, true}) {
        SCOPED_TRACE(batchMode ? "batch" : "interactive");
        // A fresh world for each mode, so boxes and error text from the first pass never reach the
        // second.
        RuntimeWorld world;
        world.batch.gBatchMode = batchMode;
        // Text seeded before the call shows the message is appended, not replacing: the expected
        // text is "earlier\r\n" + message + "\r\n".
        world.batch.gErrorText = QStringLiteral("earlier\r\n");
        world.ftp.response = row.response;
        const QString message = QString::fromUtf8(row.message);

        // The rows expect true only for the connection errors (user name, password, cannot
        // connect, aborted, reset). Errors with their own text but no lost connection, such as
        // LargerThanListed, answer false.
        EXPECT_EQ(world.ftpSession->wininet().ReportFtpError(row.error, QString::fromLatin1(row.function),
                                                             world.window.language(), QString::fromUtf8(row.remark)),
                  row.ownText);
        // The report sets -10 for every error number in the table.
        EXPECT_EQ(world.batch.gErrorCode, -10);
        EXPECT_EQ(world.batch.gErrorText, QStringLiteral("earlier\r\n") + message + kCrLfText);
        // Batch mode shows no box at all; interactive mode shows exactly one, whose text is the
        // message without the trailing CR LF.
        ASSERT_EQ(world.notifier.shown.size(), batchMode ? 0u : 1u);
        if (!batchMode) {
            EXPECT_EQ(world.notifier.shown[0].text, message);
            EXPECT_EQ(world.notifier.shown[0].title, QStringLiteral("FTP Error"));
            EXPECT_EQ(world.notifier.shown[0].icon, MessageIcon::Critical);
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FtpErrorReport, ::testing::Values(
    ReportRow{"ServerRefused", FtpError::ExtendedError, "FtpGetFile", "550 No such file.",
              "<ErrorIn> FtpGetFile <Function>.\r\n<MSG_FileError>\r\n<ExtendedError> 550 No such file.", false},
    ReportRow{"UserName", FtpError::IncorrectUserName, "InternetConnect", "",
              "<ErrorIn> InternetConnect <Function>.\r\n<MSG_ERROR_INTERNET_INCORRECT_USER_NAME>", true},
    ReportRow{"Password", FtpError::IncorrectPassword, "InternetConnect", "530 Login incorrect.",
              "<ErrorIn> InternetConnect <Function>.\r\n<MSG_ERROR_INTERNET_INCORRECT_PASSWORD>", true},
    ReportRow{"CannotConnect", FtpError::CannotConnect, "InternetConnect", "",
              "<ErrorIn> InternetConnect <Function>.\r\n<MSG_ERROR_INTERNET_CANNOT_CONNECT>", true},
    ReportRow{"Aborted", FtpError::ConnectionAborted, "FtpPutFile", "",
              "<ErrorIn> FtpPutFile <Function>.\r\n<MSG_ERROR_INTERNET_CONNECTION_ABORTED>", true},
    // The terminal ended the session with its reply: the reply says why.
    ReportRow{"ClosedByTerminal", FtpError::ConnectionAborted, "FtpGetFile",
              "421 Terminal busy: closing control connection.",
              "<ErrorIn> FtpGetFile <Function>.\r\n<MSG_FtpClosedByTerminal>\r\n<ExtendedError> 421 Terminal busy: "
              "closing control connection.", true},
    // A reply that closed nothing is no cause of a lost connection.
    ReportRow{"AbortedAfterAPreliminaryReply", FtpError::ConnectionAborted, "FtpGetFile", "150 Opening data.",
              "<ErrorIn> FtpGetFile <Function>.\r\n<MSG_ERROR_INTERNET_CONNECTION_ABORTED>", true},
    ReportRow{"Reset", FtpError::ConnectionReset, "FtpPutFile", "",
              "<ErrorIn> FtpPutFile <Function>.\r\n<MSG_ERROR_INTERNET_CONNECTION_RESET>", true},
    // Its own text, but no connection error: the session stays.
    ReportRow{"LargerThanListed", FtpError::LargerThanListed, "FtpGetFile", "226 Transfer complete.",
              "<ErrorIn> FtpGetFile <Function>.\r\n<MSG_FtpLargerThanListed>", false},
    ReportRow{"SizeMismatch", FtpError::SizeMismatch, "FtpGetFile", "226 Transfer complete.",
              "<ErrorIn> FtpGetFile <Function>.\r\n<MSG_FtpSizeMismatch>", false},
    // A data connection refused for its address: what happened, not the number; no connection error.
    ReportRow{"ForeignDataConnection", FtpError::ForeignDataConnection, "FtpPutFile", "150 Opening data.",
              "<ErrorIn> FtpPutFile <Function>.\r\n<MSG_FtpForeignDataConnection>", false},
    // What the failure left on the terminal ends the message, in the box and the result alike.
    ReportRow{"ClosedByTerminalLeavingAFile", FtpError::ConnectionAborted, "FtpPutFile",
              "421 Terminal busy: closing control connection.",
              "<ErrorIn> FtpPutFile <Function>.\r\n<MSG_FtpClosedByTerminal>\r\n<ExtendedError> 421 Terminal busy: "
              "closing control connection.\r\n<MSG_OldFileDeleted> \\SWAP\\APP.SGN\r\n"
              "<MSG_LeftUnderTemporaryName> \\SWAP\\TMP3512", true,
              "<MSG_OldFileDeleted> \\SWAP\\APP.SGN\r\n<MSG_LeftUnderTemporaryName> \\SWAP\\TMP3512"},
    // Any other number: on the head's line, right after its full stop.
    ReportRow{"Timeout", FtpError::Timeout, "FtpGetFile", "226 ignored",
              "<ErrorIn> FtpGetFile <Function>.<ErrorNumber:>12002", false},
    ReportRow{"LocalWriteFault", FtpError::WriteFault, "FtpGetFile", "",
              "<ErrorIn> FtpGetFile <Function>.<ErrorNumber:>29", false}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(FtpErrorKeys, OneKeyPerNumberThatHasItsOwnText)
{
    // Every number that has its own text key. The message places the key between angle brackets on
    // the line after the head.
    const std::pair<uint32_t, const char*> keys[] = {
        {FtpError::ExtendedError, "MSG_FileError"},
        {FtpError::LargerThanListed, "MSG_FtpLargerThanListed"},
        {FtpError::SizeMismatch, "MSG_FtpSizeMismatch"},
        {FtpError::IncorrectUserName, "MSG_ERROR_INTERNET_INCORRECT_USER_NAME"},
        {FtpError::IncorrectPassword, "MSG_ERROR_INTERNET_INCORRECT_PASSWORD"},
        {FtpError::CannotConnect, "MSG_ERROR_INTERNET_CANNOT_CONNECT"},
        {FtpError::ConnectionAborted, "MSG_ERROR_INTERNET_CONNECTION_ABORTED"},
        {FtpError::ConnectionReset, "MSG_ERROR_INTERNET_CONNECTION_RESET"},
        {FtpError::ForeignDataConnection, "MSG_FtpForeignDataConnection"},
    };
    for (const auto& [error, key] : keys)
        EXPECT_STREQ(ftpErrorMessageKey(error), key) << error;
    // Any other number, 0 and 12002 included, has no key. ReportFtpError then puts <ErrorNumber:>
    // and the number on the head's line.
    for (uint32_t other : {0u, 2u, 12002u, 12004u, 12007u, 12017u, 12032u})
        EXPECT_EQ(ftpErrorMessageKey(other), nullptr) << other;
}

// Runs against the double client, so the calls it logs show the order of open and close.
TEST(FtpSessionHandles, OpeningAgainClosesTheEarlierSessionFirst)
{
    RuntimeWorld world;
    Wininet& wininet = world.ftpSession->wininet();
    ASSERT_EQ(wininet.FtpOpenConnection("127.0.0.1", "jvz", "x", world.window.language()), 0u);
    // Both handles point at the same client object after a successful open.
    EXPECT_EQ(world.link.ghFtpSession, &world.ftp);
    EXPECT_EQ(world.link.ghInternet, &world.ftp);
    // A second open on a live session logs a close before the new open.
    ASSERT_EQ(wininet.FtpOpenConnection("127.0.0.1", "jvz", "x", world.window.language()), 0u);
    EXPECT_EQ(world.ftp.calls, (QStringList{"open 127.0.0.1:21 jvz", "close", "open 127.0.0.1:21 jvz"}));

    // openResult makes the next open of the double fail with this number, which FtpOpenConnection
    // passes back.
    world.ftp.openResult = FtpError::IncorrectPassword;
    EXPECT_EQ(wininet.FtpOpenConnection("127.0.0.1", "jvz", "x", world.window.language()), FtpError::IncorrectPassword);
    EXPECT_EQ(world.link.ghFtpSession, nullptr) << "a failed opening leaves no session";
    wininet.FtpCloseConnection();
    EXPECT_EQ(world.link.ghInternet, nullptr);
    // Three closes in total, counting the one already logged between the first two opens.
    EXPECT_EQ(world.ftp.calls.count("close"), 3);
}

// --- against the fixture's server

class FtpSessionOnServer : public ::testing::Test {
protected:
    // The server must be running before the world is built, because the world takes its port.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(m_server.putLocal("\\SWAP\\ACTIVITY.INF", "[exchange]\r\n"));
        // Shortened timings, no transport, the real curl client, and the fixture server's port.
        m_world = std::make_unique<RuntimeWorld>(jvztest::shrunkTimings(), nullptr, &m_client, m_server.port());
        m_world->window.ipText = m_server.host();
        m_world->window.login = QString::fromLatin1(m_server.user());
        m_world->window.password = QString::fromLatin1(m_server.password());
        // The swap disk name gives the folder that OpenFtpSession changes into after login: SWAP
        // becomes "\SWAP\".
        m_world->identity.swapDisk = QStringLiteral("SWAP");
    }

    Wininet& wininet() { return m_world->ftpSession->wininet(); }
    const MBLanguages& language() { return m_world->window.language(); }
    // The first line of every message: "<ErrorIn> name <Function>.".
    QString head(const char* function)
    {
        return QStringLiteral("<ErrorIn> %1 <Function>.").arg(QLatin1String(function));
    }

    // Members are destroyed in reverse order, so the world and the client go before the server
    // they talk to.
    FtpServerFixture m_server;
    CurlFtpClient m_client{kShortTimeouts};
    std::unique_ptr<RuntimeWorld> m_world;
};

TEST_F(FtpSessionOnServer, OpensInTheTerminalsExchangeFolder)
{
    m_world->settings.gNTProtocol = true;
    m_world->batch.gSerialLink = false; // the address comes from TXT_IP
    // The address is taken from window.ipText, not from this argument, because the link is not
    // serial.
    m_world->ftpSession->OpenFtpSession(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(m_world->ftpSession->usable()) << m_world->batch.gErrorText.toStdString();
    EXPECT_EQ(m_world->batch.gErrorCode, 0);
    EXPECT_EQ(m_world->link.ghFtpSession, &m_client);
    // The server records each command it received, in order.
    const QByteArrayList commands = m_server.commands();
    EXPECT_TRUE(commands.contains("USER jvz"));
    EXPECT_TRUE(commands.contains("CWD \\SWAP\\")) << "the terminal's path goes as it is";
    EXPECT_EQ(m_client.currentDirectory(), "\\SWAP\\");

    // Closing shuts the curl client and clears the internet handle.
    m_world->ftpSession->CloseFtpSession();
    EXPECT_FALSE(m_client.isOpen());
    EXPECT_EQ(m_world->link.ghInternet, nullptr);
}

TEST_F(FtpSessionOnServer, EmptyPathChangesNothing)
{
    ASSERT_EQ(wininet().FtpOpenConnection(m_server.host(), "jvz", "terminal", language()), 0u);
    // Counting the commands before and after shows that the empty path sent nothing to the server.
    const qsizetype before = m_server.commands().size();
    EXPECT_EQ(wininet().FtpChangeDirectory(QString(), language()), 0u);
    EXPECT_EQ(m_server.commands().size(), before);
    EXPECT_EQ(m_world->batch.gErrorCode, 0);
}

TEST_F(FtpSessionOnServer, WrongPasswordEndsWithMinusNineAndItsText)
{
    // OpenFtpSession turns a failed login into -9, where ReportFtpError alone leaves -10.
    m_world->settings.gNTProtocol = false;
    m_world->window.password = QStringLiteral("wrong");
    m_world->ftpSession->OpenFtpSession(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(m_world->ftpSession->usable());
    EXPECT_EQ(m_world->batch.gErrorCode, -9);
    const QString message = head("InternetConnect") + "\r\n<MSG_ERROR_INTERNET_INCORRECT_PASSWORD>";
    EXPECT_EQ(m_world->batch.gErrorText, message + kCrLfText);
    ASSERT_EQ(m_world->notifier.shown.size(), 1u);
    EXPECT_EQ(m_world->notifier.shown[0].text, message);
    // The password setting is written only after a login succeeds, so a refused one leaves it
    // empty.
    EXPECT_EQ(m_world->settings.gFtpPassword, QString()) << "only a successful login is kept";
}

TEST_F(FtpSessionOnServer, ClosedPortCannotConnect)
{
    // Listening on port 0 gets a free port, and closing the probe leaves nothing listening there.
    // The connect is then refused rather than timing out.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    RuntimeWorld world(jvztest::shrunkTimings(), nullptr, &m_client, closedPort);
    // Batch mode keeps the failure out of the notifier, so only the error text carries it.
    world.batch.gBatchMode = true;
    EXPECT_EQ(world.ftpSession->wininet().FtpOpenConnection("127.0.0.1", "jvz", "terminal", world.window.language()),
              FtpError::CannotConnect);
    EXPECT_EQ(world.batch.gErrorText, head("InternetConnect") + "\r\n<MSG_ERROR_INTERNET_CANNOT_CONNECT>\r\n");
    EXPECT_TRUE(world.notifier.shown.empty());
}

// The address box holds 0.0.0.0 by default: on a network link that must not reach this machine's server.
TEST_F(FtpSessionOnServer, UnspecifiedAddressIsRefused)
{
    m_world->settings.gNTProtocol = false;
    m_world->batch.gSerialLink = false;
    m_world->window.ipText = QStringLiteral("0.0.0.0");
    m_world->ftpSession->OpenFtpSession(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(m_world->ftpSession->usable());
    EXPECT_EQ(m_world->batch.gErrorCode, -9);
    EXPECT_TRUE(m_world->batch.gErrorText.contains("<MSG_ERROR_INTERNET_CANNOT_CONNECT>"));
    EXPECT_FALSE(m_server.commands().contains("USER jvz"));
}

TEST_F(FtpSessionOnServer, MissingFolderGivesTheServersReply)
{
    m_world->batch.gBatchMode = true;
    ASSERT_EQ(wininet().FtpOpenConnection(m_server.host(), "jvz", "terminal", language()), 0u);
    // The server answers the CWD with a 550 reply, which the client reports as ExtendedError under
    // the name FtpSetCurrentDirectory.
    EXPECT_EQ(wininet().FtpChangeDirectory("\\NOPE\\", language()), FtpError::ExtendedError);
    const QString prefix = head("FtpSetCurrentDirectory") + "\r\n<MSG_FileError>\r\n<ExtendedError> 550";
    // Only the start is checked, because the rest of the 550 line is the server's own wording.
    EXPECT_TRUE(m_world->batch.gErrorText.startsWith(prefix)) << m_world->batch.gErrorText.toStdString();
    EXPECT_EQ(m_world->batch.gErrorCode, -10);
    EXPECT_EQ(wininet().FtpChangeDirectory("\\SWAP\\", language()), 0u) << "the session stays usable";
}

// Each failure appends its own message, and none clears the text an earlier one left.
TEST_F(FtpSessionOnServer, TwoFailuresLeaveTwoLines)
{
    m_world->batch.gBatchMode = true;
    ASSERT_EQ(wininet().FtpOpenConnection(m_server.host(), "jvz", "terminal", language()), 0u);
    EXPECT_NE(wininet().FtpChangeDirectory("\\NOPE\\", language()), 0u);
    EXPECT_NE(wininet().FtpOpenConnection(m_server.host(), "jvz", "wrong", language()), 0u);
    // Worked split: head1, <MSG_FileError>, "<ExtendedError> 550 …", head2, <MSG_…PASSWORD>, and
    // an empty item after the final CR LF. That makes six items.
    const QStringList lines = m_world->batch.gErrorText.split(kCrLfText);
    // Each message ends with CR LF; the server's reply of the first stands on its third line.
    ASSERT_EQ(lines.size(), 6) << m_world->batch.gErrorText.toStdString();
    EXPECT_EQ(lines[0], head("FtpSetCurrentDirectory"));
    EXPECT_EQ(lines[3], head("InternetConnect"));
    EXPECT_EQ(lines[4], "<MSG_ERROR_INTERNET_INCORRECT_PASSWORD>");
    EXPECT_EQ(lines[5], QString());
}

} // namespace
