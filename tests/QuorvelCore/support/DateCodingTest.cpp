/*
 * Date texts and numbers are turned into instants and back, from the strict internet forms through
 * locale patterns and JSON strategies to the tolerant reader of row dates. That reader is checked
 * in two layers: an exact reader for the usual forms and a general one working by patterns, which
 * must agree wherever the exact one answers. Expected values are written in UTC, and checks that
 * involve the device's zone work out their expectation from it, so the results do not depend on
 * where the tests run.
 */
#include "support/CoreJsonCoders.h"
#include "support/DateCoding.h"
#include "support/Json.h"

#include "ManualClock.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// QDateTime compares instants, so a value built here also equals a result held in another zone; a
// test that cares about the zone has to check timeSpec() itself.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// No text has both values set: a fraction decides which of the two parsers may read it, and two
// nullopts mean that neither does.
struct InternetCase
{
    const char16_t *text;
    std::optional<QDateTime> withoutFraction;
    std::optional<QDateTime> withFraction;
};

class InternetDateTimeTest : public ::testing::TestWithParam<InternetCase>
{
};

TEST_P(InternetDateTimeTest, ReadsOnlyItsOwnPrecision)
{
    const InternetCase &c = GetParam();
    EXPECT_EQ(DateCoding::parseInternetDateTime(QString::fromUtf16(c.text)), c.withoutFraction);
    EXPECT_EQ(DateCoding::parseInternetDateTimeWithFraction(QString::fromUtf16(c.text)), c.withFraction);
}

// Offsets are subtracted to reach UTC, with or without a colon: 10:00 at +05:30 is 04:30, and
// 10:00 at -0800 is 18:00. Fractions of other lengths are brought to milliseconds, so ".5" is 500
// and ".123456" is 123. Impossible dates, hour 24, a dot without digits and trailing text are
// refused rather than adjusted.
INSTANTIATE_TEST_SUITE_P(
    Cases, InternetDateTimeTest,
    ::testing::Values(InternetCase{u"2025-03-01T10:00:00Z", utc(2025, 3, 1, 10, 0, 0), std::nullopt},
                      InternetCase{u"2025-03-01T10:00:00.123Z", std::nullopt, utc(2025, 3, 1, 10, 0, 0, 123)},
                      InternetCase{u"2025-03-01T10:00:00.5Z", std::nullopt, utc(2025, 3, 1, 10, 0, 0, 500)},
                      InternetCase{u"2025-03-01T10:00:00.123456+00:00", std::nullopt, utc(2025, 3, 1, 10, 0, 0, 123)},
                      InternetCase{u"2025-03-01T10:00:00+05:30", utc(2025, 3, 1, 4, 30, 0), std::nullopt},
                      InternetCase{u"2025-03-01T10:00:00-0800", utc(2025, 3, 1, 18, 0, 0), std::nullopt},
                      InternetCase{u"2025-03-01", std::nullopt, std::nullopt},
                      InternetCase{u"2025-03-01 10:00:00Z", std::nullopt, std::nullopt},
                      InternetCase{u"2025-03-01T10:00:00", std::nullopt, std::nullopt},
                      InternetCase{u"2025-02-30T10:00:00Z", std::nullopt, std::nullopt},
                      InternetCase{u"2025-03-01T24:00:00Z", std::nullopt, std::nullopt},
                      InternetCase{u"2025-03-01T10:00:00.Z", std::nullopt, std::nullopt},
                      InternetCase{u"2025-03-01T10:00:00Zjunk", std::nullopt, std::nullopt},
                      InternetCase{u"", std::nullopt, std::nullopt}));

