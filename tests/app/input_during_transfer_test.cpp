// The user's hand during a transfer, on the window as the program assembles it, over the real FTP client and a
// terminal whose data crawls (2,000 bytes a second), every key and click put into Qt's window-system queue as a
// display puts it, the program's own message boxes answered the same way. What the window does is read while the
// file still goes:
// - Cancel in the copy window during a put and during a fetch (Ctrl+F2 in the terminal list): the question comes at
//   once, and its Yes closes the data connection within 200 ms, as the system sees it; the terminal's older file,
//   or the older local file, is whole afterwards. A Yes that comes only once the put's file has ended leaves the
//   session going, with no FTP error.
// - Ctrl+Q and the close box during a fetch: the refusal is in the status bar at once, in the window's language; a
//   double click on the terminal list's file meanwhile starts nothing; the fetch goes on to its end.

#include "DataConnectionWatch.h"
#include "QueuedInput.h"
#include "RowName.h"
#include "TerminalWindow.h"
#include "core/ui/MessageBoxNotifier.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <optional>

using namespace jvz;

namespace {

const QHostAddress kTerminalAddress(QStringLiteral("127.0.61.8"));
// 2,000 bytes a second: a file of 20,000 bytes takes 10 s, and the user acts 1.5 s in.
constexpr int kTerminalRate = 2000;
constexpr int kFileBytes = 10 * kTerminalRate;
constexpr int kActAtMs = 1500;
constexpr int kUserBoundMs = 40000;

QByteArray fileBytes(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 13 + seed) & 0xff);
    return b;
}

// The copy window's Cancel, while it is on screen.
QPushButton* shownCancel()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* button = top->findChild<QPushButton*>(QStringLiteral("BTN_Cancel")))
            if (button->isVisible() && top->isVisible())
                return button;
    return nullptr;
}

// What a user does, read every 5 ms from a timer of the window's thread (the FTP worker's wait and a box's own loop
// serve it): each step acts once its condition holds. The boxes that come up are answered through the queue: the
// copy window's question with Yes, any other with No (or its only button) and kept for the test to read.
class QueuedUser {
public:
    explicit QueuedUser(const QElapsedTimer& clock) : m_clock(clock)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(5);
    }

    // A step: when holds, act runs once.
    void then(std::function<bool()> when, std::function<void()> act)
    {
        m_steps.push_back({std::move(when), std::move(act)});
    }
    bool allDone() const { return m_next >= m_steps.size(); }

    // When the copy window's question is answered (Yes); empty: at once.
    std::function<bool()> answerWhen;
    qint64 questionAt = -1; // the copy window's question shown
    QString questionText;
    qint64 answeredAt = -1; // its Yes clicked
    QStringList otherBoxes;

private:
    struct Step {
        std::function<bool()> when;
        std::function<void()> act;
    };

    void tick()
    {

        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box != m_answering) {
            m_answering = box;
            // The copy window's question is the box it owns.
            if (box->parentWidget() && box->parentWidget()->findChild<QPushButton*>(QStringLiteral("BTN_Cancel"))) {
                questionAt = m_clock.elapsed();
                questionText = box->text();
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                QObject::connect(yes, &QAbstractButton::clicked, [this] { answeredAt = m_clock.elapsed(); });
                m_yes = yes;
            } else {
                otherBoxes << box->text();
                QAbstractButton* no = box->button(QMessageBox::No);
                jvztest::queueClick(no ? no : box->buttons().value(0));
            }
            return;
        }
        if (m_yes && (!answerWhen || answerWhen())) {
            jvztest::queueClick(m_yes);
            m_yes = nullptr;
            return;
        }
        if (m_next < m_steps.size() && m_steps[m_next].when()) {
            m_steps[m_next].act();
            ++m_next;
        }
    }

    const QElapsedTimer& m_clock;
    QTimer m_timer;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QMessageBox* m_answering = nullptr;
    QAbstractButton* m_yes = nullptr; // the question's Yes, until it is clicked
};

class InputDuringTransfer : public ::testing::Test {
protected:
    // The window with the real boxes, in the language given, connected and listed.
    void start(int16_t language = 1)
    {
        tw.world.realNotifier = &boxes;
        ASSERT_NO_FATAL_FAILURE(tw.start(language));
        ASSERT_TRUE(tw.ftp->putLocal(QStringLiteral("\\SWAP\\DIAG.DIA"), terminalDiag));
        ASSERT_NO_FATAL_FAILURE(tw.connectAndList(peer));
        watch.emplace(clock, jvztest::kWindowProgramAddress, kTerminalAddress, tw.sessionPort);
    }

