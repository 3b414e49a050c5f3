// How long the window's event loop goes unanswered on its busiest roads (a timing program, not a test). The window
// is the one the program assembles, offscreen, with its own connect sequence: the machine's ports scanned through
// the program folder's libYeldrin.so, the link dialled through the stand-in pppd (tests/support/standin), the
// terminal played on loopback (FTP on 127.0.0.52 port 21, the session peer calling from there). A 5 ms timer of the
// window's thread ticks from the user's key to the end of what it started; the figure is its worst lateness (the
// longest gap between two ticks less the 5 ms), the largest over the rounds, with the median beside it.
//
//     ninja -C build jvz_window_latency_bench
//     unshare -n bash -c 'ip link set lo up; build/bench/jvz_window_latency_bench'
//         [--gtest_filter='WindowLatency.Connect*'] with JVZ_BENCH_ROUNDS=3 (rounds per situation) and
//         JVZ_BENCH_DIAL_S=10 (how long the slow dial takes)
//
// Root is needed for port 21. Each situation builds a fresh window. The machine's tty count is printed: the connect
// scans every tty of the machine.

#include "../tests/app/DialledWindow.h"
#include "../tests/app/WindowTicks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

using namespace jvz;
using jvztest::focus;
using jvztest::press;
using jvztest::rowsOf;

namespace {

constexpr int kTickMs = 5;

int envNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// The window thread's 5 ms timer: the gaps between its ticks, from start() to stop(). A gap the machine caused (the
// processor ran nothing of this process, other work on a shared host) is reported apart: a thread on the same
// processor wakes every 2 ms, and its own silences are what the machine took (tests/app/WindowTicks.h).
class Lateness {
public:
    Lateness()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_gaps.emplace_back(m_last, now);
            m_last = now;
        });
    }
    void start()
    {
        m_last = m_clock.elapsed();
        m_gaps.clear();
        m_timer.start(kTickMs);
    }
    // The worst lateness in ms (the machine's silences taken off), and the time since start().
    std::pair<qint64, qint64> stop()
    {
        m_timer.stop();
        const qint64 end = m_clock.elapsed();
        m_gaps.emplace_back(m_last, end);
        qint64 raw = 0;
        qint64 longest = 0;
        qint64 at = 0;
        for (const auto& [from, to] : m_gaps) {
            raw = std::max(raw, to - from);
            const qint64 gap = to - from - m_machine.longestSilence(from, to);
            if (gap > longest) {
                longest = gap;
                at = from;
            }
        }
        const qint64 started = m_gaps.front().first;
        if (std::getenv("JVZ_BENCH_VERBOSE"))
            std::printf("  round: worst gap %lld ms (%lld ms raw) from %lld ms\n", static_cast<long long>(longest),
                        static_cast<long long>(raw), static_cast<long long>(at - started));
        m_rawLateness = std::max<qint64>(0, raw - kTickMs);
        return {std::max<qint64>(0, longest - kTickMs), end - started};
    }
    // The worst lateness of the last round as the timer saw it, the machine's silences included.
    qint64 rawLateness() const { return m_rawLateness; }

private:
    static QElapsedTimer started()
    {
        QElapsedTimer t;
        t.start();
        return t;
    }

    QElapsedTimer m_clock = started();
    jvztest::MachineWakeups m_machine{m_clock};
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_rawLateness = 0;
    std::vector<std::pair<qint64, qint64>> m_gaps;
};