TEST(DateCodingTest, WritesUtcWithZWholeOrThreeFractionalDigits)
{
    // Tokyo is nine hours ahead of UTC, so 19:06:07.891 becomes 10:06:07.891. The whole-second
    // form cuts the 891 ms off instead of rounding up to 08.
    const QDateTime tokyo = QDateTime(QDate(2025, 3, 1), QTime(19, 6, 7, 891), QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(DateCoding::formatInternetDateTime(tokyo), QStringLiteral("2025-03-01T10:06:07Z"));
    EXPECT_EQ(DateCoding::formatInternetDateTimeWithFraction(tokyo), QStringLiteral("2025-03-01T10:06:07.891Z"));
    EXPECT_EQ(DateCoding::formatInternetDateTimeWithFraction(utc(2025, 3, 4, 5, 6, 7)),
              QStringLiteral("2025-03-04T05:06:07.000Z"));
}

TEST(DateCodingTest, ReferenceSecondsCountFrom2001)
{
    EXPECT_EQ(DateCoding::toReferenceSeconds(utc(2001, 1, 1, 0, 0, 0)), 0.0);
    EXPECT_EQ(DateCoding::toReferenceSeconds(utc(2001, 1, 1, 0, 1, 0, 500)), 60.5);
    EXPECT_EQ(DateCoding::toReferenceSeconds(utc(2000, 12, 31, 23, 59, 59)), -1.0);
    // 762523200 s are 8825 and a half days after 1 January 2001, which is noon on 1 March 2025.
    // The fractions in this test, .5 and .25, are exact in binary, so plain equality works.
    EXPECT_EQ(DateCoding::fromReferenceSeconds(762523200.25), utc(2025, 3, 1, 12, 0, 0, 250));
}

TEST(DateCodingTest, DayFormReadsMidnightUtcAndNothingElse)
{
    EXPECT_EQ(DateCoding::parseDay(u"2025-03-14"), utc(2025, 3, 14, 0, 0, 0));
    EXPECT_EQ(DateCoding::parseDay(u"2025-03-14T09:30:00Z"), std::nullopt);
    EXPECT_EQ(DateCoding::parseDay(u"14.03.2025"), std::nullopt);
    EXPECT_EQ(DateCoding::parseDay(u""), std::nullopt);
    // The time of day is dropped, not rounded: a minute before midnight still belongs to the 14th.
    EXPECT_EQ(DateCoding::formatDay(utc(2025, 3, 14, 23, 59, 0)), QStringLiteral("2025-03-14"));
}

TEST(DateCodingTest, CldrPatternsUseTheirOwnZoneOrTheDevicesAndMustConsumeEverything)
{
    // Paris is two hours ahead of UTC in July and one in January, so the pair of checks fails if a
    // single fixed offset is used for the whole year.
    const DateCoding::CldrDateFormat paris(QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("en_US_POSIX"),
                                           QStringLiteral("Europe/Paris"));
    EXPECT_EQ(paris.parse(u"2025-07-01 12:00"), utc(2025, 7, 1, 10, 0, 0));
    EXPECT_EQ(paris.format(utc(2025, 1, 1, 10, 0, 0)), QStringLiteral("2025-01-01 11:00"));
    EXPECT_EQ(paris.parse(u"2025-07-01 12:00 extra"), std::nullopt);

    // Without a zone argument the pattern is read in the device's zone. The instant therefore
    // differs between machines, and the checks look at the local time and day, which do not.
    const DateCoding::CldrDateFormat device(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QDateTime read = *device.parse(u"2025-07-01 12:00");
    EXPECT_EQ(read.toLocalTime().time(), QTime(12, 0));
    EXPECT_EQ(DateCoding::deviceDay(read), QDate(2025, 7, 1));
}

TEST(DateCodingTest, DaysInUtcAndInTheDeviceZone)
{
    const QDateTime lateEvening = utc(2024, 5, 1, 20, 0, 0);
    EXPECT_EQ(DateCoding::utcDay(lateEvening), QDate(2024, 5, 1));
    // The offset is taken at this very instant because summer time can change it. Adding it to the
    // UTC value makes date() give the local day: at +09:00, 20:00 on 1 May becomes 05:00 on 2 May.
    const int offset = QTimeZone::systemTimeZone().offsetFromUtc(lateEvening);
    EXPECT_EQ(DateCoding::deviceDay(lateEvening), lateEvening.addSecs(offset).date());
}

// Makes a locale the application's default for one test and puts the previous one back.
class ScopedDefaultLocale
{
public:
    explicit ScopedDefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(m_previous); }
    // A copy would put the old locale back a second time, when it is destroyed itself.
    ScopedDefaultLocale(const ScopedDefaultLocale &) = delete;
    ScopedDefaultLocale &operator=(const ScopedDefaultLocale &) = delete;

private:
    // A default-constructed QLocale takes the default in force, and members are initialised before
    // the constructor's body runs, so this holds the old locale by the time setDefault() replaces
    // it.
    QLocale m_previous;
};

TEST(DateCodingTest, CurrentLocaleIdKeepsAScriptThatIsNotTheLanguagesUsualOne)
{
    struct Case
    {
        QLocale locale;
        // Names the fields wanted, not their order: "yMMMd" gives "2 Mar 2026" for the United
        // Kingdom and "Mar 2, 2026" for the United States.
        QString skeleton;
        QString expected; // 2026-03-02, a Monday, in UTC
    };
    // The first three languages come in pairs that differ in script. An id that lost the script
    // would fall back to the language's usual one and give both members of a pair the same month
    // or weekday name.
    const Case cases[] = {
        {QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia), u"MMMd"_s, u"2. mar"_s},
        {QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia), u"MMMd"_s, u"2. мар"_s},
        {QLocale(QLocale::Uzbek, QLocale::CyrillicScript, QLocale::Uzbekistan), u"MMMd"_s, u"2 мар"_s},
        {QLocale(QLocale::Uzbek, QLocale::LatinScript, QLocale::Uzbekistan), u"MMMd"_s, u"2-mar"_s},
        {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), u"EEE"_s, u"週一"_s},
        {QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China), u"EEE"_s, u"周一"_s},
        // The territory still counts where the script is the usual one.
        {QLocale(QLocale::English, QLocale::UnitedKingdom), u"yMMMd"_s, u"2 Mar 2026"_s},
        {QLocale(QLocale::English, QLocale::UnitedStates), u"yMMMd"_s, u"Mar 2, 2026"_s},
    };
    const QDateTime date = utc(2026, 3, 2, 12, 0, 0);
    for (const Case &c : cases) {
        // Lives for one pass of the loop, so each case starts again from the original default.
        const ScopedDefaultLocale scoped(c.locale);
        const QString id = DateCoding::CldrDateFormat::currentLocaleId();
        EXPECT_EQ(id, DateCoding::CldrDateFormat::localeId(c.locale));
        EXPECT_EQ(DateCoding::CldrDateFormat::fromTemplate(c.skeleton, id, u"UTC"_s).format(date), c.expected)
            << c.locale.bcp47Name().toStdString() << " as " << id.toStdString();
    }
    // The C locale names no language, so it is mapped to the fixed id en_US_POSIX.
    const ScopedDefaultLocale c(QLocale::c());
    EXPECT_EQ(DateCoding::CldrDateFormat::currentLocaleId(), u"en_US_POSIX"_s);
}

