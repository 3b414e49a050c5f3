// The program's waits against a key typed in the middle of them, put into Qt's window-system queue as a display puts
// it, under Qt's default event dispatcher (GLib on Debian): every wait serves the key before it returns, but the
// dial's and the hang-up's (holdInputFor), which leave it queued and have it taken in the loop's very next pass, with
// nothing else posted to wake the loop. A wait that runs inside such a hold (a handler the hold served waits) holds
// the key too.
#include "QueuedInput.h"
#include "TimeBound.h"
#include "platform/NestedWait.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

using namespace jvz;

namespace {

// A window that only takes keys: it paints nothing and runs no timer (a line edit's blinking cursor would post
// its updates, and so wake the loop, every half second), so nothing but the key itself can reach the loop.
class KeyCatcher : public QWidget {
public:
    explicit KeyCatcher(const QElapsedTimer& clock) : m_clock(clock)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(120, 40);
    }

    qint64 keyAt = -1; // ms of the clock when the key came
    QString typed;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (keyAt < 0)
            keyAt = m_clock.elapsed();
        typed += event->text();
    }
    void paintEvent(QPaintEvent*) override {}

private:
    const QElapsedTimer& m_clock;
};

constexpr int kWaitMs = 300;
constexpr int kKeyAtMs = 100; // into the wait

enum class Wait { ServingSlices, ServeEvents, NestedServing, NestedLoop, Hold };

struct WaitRow {
    const char* what;
    Wait wait;
    bool holds; // on its own, outside any hold
};

// The program's waits, in both tables.
const WaitRow kWaits[] = {
    {"WaitServingSlices", Wait::ServingSlices, false},
    {"ServeEventsPasses", Wait::ServeEvents, false},
    {"NestedWaitServing", Wait::NestedServing, false},
    {"NestedWaitNestedLoop", Wait::NestedLoop, false},
    {"HoldInputFor", Wait::Hold, true},
};

std::string rowName(const testing::TestParamInfo<WaitRow>& row)
{
    return row.param.what;
}

// Waits kWaitMs the way the row says; a timer the wait serves queues the key kKeyAtMs in.
void waitAsTheProgramDoes(Wait wait)
{
    QElapsedTimer spent;
    spent.start();
    const auto over = [&] { return spent.elapsed() >= kWaitMs; };
    switch (wait) {
    case Wait::ServingSlices: // the FTP worker's wait: 10 ms slices
        waitServingSlices(std::chrono::milliseconds(10), true,
                          [&](std::chrono::milliseconds slice) {
                              std::this_thread::sleep_for(slice);
                              return over();
                          },
                          {});
        break;
    case Wait::ServeEvents: // single passes, as the port check's rows and the disconnection make them
        while (!over()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            serveEvents();
        }
        break;
    case Wait::NestedServing:
        NestedWait(WaitKind::Serving, kWaitMs).precise().run();
        break;
    case Wait::NestedLoop:
        NestedWait(WaitKind::NestedLoop, kWaitMs).precise().run();
        break;
    case Wait::Hold: // the dial's and the hang-up's
        holdInputFor(std::chrono::milliseconds(kWaitMs));
        break;
    }
}

class InputDuringWaits : public testing::TestWithParam<WaitRow> {
protected:
    void SetUp() override
    {
        catcher.show();
        catcher.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&catcher));
        catcher.setFocus();
        // The queue reaches the window when nothing holds it.
        jvztest::queueKey(&catcher, Qt::Key_A, QStringLiteral("a"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.typed == QLatin1String("a"); }, 1000));
        catcher.typed.clear();
        catcher.keyAt = -1;
        // Whatever showing the window posted is done before the row starts.
        QTest::qWait(100);
    }

    QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    KeyCatcher catcher{clock};
};

// What the row's wait did with the key, read in the application's running loop: the wait is started from it, and
// returns to it; after the wait only the loop's end is set, well past the 50 ms the key may take.
struct Seen {
    qint64 queuedAt = -1;
    qint64 waitEndedAt = -1;
    qint64 keyAt = -1;
    QString typedDuring;
    QString typed;
};