    // A fresh local folder holding an older DIAG.DIA, shown in the local list; the terminal's DIAG.DIA chosen in
    // the terminal list, which keeps the focus.
    void chooseTheTerminalsDiagOverAnOlderCopy()
    {
        folder = QString::fromStdString(jvztest::makeScratchDir("olderlocal")) + u'/';
        ASSERT_TRUE(jvztest::writeFileBytes((folder + QStringLiteral("DIAG.DIA")).toStdString(), "old local"));
        ASSERT_NO_FATAL_FAILURE(tw.openLocal(folder, QStringLiteral("*.*")));
        ASSERT_NO_FATAL_FAILURE(jvztest::goToRow(tw.listView2, QStringLiteral("DIAG.DIA")));
        ASSERT_TRUE(jvztest::waitUntil([&] { return !tw.window->commands().isBusy(); }, jvztest::kTerminalBoundMs));
        ASSERT_TRUE(tw.window->controls().action(Command::Upload)->isEnabled());
    }

    // Once the copy window has stood kActAtMs: the user clicks its Cancel, and the question is answered Yes.
    // A catalogue list that puts one file, APPLI.ADF with these bytes, into \SWAP\, chosen in the local list.
    void chooseALoadOf(const QByteArray& bytes)
    {
        folder = QString::fromStdString(jvztest::makeScratchDir("putfrom")) + u'/';
        ASSERT_TRUE(jvztest::writeFileBytes((folder + QStringLiteral("APPLI.ADF")).toStdString(), bytes.toStdString()));
        ASSERT_TRUE(
            jvztest::writeFileBytes((folder + QStringLiteral("LOAD.M40")).toStdString(), "-eSWAP\r\nAPPLI.ADF\r\n"));
        ASSERT_NO_FATAL_FAILURE(tw.openLocal(folder, QStringLiteral("*.M40")));
        ASSERT_TRUE(
            jvztest::waitUntil([&] { return jvztest::rowsOf(tw.listView1).contains(QStringLiteral("LOAD.M40")); }));
        ASSERT_NO_FATAL_FAILURE(tw.chooseLocalRows({QStringLiteral("LOAD.M40")}));
    }

    void cancelInTheCopyWindow(QueuedUser& user)
    {
        user.then([&] { return startedAt >= 0 && shownCancel() && clock.elapsed() - startedAt >= kActAtMs; },
                  [&] {
                      clickedAt = clock.elapsed();
                      jvztest::queueClick(shownCancel());
                  });
    }

    // Serves the window's events until it is idle again once the user's steps are all done, and the system's table
    // of connections was read since. Returns when that was.
    qint64 runUntilIdle(const QueuedUser& user)
    {
        EXPECT_TRUE(jvztest::waitUntil([&] { return user.allDone() && !tw.window->commands().isBusy(); }, kUserBoundMs))
            << "the user's steps did not all happen";
        const qint64 endedAt = clock.elapsed();
        EXPECT_TRUE(jvztest::waitUntil([&] { return watch->readSince(endedAt); }));
        return endedAt;
    }

    QString label(const char* key) const { return tw.window->language().GetFormLabel(QLatin1String(key)); }

    void printCancel(const char* what, const QueuedUser& user, qint64 closedAt, qint64 endedAt) const
    {
        std::printf(
            "[ figure ] %s: click on Cancel %lld ms into the transfer; question shown %lld ms after the "
            "click; Yes answered %lld ms after the click; data connection closed %lld ms after the answer "
            "(open at the answer: %s); the command ended %lld ms after the answer\n",
            what, static_cast<long long>(clickedAt - startedAt), static_cast<long long>(user.questionAt - clickedAt),
            static_cast<long long>(user.answeredAt - clickedAt), static_cast<long long>(closedAt - user.answeredAt),
            watch->openAt(user.answeredAt) > 0 ? "yes" : "no", static_cast<long long>(endedAt - user.answeredAt));
    }

    MessageBoxNotifier boxes{[] { return false; }}; // the real boxes, answered through the queue
    jvztest::TerminalWindow tw{jvztest::SlowTerminal{kTerminalRate}.options(), kTerminalAddress};
    jvztest::ScriptedTerminalPeer peer{jvztest::m40DownloadAuthorised()};
    QByteArray terminalDiag = fileBytes(kFileBytes, 1);
    QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    std::optional<jvztest::DataConnectionWatch> watch;
    QString folder;
    qint64 startedAt = -1; // the copy window first seen
    qint64 clickedAt = -1;
};