// ---- strategies -------------------------------------------------------------------------------

TEST(DateStrategyTest, ReferenceSecondsIsANumberBothWays)
{
    const DateStrategy &strategy = DateStrategy::referenceSeconds();
    EXPECT_EQ(strategy.encode(utc(2001, 1, 1, 0, 0, 10)), Json(10.0));
    // A whole JSON number is accepted as well as one with a fraction.
    EXPECT_EQ(strategy.decode(Json(10)), utc(2001, 1, 1, 0, 0, 10));
    // Caught by hand because the kind is checked too; FAIL() ends the test if nothing is thrown.
    try {
        strategy.decode(Json("2025-03-01T10:00:00Z"));
        FAIL() << "a text is not a reference-seconds date";
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.kind(), JsonDecodingError::Kind::typeMismatch);
    }
}

TEST(DateStrategyTest, NotificationsDecoderTriesBothPrecisionsThenNamesTheText)
{
    // Reading and writing differ here: the decoder takes ISO texts in both precisions, while the
    // encoder writes reference seconds as a number, as the last check shows.
    const DateStrategy &dates = NotificationsServiceCoders::decoderDates();
    EXPECT_EQ(dates.decode(Json("2025-03-01T10:00:00.123Z")), utc(2025, 3, 1, 10, 0, 0, 123));
    EXPECT_EQ(dates.decode(Json("2025-03-01T10:00:00Z")), utc(2025, 3, 1, 10, 0, 0));
    try {
        dates.decode(Json("2025-03-01"));
        FAIL() << "a bare day must not read";
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.kind(), JsonDecodingError::Kind::dataCorrupted);
        // The message must quote the offending text, so that a log line alone shows which value
        // could not be read.
        EXPECT_EQ(error.description(), QStringLiteral("Unparseable ISO date: 2025-03-01"));
    }
    EXPECT_EQ(NotificationsServiceCoders::encoderDates().encode(utc(2001, 1, 1, 0, 0, 1)), Json(1.0));
}

