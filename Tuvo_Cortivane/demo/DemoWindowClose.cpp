#include "DemoWindowClose.h"

#include <QtCore/QEvent>
#include <QtQuick/QQuickWindow>

namespace quorvel::EntryPageDemo {

namespace {

bool &closed()
{
    static bool value = false;
    return value;
}

// Sees the close a window gets from the window manager (or a click on its close button) before it hides.
class CloseWatch final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            closed() = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void stopOnClose(QQuickWindow *window)
{
    if (window)
        window->installEventFilter(new CloseWatch(window));
}

bool demoWindowWasClosed()
{
    return closed();
}

QString windowClosedLine()
{
    return QStringLiteral("FAILED — the demo window was closed; the run stopped here");
}

QCoro::Task<> StoppingClock::sleep(Duration duration)
{
    if (closed())
        throw DemoWindowClosed();
    co_await m_inner.sleep(duration);
    if (closed())
        throw DemoWindowClosed();
}

} // namespace quorvel::EntryPageDemo
