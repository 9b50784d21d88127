/*
 * Puts one question to the StatusNotifierWatcher over D-Bus before Qt makes its own blocking look
 * at the tray. A single instance for the process is made either by askAhead, which sends the
 * question from a pool thread and hands the pending call to the UI thread, or by shared, which
 * sends it from the caller's thread. Both send the same message, and trayAvailable reads the state
 * that follows from it.
 */
#include "TrayHostAnswer.h"

#include "support/Clock.h"
#include "support/Logger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>
#include <QtWidgets/QSystemTrayIcon>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// What Qt reads first of the watcher.
QDBusMessage hostQuestion()
{
    QDBusMessage get = QDBusMessage::createMethodCall(u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s,
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << u"org.kde.StatusNotifierWatcher"_s << u"IsStatusNotifierHostRegistered"_s;
    return get;
}

TrayHostAnswer *sharedAnswer = nullptr;

} // namespace

TrayHostAnswer::TrayHostAnswer(Clock &clock, QObject *parent)
    : BusServiceAnswer(clock, bound, parent)
{
    connect(this, &BusServiceAnswer::known, this, [this] {
        if (state() == State::silent)
            Logger(u"Tray"_s).info(u"🧭", u"The desktop's tray did not answer; Tuvo goes on without a tray icon"_s);
    });
}

TrayHostAnswer &TrayHostAnswer::shared()
{
    if (!sharedAnswer) {
        sharedAnswer = new TrayHostAnswer(Clock::system(), QCoreApplication::instance());
        sharedAnswer->ask(QDBusConnection::sessionBus());
    }
    return *sharedAnswer;
}

void TrayHostAnswer::askAhead()
{
    // Whichever of askAhead and shared runs first makes the instance; the other finds it and sends
    // nothing.
    if (sharedAnswer)
        return;
    sharedAnswer = new TrayHostAnswer(Clock::system(), QCoreApplication::instance());
    QPointer<TrayHostAnswer> answer = sharedAnswer;
    // The global pool is waited for as the application ends, so no question outlives it.
    QThreadPool::globalInstance()->start([answer] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QDBusPendingCall pending = bus.isConnected() ? bus.asyncCall(hostQuestion())
                                                           : QDBusPendingCall::fromCompletedCall(QDBusMessage());
        // The queued call runs on the answer's own thread, where the pointer is looked at again:
        // the object may have gone in between.
        QMetaObject::invokeMethod(
            answer.data(), [answer, pending] { if (answer) answer->follow(pending); }, Qt::QueuedConnection);
    });
}

void TrayHostAnswer::ask(QDBusConnection bus)
{
    BusServiceAnswer::ask(std::move(bus), hostQuestion());
}

bool TrayHostAnswer::trayAvailable() const
{
    // The order of the tests matters: in any state but answered, the short circuit keeps Qt's
    // blocking call from being made.
    return state() == State::answered && QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace quorvel
