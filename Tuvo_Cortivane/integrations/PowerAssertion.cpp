/*
 * Takes the inhibition on construction and drops it by resetting the handle, which a second
 * release() finds already empty.
 */
#include "PowerAssertion.h"

#include "LogindSleep.h"

namespace quorvel {

PowerAssertion::PowerAssertion(const QString &reason, QDBusConnection bus)
    : m_inhibition(inhibitSleep(reason, std::move(bus), InhibitScope::sleepAndIdle))
{
}

PowerAssertion::~PowerAssertion()
{
    release();
}

void PowerAssertion::release()
{
    m_inhibition.reset();
}

} // namespace quorvel
