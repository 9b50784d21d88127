/*
 * Puts the distance between two moments into words: the signed seconds are reduced to one whole
 * unit from a table, and ICU words that amount for the asked locale. When ICU fails, the result is
 * an empty string.
 */
#include "support/RelativeDateFormat.h"

#include <unicode/ureldatefmt.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace quorvel {

namespace {

struct UnitSpan
{
    qint64 seconds;
    URelativeDateTimeUnit unit;
};

constexpr qint64 day = 86400;
// Largest first, since the first span that fits is taken. Months and years have fixed lengths, so
// 364 days read as 12 months, not as a year.
constexpr std::array<UnitSpan, 6> spans{{{365 * day, UDAT_REL_UNIT_YEAR},
                                         {30 * day, UDAT_REL_UNIT_MONTH},
                                         {7 * day, UDAT_REL_UNIT_WEEK},
                                         {day, UDAT_REL_UNIT_DAY},
                                         {3600, UDAT_REL_UNIT_HOUR},
                                         {60, UDAT_REL_UNIT_MINUTE}}};

// ICU has no plural rules for the C and POSIX locales ("1 hours ago"); they read as English, as Qt's do.
QByteArray icuLocale(const QString &localeId)
{
    // Drops encoding and modifier for the test only: "C.UTF-8" counts as "C", while other ids go
    // on whole.
    const QString language = localeId.section(u'.', 0, 0).section(u'@', 0, 0);
    if (language.compare(u"C", Qt::CaseInsensitive) == 0 || language.compare(u"POSIX", Qt::CaseInsensitive) == 0)
        return QByteArrayLiteral("en_US_POSIX");
    return localeId.toUtf8();
}

} // namespace

QString namedRelativeDate(const QDateTime &date, const QDateTime &now, const QString &localeId)
{
    // Negative when `date` lies before `now`; the sign tells ICU past from future.
    const qint64 offset = now.secsTo(date);
    double amount = double(offset);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const UnitSpan &span : spans) {
        if (std::llabs(offset) >= span.seconds) {
            // Division truncates toward zero: -7300 seconds become -2 hours, and -172000 seconds
            // still -1 day. Below 60 seconds no span fits and the seconds stay.
            amount = double(offset / span.seconds);
            unit = span.unit;
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray locale = icuLocale(localeId);
    std::unique_ptr<URelativeDateTimeFormatter, decltype(&ureldatefmt_close)> formatter(
        ureldatefmt_open(locale.constData(), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_FOR_MIDDLE_OF_SENTENCE,
                         &status),
        &ureldatefmt_close);
    if (U_FAILURE(status))
        return {};
    std::array<UChar, 128> buffer{};
    // A text too long for the buffer sets a failing status, so `length` is used only when it fits.
    const int32_t length =
        ureldatefmt_format(formatter.get(), amount, unit, buffer.data(), int32_t(buffer.size()), &status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar *>(buffer.data()), length);
}

} // namespace quorvel