TEST(DateStrategyTest, PendingCaptureReadsOnlyWholeSecondsAndWritesZ)
{
    const DateStrategy &dates = PendingCaptureStoreCoders::dates();
    // The 999 ms are cut off on writing. The reader refuses fractions, so a writer that kept them
    // would produce dates this same strategy could not read back.
    EXPECT_EQ(dates.encode(utc(2025, 3, 1, 10, 0, 0, 999)), Json("2025-03-01T10:00:00Z"));
    EXPECT_EQ(dates.decode(Json("2025-03-01T10:00:00Z")), utc(2025, 3, 1, 10, 0, 0));
    EXPECT_THROW(dates.decode(Json("2025-03-01T10:00:00.123Z")), JsonDecodingError);
}

TEST(DateStrategyTest, JsonReaderNamesTheKeyOfABadDate)
{
    const Json object = {{"createdAt", "yesterday"}};
    const JsonReader reader(object, JsonOptions::withDates(DateStrategy::internetDateTimeWithFraction()));
    try {
        // The strategy is handed just the value, so the name of the key has to be added to the
        // error by the reader.
        reader.required<QDateTime>("createdAt");
        FAIL();
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.kind(), JsonDecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.pathText(), QStringLiteral("createdAt"));
    }
}

// ---- the tolerant row-date reader (run under several TZ settings by ctest) ---------------------

struct RowDateCase
{
    const char16_t *text;
    std::optional<QDateTime> expected; // nullopt: the reading falls back to the clock
};

class RowDateTest : public ::testing::TestWithParam<RowDateCase>
{
};

TEST_P(RowDateTest, ReadsOrFallsBackToNow)
{
    const RowDateCase &c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    // Time stands still on this clock, so a fallback can be compared exactly with now() instead of
    // within a tolerance.
    test::ManualClock clock(utc(2026, 1, 5, 9, 0, 0));
    EXPECT_EQ(DateCoding::tryReadRowDate(text), c.expected) << qPrintable(text);
    EXPECT_EQ(DateCoding::readRowDate(text, clock), c.expected.value_or(clock.now())) << qPrintable(text);
}

