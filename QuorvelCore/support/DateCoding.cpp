/*
 * Reads and writes the date forms used in JSON, database rows and calendar days, and wraps the
 * outcome as JSON date strategies. Fixed internet forms are parsed by hand, while pattern-based
 * ones go through ICU formatters cached per thread. Row dates take a quick exact reader first,
 * then the ICU patterns, then a bare UTC reading. When the device's zone changes,
 * deviceZoneChanged must be called: it updates ICU's default zone and raises a shared counter that
 * makes each thread drop its device-zone formatters at its next lookup.
 */
#include "support/DateCoding.h"
#include "support/DeviceZoneChange.h"

#include "support/Clock.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

namespace quorvel {

namespace DateCoding {

namespace {

// Checks the bounds itself, so callers may pass a position near or past the end and simply get
// false. On failure value may hold a partial number.
bool readDigits(QStringView text, qsizetype at, int count, int &value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

// The two modes exclude each other: forbidden refuses "12:00:00.5Z" and required refuses
// "12:00:00Z", so no text is accepted by both.
enum class Fraction { forbidden, required };

// "yyyy-MM-ddTHH:mm:ss[.f…](Z|±hh:mm|±hhmm)", the whole text.
std::optional<QDateTime> parseInternet(QStringView text, Fraction fraction)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The size test stands before the first direct index, since text[4] on a shorter text would be
    // out of range. After it, all positions up to 18 exist.
    if (!readDigits(text, 0, 4, year) || text.size() < 19 || text[4] != u'-' || !readDigits(text, 5, 2, month)
        || text[7] != u'-' || !readDigits(text, 8, 2, day) || text[10] != u'T' || !readDigits(text, 11, 2, hour)
        || text[13] != u':' || !readDigits(text, 14, 2, minute) || text[16] != u':'
        || !readDigits(text, 17, 2, second))
        return std::nullopt;
    qsizetype at = 19;
    int milliseconds = 0;
    if (at < text.size() && text[at] == u'.') {
        if (fraction == Fraction::forbidden)
            return std::nullopt;
        ++at;
        int digits = 0;
        // Digits after the third are counted and skipped, so ".123987" is cut to 123 milliseconds,
        // not rounded.
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
            if (digits < 3)
                milliseconds = milliseconds * 10 + (text[at].unicode() - u'0');
            ++digits;
            ++at;
        }
        if (digits == 0)
            return std::nullopt;
        // Short fractions are scaled up: ".5" is read as 5 and becomes 50, then 500 milliseconds.
        for (int i = digits; i < 3; ++i)
            milliseconds *= 10;
    } else if (fraction == Fraction::required) {
        return std::nullopt;
    }
    if (at >= text.size())
        return std::nullopt;
    int offsetSeconds = 0;
    if (text[at] == u'Z') {
        ++at;
    } else if (text[at] == u'+' || text[at] == u'-') {
        const int sign = text[at] == u'-' ? -1 : 1;
        int offsetHours = 0, offsetMinutes = 0;
        if (!readDigits(text, at + 1, 2, offsetHours))
            return std::nullopt;
        at += 3;
        if (at < text.size() && text[at] == u':')
            ++at;
        // Minutes are required here, so "+05" alone fails. readRowDateByPatterns pads such zones
        // before it calls this parser.
        if (!readDigits(text, at, 2, offsetMinutes))
            return std::nullopt;
        at += 2;
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    // Anything left after the zone makes the whole text invalid.
    if (at != text.size())
        return std::nullopt;
    // The digits have only been checked for shape so far. QDate refuses days such as 30 February,
    // and QTime refuses hour 24 or second 60.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The offset is subtracted to reach UTC: "12:00:00+05:30" has an offset of 19800 seconds and
    // becomes 06:30:00Z.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

// Copies the characters, so the result outlives the caller's stack buffer. The length counts
// UTF-16 units.
QString icuToQString(const UChar *buffer, int32_t length)
{
    return QString(reinterpret_cast<const QChar *>(buffer), length);
}

// The pointer borrows from text and is valid only while that string lives unchanged, so pass a
// named string or one that lasts for the whole call.
const UChar *utf16(const QString &text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

// Serves as the deleter of both the unique_ptr used while opening and the shared_ptr kept in the
// cache.
struct FormatCloser
{
    void operator()(UDateFormat *format) const { udat_close(format); }
};
using FormatHandle = std::unique_ptr<UDateFormat, FormatCloser>;

// Raised when the device's zone changes; a thread's device-zone formatters older than it are dropped.
std::atomic<quint64> deviceZoneGeneration{0};

// Formatters with a named zone stay correct when the device moves, so only the device map is ever
// cleared.
struct FormatterCache
{
    QHash<QString, std::shared_ptr<UDateFormat>> named;
    // Formatters opened in ICU's default zone, which stands for the device's.
    QHash<QString, std::shared_ptr<UDateFormat>> device;
    // The value of deviceZoneGeneration that the device map was filled under.
    quint64 deviceGeneration = 0;
};

// ICU formatters are not safe to share between threads and costly to open; keep one per thread and
// pattern, locale and zone.
UDateFormat *formatterFor(const QString &pattern, const QString &locale, const QString &zoneId)
{
    thread_local FormatterCache cache;
    // The acquire load pairs with the increment in deviceZoneChanged: a thread that sees the new
    // number also sees the ICU default zone set before it, so formatters it reopens use the new
    // zone.
    const quint64 generation = deviceZoneGeneration.load(std::memory_order_acquire);
    if (cache.deviceGeneration != generation) {
        cache.device.clear();
        cache.deviceGeneration = generation;
    }
    QHash<QString, std::shared_ptr<UDateFormat>> &formatters = zoneId.isEmpty() ? cache.device : cache.named;
    // The null characters keep the parts apart. Without them, different splits of the same letters
    // between pattern and locale would share a key.
    const QString key = pattern + QChar(0) + locale + QChar(0) + zoneId;
    if (const auto it = formatters.constFind(key); it != formatters.constEnd())
        return it->get();
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray localeId = locale.toLatin1();
    // A null zone makes ICU use its default zone, which is why these formatters belong in the
    // device map.
    FormatHandle format(udat_open(UDAT_PATTERN, UDAT_PATTERN, localeId.constData(),
                                  zoneId.isEmpty() ? nullptr : utf16(zoneId), zoneId.isEmpty() ? 0 : int32_t(zoneId.size()),
                                  utf16(pattern), int32_t(pattern.size()), &status));
    // A failure is not cached, so the next call with the same arguments tries to open the
    // formatter again.
    if (U_FAILURE(status) || !format)
        return nullptr;
    // Strict like the platform's formatters: every field as the pattern says, no guessing.
    udat_setLenient(format.get(), false);
    std::shared_ptr<UDateFormat> shared(format.release(), FormatCloser{});
    formatters.insert(key, shared);
    // The cache keeps ownership. The pointer is for use on this thread only, and a device-zone one
    // dies when a later lookup finds a new generation, so callers fetch it anew for each
    // operation.
    return shared.get();
}

// Tried from first to last by readRowDateByPatterns, where the first pattern that reads the whole
// text wins.
constexpr std::array<const char16_t *, 8> rowDatePatterns = {
    u"yyyy-MM-dd'T'HH:mm:ss.SSSSSSZZZZ", u"yyyy-MM-dd'T'HH:mm:ss.SSSZZZZ", u"yyyy-MM-dd'T'HH:mm:ssZZZZ",
    u"yyyy-MM-dd HH:mm:ss.SSSSSSZZZZ",   u"yyyy-MM-dd HH:mm:ss.SSSZZZZ",   u"yyyy-MM-dd HH:mm:ssZZZZ",
    u"yyyy-MM-dd'T'HH:mm:ssZ",           u"yyyy-MM-dd'T'HH:mm:ss.SSSSSSZ",
};

// Accepts decimal digits of any script, unlike the ASCII-only checks in the digit readers.
bool isDecimalDigit(QChar c)
{
    return c.category() == QChar::Number_DecimalDigit;
}

// Ends in a sign, two digits, an optional colon and up to two more digits.
qsizetype trailingOffsetStart(QStringView text)
{
    // Leftmost first, as a regular-expression search would find it.
    const qsizetype end = text.size();
    // The longest ending is "+hh:mm" with 6 characters and the shortest "+hh" with 3, so only
    // signs in that window can match. For texts under 3 characters the loop does not run.
    for (qsizetype signAt = qMax<qsizetype>(0, end - 6); signAt <= end - 3; ++signAt) {
        const QChar sign = text[signAt];
        if (sign != u'+' && sign != u'-')
            continue;
        QStringView rest = text.sliced(signAt + 1);
        if (rest.size() < 2 || !isDecimalDigit(rest[0]) || !isDecimalDigit(rest[1]))
            continue;
        rest = rest.sliced(2);
        if (!rest.isEmpty() && rest[0] == u':')
            rest = rest.sliced(1);
        if (rest.size() > 2)
            continue;
        // Starts true so that a bare "+05", with nothing left after its hours, is accepted.
        bool digitsOnly = true;
        for (QChar c : rest)
            digitsOnly = digitsOnly && isDecimalDigit(c);
        if (digitsOnly)
            return signAt;
    }
    return -1;
}

// Ends in a point and one or more digits.
qsizetype trailingFractionStart(QStringView text)
{
    qsizetype at = text.size();
    while (at > 0 && isDecimalDigit(text[at - 1]))
        --at;
    // Refuses three cases: no digits at the end, digits all the way to the start, and digits that
    // follow something other than a point.
    if (at == text.size() || at == 0 || text[at - 1] != u'.')
        return -1;
    return at - 1;
}

} // namespace

// Converting to UTC first is what makes the literal "Z" true. Milliseconds are dropped, so a round
// trip through this form keeps whole seconds only.
QString formatInternetDateTime(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// Writes exactly three fraction digits, so parseInternetDateTimeWithFraction reads back the same
// millisecond.
QString formatInternetDateTimeWithFraction(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

std::optional<QDateTime> parseInternetDateTime(QStringView text)
{
    return parseInternet(text, Fraction::forbidden);
}

std::optional<QDateTime> parseInternetDateTimeWithFraction(QStringView text)
{
    return parseInternet(text, Fraction::required);
}

double toReferenceSeconds(const QDateTime &date)
{
    // The subtraction is done in whole milliseconds, and only the final division uses floating
    // point, so no precision is lost on the large epoch values.
    return double(date.toMSecsSinceEpoch() - referenceDateUnixSeconds * 1000) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    // Rounds because a product may land just under the intended value: 1.005 * 1000.0 is slightly
    // less than 1005, and a plain cast would give 1004.
    const auto milliseconds = qint64(std::llround(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(milliseconds + referenceDateUnixSeconds * 1000, Qt::UTC);
}

// Only stores the strings. ICU is first reached in parse or format, so a pattern or locale it
// refuses shows up there as an empty result.
CldrDateFormat::CldrDateFormat(QString pattern, QString locale, QString zoneId)
    : m_pattern(std::move(pattern))
    , m_locale(std::move(locale))
    , m_zoneId(std::move(zoneId))
{
}

std::optional<QDateTime> CldrDateFormat::parse(QStringView text) const
{
    UDateFormat *format = formatterFor(m_pattern, m_locale, m_zoneId);
    if (!format || text.isEmpty())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // ICU starts reading at this index and leaves it where it stopped, which the whole-text check
    // below depends on.
    int32_t position = 0;
    const UDate when = udat_parse(format, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()),
                                  &position, &status);
    // The platform's formatters read the whole text or nothing; ICU stops where the pattern ends.
    if (U_FAILURE(status) || position != text.size())
        return std::nullopt;
    // ICU gives the time as a double counting milliseconds since 1970, hence the rounding to an
    // integer.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(when)), Qt::UTC);
}

QString CldrDateFormat::format(const QDateTime &date) const
{
    UDateFormat *format = formatterFor(m_pattern, m_locale, m_zoneId);
    if (!format || !date.isValid())
        return {};
    // A result longer than 128 units makes ICU report an overflow, which counts as a failure, so
    // the caller gets an empty string and not a cut one.
    std::array<UChar, 128> buffer{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = udat_format(format, UDate(date.toMSecsSinceEpoch()), buffer.data(),
                                       int32_t(buffer.size()), nullptr, &status);
    if (U_FAILURE(status))
        return {};
    return icuToQString(buffer.data(), length);
}

namespace {

// Patterns the locale derives from a template or a style, kept per thread like the formatters.
QString cachedPattern(const QString &key, const std::function<QString()> &derive)
{
    // The derive function runs only on a miss, and whatever it returns is kept, including a
    // fallback pattern. Entries never expire, as a pattern depends on locale and template but not
    // on the zone.
    thread_local QHash<QString, QString> cache;
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QString pattern = derive();
    cache.insert(key, pattern);
    return pattern;
}

} // namespace

CldrDateFormat CldrDateFormat::fromTemplate(const QString &skeleton, QString locale, QString zoneId)
{
    // The "template" prefix keeps these keys apart from the "medium" ones in the same cache. The
    // skeleton names only the wanted fields and the locale decides their order and punctuation:
    // "MMMd" becomes "MMM d" in English.
    const QString pattern = cachedPattern(QStringLiteral("template") + QChar(0) + skeleton + QChar(0) + locale, [&] {
        UErrorCode status = U_ZERO_ERROR;
        const QByteArray localeId = locale.toLatin1();
        std::unique_ptr<UDateTimePatternGenerator, decltype(&udatpg_close)> generator(
            udatpg_open(localeId.constData(), &status), &udatpg_close);
        // Without a generator the skeleton itself serves as the pattern, so the fields still
        // appear, in the skeleton's own order.
        if (U_FAILURE(status) || !generator)
            return skeleton;
        std::array<UChar, 128> buffer{};
        const int32_t length = udatpg_getBestPattern(generator.get(), utf16(skeleton), int32_t(skeleton.size()),
                                                     buffer.data(), int32_t(buffer.size()), &status);
        return U_FAILURE(status) ? skeleton : icuToQString(buffer.data(), length);
    });
    // The locale may be moved only now, since the lambda above reads it by reference.
    return CldrDateFormat(pattern, std::move(locale), std::move(zoneId));
}

CldrDateFormat CldrDateFormat::mediumDate(QString locale, QString zoneId)
{
    const QString pattern = cachedPattern(QStringLiteral("medium") + QChar(0) + locale, [&] {
        UErrorCode status = U_ZERO_ERROR;
        const QByteArray localeId = locale.toLatin1();
        // Opened only to ask for its pattern, so no zone is passed and the handle closes when the
        // lambda returns. ICU takes the time style first, so UDAT_NONE leaves the time out.
        FormatHandle format(udat_open(UDAT_NONE, UDAT_MEDIUM, localeId.constData(), nullptr, 0, nullptr, 0, &status));
        if (U_FAILURE(status) || !format)
            return QStringLiteral("MMM d, y");
        std::array<UChar, 128> buffer{};
        const int32_t length = udat_toPattern(format.get(), false, buffer.data(), int32_t(buffer.size()), &status);
        return U_FAILURE(status) ? QStringLiteral("MMM d, y") : icuToQString(buffer.data(), length);
    });
    return CldrDateFormat(pattern, std::move(locale), std::move(zoneId));
}

QString CldrDateFormat::localeId(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return QStringLiteral("en_US_POSIX");
    // The BCP 47 tag leaves out only what likely subtags restore, which ICU's aliases also do.
    QString id = locale.bcp47Name();
    // ICU ids are written with underscores, so "en-GB" becomes "en_GB".
    id.replace(u'-', u'_');
    return id;
}

QString CldrDateFormat::currentLocaleId()
{
    // A default-built QLocale is the application's default at the moment of the call, so a later
    // change is picked up by the next call.
    return localeId(QLocale());
}

std::optional<QDateTime> parseDay(QStringView text)
{
    // The day stands for midnight GMT: "2024-03-05" gives 2024-03-05T00:00:00Z. formatDay uses the
    // same zone, and if the two differed a day could come back as its neighbour.
    return CldrDateFormat(QStringLiteral("yyyy-MM-dd"), QStringLiteral("en_US_POSIX"), QStringLiteral("GMT")).parse(text);
}

QString formatDay(const QDateTime &date)
{
    return CldrDateFormat(QStringLiteral("yyyy-MM-dd"), QStringLiteral("en_US_POSIX"), QStringLiteral("GMT")).format(date);
}

namespace {

// Unlike readDigits this does no bounds check. The caller must have made sure that at + count lies
// within the text.
bool readAsciiDigits(QStringView text, qsizetype at, int count, int &value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

} // namespace

// Quick reader for the common row form, without ICU. An empty result means only that the text is
// not plainly of this form, and tryReadRowDate then hands it to the pattern readers.
std::optional<QDateTime> readExactRowDate(QStringView text)
{
    // "yyyy-MM-dd", "T" or space, "HH:mm:ss": 19 characters, then a fraction and a zone.
    if (text.size() < 20)
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const QChar separator = text[10];
    if (!readAsciiDigits(text, 0, 4, year) || text[4] != u'-' || !readAsciiDigits(text, 5, 2, month)
        || text[7] != u'-' || !readAsciiDigits(text, 8, 2, day) || (separator != u'T' && separator != u' ')
        || !readAsciiDigits(text, 11, 2, hour) || text[13] != u':' || !readAsciiDigits(text, 14, 2, minute)
        || text[16] != u':' || !readAsciiDigits(text, 17, 2, second))
        return std::nullopt;
    // The pattern readers count days on a calendar that turns Julian before 1582; keep to years
    // where every reader agrees on the day.
    if (year < 1600 || month < 1 || month > 12 || day < 1 || day > QDate(year, month, 1).daysInMonth() || hour > 23
        || minute > 59 || second > 59)
        return std::nullopt;
    // Index 19 exists because texts under 20 characters were turned away above.
    qsizetype at = 19;
    int milliseconds = 0;
    if (text[at] == u'.') {
        ++at;
        int digits = 0;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
            if (digits < 3)
                milliseconds = milliseconds * 10 + (text[at].unicode() - u'0');
            ++digits;
            ++at;
        }
        // Longer fractions overflow the pattern readers' field; they keep to the general path.
        if (digits == 0 || digits > 9)
            return std::nullopt;
        for (int i = digits; i < 3; ++i)
            milliseconds *= 10;
    }
    if (at >= text.size())
        return std::nullopt;
    int offsetSeconds = 0;
    const QChar zone = text[at];
    if (zone == u'Z') {
        ++at;
    } else if (zone == u'+' || zone == u'-') {
        int offsetHours = 0, offsetMinutes = 0;
        // The number of characters after the sign picks the form: 2 for "+05", 4 for "+0530" and 5
        // for "+05:30". This check also provides the bounds that readAsciiDigits relies on.
        const qsizetype rest = text.size() - at - 1;
        if (rest == 2) {
            if (!readAsciiDigits(text, at + 1, 2, offsetHours))
                return std::nullopt;
        } else if (rest == 4) {
            if (!readAsciiDigits(text, at + 1, 2, offsetHours) || !readAsciiDigits(text, at + 3, 2, offsetMinutes))
                return std::nullopt;
        } else if (rest == 5) {
            if (!readAsciiDigits(text, at + 1, 2, offsetHours) || text[at + 3] != u':'
                || !readAsciiDigits(text, at + 4, 2, offsetMinutes))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (zone == u'-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
        // The length matched one form exactly, so the zone has used up the text.
        at = text.size();
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    constexpr qint64 unixEpochJulianDay = 2440588;
    // Counts days from 1970-01-01, so 1970-01-02 gives 1 and earlier dates give negative numbers.
    const qint64 days = QDate(year, month, day).toJulianDay() - unixEpochJulianDay;
    // Before 1970 the sum still works with a positive fraction: 1969-12-31T23:59:59.5Z gives
    // -86400 + 86399 = -1 second, then -1000 + 500 = -500 milliseconds.
    const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + milliseconds, Qt::UTC);
}

std::optional<QDateTime> tryReadRowDate(QStringView input)
{
    // The order matters for speed: the ICU path may try many patterns, so it runs only for texts
    // the exact reader declines.
    if (auto date = readExactRowDate(input))
        return date;
    return readRowDateByPatterns(input);
}

std::optional<QDateTime> readRowDateByPatterns(QStringView input)
{
    // Postgres may shorten a zone to "+00" or "+05"; the readers want four digits.
    QString normalised = input.toString();
    // "+00" becomes "+0000", and the branch below turns "+05" into "+0500". A zone already written
    // as "+05:30" or "+0530" matches neither branch.
    if (normalised.endsWith(u"+00")) {
        normalised.chop(3);
        normalised += u"+0000";
    } else if (normalised.size() >= 3 && normalised[normalised.size() - 3] == u'+'
               && isDecimalDigit(normalised[normalised.size() - 2]) && isDecimalDigit(normalised.back())) {
        normalised += u"00";
    }
    normalised.replace(u' ', u'T');

    // Handles whole seconds without ICU. Texts with a fraction are refused here and go on to the
    // patterns.
    if (auto date = parseInternetDateTime(normalised))
        return date;

    for (const char16_t *pattern : rowDatePatterns) {
        const CldrDateFormat format(QString::fromUtf16(pattern), QStringLiteral("en_US_POSIX"));
        if (auto date = format.parse(normalised))
            return date;
        // The original text is tried too because the normalised one has "T" in place of every
        // space, so the patterns with a space can match only the original.
        if (auto date = format.parse(input))
            return date;
    }

    QStringView bare = input;
    // The zone must be cut before the fraction, which is found only at the very end of the text:
    // "03:04:05.123+05:30" becomes "03:04:05.123" and then "03:04:05". What remains is read as
    // UTC.
    if (const qsizetype offsetAt = trailingOffsetStart(bare); offsetAt >= 0)
        bare = bare.first(offsetAt);
    if (const qsizetype fractionAt = trailingFractionStart(bare); fractionAt >= 0)
        bare = bare.first(fractionAt);
    return CldrDateFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("en_US_POSIX"), QStringLiteral("UTC"))
        .parse(bare);
}

// Always returns a date, using the clock's current time for unreadable text. Callers that must
// tell the two apart use tryReadRowDate.
QDateTime readRowDate(QStringView text, const Clock &clock)
{
    if (auto date = tryReadRowDate(text))
        return *date;
    return clock.now();
}

QDate utcDay(const QDateTime &date)
{
    return date.toUTC().date();
}

// May differ from utcDay for the same instant: 23:30Z on 5 March is already 6 March on a device
// two hours ahead of UTC.
QDate deviceDay(const QDateTime &date)
{
    return date.toLocalTime().date();
}

// An empty id stands for the device's zone, as it does in CldrDateFormat. An id Qt does not know
// gives an invalid QTimeZone.
QTimeZone zoneNamed(const QString &zoneId)
{
    return zoneId.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(zoneId.toUtf8());
}

QDate dayIn(const QDateTime &date, const QString &zoneId)
{
    if (zoneId.isEmpty())
        return deviceDay(date);
    return date.toTimeZone(zoneNamed(zoneId)).date();
}

// Counts on the calendar of the zone and not in blocks of 86400 seconds, so a day of 23 or 25
// hours at a clock change still counts as one. The result is negative when to lies before from.
qint64 wholeDaysBetween(const QDateTime &from, const QDateTime &to, const QString &zoneId)
{
    const QTimeZone zone = zoneNamed(zoneId);
    const QDateTime start = from.toTimeZone(zone);
    const QDateTime end = to.toTimeZone(zone);
    // First counts date changes, then drops an unfinished day. From 1 March 18:00 to 3 March 09:00
    // this gives 2, but two days after the start is 3 March 18:00, past the end, so the result is
    // 1. The reverse direction gives -2 and is corrected to -1.
    qint64 days = start.date().daysTo(end.date());
    // The same wall-clock time `days` later may lie past the end: then the last day is not whole.
    if (days > 0 && start.addDays(days) > end)
        --days;
    else if (days < 0 && start.addDays(days) < end)
        ++days;
    return days;
}

void deviceZoneChanged(const QByteArray &zoneId)
{
    // ICU reads the host's zone once and keeps it; Qt's local time follows the system at each use.
    const QString id = QString::fromUtf8(zoneId.isEmpty() ? QTimeZone::systemTimeZoneId() : zoneId);
    // With no id to set, ICU keeps its current default, yet the counter still rises and the
    // device-zone formatters are reopened.
    if (!id.isEmpty()) {
        UErrorCode status = U_ZERO_ERROR;
        ucal_setDefaultTimeZone(utf16(id), &status);
    }
    // Must come after the default zone is set. Raised earlier, another thread could clear its map,
    // reopen formatters in the old zone and keep them under the new number.
    deviceZoneGeneration.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace DateCoding

namespace {

// The caller must have checked that the value is a string, as the decoders below do.
QString textOf(const Json &value)
{
    return QString::fromStdString(value.get_ref<const std::string &>());
}

Json encodeReferenceSeconds(const QDateTime &date)
{
    return DateCoding::toReferenceSeconds(date);
}

QDateTime decodeReferenceSeconds(const Json &value)
{
    // Whole and fractional JSON numbers both pass, and get<double> converts either.
    if (!value.is_number())
        throw JsonDecodingError::typeMismatch(QStringLiteral("a number"));
    return DateCoding::fromReferenceSeconds(value.get<double>());
}

Json encodeInternet(const QDateTime &date)
{
    return DateCoding::formatInternetDateTime(date).toStdString();
}

QDateTime decodeInternet(const Json &value)
{
    if (!value.is_string())
        throw JsonDecodingError::typeMismatch(QStringLiteral("text"));
    // Text with fractional seconds is refused here and reported as corrupted, while a value that
    // is not text is a type mismatch.
    if (auto date = DateCoding::parseInternetDateTime(textOf(value)))
        return *date;
    throw JsonDecodingError::corrupted(QStringLiteral("Expected date string to be ISO8601-formatted."));
}

Json encodeInternetWithFraction(const QDateTime &date)
{
    return DateCoding::formatInternetDateTimeWithFraction(date).toStdString();
}

QDateTime decodeInternetWithFraction(const Json &value)
{
    if (!value.is_string())
        throw JsonDecodingError::typeMismatch(QStringLiteral("text"));
    // The reverse of decodeInternet: text without a fraction is refused.
    if (auto date = DateCoding::parseInternetDateTimeWithFraction(textOf(value)))
        return *date;
    throw JsonDecodingError::corrupted(QStringLiteral("Expected date string to be ISO8601-formatted."));
}

} // namespace

DateStrategy::DateStrategy(QString name, Encode encode, Decode decode)
    : m_name(std::move(name))
    , m_encode(encode)
    , m_decode(decode)
{
}

const DateStrategy &DateStrategy::referenceSeconds()
{
    // Built on first use and kept for the life of the program, so callers may hold the reference,
    // and static objects in other files can use it during start-up. The two strategies below work
    // the same way.
    static const DateStrategy strategy(QStringLiteral("referenceSeconds"), encodeReferenceSeconds, decodeReferenceSeconds);
    return strategy;
}

const DateStrategy &DateStrategy::internetDateTime()
{
    static const DateStrategy strategy(QStringLiteral("internetDateTime"), encodeInternet, decodeInternet);
    return strategy;
}

const DateStrategy &DateStrategy::internetDateTimeWithFraction()
{
    static const DateStrategy strategy(QStringLiteral("internetDateTimeWithFraction"), encodeInternetWithFraction,
                                       decodeInternetWithFraction);
    return strategy;
}

} // namespace quorvel
