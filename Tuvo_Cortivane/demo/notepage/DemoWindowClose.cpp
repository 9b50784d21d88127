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

ReportOnClose::ReportOnClose(ProbeReport &lines, QString fileName)
    : m_lines(lines)
    , m_fileName(std::move(fileName))
    , m_unwinding(std::uncaught_exceptions())
{
}

ReportOnClose::~ReportOnClose()
{
    // Only on the way out of a stop: a script that ends on its own writes its own report.
    if (std::uncaught_exceptions() <= m_unwinding || !closed())
        return;
    m_lines.log(windowClosedLine());
    writeProbeReport(m_lines.lines(), m_fileName);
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
