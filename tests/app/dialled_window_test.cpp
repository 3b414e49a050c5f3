// The window as the program assembles it while its own connect sequence dials a link that takes seconds to come
// up: the window holds the user's keys until the dial is over, as a dial always has, but its loop goes on answering
// and painting meanwhile; a key typed during the dial is taken right after it, and the link then comes up and the
// terminal is listed. Keys go through Qt's window-system queue, as a display's do.

#include "DialledWindow.h"
#include "QueuedInput.h"
#include "WindowTicks.h"
#include "platform/NestedWait.h"
#include "workspace/ui/StatusPanels.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

using namespace jvz;

namespace {

// The dialler's link, with the times its dial started and ended.
class TimedLink : public DialUpLink {
public:
    TimedLink(DialUpLink& inner, const QElapsedTimer& clock) : m_inner(inner), m_clock(clock) {}
    PppLinkResult dial(const PppLinkRequest& request) override
    {
        startedAt = m_clock.elapsed();
        PppLinkResult result = m_inner.dial(request);
        endedAt = m_clock.elapsed();
        return result;
    }
    int32_t hangUp() override { return m_inner.hangUp(); }
    int32_t state() override { return m_inner.state(); }
    QString activeEntry() const override { return m_inner.activeEntry(); }

    qint64 startedAt = -1;
    qint64 endedAt = -1;

private:
    DialUpLink& m_inner;
    const QElapsedTimer& m_clock;
};

// What the window showed and did while the dial ran, read from handlers its loop served meanwhile.
struct DuringTheDial {
    bool inputHeld = false;
    QString status;    // the status bar
    QString typed;     // the path box after a key was typed into it
    bool shot = false; // the window photographed
};

struct DialRow {
    const char* what;
    int dialSeconds;
};

class DialledWindowTest : public testing::TestWithParam<DialRow> {};

TEST_P(DialledWindowTest, SlowDialHoldsTheKeysWhileTheWindowAnswers)
{
    const DialRow& row = GetParam();
    QElapsedTimer clock;
    clock.start();
    jvztest::DialledWindow w(QStringLiteral("up-after:%1").arg(row.dialSeconds));
    TimedLink link(w.dialer, clock);
    w.dialUp = &link;
    ASSERT_NO_FATAL_FAILURE(w.start(0));
    const MainWindowControls& ui = w.window->controls();
    QLineEdit* path = ui.combo5->lineEdit();
    ASSERT_NE(path, nullptr);
    struct {
        qint64 at = -1;
    } typedAt; // when the key typed changed the path box
    QObject::connect(path, &QLineEdit::textEdited, [&] {
        if (typedAt.at < 0)
            typedAt.at = clock.elapsed();
    });
    jvztest::focus(ui.listView2);

    DuringTheDial seen;
    const QString shot = jvztest::binDir() + QStringLiteral("/../screenshots/dialled_window_during_the_dial.png");
    QDir().mkpath(QFileInfo(shot).absolutePath());
    std::optional<jvztest::WindowTicks> ticks;
    qint64 queuedAt = -1;
    QTimer::singleShot(600, [&] {
        queuedAt = clock.elapsed();
        seen.inputHeld = inputHeld();
        seen.status = w.window->statusBars().StatusPanelText(StatusPanel::LinkState);
        path->setFocus();
        path->clear();
        jvztest::queueKey(path, Qt::Key_X, QStringLiteral("x"));
        seen.shot = w.window->grab().save(shot);
        ticks->forgetLastTick(); // the photograph's own time is not the window's
    });
    QTimer::singleShot(1200, [&] { seen.typed = path->text(); });
    // The terminal calls once the link is up.
    QTimer call;
    QObject::connect(&call, &QTimer::timeout, [&] {
        if (link.endedAt >= 0) {
            call.stop();
            w.peer.start(jvztest::kDialledProgram, w.sessionPort, jvztest::kDialledTerminal);
        }
    });
    call.start(5);
    // F4 and the key held back are taken in the running loop, as the program's own loop takes them.
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer taken;
    QObject::connect(&taken, &QTimer::timeout, [&] {
        if (typedAt.at >= 0)
            loop.quit();
    });
    taken.start(5);
    bound.start(row.dialSeconds * 1000 + 10000);
    ticks.emplace();
    jvztest::queueKey(ui.listView2, Qt::Key_F4);
    loop.exec();
    ticks->stop();
    EXPECT_EQ(path->text(), QStringLiteral("x")) << "the key held back was lost";
    ASSERT_TRUE(QTest::qWaitFor([&] { return jvztest::rowsOf(ui.listView2).contains(QStringLiteral("DIAG.DIA")); },
                                jvztest::kDialledBoundMs))
        << w.peer.failure().toStdString() << " " << w.window->traceBox().text().toStdString();

    const qint64 gap = ticks->longestGap();
    std::printf("[ figure ] %s: the dial took %lld ms; the key typed %lld ms into it was taken %lld ms after its end; "
                "%zu ticks, longest gap %lld ms (%lld ms raw)\n",
                row.what, static_cast<long long>(link.endedAt - link.startedAt),
                static_cast<long long>(queuedAt - link.startedAt), static_cast<long long>(typedAt.at - link.endedAt),
                ticks->ticks(), static_cast<long long>(gap), static_cast<long long>(ticks->longestRawGap()));
    ASSERT_GE(link.endedAt, 0) << "no dial";
    EXPECT_GE(link.endedAt - link.startedAt, row.dialSeconds * 1000 - 100) << "the dial ended before the link was up";
    ASSERT_GE(typedAt.at, 0) << "the key held back was never taken";
    EXPECT_GE(typedAt.at, link.endedAt) << "a key reached the window during the dial";
    EXPECT_LT(typedAt.at - link.endedAt, jvztest::timeBoundMs(50)) << "the key waited past the dial's end";
    EXPECT_LT(gap, jvztest::timeBoundMs(50)) << "the window's loop went unserved during the dial";
    EXPECT_TRUE(seen.inputHeld);
    EXPECT_EQ(seen.typed, QString()) << "a key reached the window during the dial";
    EXPECT_TRUE(seen.status.startsWith(QStringLiteral("PPP: dialling"))) << seen.status.toStdString();
    EXPECT_TRUE(seen.shot);
}

INSTANTIATE_TEST_SUITE_P(Rows, DialledWindowTest,
                         testing::Values(DialRow{"DialOfTwoSeconds", 2}, DialRow{"DialOfTenSeconds", 10}),
                         [](const testing::TestParamInfo<DialRow>& r) { return std::string(r.param.what); });

} // namespace
