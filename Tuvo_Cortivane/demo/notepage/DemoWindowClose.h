#pragma once

#include "ProbeFrame.h"

#include "support/Clock.h"

#include <QtCore/QString>

#include <exception>

class QQuickWindow;

namespace quorvel::EntryPageDemo {

// What a demonstration's next wait throws once a window it drives was closed (the window manager's close, the
// user's click on it); the run stops there, writes what it has and leaves the app running.
class DemoWindowClosed final : public std::exception
{
public:
    const char *what() const noexcept override { return "the demonstration window was closed"; }
};

// Makes a close of `window` stop the running demonstration. A hide by the script itself is no close.
void stopOnClose(QQuickWindow *window);
bool demoWindowWasClosed();
// The report line of a run stopped that way.
QString windowClosedLine();

// A script's report on its way out: when the script ends because its window was closed, the lines so far and
// the closed line are written as `fileName`. Declare it after the lines it writes.
class ReportOnClose
{
public:
    ReportOnClose(ProbeReport &lines, QString fileName);
    ~ReportOnClose();
    ReportOnClose(const ReportOnClose &) = delete;
    ReportOnClose &operator=(const ReportOnClose &) = delete;

private:
    ProbeReport &m_lines;
    QString m_fileName;
    int m_unwinding;
};

// The scripts' clock: waits as `inner` does and, once a demonstration window was closed, throws
// `DemoWindowClosed` from every wait, so a script stops at its next step wherever it is.
class StoppingClock final : public Clock
{
public:
    explicit StoppingClock(Clock &inner)
        : m_inner(inner)
    {
    }

    QDateTime now() const override { return m_inner.now(); }
    Duration monotonic() const override { return m_inner.monotonic(); }
    QCoro::Task<> sleep(Duration duration) override;
    std::unique_ptr<ClockTimer> singleShot(Duration delay, std::function<void()> callback) override
    {
        return m_inner.singleShot(delay, std::move(callback));
    }
    std::unique_ptr<ClockTimer> repeating(Duration interval, std::function<void()> callback) override
    {
        return m_inner.repeating(interval, std::move(callback));
    }

private:
    Clock &m_inner;
};

} // namespace quorvel::EntryPageDemo
