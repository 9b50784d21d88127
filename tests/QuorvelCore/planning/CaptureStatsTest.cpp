#include "planning/CaptureStats.h"
#include "support/JsonDecodingError.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

class CaptureStatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

TEST_F(CaptureStatsTest, CompactNumbers)
{
    const QList<QPair<qint64, QString>> cases = {
        {-5, u"0"_s}, {0, u"0"_s}, {9999, u"9,999"_s}, {10000, u"10.0K"_s}, {12345, u"12.3K"_s},
        {12350, u"12.4K"_s}, {999949, u"999.9K"_s}, {999950, u"1.0M"_s}, {2500000, u"2.5M"_s},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(CaptureStats::compactCount(value), text) << value;
    EXPECT_EQ((CaptureStats{12345, 0, 0, 0, 0, 0}).formattedTotalWords(), u"12.3K"_s);
}

TEST_F(CaptureStatsTest, DecodesOnlyCompleteRows)
{
    Json row = Json::parse(R"({"total_words": 1200, "spoken_words": 900, "spoken_seconds": 360,
                               "words_per_minute": 150, "current_streak": 4, "active_days": 21})");
    const CaptureStats stats = CaptureStats::fromJson(row);
    EXPECT_EQ(stats, (CaptureStats{1200, 900, 360.0, 150, 4, 21}));
    row["spoken_seconds"] = 360.5;
    EXPECT_DOUBLE_EQ(CaptureStats::fromJson(row).spokenSeconds, 360.5);
    EXPECT_EQ(CaptureStats::fromJson(stats.toJson()), stats);

    row.erase("active_days");
    EXPECT_THROW(CaptureStats::fromJson(row), JsonDecodingError);
    row["active_days"] = "21";
    EXPECT_THROW(CaptureStats::fromJson(row), JsonDecodingError);
}

} // namespace
} // namespace quorvel
