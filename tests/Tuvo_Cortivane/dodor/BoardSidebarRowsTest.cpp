#include "BoardSidebarRows.h"
#include "MacUnfiledTriageSheetState.h"

#include "support/Color.h"

#include <QtCore/QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace board_sidebar_rows {

// Ten in the morning in the device's zone, so "23 hours ago" lies on the day before.
QDateTime rowsMorning()
{
    return QDateTime(QDate(2026, 3, 10), QTime(10, 0), QTimeZone::systemTimeZone()).toUTC();
}

HomeBoardProject rowsCard(std::optional<QDateTime> lastActivity)
{
    HomeBoardProject card;
    card.projectId = u"P1"_s;
    card.name = u"Roof"_s;
    card.lastActivity = lastActivity;
    return card;
}

TEST(BoardSidebarRowsTest, AgeLabelsCountWholeDaysInTheDeviceZone)
{
    const QDateTime now = rowsMorning();
    const QDateTime localNow = now.toTimeZone(QTimeZone::systemTimeZone());
    const struct
    {
        QDateTime last;
        std::optional<QString> label;
    } cases[] = {
        {now.addSecs(-23 * 3600), u"today"_s},
        {now.addSecs(-25 * 3600), u"1d"_s},
        {localNow.addDays(-2).toUTC(), u"2d"_s},
        {localNow.addDays(-30).toUTC(), u"30d"_s},
        {localNow.addDays(-31).toUTC(), u"1mo"_s},
        {localNow.addDays(-59).toUTC(), u"1mo"_s},
        {localNow.addDays(-60).toUTC(), u"2mo"_s},
        {localNow.addDays(-365).toUTC(), u"12mo"_s},
        {now.addSecs(2 * 3600), u"today"_s},
        {localNow.addDays(3).toUTC(), u"today"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProjectRowState::ageLabel(rowsCard(c.last), now), c.label) << c.last.toString(Qt::ISODate).toStdString();
    EXPECT_FALSE(ProjectRowState::ageLabel(rowsCard(std::nullopt), now));
}

TEST(BoardSidebarRowsTest, RowsShowTheirCountsGlyphsAndSelectionColours)
{
    HomeBoard::Totals totals{12345, 4, 0};
    MacTotalsBarState bar(totals);
    EXPECT_EQ(bar.noteCount(), u"12345"_s);
    EXPECT_FALSE(bar.showsOverdue());
    MacTotalsBarState overdue(HomeBoard::Totals{1, 1, 1});
    EXPECT_TRUE(overdue.showsOverdue());

    ThemeArea area;
    area.id = u"a"_s;
    area.name = u"Home"_s;
    // One of a thing is singular, as everywhere else.
    for (const auto &[notes, projects, line] : {std::tuple{1, 3, u"1 note · 3 projects"_s}, std::tuple{25, 1, u"25 notes · 1 project"_s},
                                                std::tuple{0, 0, u"0 notes · 0 projects"_s}}) {
        area.entryCount = notes;
        area.projectCount = projects;
        EXPECT_EQ(AreaRowState(area, false).countsLine(), line);
    }

    HomeBoardProject card = rowsCard(rowsMorning());
    ProjectRowState plain(card, true, rowsMorning());
    EXPECT_EQ(plain.fallbackSymbol(), u"folder"_s);
    EXPECT_EQ(plain.notesText(), u"0 notes"_s);
    card.entryCount = 1;
    EXPECT_EQ(ProjectRowState(card, true, rowsMorning()).notesText(), u"1 note"_s);
    card.entryCount = 0;
    EXPECT_TRUE(plain.openText().isEmpty());
    EXPECT_EQ(plain.ageLabelText(), u"today"_s);
    const Color brand = Color::brandPink();
    EXPECT_EQ(plain.selectionColor(), QColor::fromRgbF(float(brand.red), float(brand.green), float(brand.blue)));
    card.color = u"#50C878"_s;
    card.openTaskCount = 2;
    ProjectRowState coloured(card, true, rowsMorning());
    EXPECT_EQ(coloured.selectionColor(), QColor(0x50, 0xC8, 0x78));
    EXPECT_EQ(coloured.openText(), u"2 open"_s);
    card.projectId.reset();
    ProjectRowState unfiled(card, true, rowsMorning());
    EXPECT_EQ(unfiled.fallbackSymbol(), u"tray"_s);
    const Color gray = Color::systemGray();
    EXPECT_EQ(unfiled.selectionColor(), QColor::fromRgbF(float(gray.red), float(gray.green), float(gray.blue)));
}

TEST(BoardSidebarRowsTest, ConfidenceWordsFollowTheirThresholds)
{
    const struct
    {
        double confidence;
        const char *word;
        const char *colour;
    } cases[] = {{1.0, "confident", "green"}, {0.85, "confident", "green"}, {0.7, "likely", "brand"},
                 {0.69, "maybe", "orange"}, {0, "maybe", "orange"},
                 {std::numeric_limits<double>::quiet_NaN(), "maybe", "orange"}};
    for (const auto &c : cases) {
        EXPECT_EQ(MacSuggestionCardState::confidenceWord(c.confidence), QString::fromLatin1(c.word)) << c.confidence;
        EXPECT_EQ(MacSuggestionCardState::confidenceColor(c.confidence), QString::fromLatin1(c.colour)) << c.confidence;
    }
}

} // namespace board_sidebar_rows
} // namespace quorvel::test
