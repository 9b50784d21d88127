#pragma once

#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <memory>

namespace quorvel {

// Keeps this computer from sleeping or idling away while one Claude Code job runs: a logind inhibitor
// ("sleep:idle") whose descriptor is closed at release or teardown, whichever comes first.
class PowerAssertion
{
public:
    static inline const QString jobReason = QStringLiteral("Tuvo is running a Claude Code job");

    explicit PowerAssertion(const QString &reason, QDBusConnection bus = QDBusConnection::systemBus());
    ~PowerAssertion();
    PowerAssertion(const PowerAssertion &) = delete;
    PowerAssertion &operator=(const PowerAssertion &) = delete;

    // Later calls do nothing.
    void release();
    bool isHeld() const { return m_inhibition != nullptr; }

private:
    std::shared_ptr<void> m_inhibition;
};

} // namespace quorvel
