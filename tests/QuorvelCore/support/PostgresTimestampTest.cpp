/*
 * Checks that server timestamps are read into the right instant, that malformed ones give no
 * value, and that writing gives a text which reads back the same. Instants are compared as
 * milliseconds since the epoch, so the offset a text was written with does not matter.
 */
#include "support/PostgresTimestamp.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

QDateTime onTheDayUtc(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2025, 3, 4), QTime(h, m, s, ms), Qt::UTC);
}

TEST(PostgresTimestamp, ReadsTheBackendsForms)
{
    struct Case { QString text; std::optional<QDateTime> expected; };
    // Offsets are taken off to reach UTC: 14:45:27+05:30 is 09:15:27, and 09:15:27.431-02 is
    // 11:15:27.431. Finer fractions come down to milliseconds: .123456789 gives 123. A date
    // without a time is refused.
    const QList<Case> cases = {
        {u"2025-03-04 09:15:27.431512+00"_s, onTheDayUtc(9, 15, 27, 431)},
        {u"  2025-03-04 09:15:27+00 "_s, onTheDayUtc(9, 15, 27)},
        {u"\t2025-03-04T09:15:27Z\t"_s, onTheDayUtc(9, 15, 27)},
        {u"2025-03-04T09:15:27.5Z"_s, onTheDayUtc(9, 15, 27, 500)},
        {u"2025-03-04T09:15:27.123456789Z"_s, onTheDayUtc(9, 15, 27, 123)},
        {u"2025-03-04T14:45:27+05:30"_s, onTheDayUtc(9, 15, 27)},
        {u"2025-03-04T09:15:27.431-02"_s, onTheDayUtc(11, 15, 27, 431)},
        {u"2025-03-04"_s, std::nullopt},
        {u"   "_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"yesterday"_s, std::nullopt},
        {u"\n2025-03-04T09:15:27Z"_s, std::nullopt}, // line breaks are not trimmed
    };
    for (const Case &c : cases) {
        const std::optional<QDateTime> parsed = PostgresTimestamp::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text.toStdString();
        if (parsed) {
            EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch()) << c.text.toStdString();
        }
    }
    EXPECT_FALSE(parseServerTimestamp(std::nullopt));
}

TEST(PostgresTimestamp, WritesWhatItReadsFirst)
{
    const QDateTime date = onTheDayUtc(9, 15, 27, 431);
    EXPECT_EQ(PostgresTimestamp::string(date), u"2025-03-04T09:15:27.431Z"_s);
    // Equality holds because the date has whole milliseconds, which is all the written form
    // carries.
    EXPECT_EQ(PostgresTimestamp::parse(PostgresTimestamp::string(date)), date);
}

} // namespace
} // namespace quorvel
