#pragma once

#include "support/JsonDecodingError.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>

QT_FORWARD_DECLARE_CLASS(QLocale)

namespace quorvel {

class Clock;

// Dates travel in several fixed forms; each coder names the form it uses and nothing guesses.
namespace DateCoding {

// 2001-01-01T00:00:00Z as Unix seconds: the epoch of the reference-seconds form.
inline constexpr qint64 referenceDateUnixSeconds = 978307200;

// Internet date-time (RFC 3339 profile of ISO 8601): "2025-03-01T10:00:00Z".
// Writing: UTC, whole seconds (fractions dropped), "Z".
QString formatInternetDateTime(const QDateTime &date);
// Writing with three fractional digits: "2025-03-01T10:00:00.123Z".
QString formatInternetDateTimeWithFraction(const QDateTime &date);
// Reading without fractional seconds: a text with a fraction does not read. Zone "Z", "+hh:mm" or "+hhmm".
std::optional<QDateTime> parseInternetDateTime(QStringView text);
// Reading with fractional seconds (one or more digits, kept to the millisecond): a text without one does not read.
std::optional<QDateTime> parseInternetDateTimeWithFraction(QStringView text);

// Seconds since the reference date, as a JSON number writes it (fractions kept to the millisecond).
double toReferenceSeconds(const QDateTime &date);
QDateTime fromReferenceSeconds(double seconds);

// A Unicode (CLDR) date pattern read and written through ICU, strictly: the whole text must match.
// An empty zone id means the device's zone; otherwise an ICU/Olson id ("UTC", "GMT", "Europe/Paris").
class CldrDateFormat
{
public:
    explicit CldrDateFormat(QString pattern, QString locale = QStringLiteral("en_US_POSIX"), QString zoneId = {});

    std::optional<QDateTime> parse(QStringView text) const;
    QString format(const QDateTime &date) const;

    const QString &pattern() const { return m_pattern; }

    // The locale's own pattern for a template of fields ("EEE", "yMMMd"), as the locale orders them.
    static CldrDateFormat fromTemplate(const QString &skeleton, QString locale, QString zoneId = {});
    // The locale's medium date style without a time ("Dec 23, 2026" in en_US).
    static CldrDateFormat mediumDate(QString locale, QString zoneId = {});
    // The ICU id of a locale, its script kept where it is not the language's usual one ("sr_Latn",
    // "uz_Cyrl"); QLocale::name() drops it and ICU would fall back to the other script. C is en_US_POSIX.
    static QString localeId(const QLocale &locale);
    // The same for the application's current locale (QLocale's default).
    static QString currentLocaleId();

private:
    QString m_pattern;
    QString m_locale;
    QString m_zoneId;
};

// Days as "yyyy-MM-dd" (en_US_POSIX, GMT): a day reads as its midnight in UTC.
std::optional<QDateTime> parseDay(QStringView text);
QString formatDay(const QDateTime &date);

// The tolerant reader of date texts in backend rows: internet date-time after fixing short zone
// offsets ("+00" → "+0000", "+05" → "+0500") and spaces ("T"), then eight CLDR patterns, then the
// text without zone and fraction as "yyyy-MM-dd HH:mm:ss" in UTC. Nothing when all of them fail.
std::optional<QDateTime> tryReadRowDate(QStringView text);
// The general steps of tryReadRowDate, for every text.
std::optional<QDateTime> readRowDateByPatterns(QStringView text);
// The forms rows nearly always carry, read without ICU: "yyyy-MM-dd", "T" or a space, "HH:mm:ss",
// an optional fraction of 1 to 9 digits, then "Z", ±hh, ±hhmm or ±hh:mm. Gives the same instant as
// readRowDateByPatterns; nothing for any other text, which then takes the general steps.
std::optional<QDateTime> readExactRowDate(QStringView text);
// The same, falling back to the clock's current time.
QDateTime readRowDate(QStringView text, const Clock &clock);

// Calendar day of an instant in UTC and in the device's time zone.
QDate utcDay(const QDateTime &date);
QDate deviceDay(const QDateTime &date);
// A calendar's zone by its IANA id; the device's zone for an empty id.
QTimeZone zoneNamed(const QString &zoneId);
// Calendar day of an instant in the zone of `zoneId` (the device's for an empty id).
QDate dayIn(const QDateTime &date, const QString &zoneId);
// Whole calendar days from `from` to `to` in the zone of `zoneId`, truncated toward zero (23 hours is
// 0, a day across a clock change is 1).
qint64 wholeDaysBetween(const QDateTime &from, const QDateTime &to, const QString &zoneId);

} // namespace DateCoding

// How one JSON coder writes and reads points in time. Decoders throw JsonDecodingError (without a
// path; the JSON reader adds it): typeMismatch for a wrong JSON type, dataCorrupted for a bad text.
class DateStrategy
{
public:
    using Encode = Json (*)(const QDateTime &);
    using Decode = QDateTime (*)(const Json &);

    DateStrategy(QString name, Encode encode, Decode decode);

    const QString &name() const { return m_name; }
    Json encode(const QDateTime &date) const { return m_encode(date); }
    QDateTime decode(const Json &value) const { return m_decode(value); }

    // The default form of a record's own JSON: a number of seconds since 2001-01-01T00:00:00Z.
    static const DateStrategy &referenceSeconds();
    // Text without fractional seconds, written in UTC with "Z"; reads only texts without a fraction.
    static const DateStrategy &internetDateTime();
    // Text with three fractional digits, written in UTC with "Z"; reads only texts with a fraction.
    static const DateStrategy &internetDateTimeWithFraction();

private:
    QString m_name;
    Encode m_encode;
    Decode m_decode;
};

} // namespace quorvel
