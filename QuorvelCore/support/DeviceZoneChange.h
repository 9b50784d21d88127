#pragma once

#include <QtCore/QByteArray>

namespace quorvel::DateCoding {

// The device's zone changed (the system setting, or TZ in a test): ICU's default zone becomes `zoneId`
// (the zone Qt reads for local time when empty), and every thread drops its device-zone formatters at
// its next use. Any thread.
void deviceZoneChanged(const QByteArray &zoneId = {});

} // namespace quorvel::DateCoding