// F2 on a catalogue list puts its file over the terminal's older one (through a temporary name); Cancel, answered Yes,
// closes the put's data connection at once, and the terminal's file is whole.
TEST_F(InputDuringTransfer, CancelDuringAPutClosesItsDataConnectionAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QByteArray older = "the terminal's older file";
    ASSERT_TRUE(tw.ftp->putLocal(QStringLiteral("\\SWAP\\APPLI.ADF"), older));
    ASSERT_NO_FATAL_FAILURE(chooseALoadOf(fileBytes(kFileBytes, 2)));
    ASSERT_TRUE(tw.window->controls().action(Command::Download)->isEnabled());
    const QStringList swapBefore = QDir(tw.ftp->localPath(QStringLiteral("\\SWAP"))).entryList(QDir::Files);

    QueuedUser user(clock);
    user.then([] { return shownCancel() != nullptr; }, [&] { startedAt = clock.elapsed(); });
    cancelInTheCopyWindow(user);
    jvztest::queueKey(tw.listView1, Qt::Key_F2);
    const qint64 endedAt = runUntilIdle(user);

    const qint64 closedAt = watch->noneOpenFrom(user.answeredAt);
    printCancel("put", user, closedAt, endedAt);
    EXPECT_TRUE(watch->seenOpen());
    ASSERT_GE(user.questionAt, 0) << "the question never came";
    EXPECT_EQ(user.questionText, QStringLiteral("Stop the transfer?"));
    EXPECT_LT(user.questionAt - clickedAt, jvztest::timeBoundMs(500)) << "the click waited for the put";
    ASSERT_GE(user.answeredAt, 0);
    EXPECT_GT(watch->openAt(user.answeredAt), 0) << "the put was over before the answer";
    ASSERT_GE(closedAt, 0) << watch->timeline();
    EXPECT_LT(closedAt - user.answeredAt, jvztest::timeBoundMs(200)) << "from the answer to the data connection closed";
    EXPECT_EQ(tw.ftp->readLocal(QStringLiteral("\\SWAP\\APPLI.ADF")), older) << "the terminal's file is not whole";
    EXPECT_EQ(QDir(tw.ftp->localPath(QStringLiteral("\\SWAP"))).entryList(QDir::Files), swapBefore);
    EXPECT_TRUE(tw.window->traceBox().text().contains(label("MSG_TransferCancelled")));
    EXPECT_EQ(user.otherBoxes, QStringList()) << "no other box";
    EXPECT_TRUE(tw.client.isOpen()) << "a cancel leaves the session";
}

// The question stays up while the put's file arrives whole, under its temporary name, and the call ends; Yes comes
// after that, too late to stop the file: it takes its name, and the session goes on, with no FTP error (the cancel
// broke off a control connection the ended call no longer used, and the next call logs in again).
TEST_F(InputDuringTransfer, CancelAnsweredAfterThePutEndedKeepsTheSession)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QByteArray older = "the terminal's older file";
    ASSERT_TRUE(tw.ftp->putLocal(QStringLiteral("\\SWAP\\APPLI.ADF"), older));
    constexpr int kShortFile = 3 * kTerminalRate; // 3 s
    ASSERT_NO_FATAL_FAILURE(chooseALoadOf(fileBytes(kShortFile, 3)));
    const QStringList swapBefore = QDir(tw.ftp->localPath(QStringLiteral("\\SWAP"))).entryList(QDir::Files);
    const qsizetype sentBefore = tw.ftp->commands().size();

    // The whole file under a temporary name on the terminal, then half a second for its final reply.
    qint64 wholeAt = -1;
    const auto arrivedWhole = [&] {
        const QDir swap(tw.ftp->localPath(QStringLiteral("\\SWAP")));
        for (const QFileInfo& f : swap.entryInfoList(QDir::Files))
            if (f.fileName().startsWith(QLatin1String("TMP")) && f.size() == kShortFile && wholeAt < 0)
                wholeAt = clock.elapsed();
        return wholeAt >= 0 && clock.elapsed() - wholeAt >= 500;
    };
    QueuedUser user(clock);
    user.answerWhen = arrivedWhole;
    user.then([] { return shownCancel() != nullptr; }, [&] { startedAt = clock.elapsed(); });
    user.then([&] { return shownCancel() && clock.elapsed() - startedAt >= 500; },
              [&] {
                  clickedAt = clock.elapsed();
                  jvztest::queueClick(shownCancel());
              });
    jvztest::queueKey(tw.listView1, Qt::Key_F2);
    runUntilIdle(user);

    std::printf("[ figure ] put answered after its end: the file whole on the terminal %lld ms after the click, Yes "
                "%lld ms after that\n",
                static_cast<long long>(wholeAt - clickedAt), static_cast<long long>(user.answeredAt - wholeAt));
    ASSERT_GE(user.answeredAt, 0);
    EXPECT_EQ(user.otherBoxes, QStringList()) << "no FTP error";
    EXPECT_TRUE(tw.client.isOpen()) << "the session goes on";
    EXPECT_EQ(tw.ftp->readLocal(QStringLiteral("\\SWAP\\APPLI.ADF")), fileBytes(kShortFile, 3));
    EXPECT_EQ(QDir(tw.ftp->localPath(QStringLiteral("\\SWAP"))).entryList(QDir::Files), swapBefore)
        << "a temporary file left: " << tw.commandsFrom(sentBefore).join(" | ").toStdString();
    // The terminal list is read again on the session kept.
    EXPECT_TRUE(jvztest::waitUntil([&] { return jvztest::rowsOf(tw.listView2).contains(QStringLiteral("DIAG.DIA")); }));
}

