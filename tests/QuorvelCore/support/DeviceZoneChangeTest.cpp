// A change of the device's zone while the app runs: formatters in the device's zone and day counting
// follow it on every thread.
#include "support/DateCoding.h"
#include "support/DeviceZoneChange.h"
#include "tasks/TaskReminder.h"

#include <QtCore/QLocale>
#include <gtest/gtest.h>

#include <ctime>
#include <future>
#include <thread>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

class DeviceZoneChangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_previousZone = qgetenv("TZ");
        moveTo("Europe/Berlin");
    }

    void TearDown() override
    {
        if (m_hadZone)
            qputenv("TZ", m_previousZone);
        else
            qunsetenv("TZ");
        tzset();
        DateCoding::deviceZoneChanged();
    }

    static void moveTo(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
        DateCoding::deviceZoneChanged();
    }

    static QString deviceClock(const QDateTime &at)
    {
        return DateCoding::CldrDateFormat(u"HH:mm"_s).format(at);
    }

private:
    bool m_hadZone = false;
    QByteArray m_previousZone;
};

// 08:30 UTC on 11 March 2026 is 09:30 in Berlin and 04:30 in New York (already on summer time).
const QDateTime travelNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
const QDateTime travelReminder(QDate(2026, 3, 11), QTime(8, 30), Qt::UTC);

TEST_F(DeviceZoneChangeTest, TheBadgeReadsTheNewZonesTimeAfterTravelling)
{
    const QLocale english(u"en_US"_s);
    EXPECT_EQ(TaskReminderDisplay::timeText(travelReminder, travelNow, {}, english), u"Tomorrow 9:30 AM"_s);
    EXPECT_EQ(deviceClock(travelReminder), u"09:30"_s);

    moveTo("America/New_York");
    EXPECT_EQ(TaskReminderDisplay::timeText(travelReminder, travelNow, {}, english), u"Tomorrow 4:30 AM"_s);
    EXPECT_EQ(deviceClock(travelReminder), u"04:30"_s);
    // A formatter for a named zone was never the device's and stays as it was.
    EXPECT_EQ(DateCoding::CldrDateFormat(u"HH:mm"_s, u"en_US_POSIX"_s, u"Europe/Berlin"_s).format(travelReminder), u"09:30"_s);
}

// Each thread keeps its own formatters: one that formatted before the change drops its copy too.
TEST_F(DeviceZoneChangeTest, AWorkerThreadsFormattersFollowTheChange)
{
    std::promise<QString> before;
    std::promise<void> moved;
    std::promise<QString> after;
    std::thread worker([&] {
        before.set_value(deviceClock(travelReminder));
        moved.get_future().wait();
        after.set_value(deviceClock(travelReminder));
    });
    EXPECT_EQ(before.get_future().get(), u"09:30"_s);
    moveTo("America/New_York");
    moved.set_value();
    EXPECT_EQ(after.get_future().get(), u"04:30"_s);
    worker.join();
}

} // namespace
} // namespace quorvel
