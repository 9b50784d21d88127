#pragma once

#include "WakeMonitor.h"

#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <memory>

namespace quorvel {

// Going to sleep and waking: logind's PrepareForSleep(true) and (false) on the system bus, accepted from
// logind only.
class LogindWakeMonitor final : public WakeMonitor
{
    Q_OBJECT

public:
    explicit LogindWakeMonitor(QDBusConnection bus = QDBusConnection::systemBus(), QObject *parent = nullptr);

Q_SIGNALS:
    void goingToSleep();

private Q_SLOTS:
    void prepareForSleep(bool start);
};

// What an inhibitor lock holds back: sleep alone (an upload), or sleep and the idle action too (a recording).
enum class InhibitScope { sleep, sleepAndIdle };

// Keeps the computer from sleeping while the returned handle lives (logind inhibitor lock, "block" mode;
// what = "sleep", or "sleep:idle" for `sleepAndIdle`). Without a system bus the handle holds nothing.
std::shared_ptr<void> inhibitSleep(const QString &why, QDBusConnection bus = QDBusConnection::systemBus(),
                                   InhibitScope scope = InhibitScope::sleep);

} // namespace quorvel
