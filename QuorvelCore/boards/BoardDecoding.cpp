#include "boards/BoardDecoding.h"

#include "support/DateCoding.h"

namespace quorvel::BoardDecoding {

namespace {

QDateTime decodeBoardDate(const Json &value)
{
    if (!value.is_string())
        throw JsonDecodingError::typeMismatch(QStringLiteral("text"));
    const QString text = QString::fromStdString(value.get_ref<const std::string &>());
    if (auto date = DateCoding::parseInternetDateTimeWithFraction(text))
        return *date;
    if (auto date = DateCoding::parseInternetDateTime(text))
        return *date;
    if (auto date = DateCoding::parseDay(text))
        return *date;
    throw JsonDecodingError::corrupted(QStringLiteral("Unrecognised date format: ") + text);
}

Json encodeBoardDate(const QDateTime &date)
{
    return DateCoding::formatInternetDateTime(date).toStdString();
}

} // namespace

const DateStrategy &dates()
{
    static const DateStrategy strategy(QStringLiteral("board"), &encodeBoardDate, &decodeBoardDate);
    return strategy;
}

JsonOptions makeDecoder()
{
    return JsonOptions::withDates(dates());
}

} // namespace quorvel::BoardDecoding
