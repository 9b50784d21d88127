#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <mutex>
#include <optional>

namespace quorvel {

// How many application-hang reports one launch may send: at most `maxPerLaunch`, each at least
// `minimumInterval` seconds after the last one sent. Other reports always pass. Callable from any
// thread (the crash client's watchdog asks from its own).
class AppHangBudget
{
public:
    AppHangBudget(int maxPerLaunch, double minimumInterval);

    // True for no type and for every type other than "App Hanging" or "App Hang …". An
    // application-hang report that passes is counted.
    bool shouldSend(const std::optional<QString> &eventType, const QDateTime &now);

    static bool isAppHangType(const QString &eventType);

    const int maxPerLaunch;
    const double minimumInterval;

private:
    std::mutex m_lock;
    int m_sent = 0;
    std::optional<QDateTime> m_lastSent;
};

} // namespace quorvel
