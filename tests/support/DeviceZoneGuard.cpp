#include "DeviceZoneGuard.h"

#include "support/DateCoding.h"
#include "support/DeviceZoneChange.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

namespace quorvel::test {

namespace {

// A winter and a summer instant in the formatters' device zone and in Qt's local time: the two agree
// while both follow the process's zone.
QString disagreement()
{
    const DateCoding::CldrDateFormat device(QStringLiteral("yyyy-MM-dd HH:mm"));
    for (const QDateTime &instant : {QDateTime(QDate(2025, 1, 15), QTime(12, 0), Qt::UTC),
                                     QDateTime(QDate(2025, 7, 15), QTime(12, 0), Qt::UTC)}) {
        const QString formatted = device.format(instant);
        const QString local = instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        if (formatted != local)
            return QStringLiteral("%1 UTC reads %2 in the formatters' device zone but %3 in the process's zone")
                .arg(instant.toString(QStringLiteral("yyyy-MM-dd HH:mm")), formatted, local);
    }
    return {};
}

class DeviceZoneListener final : public ::testing::EmptyTestEventListener
{
    // Called before the result printer's own end (listeners end in reverse order), so the failure counts.
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        const QString found = disagreement();
        if (found.isEmpty())
            return;
        ADD_FAILURE() << "the test left the device zone of the date formatters changed: " << found.toStdString();
        DateCoding::deviceZoneChanged();
    }
};

} // namespace

void installDeviceZoneGuard()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeviceZoneListener);
}

} // namespace quorvel::test