std::size_t ttyCount()
{
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/sys/class/tty", ec);
         it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

void report(const char* situation, std::vector<qint64> late, std::vector<qint64> took, std::vector<qint64> raw)
{
    std::sort(raw.begin(), raw.end());
    std::sort(late.begin(), late.end());
    std::sort(took.begin(), took.end());
    std::printf("[ figure ] %s: worst lateness %lld ms (median of %zu rounds %lld ms); took %lld ms (median); "
                "%zu ttys; with the machine's own silences %lld ms\n",
                situation, static_cast<long long>(late.back()), late.size(),
                static_cast<long long>(late[late.size() / 2]), static_cast<long long>(took[took.size() / 2]),
                ttyCount(), static_cast<long long>(raw.back()));
    std::fflush(stdout);
}

int rounds()
{
    return envNumber("JVZ_BENCH_ROUNDS", 3);
}

// F4 to the terminal list shown: the port scans, a dial the stand-in answers at once, the session, the FTP login
// and the first listing.
TEST(WindowLatency, Connect)
{
    std::vector<qint64> late, took, raw;
    for (int r = 0; r < rounds(); ++r) {
        jvztest::DialledWindow w(QStringLiteral("up"));
        ASSERT_NO_FATAL_FAILURE(w.start(0));
        Lateness l;
        l.start();
        ASSERT_NO_FATAL_FAILURE(w.connect());
        const auto [lateMs, tookMs] = l.stop();
        late.push_back(lateMs);
        took.push_back(tookMs);
        raw.push_back(l.rawLateness());
    }
    report("connect", late, took, raw);
}

// The same with a link that comes up only after JVZ_BENCH_DIAL_S seconds.
TEST(WindowLatency, ConnectWithASlowDial)
{
    const int seconds = envNumber("JVZ_BENCH_DIAL_S", 10);
    std::vector<qint64> late, took, raw;
    for (int r = 0; r < 1; ++r) {
        jvztest::DialledWindow w(QStringLiteral("up-after:%1").arg(seconds));
        ASSERT_NO_FATAL_FAILURE(w.start(0));
        Lateness l;
        l.start();
        ASSERT_NO_FATAL_FAILURE(w.connect());
        const auto [lateMs, tookMs] = l.stop();
        late.push_back(lateMs);
        took.push_back(tookMs);
        raw.push_back(l.rawLateness());
    }
    report(qPrintable(QStringLiteral("connect with a dial of %1 s").arg(seconds)), late, took, raw);
}

// A folder of 100,000 files typed into the path box: until the list holds them all.
TEST(WindowLatency, HundredThousandLocalFiles)
{
    constexpr int kFiles = 100000;
    const QString folder = QDir::tempPath() + QStringLiteral("/jvz_latency_bench_100k");
    if (QDir(folder).entryList(QDir::Files).size() != kFiles) {
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray path =
                QFile::encodeName(folder + QStringLiteral("/file%1.M40").arg(i, 6, 10, QLatin1Char('0')));
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
    std::vector<qint64> late, took, raw;
    for (int r = 0; r < rounds(); ++r) {
        jvztest::DialledWindow w(QStringLiteral("up"));
        ASSERT_NO_FATAL_FAILURE(w.start(0));
        const MainWindowControls& ui = w.window->controls();
        focus(ui.combo5);
        ui.combo5->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), folder);
        Lateness l;
        l.start();
        press(Qt::Key_Return);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return ui.listView1->model()->rowCount() == kFiles; }, jvztest::kDialledBoundMs));
        const auto [lateMs, tookMs] = l.stop();
        late.push_back(lateMs);
        took.push_back(tookMs);
        raw.push_back(l.rawLateness());
    }
    report("100,000 local files listed", late, took, raw);
}

// F2 on a catalogue list of 200 files: until every file is on the terminal and the window idle again.
TEST(WindowLatency, DownloadOfTwoHundredFiles)
{
    constexpr int kFiles = 200;
    std::vector<qint64> late, took, raw;
    for (int r = 0; r < rounds(); ++r) {
        jvztest::DialledWindow w(QStringLiteral("up"));
        ASSERT_NO_FATAL_FAILURE(w.start(0));
        ASSERT_NO_FATAL_FAILURE(w.connect());
        const QString folder = QString::fromStdString(jvztest::makeScratchDir("download200")) + u'/';
        QByteArray list = "-eSWAP\r\n";
        for (int i = 0; i < kFiles; ++i) {
            const QString name = QStringLiteral("APP%1.SGN").arg(i, 3, 10, QLatin1Char('0'));
            jvztest::writeFileBytes((folder + name).toStdString(), std::string(2048, char('a' + i % 26)));
            list += name.toLatin1() + "\r\n";
        }
        jvztest::writeFileBytes((folder + QStringLiteral("LOAD.M40")).toStdString(), list.toStdString());
        const MainWindowControls& ui = w.window->controls();
        w.window->localExplorer()->GoToTypedPath(folder);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowsOf(ui.listView1).contains(QStringLiteral("LOAD.M40")); },
                                    jvztest::kDialledBoundMs));
        focus(ui.listView1);
        jvztest::goToRow(ui.listView1, QStringLiteral("LOAD.M40"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return ui.action(Command::Download)->isEnabled(); }, jvztest::kDialledBoundMs));
        Lateness l;
        l.start();
        press(Qt::Key_F2);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !w.window->commands().isBusy() &&
                       w.ftp->readLocal(QStringLiteral("\\SWAP\\APP199.SGN")).size() == 2048;
            },
            jvztest::kDialledBoundMs));
        const auto [lateMs, tookMs] = l.stop();
        late.push_back(lateMs);
        took.push_back(tookMs);
        raw.push_back(l.rawLateness());
    }
    report("download of 200 files", late, took, raw);
}

// F5 on a terminal list of 2,000 files: until the list is read again and the window idle.
TEST(WindowLatency, RefreshOfTwoThousandTerminalFiles)
{
    constexpr int kFiles = 2000;
    std::vector<qint64> late, took, raw;
    for (int r = 0; r < rounds(); ++r) {
        jvztest::DialledWindow w(QStringLiteral("up"));
        ASSERT_NO_FATAL_FAILURE(w.start(kFiles));
        ASSERT_NO_FATAL_FAILURE(w.connect());
        QTreeView* list = w.window->controls().listView2;
        ASSERT_GE(list->model()->rowCount(), kFiles);
        ASSERT_TRUE(w.ftp->putLocal(QStringLiteral("\\SWAP\\NEW.SGN"), "n"));
        focus(list);
        Lateness l;
        l.start();
        press(Qt::Key_F5);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return rowsOf(list).contains(QStringLiteral("NEW.SGN")) && !w.window->commands().isBusy(); },
            jvztest::kDialledBoundMs))
            << w.peer.failure().toStdString();
        const auto [lateMs, tookMs] = l.stop();
        late.push_back(lateMs);
        took.push_back(tookMs);
        raw.push_back(l.rawLateness());
    }
    report("refresh of 2,000 terminal files", late, took, raw);
}

} // namespace
