// A quit asked while a transfer runs, on the window as the program assembles it, against a terminal whose data
// crawls: the close is refused, as before, and the status bar says why in the window's language; the transfer
// goes on to its end, and the quit asked after it is asked and done. Every road to the quit says the same, at once:
// the close box and Ctrl+Q come through Qt's window-system queue, as a display's do.

#include "QueuedInput.h"
#include "RowName.h"
#include "TerminalWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

using namespace jvz;

namespace {

const QHostAddress kTerminalAddress(QStringLiteral("127.0.61.6"));
// 2,000 bytes a second: the 8,000-byte file takes 4 s, and the quit comes 1 s in.
constexpr int kTerminalRate = 2000;
constexpr int kFileBytes = 4 * kTerminalRate;
constexpr int kQuitAtMs = 1000;

jvztest::FtpServerFixture::Options crawlingTerminal()
{
    return jvztest::SlowTerminal{kTerminalRate}.options();
}

// The roads to a quit a user has: the title bar's close box, Ctrl+Q to the focused widget, the menu item.
enum class Road { CloseBox, CtrlQ, MenuItem };

struct QuitRow {
    const char* what;
    int16_t language;
    QString refusal;  // the status bar's text
    QString question; // the quit's question, once the transfer is over
    Road road = Road::CloseBox;
};

const QString kEnglishRefusal = QStringLiteral("Wait until the running operation ends");
const QString kFrenchRefusal = QString::fromUtf8("Attendez la fin de l'op\u00e9ration en cours");
const QString kEnglishQuestion = QStringLiteral("Do you really want to quit?");
const QString kFrenchQuestion = QStringLiteral("Voulez-vous vraiment quitter ?");

const QuitRow kQuitRows[] = {
    {"English", 1, kEnglishRefusal, kEnglishQuestion},
    {"French", 2, kFrenchRefusal, kFrenchQuestion},
    {"English_CtrlQ", 1, kEnglishRefusal, kEnglishQuestion, Road::CtrlQ},
    {"French_CtrlQ", 2, kFrenchRefusal, kFrenchQuestion, Road::CtrlQ},
    {"English_menu_item", 1, kEnglishRefusal, kEnglishQuestion, Road::MenuItem},
};

class QuitDuringTransfer : public ::testing::TestWithParam<QuitRow> {
protected:
    jvztest::TerminalWindow tw{crawlingTerminal(), kTerminalAddress};
    jvztest::ScriptedTerminalPeer peer{jvztest::m40DownloadAuthorised()};
};

// What the window shows when the quit is refused.
struct AtRefusal {
    bool closed = true;
    bool busy = false;
    bool visible = false;
    QString message; // the status bar's current message
    QString shown;   // its text as the bar shows it
    bool shownVisible = false;
    size_t boxes = 0;
    qint64 refusedAfterMs = -1; // from the quit asked to the refusal read
};

TEST_P(QuitDuringTransfer, TheRefusalIsShownAndTheQuitWorksAfterTheTransfer)
{
    const QuitRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(tw.start(row.language));
    QByteArray diag(kFileBytes, '\0');
    for (int i = 0; i < kFileBytes; ++i)
        diag[i] = char((i * 7) & 0xff);
    ASSERT_TRUE(tw.ftp->putLocal(QStringLiteral("\\SWAP\\DIAG.DIA"), diag));
    ASSERT_NO_FATAL_FAILURE(tw.connectAndList(peer));
    const QString folder = QString::fromStdString(jvztest::makeScratchDir("fetched")) + u'/';
    ASSERT_NO_FATAL_FAILURE(tw.openLocal(folder, QStringLiteral("*.*")));
    ASSERT_NO_FATAL_FAILURE(jvztest::goToRow(tw.listView2, QStringLiteral("DIAG.DIA")));
    frmMainJVZ& window = *tw.window;
    ASSERT_TRUE(window.controls().action(Command::Upload)->isEnabled());

    AtRefusal at;
    bool read = false;
    QElapsedTimer sinceAsked;
    // What the window shows once the quit asked was taken (at once for the menu item, the queue's input in the
    // wait's next pass), or half a second after it.
    QTimer readBack;
    QObject::connect(&readBack, &QTimer::timeout, &window, [&] {
        if (read || (window.controls().statusBar2->currentMessage() != row.refusal && sinceAsked.elapsed() < 500))
            return;
        read = true;
        readBack.stop();
        at.refusedAfterMs = sinceAsked.elapsed();
        at.closed = !window.isVisible();
        at.busy = window.commands().isBusy();
        at.visible = window.isVisible();
        at.message = window.controls().statusBar2->currentMessage();
        auto* shown = window.controls().statusBar2->findChild<QLabel*>(QStringLiteral("StatusMessage"));
        at.shown = shown ? shown->text() : QString();
        at.shownVisible = shown && shown->isVisible();
        at.boxes = tw.world.notifier.shown.size() - at.boxes;
        const QString shot = QStringLiteral("quit_refused_%1.png").arg(QLatin1String(row.what));
        QTest::qWait(50); // the message laid out before the grab
        EXPECT_TRUE(window.grab().save(jvztest::screenshotFolder() + u'/' + shot));
    });
    QTimer::singleShot(kQuitAtMs, &window, [&] {
        at.boxes = tw.world.notifier.shown.size();
        sinceAsked.start();
        readBack.start(5);
        switch (row.road) {
        case Road::CloseBox: // the window manager's close, through the window-system queue
            jvztest::queueCloseBox(&window);
            break;
        case Road::CtrlQ: {
            // The copy progress is the active window then, its Cancel the focused widget.
            QWidget* focused = QApplication::focusWidget();
            jvztest::queueKey(focused ? focused : &window, Qt::Key_Q, QString(), Qt::ControlModifier);
            break;
        }
        case Road::MenuItem:
            window.controls().action(Command::Quit)->trigger();
            break;
        }
    });
    QElapsedTimer transfer;
    transfer.start();
    window.controls().action(Command::Upload)->trigger();
    const qint64 transferMs = transfer.elapsed();

    EXPECT_TRUE(read) << "the window was not read back during the transfer";
    EXPECT_LT(at.refusedAfterMs, jvztest::timeBoundMs(200)) << "the refusal came late";
    EXPECT_FALSE(at.closed) << "a quit is refused while the transfer runs";
    EXPECT_TRUE(at.busy);
    EXPECT_TRUE(at.visible);
    EXPECT_EQ(at.boxes, 0u) << "no box stops the transfer";
    EXPECT_EQ(at.message, row.refusal);
    EXPECT_EQ(at.shown, row.refusal);
    EXPECT_TRUE(at.shownVisible) << "the status bar shows the message";
    EXPECT_TRUE(window.traceBox().text().contains(row.refusal));
    // The transfer went on to its end.
    EXPECT_GE(transferMs, kQuitAtMs);
    EXPECT_EQ(jvztest::readFileBytes((folder + QStringLiteral("DIAG.DIA")).toStdString()), diag.toStdString());
    EXPECT_TRUE(jvztest::waitUntil([&] { return !window.commands().isBusy(); }, jvztest::kTerminalBoundMs));
    std::printf("%s: transfer %lld ms, quit asked at %d ms, refused %lld ms later with \"%s\"\n", row.what,
                static_cast<long long>(transferMs), kQuitAtMs, static_cast<long long>(at.refusedAfterMs),
                at.message.toUtf8().constData());

    // Now the quit is asked, and Yes ends the run.
    const size_t before = tw.world.notifier.shown.size();
    EXPECT_TRUE(window.close());
    ASSERT_EQ(tw.world.notifier.shown.size(), before + 1);
    EXPECT_EQ(tw.world.notifier.shown.back().text, row.question);
    EXPECT_EQ(tw.world.quits, 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, QuitDuringTransfer, ::testing::ValuesIn(kQuitRows), jvztest::RowName());

} // namespace