// Ctrl+F2 in the terminal list fetches DIAG.DIA over an older local copy; Cancel, answered Yes, closes the fetch's
// data connection at once, and the older local file is whole, with nothing beside it.
TEST_F(InputDuringTransfer, CancelDuringAFetchClosesItsDataConnectionAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(chooseTheTerminalsDiagOverAnOlderCopy());

    QueuedUser user(clock);
    user.then([] { return shownCancel() != nullptr; }, [&] { startedAt = clock.elapsed(); });
    cancelInTheCopyWindow(user);
    jvztest::queueKey(tw.listView2, Qt::Key_F2, QString(), Qt::ControlModifier);
    const qint64 endedAt = runUntilIdle(user);

    const qint64 closedAt = watch->noneOpenFrom(user.answeredAt);
    printCancel("fetch", user, closedAt, endedAt);
    const QByteArray local =
        QByteArray::fromStdString(jvztest::readFileBytes((folder + QStringLiteral("DIAG.DIA")).toStdString()));
    std::printf("[ figure ] fetch: the older local file %s\n",
                local == "old local" ? "is whole" : "was replaced by the terminal's");
    EXPECT_TRUE(watch->seenOpen());
    ASSERT_GE(user.questionAt, 0) << "the question never came";
    EXPECT_EQ(user.questionText, QStringLiteral("Stop the transfer?"));
    EXPECT_LT(user.questionAt - clickedAt, jvztest::timeBoundMs(500)) << "the click waited for the fetch";
    ASSERT_GE(user.answeredAt, 0);
    EXPECT_GT(watch->openAt(user.answeredAt), 0) << "the fetch was over before the answer";
    ASSERT_GE(closedAt, 0) << watch->timeline();
    EXPECT_LT(closedAt - user.answeredAt, jvztest::timeBoundMs(200)) << "from the answer to the data connection closed";
    EXPECT_EQ(local, "old local") << "the older local file is not whole";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("DIAG.DIA")});
    EXPECT_TRUE(tw.window->traceBox().text().contains(label("MSG_TransferCancelled")));
    EXPECT_EQ(user.otherBoxes, QStringList()) << "no other box";
    EXPECT_TRUE(tw.client.isOpen()) << "a cancel leaves the session";
}

struct QuitRow {
    const char* what;
    int16_t language;
    QString refusal;
};

const QuitRow kQuitRows[] = {
    {"English", 1, QStringLiteral("Wait until the running operation ends")},
    {"French", 2, QString::fromUtf8("Attendez la fin de l'op\u00e9ration en cours")},
};

class QuitDuringAFetch : public InputDuringTransfer, public ::testing::WithParamInterface<QuitRow> {};

