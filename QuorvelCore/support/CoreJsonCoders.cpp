/*
 * Supplies the date strategies that services use for their JSON. Notification dates are read from
 * text but written as a number, so the two directions are not each other's inverse.
 */
#include "support/CoreJsonCoders.h"

namespace quorvel {

namespace {

QDateTime decodeNotificationDate(const Json &value)
{
    // Checked first because get_ref needs a value that already holds a string.
    if (!value.is_string())
        throw JsonDecodingError::typeMismatch(QStringLiteral("text"));
    const QString text = QString::fromStdString(value.get_ref<const std::string &>());
    // Each parser refuses the other's form, so both are needed to accept either precision.
    if (auto date = DateCoding::parseInternetDateTimeWithFraction(text))
        return *date;
    if (auto date = DateCoding::parseInternetDateTime(text))
        return *date;
    throw JsonDecodingError::corrupted(QStringLiteral("Unparseable ISO date: ") + text);
}

Json encodeNotificationDate(const QDateTime &date)
{
    return DateStrategy::referenceSeconds().encode(date);
}

} // namespace

const DateStrategy &NotificationsServiceCoders::decoderDates()
{
    static const DateStrategy strategy(QStringLiteral("notificationsIsoEitherPrecision"), encodeNotificationDate,
                                       decodeNotificationDate);
    return strategy;
}

const DateStrategy &NotificationsServiceCoders::encoderDates()
{
    return DateStrategy::referenceSeconds();
}

const DateStrategy &PendingCaptureStoreCoders::dates()
{
    return DateStrategy::internetDateTime();
}

} // namespace quorvel
