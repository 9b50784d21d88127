#include "EventWait.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>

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

bool settleEvents(int maxTurns)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return false;
    // Two quiet turns in a row: the second sees what the first one's handlers posted.
    int quietTurns = 0;
    for (int turn = 0; turn < maxTurns; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool handled = dispatcher->processEvents(QEventLoop::AllEvents);
        quietTurns = handled ? 0 : quietTurns + 1;
        if (quietTurns == 2)
            return true;
    }
    return false;
}

bool networkIdle(const QNetworkAccessManager &network)
{
    const QList<QNetworkReply *> replies = network.findChildren<QNetworkReply *>();
    return std::all_of(replies.cbegin(), replies.cend(), [](const QNetworkReply *reply) { return reply->isFinished(); });
}

} // namespace quorvel::test