// During the fetch: Ctrl+Q to the focused widget (the copy window's), then the main window's close box, each refused
// with its text in the status bar at once; a double click on the terminal's file meanwhile starts nothing. The fetch
// goes on to its end, and no quit question comes, then or later.
TEST_P(QuitDuringAFetch, RefusalIsShownAtOnceAndNothingIsReentered)
{
    const QuitRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(row.language));
    ASSERT_NO_FATAL_FAILURE(chooseTheTerminalsDiagOverAnOlderCopy());
    frmMainJVZ& window = *tw.window;
    QStatusBar* bar = window.controls().statusBar2;
    const auto shownText = [&] {
        auto* shown = bar->findChild<QLabel*>(QStringLiteral("StatusMessage"));
        return shown && shown->isVisible() ? shown->text() : QString();
    };
    const auto refused = [&] { return bar->currentMessage() == row.refusal && shownText() == row.refusal; };
    const qsizetype sentBefore = tw.ftp->commands().size();

    qint64 ctrlQAt = -1;
    qint64 ctrlQRefusedAt = -1;
    qint64 closeBoxAt = -1;
    qint64 closeBoxRefusedAt = -1;
    qint64 doubleClickAt = -1;
    bool fetchingAtRefusals = true; // the file not yet arrived at each refusal
    const auto fetching = [&] {
        return window.commands().isBusy() &&
               jvztest::readFileBytes((folder + QStringLiteral("DIAG.DIA")).toStdString()) == "old local";
    };
    QueuedUser user(clock);
    user.then([] { return shownCancel() != nullptr; }, [&] { startedAt = clock.elapsed(); });
    user.then([&] { return clock.elapsed() - startedAt >= kActAtMs; },
              [&] {
                  // The copy window is the active window, its Cancel the focused widget.
                  QWidget* focused = QApplication::focusWidget();
                  ctrlQAt = clock.elapsed();
                  jvztest::queueKey(focused ? focused : &window, Qt::Key_Q, QString(), Qt::ControlModifier);
              });
    user.then(refused, [&] {
        ctrlQRefusedAt = clock.elapsed();
        fetchingAtRefusals = fetchingAtRefusals && fetching();
        bar->clearMessage();
        closeBoxAt = clock.elapsed();
        jvztest::queueCloseBox(&window);
    });
    user.then(refused, [&] {
        closeBoxRefusedAt = clock.elapsed();
        fetchingAtRefusals = fetchingAtRefusals && fetching();
        const QModelIndex diag = tw.listView2->currentIndex();
        doubleClickAt = clock.elapsed();
        jvztest::queueDoubleClick(tw.listView2->viewport(), tw.listView2->visualRect(diag).center());
    });
    user.then([&] { return clock.elapsed() - doubleClickAt >= 300; },
              [&] { fetchingAtRefusals = fetchingAtRefusals && fetching(); });
    jvztest::queueKey(tw.listView2, Qt::Key_F2, QString(), Qt::ControlModifier);
    const qint64 endedAt = runUntilIdle(user);
    // Whatever the user did is taken by now; a quit question would come here.
    QTest::qWait(300);

    std::printf("[ figure ] %s: Ctrl+Q %lld ms into the fetch, its refusal shown %lld ms after the key; the close "
                "box's %lld ms after it; the fetch ended %lld ms after the Ctrl+Q\n",
                row.what, static_cast<long long>(ctrlQAt - startedAt), static_cast<long long>(ctrlQRefusedAt - ctrlQAt),
                static_cast<long long>(closeBoxRefusedAt - closeBoxAt), static_cast<long long>(endedAt - ctrlQAt));
    ASSERT_GE(ctrlQRefusedAt, 0) << "no refusal for Ctrl+Q";
    EXPECT_LT(ctrlQRefusedAt - ctrlQAt, jvztest::timeBoundMs(500)) << "the key waited";
    ASSERT_GE(closeBoxRefusedAt, 0) << "no refusal for the close box";
    EXPECT_LT(closeBoxRefusedAt - closeBoxAt, jvztest::timeBoundMs(500)) << "the close waited";
    EXPECT_TRUE(fetchingAtRefusals) << "the refusals came after the file";
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(tw.world.quits, 0);
    EXPECT_EQ(user.otherBoxes, QStringList()) << "no box: neither the quit's question nor an FTP error";
    EXPECT_TRUE(window.traceBox().text().contains(row.refusal));
    // The fetch went on to its end, the only transfer of the run.
    EXPECT_EQ(jvztest::readFileBytes((folder + QStringLiteral("DIAG.DIA")).toStdString()), terminalDiag.toStdString());
    int retrs = 0;
    for (const QByteArray& c : tw.commandsFrom(sentBefore))
        retrs += c.startsWith("RETR") ? 1 : 0;
    EXPECT_EQ(retrs, 1) << tw.commandsFrom(sentBefore).join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, QuitDuringAFetch, ::testing::ValuesIn(kQuitRows), jvztest::RowName());

} // namespace
