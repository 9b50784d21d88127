// The notification schedule's file: loading never fails, and every request it keeps writes back and
// reads again to the same value.

#include "FuzzSupport.h"
#include "notifications/NotificationSchedule.h"
#include "support/JsonDecodingError.h"

#include <QtCore/QFile>
#include <QtCore/QTimeZone>

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::scratchFolder() + QStringLiteral("/scheduled-notifications.json");
    // The scratch folder lasts as long as the process, so a .damaged file left by an earlier input
    // would still be there for this one.
    QFile::remove(path + QStringLiteral(".damaged"));
    fuzz::writeFile(path, fuzz::bytes(data, size));
    const NotificationSchedule schedule(path);
    for (const NotificationRequest &request : schedule.requests()) {
        // Goes through the dumped text, not just the Json value, so number and string formatting
        // are part of the round trip.
        const Json written = parseJson(QByteArray::fromStdString(NotificationSchedule::toJson(request).dump()));
        FUZZ_CHECK(NotificationSchedule::requestFromJson(written) == request);
    }
    const QDateTime now(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    // Berlin has daylight saving and is an hour ahead at this moment: 09:00 UTC is 10:00 there.
    for (const QTimeZone &zone : {QTimeZone::utc(), QTimeZone(QByteArrayLiteral("Europe/Berlin"))}) {
        (void)schedule.due(now, zone);
        // No next time is a valid answer, but one equal to now is not.
        if (const std::optional<QDateTime> next = schedule.earliestAfter(now, zone))
            FUZZ_CHECK(*next > now);
    }
    return 0;
}
