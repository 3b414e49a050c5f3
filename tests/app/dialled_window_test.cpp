// The window as the program assembles it while its own connect sequence dials a link that takes seconds to come
// up: the window holds the user's keys until the dial is over, as a dial always has, but its loop goes on answering
// and painting meanwhile; the link then comes up and the terminal is listed.

#include "DialledWindow.h"
#include "QueuedInput.h"
#include "WindowTicks.h"
#include "platform/NestedWait.h"
#include "workspace/ui/StatusPanels.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

using namespace jvz;

namespace {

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
    jvztest::DialledWindow w(QStringLiteral("up-after:%1").arg(row.dialSeconds));
    ASSERT_NO_FATAL_FAILURE(w.start(0));
    const MainWindowControls& ui = w.window->controls();
    QLineEdit* path = ui.combo5->lineEdit();
    ASSERT_NE(path, nullptr);
    jvztest::focus(ui.listView2);

    DuringTheDial seen;
    const QString shot = jvztest::binDir() + QStringLiteral("/../screenshots/dialled_window_during_the_dial.png");
    QDir().mkpath(QFileInfo(shot).absolutePath());
    std::optional<jvztest::WindowTicks> ticks;
    QTimer::singleShot(600, [&] {
        seen.inputHeld = inputHeld();
        seen.status = w.window->statusBars().StatusPanelText(StatusPanel::LinkState);
        path->setFocus();
        path->clear();
        jvztest::queueKey(path, Qt::Key_X, QStringLiteral("x"));
        seen.shot = w.window->grab().save(shot);
        ticks->forgetLastTick(); // the photograph's own time is not the window's
    });
    QTimer::singleShot(1200, [&] { seen.typed = path->text(); });
    ticks.emplace();
    jvztest::press(Qt::Key_F4);
    const qint64 dialled = ticks->elapsed();
    ticks->stop();
    w.peer.start(jvztest::kDialledProgram, w.sessionPort, jvztest::kDialledTerminal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return path->text() == QLatin1String("x"); }, 2000))
        << "the key held back was lost: " << path->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return jvztest::rowsOf(ui.listView2).contains(QStringLiteral("DIAG.DIA")); },
                                jvztest::kDialledBoundMs))
        << w.peer.failure().toStdString() << " " << w.window->traceBox().text().toStdString();

    const qint64 gap = ticks->longestGap();
    std::printf("[ figure ] %s: F4 returned after %lld ms; %zu ticks, longest gap %lld ms (%lld ms raw)\n", row.what,
                static_cast<long long>(dialled), ticks->ticks(), static_cast<long long>(gap),
                static_cast<long long>(ticks->longestRawGap()));
    EXPECT_GE(dialled, row.dialSeconds * 1000 - 100) << "F4 returned before the link was up";
    EXPECT_LT(gap, jvztest::timeBoundMs(50)) << "the window's loop went unserved during the dial";
    EXPECT_TRUE(seen.inputHeld);
    EXPECT_EQ(seen.typed, QString()) << "a key reached the window during the dial";
    EXPECT_TRUE(seen.status.startsWith(QStringLiteral("PPP: dialling"))) << seen.status.toStdString();
    EXPECT_TRUE(seen.shot);
}

INSTANTIATE_TEST_SUITE_P(Rows, DialledWindowTest, testing::Values(DialRow{"DialOfTwoSeconds", 2}),
                         [](const testing::TestParamInfo<DialRow>& r) { return std::string(r.param.what); });

} // namespace
