/*
 * Supplies the date strategy for backend JSON by pairing one writing and one reading function.
 */
#include "support/BackendDates.h"

#include "support/Json.h"

namespace quorvel {

namespace {

Json encodeBackendDate(const QDateTime &date)
{
    return DateCoding::formatInternetDateTimeWithFraction(date).toStdString();
}

QDateTime decodeBackendDate(const Json &value)
{
    // Checked first because get_ref throws the JSON library's own error on a non-string value.
    if (!value.is_string())
        throw JsonDecodingError::typeMismatch(QStringLiteral("a date text"));
    const QString text = QString::fromStdString(value.get_ref<const std::string &>());
    if (const std::optional<QDateTime> date = DateCoding::tryReadRowDate(text))
        return *date;
    throw JsonDecodingError::corrupted(QStringLiteral("Invalid date: ") + text);
}

} // namespace

const DateStrategy &BackendDates::strategy()
{
    // Built once on first use; the returned reference stays valid until the program exits.
    static const DateStrategy strategy(QStringLiteral("backend"), &encodeBackendDate, &decodeBackendDate);
    return strategy;
}

} // namespace quorvel
