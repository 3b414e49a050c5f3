#pragma once

// Keys put into Qt's window-system queue, as a platform plugin puts a key typed on a real display: they wait there
// for the event loop, and a wait that holds the user's input leaves them waiting. QTest hands its keys to the
// widget directly, past that queue, so it cannot tell such a wait from one that serves input.
//
// The queue's entry is Qt's platform interface (exported by QtGui for platform plugins; its header is not
// installed here): the one declaration this needs is repeated as Qt declares it.

#include <QEvent>
#include <QString>
#include <QWidget>
#include <QWindow>

class QWindowSystemInterface {
public:
    struct AsynchronousDelivery;
    template <typename Delivery>
    static bool handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                               const QString& text = QString(), bool autorepeat = false, ushort count = 1);
};

namespace jvztest {

// Queues a press and a release of key (typing text) for the window of widget, which has the focus there.
inline void queueKey(QWidget* widget, Qt::Key key, const QString& text)
{
    QWindow* window = widget->window()->windowHandle();
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window, QEvent::KeyPress, key,
                                                                                         Qt::NoModifier, text);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window, QEvent::KeyRelease,
                                                                                         key, Qt::NoModifier, text);
}

} // namespace jvztest