Seen runInTheLoop(KeyCatcher& catcher, const QElapsedTimer& clock, const std::function<void()>& wait,
                  int keyAtMs = kKeyAtMs)
{
    Seen seen;
    QEventLoop loop;
    QTimer queue;
    queue.setSingleShot(true);
    queue.setTimerType(Qt::PreciseTimer);
    QObject::connect(&queue, &QTimer::timeout, [&] {
        seen.queuedAt = clock.elapsed();
        jvztest::queueKey(&catcher, Qt::Key_X, QStringLiteral("x"));
    });
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&] {
        queue.start(keyAtMs);
        wait();
        seen.waitEndedAt = clock.elapsed();
        seen.typedDuring = catcher.typed;
        end.start(600);
    });
    start.start(0);
    loop.exec();
    seen.keyAt = catcher.keyAt;
    seen.typed = catcher.typed;
    return seen;
}

TEST_P(InputDuringWaits, ServingWaitsTakeTheKeyAndHoldsHaveItTakenRightAfter)
{
    const WaitRow& row = GetParam();
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    ASSERT_NE(dispatcher, nullptr);
    const Seen seen = runInTheLoop(catcher, clock, [&] { waitAsTheProgramDoes(row.wait); });
    std::printf("[ figure ] %s under %s: key queued at %lld ms, wait ended at %lld ms, key taken at %lld ms "
                "(%+lld ms from the wait's end)\n",
                row.what, dispatcher->metaObject()->className(), static_cast<long long>(seen.queuedAt),
                static_cast<long long>(seen.waitEndedAt), static_cast<long long>(seen.keyAt),
                static_cast<long long>(seen.keyAt < 0 ? -1 : seen.keyAt - seen.waitEndedAt));
    ASSERT_GE(seen.queuedAt, 0);
    ASSERT_LT(seen.queuedAt, seen.waitEndedAt) << "the key came after the wait";
    EXPECT_EQ(seen.typed, QStringLiteral("x")) << "the key was lost";
    if (!row.holds) {
        EXPECT_EQ(seen.typedDuring, QStringLiteral("x")) << "the wait left the key for later";
        EXPECT_GE(seen.keyAt, seen.queuedAt);
        EXPECT_LT(seen.keyAt, seen.waitEndedAt);
    } else {
        EXPECT_EQ(seen.typedDuring, QString()) << "the key reached the window during a wait that holds input";
        ASSERT_GE(seen.keyAt, 0);
        EXPECT_LT(seen.keyAt - seen.waitEndedAt, jvztest::timeBoundMs(50))
            << "the key held back was taken only at a later, unrelated event";
    }
}

INSTANTIATE_TEST_SUITE_P(Waits, InputDuringWaits, testing::ValuesIn(kWaits), rowName);

// A wait that a handler served by a hold runs (a session's event handled during the dial) holds the key as the hold
// does, whatever its kind: nothing undoes the dial's hold, and the key comes right after the hold.
class InputDuringWaitsInsideAHold : public InputDuringWaits {};

TEST_P(InputDuringWaitsInsideAHold, HoldsTheKeyUntilTheHoldEnds)
{
    const WaitRow& row = GetParam();
    bool heldInside = false;
    QString typedInside;
    const Seen seen = runInTheLoop(
        catcher, clock,
        [&] {
            QTimer inner;
            inner.setSingleShot(true);
            QObject::connect(&inner, &QTimer::timeout, [&] {
                heldInside = inputHeld();
                waitAsTheProgramDoes(row.wait); // from 50 ms into the hold; the key comes 50 ms into this wait
                typedInside = catcher.typed;
            });
            inner.start(50);
            holdInputFor(std::chrono::milliseconds(kWaitMs + 300));
        },
        100);
    std::printf("[ figure ] %s inside a hold: key queued at %lld ms, hold ended at %lld ms, key taken at %lld ms\n",
                row.what, static_cast<long long>(seen.queuedAt), static_cast<long long>(seen.waitEndedAt),
                static_cast<long long>(seen.keyAt));
    EXPECT_TRUE(heldInside);
    EXPECT_EQ(typedInside, QString()) << "the inner wait took the key the hold holds";
    EXPECT_EQ(seen.typedDuring, QString()) << "the key reached the window during the hold";
    EXPECT_EQ(seen.typed, QStringLiteral("x")) << "the key was lost";
    ASSERT_GE(seen.keyAt, 0);
    EXPECT_LT(seen.keyAt - seen.waitEndedAt, jvztest::timeBoundMs(50));
}

INSTANTIATE_TEST_SUITE_P(Waits, InputDuringWaitsInsideAHold, testing::ValuesIn(kWaits), rowName);

} // namespace
