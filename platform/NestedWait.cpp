#include "platform/NestedWait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <poll.h>

namespace jvz {

namespace {

// The longest the window goes unserved in a wait that holds input: well inside the 50 ms a window may take.
constexpr std::chrono::milliseconds kHoldSlice{5};

thread_local int t_inputHolds = 0;

// What a wait serves: everything it is asked to, but the user's input while a hold runs on this thread.
QEventLoop::ProcessEventsFlags served(QEventLoop::ProcessEventsFlags flags)
{
    return t_inputHolds > 0 ? flags | QEventLoop::ExcludeUserInputEvents : flags;
}

// One hold on this thread, from its start to its end. The outermost one's end wakes the thread's dispatcher:
// the keys and clicks it left in the window-system queue are taken in the loop's next pass. Qt's default
// (GLib) dispatcher looks at that queue only after a wake-up, which the queued input's own wake-up was, and
// the hold's passes spent it; without this one, the input would wait for whatever wakes the loop next.
class Hold {
public:
    Hold() { ++t_inputHolds; }
    ~Hold()
    {
        if (--t_inputHolds > 0)
            return;
        if (QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher())
            dispatcher->wakeUp();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

} // namespace

void serveEvents()
{
    QCoreApplication::processEvents(served(QEventLoop::AllEvents));
}

bool inputHeld()
{
    return t_inputHolds > 0;
}

bool holdInputFor(std::chrono::milliseconds total, int wakeFd, const std::function<bool()>& done)
{
    const bool serve = QCoreApplication::instance() && QThread::currentThread()->eventDispatcher();
    const Hold hold;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (done && done())
            return true;
        const qint64 left = total.count() - clock.elapsed();
        if (left <= 0)
            return false;
        const int slice = static_cast<int>(std::min<qint64>(left, kHoldSlice.count()));
        pollfd p{wakeFd, POLLIN, 0};
        if (::poll(&p, wakeFd >= 0 ? 1 : 0, slice) > 0)
            return true;
        if (serve)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void waitServingSlices(std::chrono::milliseconds slice, bool serve,
                       const std::function<bool(std::chrono::milliseconds)>& sleepSlice,
                       const std::function<void()>& eachSlice)
{
    serve = serve && QCoreApplication::instance() && QThread::currentThread()->eventDispatcher();
    while (!sleepSlice(slice)) {
        if (serve)
            serveEvents();
        if (eachSlice)
            eachSlice();
    }
}

NestedWait::NestedWait(WaitKind kind, int boundMs) : m_kind(kind), m_boundMs(boundMs)
{
    m_bound.setSingleShot(true);
    QObject::connect(&m_bound, &QTimer::timeout, &m_context, [this] {
        m_timedOut = true;
        end();
    });
    QObject::connect(&m_poll, &QTimer::timeout, &m_context, [this] {
        if (m_done && m_done())
            end();
    });
}

NestedWait::~NestedWait() = default;

NestedWait& NestedWait::precise()
{
    m_bound.setTimerType(Qt::PreciseTimer);
    return *this;
}

NestedWait& NestedWait::until(std::function<bool()> done, int pollMs)
{
    m_done = std::move(done);
    m_poll.setInterval(pollMs);
    return *this;
}

bool NestedWait::run()
{
    if (m_ended || (m_done && m_done()))
        return true;
    if (m_boundMs == 0)
        return false; // spent already: not one pass
    if (m_boundMs >= 0)
        m_bound.start(m_boundMs);
    if (m_done)
        m_poll.start();
    if (m_kind == WaitKind::NestedLoop) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec(served(QEventLoop::AllEvents));
        m_loop = nullptr;
    } else {
        while (!m_ended)
            QCoreApplication::processEvents(served(QEventLoop::WaitForMoreEvents));
    }
    m_bound.stop();
    m_poll.stop();
    return !m_timedOut;
}

void NestedWait::end()
{
    m_ended = true;
    if (m_loop)
        m_loop->quit();
}

} // namespace jvz
