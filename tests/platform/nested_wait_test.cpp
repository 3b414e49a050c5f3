// The shared wait: each kind ends on what it is given (a signal, a condition, the application's events meanwhile)
// or at its bound, and the serving kind keeps what the caller released with deleteLater.
#include "platform/NestedWait.h"
#include "platform/StopSignals.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace jvz;

namespace {

class NestedWaitKinds : public testing::TestWithParam<WaitKind> {};

TEST_P(NestedWaitKinds, EndsOnItsSignalBeforeTheBoundAndServesTimersMeanwhile)
{
    QTimer end;
    end.setSingleShot(true);
    int served = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++served; });
    other.start(1);
    NestedWait wait(GetParam(), 10000);
    wait.endsOn(&end, &QTimer::timeout);
    end.start(50);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(wait.run());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GT(served, 0);
}

TEST_P(NestedWaitKinds, EndsOnceTheConditionHolds)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(NestedWait(GetParam(), 10000).until([&] { return clock.elapsed() >= 30; }, 5).run());
    EXPECT_GE(clock.elapsed(), 30);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_P(NestedWaitKinds, PreciseBoundIsWaitedInFullAndThenEnds)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(NestedWait(GetParam(), 100).precise().until([] { return false; }, 5).run());
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_P(NestedWaitKinds, EndedFromAHandlerItServesOrBeforeItRuns)
{
    NestedWait wait(GetParam(), 10000);
    QTimer::singleShot(10, [&] { wait.end(); });
    EXPECT_TRUE(wait.run());
    NestedWait early(GetParam(), 10000);
    early.end();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(early.run());
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_P(NestedWaitKinds, SpentBoundReturnsAtOnceUnlessAlreadyDone)
{
    EXPECT_FALSE(NestedWait(GetParam(), 0).until([] { return false; }, 5).run());
    EXPECT_TRUE(NestedWait(GetParam(), 0).until([] { return true; }, 5).run());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NestedWaitKinds, testing::Values(WaitKind::Serving, WaitKind::NestedLoop),
                         [](const testing::TestParamInfo<WaitKind>& kind) {
                             return kind.param == WaitKind::Serving ? "Serving" : "NestedLoop";
                         });

// What an FTP call counts on: an object released before the wait is still there when the wait ends. Outside any
// loop, as here, a nested loop would delete it.
TEST(NestedWaitServing, KeepsWhatTheCallerReleasedBefore)
{
    QPointer<QObject> released = new QObject;
    released->deleteLater();
    NestedWait(WaitKind::Serving, 50).run();
    serveEvents();
    EXPECT_FALSE(released.isNull());
    delete released.data();
}

TEST(NestedWaitServing, SlicesRunUntilTheWorkIsDoneWithTheSliceStepBetween)
{
    int slices = 0;
    int steps = 0;
    waitServingSlices(
        std::chrono::milliseconds(1), true, [&](std::chrono::milliseconds) { return ++slices == 4; }, [&] { ++steps; });
    EXPECT_EQ(slices, 4);
    EXPECT_EQ(steps, 3);
}

// How a wait that holds the window ends: on its descriptor, on its condition, or at its bound; timers are served
// throughout, in handlers that find the input held.
enum class HoldEnd { Descriptor, Condition, Bound };

struct HoldRow {
    const char* what;
    HoldEnd end;
    int boundMs;
    bool endedEarly;
};

class NestedWaitHolding : public testing::TestWithParam<HoldRow> {};

TEST_P(NestedWaitHolding, EndsOnWhatItWatchesAndServesTimersWithInputHeld)
{
    const HoldRow& row = GetParam();
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    bool condition = false;
    QTimer trigger;
    trigger.setSingleShot(true);
    QObject::connect(&trigger, &QTimer::timeout, [&] {
        if (row.end == HoldEnd::Descriptor) {
            EXPECT_EQ(::write(fds[1], "x", 1), 1);
        }
        condition = row.end == HoldEnd::Condition;
    });
    int ticks = 0;
    bool heldInEveryTick = true;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        heldInEveryTick = heldInEveryTick && inputHeld();
    });
    trigger.start(100);
    tick.start(10);
    QElapsedTimer t;
    t.start();
    const bool early = holdInputFor(std::chrono::milliseconds(row.boundMs), fds[0], [&] { return condition; });
    const qint64 ms = t.elapsed();
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(early, row.endedEarly);
    if (row.endedEarly) {
        EXPECT_GE(ms, 90);
        EXPECT_LT(ms, row.boundMs);
    } else {
        EXPECT_GE(ms, row.boundMs);
    }
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(heldInEveryTick);
    EXPECT_FALSE(inputHeld());
}

INSTANTIATE_TEST_SUITE_P(Rows, NestedWaitHolding,
                         testing::Values(HoldRow{"Descriptor", HoldEnd::Descriptor, 2000, true},
                                         HoldRow{"Condition", HoldEnd::Condition, 2000, true},
                                         HoldRow{"Bound", HoldEnd::Bound, 300, false}),
                         [](const testing::TestParamInfo<HoldRow>& r) { return std::string(r.param.what); });

// A stop signal that comes while a wait holds the window is reported once that wait is over, never inside it: the
// wait watches the signal itself and ends in order.
TEST(NestedWaitHolding, StopSignalIsReportedAfterTheWait)
{
    StopSignals stop;
    int reportedDuring = 0;
    int reported = 0;
    bool holding = false;
    QObject::connect(&stop, &StopSignals::stopAsked, [&](int) {
        ++reported;
        reportedDuring += holding ? 1 : 0;
    });
    QTimer::singleShot(50, [] { ::kill(::getpid(), SIGTERM); });
    holding = true;
    EXPECT_FALSE(holdInputFor(std::chrono::milliseconds(400)));
    holding = false;
    EXPECT_EQ(reported, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reported == 1; }, 2000));
    EXPECT_EQ(reportedDuring, 0);
    EXPECT_EQ(stop.received(), SIGTERM);
}

} // namespace
