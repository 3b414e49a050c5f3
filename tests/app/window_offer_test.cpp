// What the window offers, on the window as the program assembles it, against a terminal played for real: a
// catalogue list chosen in the local list stays offered for download across a Disconnect and a new Connect
// (the FTP session opening again works the offer out again), and F2 then sends it to the terminal. Then the
// terminal list's own commands and the terminal identity window, as a user meets them once connected.

#include "RowName.h"
#include "TerminalWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <cstdio>
#include <functional>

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

// Once connected, the user on the terminal list: each row drives the window and checks what the user sees.
struct TerminalListRow {
    const char* what;
    std::function<void(TerminalWindow&)> run;
};

void copyTheNamesOfAChosenTerminalFile(TerminalWindow& tw)
{
    // Nothing chosen in the local list: its choice must not decide for the terminal list's.
    ASSERT_NO_FATAL_FAILURE(jvztest::focus(tw.listView1));
    QAction* copy = tw.window->controls().action(Command::ContextCopy);
    EXPECT_FALSE(copy->isEnabled());
    ASSERT_NO_FATAL_FAILURE(jvztest::goToRow(tw.listView2, QStringLiteral("DIAG.DIA")));
    EXPECT_TRUE(copy->isEnabled()) << "Copy the names, with a terminal file chosen";
    QGuiApplication::clipboard()->clear();
    jvztest::press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "DIAG.DIA\r\n");
    // Back on the local list with nothing chosen there: off again.
    ASSERT_NO_FATAL_FAILURE(jvztest::focus(tw.listView1));
    EXPECT_FALSE(copy->isEnabled());
}

// The terminal list gaining the focus offers the upload whenever the FTP session is open (the window's
// command rules say so); with nothing chosen, the upload then fetches nothing and asks nothing.
void uploadFromAnEmptyTerminalChoice(TerminalWindow& tw)
{
    ASSERT_NO_FATAL_FAILURE(jvztest::focus(tw.listView1));
    tw.listView2->clearSelection();
    tw.listView2->setCurrentIndex({});
    ASSERT_NO_FATAL_FAILURE(jvztest::focus(tw.listView2));
    EXPECT_TRUE(tw.window->controls().action(Command::Upload)->isEnabled());
    tw.listView2->clearSelection();
    const qsizetype before = tw.ftp->commands().size();
    const size_t boxes = tw.world.notifier.shown.size();
    tw.window->controls().action(Command::Upload)->trigger();
    ASSERT_TRUE(jvztest::waitUntil([&] { return !tw.window->commands().isBusy(); }));
    for (const QByteArray& c : tw.commandsFrom(before))
        EXPECT_FALSE(c.startsWith("RETR")) << c.toStdString();
    EXPECT_EQ(tw.world.notifier.shown.size(), boxes);
}

// The identity window (Ctrl+I) shows all its six rows whole, and Escape closes it.
void terminalIdentityWindowWhole(TerminalWindow& tw)
{
    ASSERT_NO_FATAL_FAILURE(jvztest::focus(tw.listView2));
    bool read = false;
    const bool seen = jvztest::onModal(
        [] { jvztest::press(Qt::Key_I, Qt::ControlModifier); },
        [&](QWidget* modal) {
            EXPECT_EQ(modal->objectName(), QStringLiteral("frmTerminalInfo"));
            auto* tabs = modal->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
            ASSERT_NE(tabs, nullptr);
            QWidget* page = tabs->widget(0);
            const auto texts = page->findChildren<QLineEdit*>(QStringLiteral("Text1"));
            EXPECT_EQ(texts.size(), 6);
            for (QLineEdit* t : texts)
                EXPECT_TRUE(page->rect().contains(t->geometry())) << t->text().toStdString();
            EXPECT_TRUE(tabs->geometry().bottom() < modal->height());
            EXPECT_TRUE(modal->grab().save(jvztest::screenshotFolder() + QStringLiteral("/terminal_identity_m40.png")));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal, Qt::Key_Escape);
            read = !modal->isVisible();
        });
    EXPECT_TRUE(seen);
    EXPECT_TRUE(read) << "Escape closes the window";
}

const TerminalListRow kTerminalListRows[] = {
    {"Copy the names with a terminal file chosen", copyTheNamesOfAChosenTerminalFile},
    {"Upload from an empty terminal choice", uploadFromAnEmptyTerminalChoice},
    {"terminal identity window whole", terminalIdentityWindowWhole},
};

class TerminalListOnceConnected : public ::testing::TestWithParam<TerminalListRow> {
protected:
    TerminalWindow tw{jvztest::FtpServerFixture::Options{}, kTerminalAddress};
};

TEST_P(TerminalListOnceConnected, AsTheUserSeesIt)
{
    ASSERT_NO_FATAL_FAILURE(tw.start());
    jvztest::ScriptedTerminalPeer peer{jvztest::m40DownloadAuthorised()};
    ASSERT_NO_FATAL_FAILURE(tw.connectAndList(peer));
    GetParam().run(tw);
}

INSTANTIATE_TEST_SUITE_P(Users, TerminalListOnceConnected, ::testing::ValuesIn(kTerminalListRows), jvztest::RowName());

} // namespace
