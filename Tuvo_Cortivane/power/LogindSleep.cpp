#include "LogindSleep.h"

#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusUnixFileDescriptor>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString login1Service = u"org.freedesktop.login1"_s;
const QString login1Path = u"/org/freedesktop/login1"_s;
const QString login1Manager = u"org.freedesktop.login1.Manager"_s;

} // namespace

LogindWakeMonitor::LogindWakeMonitor(QDBusConnection bus, QObject *parent)
    : WakeMonitor(parent)
{
    bus.connect(login1Service, login1Path, login1Manager, u"PrepareForSleep"_s, this,
                                         SLOT(prepareForSleep(bool)));
}

void LogindWakeMonitor::prepareForSleep(bool start)
{
    if (start)
        Q_EMIT goingToSleep();
    else
        Q_EMIT woke();
}

std::shared_ptr<void> inhibitSleep(const QString &why, QDBusConnection bus, InhibitScope scope)
{
    struct Inhibition
    {
        QDBusUnixFileDescriptor lock; // closing it ends the inhibition
    };
    auto inhibition = std::make_shared<Inhibition>();
    if (!bus.isConnected())
        return inhibition;
    QDBusMessage call = QDBusMessage::createMethodCall(login1Service, login1Path, login1Manager, u"Inhibit"_s);
    const QString what = scope == InhibitScope::sleepAndIdle ? u"sleep:idle"_s : u"sleep"_s;
    call << what << u"Tuvo Cortivane"_s << why << u"block"_s;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    const std::weak_ptr<Inhibition> weak = inhibition;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [weak](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
        // A handle released before the answer came lets the descriptor close at once.
        if (const std::shared_ptr<Inhibition> held = weak.lock(); held && reply.isValid())
            held->lock = reply.value();
    });
    return inhibition;
}

} // namespace quorvel