// An offset of hours alone counts in full: 12:34:56+05 is 07:34:56 in UTC. Fractions depend on the
// zone: with one, the first three digits are kept, while the zoneless ".789" is accepted but read
// as a whole second.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowDateTest,
    ::testing::Values(
        // Short zone offsets are widened before reading.
        RowDateCase{u"2024-05-01 12:34:56+00", utc(2024, 5, 1, 12, 34, 56)},
        RowDateCase{u"2024-05-01 12:34:56+05", utc(2024, 5, 1, 7, 34, 56)},
        // No zone at all: read as UTC, never as device time.
        RowDateCase{u"2024-05-01 12:34:56", utc(2024, 5, 1, 12, 34, 56)},
        RowDateCase{u"2024-05-01 12:34:56.789", utc(2024, 5, 1, 12, 34, 56)},
        // What the backend and our own writer send.
        RowDateCase{u"2024-05-01T12:34:56Z", utc(2024, 5, 1, 12, 34, 56)},
        RowDateCase{u"2024-05-01T12:34:56+00:00", utc(2024, 5, 1, 12, 34, 56)},
        RowDateCase{u"2024-05-01T12:34:56.123456+00:00", utc(2024, 5, 1, 12, 34, 56, 123)},
        RowDateCase{u"2024-05-01T12:34:56.123+02:00", utc(2024, 5, 1, 10, 34, 56, 123)},
        RowDateCase{u"2024-05-01 12:34:56.123456+00", utc(2024, 5, 1, 12, 34, 56, 123)},
        // A trailing minus offset is left as it is; the patterns still read it.
        RowDateCase{u"2024-05-01 12:34:56-07", utc(2024, 5, 1, 19, 34, 56)},
        RowDateCase{u"2024-05-01T12:34:56-07:00", utc(2024, 5, 1, 19, 34, 56)},
        // Nothing reads these: the fall-back form wants a space, not "T".
        RowDateCase{u"2024-05-01T12:34:56", std::nullopt},
        RowDateCase{u"not a date", std::nullopt},
        RowDateCase{u"2024-05-01", std::nullopt},
        RowDateCase{u"", std::nullopt}));

} // namespace

// ---- the exact reader of the usual row forms: the same instant as the general steps ---------------

TEST(ExactRowDateTest, AgreesWithTheGeneralStepsOnEveryUsualForm)
{
    // Chosen for calendar edges: leap days, including that of 2000, a century year divisible by
    // 400, and year ends, where an offset can carry the instant into another year.
    const std::vector<QString> days{u"2024-02-29"_s, u"2000-02-29"_s, u"2023-12-31"_s, u"1970-01-01"_s,
                                    u"1600-03-01"_s, u"9999-12-31"_s, u"2025-05-01"_s};
    const std::vector<QString> times{u"00:00:00"_s, u"23:59:59"_s, u"12:34:56"_s};
    const std::vector<QString> fractions{u""_s,       u".1"_s,       u".12"_s,       u".123"_s,       u".1234"_s,
                                         u".12345"_s, u".123456"_s,  u".1234567"_s,  u".12345678"_s,  u".999999999"_s};
    // The four accepted shapes are Z, hours alone, hours and minutes without a colon, and with
    // one. The offsets of 23:59 move the instant by almost a whole day in either direction.
    const std::vector<QString> zones{u"Z"_s,     u"+00"_s,    u"+05"_s,    u"-07"_s,    u"+0530"_s,  u"-0930"_s,
                                     u"+05:30"_s, u"-03:00"_s, u"+00:00"_s, u"-00:00"_s, u"+23:59"_s, u"-23:59"_s};
    int compared = 0;
    for (const QString &day : days)
        for (const QChar separator : {u'T', u' '})
            for (const QString &fraction : fractions)
                for (const QString &zone : zones) {
                    // The time of day turns with the other parts rather than multiplying them.
                    const QString text = day + separator + times[compared % times.size()] + fraction + zone;
                    const std::optional<QDateTime> exact = DateCoding::readExactRowDate(text);
                    // ASSERT rather than EXPECT, because the value is dereferenced below.
                    ASSERT_TRUE(exact) << qPrintable(text);
                    EXPECT_EQ(exact, DateCoding::readRowDateByPatterns(text)) << qPrintable(text);
                    // Checked apart from the comparison above, which would also accept the same
                    // instant in another zone.
                    EXPECT_EQ(exact->timeSpec(), Qt::UTC) << qPrintable(text);
                    ++compared;
                }
    // The loops make 7 × 2 × 10 × 12 = 1680 texts; this catches a list that was emptied or cut
    // down, which would let the test pass while comparing little.
    EXPECT_GT(compared, 1000);
}

