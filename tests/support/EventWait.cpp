#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

namespace quorvel::test {

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    // Checked before the loop turns: a turn could post events that make a true condition false again.
    if (condition())
        return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    // Wakes a wait that no event ends, so a condition outside the loop is looked at every 10 ms.
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    look.setInterval(10);
    look.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (condition())
            return true;
    } while (!deadline.hasExpired());
    return condition();
}

} // namespace quorvel::test
