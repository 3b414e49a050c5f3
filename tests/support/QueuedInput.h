#pragma once

// Keys and clicks put into Qt's window-system queue, as a platform plugin puts those a user makes on a real display:
// they wait there for the event loop, and a wait that holds the user's input leaves them waiting. QTest hands its
// keys and clicks to the widget directly, past that queue, so it cannot tell such a wait from one that serves input.
// The queue's entry is Qt's platform interface (Qt6::GuiPrivate, Debian's qt6-base-private-dev).

#include <QEvent>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace jvztest {

// Queues a press and a release of key (typing text, with the modifiers held) for the window of widget, which has
// the focus there.
inline void queueKey(QWidget* widget, Qt::Key key, const QString& text = QString(),
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* window = widget->window()->windowHandle();
    using Queue = QWindowSystemInterface;
    Queue::handleKeyEvent<Queue::AsynchronousDelivery>(window, QEvent::KeyPress, key, modifiers, text);
    Queue::handleKeyEvent<Queue::AsynchronousDelivery>(window, QEvent::KeyRelease, key, modifiers, text);
}

// Queues a press and a release of the left button at a point of widget (its centre when none is given), with the
// window's local position and the screen's, as the platform reports a click.
inline void queueClick(QWidget* widget, QPoint at = QPoint(-1, -1))
{
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    const QPointF local = widget->mapTo(top, at);
    const QPointF global = widget->mapToGlobal(at);
    using Queue = QWindowSystemInterface;
    Queue::handleMouseEvent<Queue::AsynchronousDelivery>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                         QEvent::MouseButtonPress);
    Queue::handleMouseEvent<Queue::AsynchronousDelivery>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                         QEvent::MouseButtonRelease);
}

// Queues two clicks at the same point, which the application takes as a double click.
inline void queueDoubleClick(QWidget* widget, QPoint at = QPoint(-1, -1))
{
    queueClick(widget, at);
    queueClick(widget, at);
}

// Queues the window manager's close of widget's window: its title bar's close box.
inline void queueCloseBox(QWidget* widget)
{
    using Queue = QWindowSystemInterface;
    Queue::handleCloseEvent<Queue::AsynchronousDelivery>(widget->window()->windowHandle());
}

} // namespace jvztest