TEST(ExactRowDateTest, ReadsTheInstantTheTextNames)
{
    struct Case
    {
        QString text;
        QDateTime expected;
    };
    // Fixed instants catch a mistake that both readers share, which comparing them with each other
    // cannot. Offsets carry across the leap day both ways: 23:59:59.9999 at -00:30 on 29 February
    // is 00:29:59.999 on 1 March, and 00:10:00.5 at +0530 on 1 March is 18:40:00.5 on 29 February.
    const std::vector<Case> cases{
        {u"2025-05-01 12:34:56.123456+00"_s, utc(2025, 5, 1, 12, 34, 56, 123)},
        {u"2025-05-01T12:34:56.123456+00:00"_s, utc(2025, 5, 1, 12, 34, 56, 123)},
        // Fractions are cut to the millisecond, never rounded.
        {u"2024-02-29T23:59:59.9999-00:30"_s, utc(2024, 3, 1, 0, 29, 59, 999)},
        {u"2024-03-01 00:10:00.5+0530"_s, utc(2024, 2, 29, 18, 40, 0, 500)},
        {u"1970-01-01T00:00:00Z"_s, utc(1970, 1, 1, 0, 0, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateCoding::readExactRowDate(c.text), c.expected) << qPrintable(c.text);
}

TEST(ExactRowDateTest, LeavesEveryOtherTextToTheGeneralSteps)
{
    // An empty result here means that the exact reader gives up, not that the text is no date: the
    // zoneless forms with a space are still read by the patterns. The Arabic digits matter because
    // they count as digits in Unicode, so a check by character class would let them through.
    const std::vector<QString> others{
        u""_s,
        u"2024-05-01T12:34:56"_s,            // no zone: the general steps read some of these as UTC
        u"2024-05-01 12:34:56.789"_s,
        u"2024-05-01T12:34:56.Z"_s,
        u"2024-05-01T12:34:56.1234567890Z"_s, // ten fractional digits
        u"2023-02-29T12:00:00Z"_s,
        u"1900-02-29 00:00:00+00"_s,
        u"2024-05-01T24:00:00Z"_s,
        u"2024-05-01T12:60:00Z"_s,
        u"2024-05-01T12:34:60Z"_s,
        u"2024-13-01T12:00:00Z"_s,
        u"2024-00-10T12:00:00Z"_s,
        u"2024-05-00T12:00:00Z"_s,
        u"1500-05-01T12:00:00Z"_s,            // before the Gregorian calendar took over
        u"2024-05-01T12:34:56+5"_s,
        u"2024-05-01T12:34:56+053"_s,
        u"2024-05-01T12:34:56+05:3"_s,
        u"2024-05-01T12:34:56+05:300"_s,
        u"2024-05-01T12:34:56+24:00"_s,
        u"2024-05-01T12:34:56+05:60"_s,
        u"2024-05-01T12:34:56z"_s,
        u"2024-05-01T12:34:56UTC"_s,
        u"2024-05-01T12:34:56GMT+05:00"_s,
        u"2024-05-01T12:34:56+05:30 "_s,
        u" 2024-05-01T12:34:56Z"_s,
        u"2024-05-01t12:34:56Z"_s,
        u"2024-05-01  12:34:56Z"_s,
        u"2024-05-01_12:34:56Z"_s,
        u"2024-05-01T12:34:56Zjunk"_s,
        u"2024-05-01T12:34:56+00:00junk"_s,
        u"٢٠٢٤-05-01T12:34:56Z"_s,
        u"2024-05-01T12:34:56.١٢٣Z"_s,
        u"+2024-05-01T12:34:56Z"_s,
    };
    for (const QString &text : others) {
        EXPECT_EQ(DateCoding::readExactRowDate(text), std::nullopt) << qPrintable(text);
        // Giving up must lead on to the patterns with the text unchanged, so the combined reader
        // has to return just what they return, be it a date or nothing.
        EXPECT_EQ(DateCoding::tryReadRowDate(text), DateCoding::readRowDateByPatterns(text)) << qPrintable(text);
    }
}
