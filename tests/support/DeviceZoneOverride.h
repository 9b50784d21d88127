#pragma once

#include "support/DeviceZoneChange.h"

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <ctime>

namespace quorvel::test {

// Puts this process in another zone (TZ) for as long as it lives; the process's own zone comes back at
// the end. Moving does not tell the date formatters: that is the monitor's or the test's business.
class DeviceZoneOverride
{
public:
    explicit DeviceZoneOverride(const char *zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_previousZone(qgetenv("TZ"))
    {
        moveTo(zone);
    }
    ~DeviceZoneOverride()
    {
        if (m_hadZone)
            qputenv("TZ", m_previousZone);
        else
            qunsetenv("TZ");
        tzset();
        DateCoding::deviceZoneChanged();
    }
    DeviceZoneOverride(const DeviceZoneOverride &) = delete;
    DeviceZoneOverride &operator=(const DeviceZoneOverride &) = delete;

    static void moveTo(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool m_hadZone;
    QByteArray m_previousZone;
};

} // namespace quorvel::test
