// What the window offers, on the window as the program assembles it, against a terminal played for real: a
// catalogue list chosen in the local list stays offered for download across a Disconnect and a new Connect
// (the FTP session opening again works the offer out again), and F2 then sends it to the terminal.

#include "RowName.h"
#include "TerminalWindow.h"

#include <QStatusBar>
#include <cstdio>

using namespace jvz;
using jvztest::TerminalWindow;

namespace {

using Step = jvztest::ScriptedTerminalPeer::Step;

// The terminal that authorises the download, then answers the window's end of activity and hangs up.
QList<Step> authorisedThenEnded()
{
    return {
        Step::send(jvztest::terminalIdentification("M40")),
        Step::expect(jvztest::ownIdentification()),
        Step::send(jvztest::bytes({17, 1, 0})),
        Step::expect(jvztest::bytes({32, 1, 1})),
        Step::send(jvztest::bytes({33, 27, 0}) + "DOWNLOAD   SWAP           "),
        Step::expect(jvztest::bytes({34, 1, 0})),
        Step::send(jvztest::bytes({34, 1, 0})),
        Step::expect(jvztest::bytes({0, 1, 0})),
        Step::close(),
    };
}

// This executable's own terminal, so that it never meets another's on port 21.
const QHostAddress kTerminalAddress(QStringLiteral("127.0.62.52"));

// What the user does once connected again, before F2.
enum class Then { Nothing, ClickTheSameItem };

struct ReconnectRow {
    const char* what;
    Then then;
};

const ReconnectRow kReconnectRows[] = {
    {"nothing done: the list still chosen", Then::Nothing},
    {"the same item clicked again", Then::ClickTheSameItem},
};

class ReconnectThenDownload : public ::testing::TestWithParam<ReconnectRow> {
protected:
    TerminalWindow tw{jvztest::FtpServerFixture::Options{}, kTerminalAddress};
};

TEST_P(ReconnectThenDownload, TheChosenListIsOfferedAgainAndSent)
{
    const ReconnectRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(tw.start());
    jvztest::ScriptedTerminalPeer first{authorisedThenEnded()};
    ASSERT_NO_FATAL_FAILURE(tw.connectAndList(first));
    const QString folder = QString::fromStdString(jvztest::makeScratchDir("lists")) + u'/';
    ASSERT_TRUE(jvztest::writeFileBytes((folder + "LOAD.M40").toStdString(), "-eSWAP\r\nC1.SGN\r\n"));
    ASSERT_TRUE(jvztest::writeFileBytes((folder + "C1.SGN").toStdString(), std::string(300, 'c')));
    ASSERT_NO_FATAL_FAILURE(tw.openLocal(folder, QStringLiteral("*.M40")));
    ASSERT_TRUE(jvztest::waitUntil([&] { return jvztest::rowsOf(tw.listView1).contains(QStringLiteral("LOAD.M40")); }));
    ASSERT_NO_FATAL_FAILURE(tw.chooseLocalRows({QStringLiteral("LOAD.M40")}));
    frmMainJVZ& window = *tw.window;
    QAction* download = window.controls().action(Command::Download);
    ASSERT_TRUE(download->isEnabled());

    // Disconnect and Connect from the menu: the local list keeps the focus and its choice throughout.
    window.controls().action(Command::Disconnect)->trigger();
    ASSERT_TRUE(jvztest::waitUntil([&] { return !window.commands().FtpSessionOpen(); }, jvztest::kTerminalBoundMs));
    ASSERT_TRUE(jvztest::waitUntil([&] { return !window.commands().isBusy(); }, jvztest::kTerminalBoundMs));
    EXPECT_FALSE(download->isEnabled()) << "no download without an FTP session";
    ASSERT_TRUE(jvztest::waitUntil([&] { return window.controls().action(Command::Connect)->isEnabled(); }))
        << window.traceBox().text().toStdString();
    jvztest::ScriptedTerminalPeer second{jvztest::m40DownloadAuthorised()};
    ASSERT_NO_FATAL_FAILURE(tw.connectAndList(second));
    ASSERT_TRUE(tw.listView1->hasFocus());
    ASSERT_TRUE(tw.listView1->selectionModel()->isRowSelected(tw.listView1->currentIndex().row(), {}));
    if (row.then == Then::ClickTheSameItem) {
        const QRect item = tw.listView1->visualRect(tw.listView1->currentIndex());
        QTest::mouseClick(tw.listView1->viewport(), Qt::LeftButton, {}, item.center());
    }
    EXPECT_TRUE(download->isEnabled());
    EXPECT_TRUE(window.controls().iconButton(IconButton::Download)->isEnabled());
    EXPECT_TRUE(window.grab().save(jvztest::screenshotFolder() + QStringLiteral("/reconnect_download_offered.png")));

    const qsizetype before = tw.ftp->commands().size();
    jvztest::press(Qt::Key_F2);
    ASSERT_TRUE(jvztest::waitUntil([&] { return !window.commands().isBusy(); }, jvztest::kTerminalBoundMs));
    QByteArrayList stored;
    for (const QByteArray& c : tw.commandsFrom(before))
        if (c.startsWith("STOR"))
            stored << c;
    EXPECT_EQ(stored.join(" | ").toStdString(), "STOR C1.SGN");
    EXPECT_EQ(tw.ftp->readLocal(QStringLiteral("\\SWAP\\C1.SGN")).size(), 300);
}

INSTANTIATE_TEST_SUITE_P(Users, ReconnectThenDownload, ::testing::ValuesIn(kReconnectRows), jvztest::RowName());

} // namespace
