/*
 * Checks what the dashboard's sections show: the statistics cells, the year's heat map, the key
 * hint of the empty list and the chat preview rows. Most tests call the state classes directly
 * with fixed input and compare the texts, columns or levels they return. The heat map is also
 * loaded from QML into a real window, where its scroll position, colours and hover are read from
 * the scene and from grabbed pictures. Grids are built in UTC and texts in a fixed locale, so the
 * results do not depend on the machine's settings.
 */
#include "ActivityHeatMapState.h"
#include "CaptureStatsBlockState.h"
#include "ChatPreviewRowState.h"
#include "EventWait.h"
#include "ManualClock.h"
#include "QmlHarness.h"
#include "../notes/NoteViewHost.h"
#include "notes/EntryFailure.h"
#include "DashboardViewModel.h"
#include "DashboardViewState.h"

#include "shortcuts/ShortcutText.h"
#include "support/UuidSource.h"

#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Fixed, so that digit grouping and the decimal point in the expected texts hold on every machine.
const QLocale sectionsEnglish(QLocale::English, QLocale::UnitedStates);

TEST(CaptureStatsBlockTest, WithoutStatisticsThreeDashesWithoutTooltips)
{
    // Missing statistics keep all three cells, each with a dash and an empty help text. Statistics
    // without speech are another case, in which the wpm cell is dropped.
    const QList<CaptureStatsBlockState::Cell> expected = {
        {u"—"_s, u"total words"_s, {}}, {u"—"_s, u"wpm"_s, {}}, {u"—"_s, u"day streak"_s, {}}};
    EXPECT_EQ(CaptureStatsBlockState::cells(std::nullopt, sectionsEnglish), expected);
}

TEST(CaptureStatsBlockTest, FiguresAndTooltipsFollowTheStatistics)
{
    // In order: total words, spoken words, spoken seconds, words per minute, streak and active
    // days. 29 seconds are 0.48 minutes, which rounds to the 0 in the wpm tooltip, and 12345 is
    // cut to 12.3K while its tooltip keeps the full figure.
    const CaptureStats stats{12345, 4321, 29, 140, 7, 1234};
    const QList<CaptureStatsBlockState::Cell> expected = {
        {u"12.3K"_s, u"total words"_s, u"12,345 words"_s},
        {u"140"_s, u"wpm"_s, u"4,321 words spoken over 0 minutes"_s},
        {u"7"_s, u"day streak"_s, u"1,234 active days all time"_s},
    };
    EXPECT_EQ(CaptureStatsBlockState::cells(stats, sectionsEnglish), expected);

    // Minutes round half away from zero, and are "minutes" for one too.
    CaptureStats thirty = stats;
    thirty.spokenSeconds = 30;
    EXPECT_EQ(CaptureStatsBlockState::cells(thirty, sectionsEnglish).at(1).help, u"4,321 words spoken over 1 minutes"_s);
    CaptureStats small = stats;
    // Four digits are still written out with grouping, where the 12345 above was shortened.
    small.totalWords = 9999;
    EXPECT_EQ(CaptureStatsBlockState::cells(small, sectionsEnglish).at(0).figure, u"9,999"_s);
}

TEST(CaptureStatsBlockTest, WordsPerMinuteLeftOutWhenNothingWasSpoken)
{
    // NaN is tried besides zero and a negative time because every ordered comparison with it is
    // false: a check written as seconds <= 0 would let it through.
    for (double seconds : {0.0, -4.0, std::numeric_limits<double>::quiet_NaN()}) {
        CaptureStats stats{500, 0, seconds, 0, 2, 3};
        const auto cells = CaptureStatsBlockState::cells(stats, sectionsEnglish);
        // Fatal, since at(1) below needs the second cell.
        ASSERT_EQ(cells.size(), 2) << seconds;
        EXPECT_EQ(cells.at(0).label, u"total words"_s);
        EXPECT_EQ(cells.at(1).label, u"day streak"_s);
    }
}

TEST(ActivityHeatMapTest, IntensityByScore)
{
    // The scores come from both sides of each boundary: 10 and 11, 30 and 31, 60 and 61, 120 and
    // 121. The upper bound belongs to the lower level.
    const QList<QPair<int, HeatMapIntensity>> cases = {
        {0, HeatMapIntensity::none},     {1, HeatMapIntensity::minimal}, {10, HeatMapIntensity::minimal},
        {11, HeatMapIntensity::low},     {30, HeatMapIntensity::low},    {31, HeatMapIntensity::medium},
        {60, HeatMapIntensity::medium},  {61, HeatMapIntensity::high},   {120, HeatMapIntensity::high},
        {121, HeatMapIntensity::veryHigh},
    };
    for (const auto &[score, level] : cases)
        EXPECT_EQ(heatMapIntensity(score), level) << score;
}

class ActivityHeatMapGridTest : public ::testing::Test
{
protected:
    QList<QList<DailyActivityData>> grid(int year) const
    {
        // No activities are passed in, so each real day scores 0. The 1 June is just a moment
        // inside the year wanted.
        return DashboardViewModel::yearGrid({}, QDate(year, 6, 1).startOfDay(utc), utc, ids);
    }

    // The heat map `mapWidth` wide, 10 px in from a window's corner, over the state the window's `heat` names.
    static QQuickWindow *showMap(QmlHarness &harness, QTemporaryDir &folder, int mapWidth)
    {
        // The window is 40 px wider than the map, which leaves 10 px on its left and 30 px on its
        // right. `heat` starts as null, so the view has to load without a state; the tests set one
        // afterwards.
        return loadNoteViewHost(harness, folder, QStringLiteral(R"(
import TuvoCortivane.Dashboard
import QtQuick
Window {
    width: %1; height: 160; visible: true
    property QtObject heat: null
    ActivityHeatMapView { objectName: "map"; x: 10; y: 10; width: %2; mapState: heat }
}
)").arg(mapWidth + 40).arg(mapWidth).toUtf8());
    }

    // The year of `today`, an hour into it, as the dashboard hands it to the map.
    void showYearOf(ActivityHeatMapState &state, QDate today) const
    {
        state.setGrid(DashboardViewModel::yearGrid({}, today.startOfDay(utc), utc, ids), 20, 90,
                      today.startOfDay(utc).addSecs(3600), utc);
    }

    const QTimeZone utc = QTimeZone::utc();
    // Mutable because the const helpers above draw ids from it while building a grid.
    mutable SequentialUuidSource ids;
};

TEST_F(ActivityHeatMapGridTest, ALeapYearStartingOnSundayHasFiftyFourColumns)
{
    // 2012 began on a Sunday and had 366 days.
    const auto weeks = grid(2012);
    // Weeks start on Monday, so a Sunday is the seventh row. Six padding cells and 366 days make
    // 372 cells, which is 53 full weeks and one day more, hence a 54th column.
    ASSERT_EQ(weeks.size(), 54);
    // -1 marks padding outside the year, as opposed to 0 for a day of the year without activity.
    for (int at = 0; at < 6; ++at)
        EXPECT_EQ(weeks.first().at(at).compositeScore, -1) << at;
    EXPECT_EQ(weeks.first().at(6).compositeScore, 0);
    EXPECT_EQ(weeks.last().first().date.date(), QDate(2012, 12, 31));
}

TEST_F(ActivityHeatMapGridTest, EachMonthIsLabelledOnceAtItsFirstColumn)
{
    struct Case
    {
        int year;
        int marchColumn;
    };
    // 2024 starts on Monday: 1 March (a Friday) lies in column 8, which begins in February, so March is
    // labelled one column later. 2023 starts on Sunday: 1 March is a Wednesday in column 9.
    for (const Case c : {Case{2024, 9}, Case{2023, 10}}) {
        // The columns follow from counting cells. In 2024, 1 March has 60 cells before it: 8 weeks
        // and 4 days. In 2023, six padding cells and 59 days make 65: 9 weeks and 2 days.
        const auto labels = ActivityHeatMapState::monthLabels(grid(c.year), c.year, utc, sectionsEnglish);
        ASSERT_EQ(labels.size(), 12) << c.year;
        // January is the exception to the rule above: it keeps column 0 even in 2023, when that
        // column is padding up to its last row.
        EXPECT_EQ(labels.first(), (ActivityHeatMapState::MonthLabel{0, u"Jan"_s})) << c.year;
        EXPECT_EQ(labels.at(2), (ActivityHeatMapState::MonthLabel{c.marchColumn, u"Mar"_s})) << c.year;
        // Strictly rising columns mean that no two months share one.
        for (int at = 1; at < labels.size(); ++at)
            EXPECT_GT(labels.at(at).column, labels.at(at - 1).column) << c.year;
    }
}

// Narrower than its grid, the map opens on today's square, wherever in the year today falls, with the
// weekday labels beside the weeks rather than scrolled away with them.
TEST_F(ActivityHeatMapGridTest, ANarrowMapOpensOnTodayWithTheWeekdaysInView)
{
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = showMap(harness, folder, 220);
    ASSERT_NE(window, nullptr);
    // Days near the start, in the middle and near the end of the year, so that both ends of the
    // scroll range are covered.
    for (const QDate today : {QDate(2026, 1, 3), QDate(2026, 6, 17), QDate(2026, 12, 29)}) {
        ActivityHeatMapState state;
        showYearOf(state, today);
        window->setProperty("heat", QVariant::fromValue<QObject *>(&state));
        // Several frames are drawn so that layout and scrolling can settle before positions are
        // read.
        for (int frame = 0; frame < 3; ++frame)
            (void)harness.grab();
        const std::string when = today.toString(Qt::ISODate).toStdString();
        QQuickItem *view = harness.findVisualItem(u"heatMapGridView"_s);
        QQuickItem *square = harness.findVisualItem(u"heatMapToday"_s);
        QQuickItem *labels = harness.findVisualItem(u"heatMapDayLabels"_s);
        ASSERT_TRUE(view && square && labels) << when;
        // Guards the check below: if the whole grid fitted, today would be in view without any
        // scrolling.
        EXPECT_LT(view->width(), view->property("contentWidth").toDouble()) << when << ": the grid scrolls";
        // Both rectangles are mapped to the scene, so the scroll offset is part of the comparison.
        const QRectF shown = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
        const QRectF marked = square->mapRectToScene(QRectF(0, 0, square->width(), square->height()));
        EXPECT_TRUE(shown.contains(marked)) << when << ": today at " << marked.x() << " in " << shown.x() << "–" << shown.right();
        const QRectF weekdays = labels->mapRectToScene(QRectF(0, 0, labels->width(), labels->height()));
        EXPECT_LE(weekdays.right(), shown.left()) << when << ": the weekday labels stand beside the weeks";
        // 10 is the map's own x in the window, so the labels may not stick out to its left.
        EXPECT_GE(weekdays.left(), 10) << when;
        // The state dies at the end of this round while the window lives on, so the window must
        // let go of it first.
        window->setProperty("heat", QVariant());
    }
}

// Hovering a square tells that day; the pointer between squares or gone tells nothing.
TEST_F(ActivityHeatMapGridTest, HoveringTodaysSquareShowsItsTooltip)
{
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = showMap(harness, folder, 660);
    ASSERT_NE(window, nullptr);
    // The year's last day puts the square in the last column: 367 days after the first Monday are
    // 52 weeks and 3 days, so column 52, row 3.
    const QDate today(2026, 12, 31);
    ActivityHeatMapState state;
    showYearOf(state, today);
    // From Monday 29 December 2025, the 368th day: the last column's Thursday.
    EXPECT_EQ(state.todayCell(), QPoint(52, 3));
    window->setProperty("heat", QVariant::fromValue<QObject *>(&state));
    (void)harness.grab();
    QQuickItem *square = harness.findVisualItem(u"heatMapToday"_s);
    QQuickItem *hovered = harness.findItem(u"heatMapHoveredDay"_s);
    ASSERT_TRUE(square && hovered);
    // Squares are 8 px wide and 10 px apart, so (4, 4) is the centre.
    const QPoint middle = square->mapToScene(QPointF(4, 4)).toPoint();
    // Today's square is filled as the day before it, under its outline.
    const QImage picture = harness.grab();
    // The picture is in device pixels and the positions are in logical ones, so each point is
    // scaled before it is looked up.
    const qreal ratio = window->effectiveDevicePixelRatio();
    // 10 px up is the square one row above, the day before. A small colour difference is
    // tolerated.
    EXPECT_LE(colourDistance(picture.pixelColor((QPointF(middle) * ratio).toPoint()),
                             picture.pixelColor((QPointF(middle - QPoint(0, 10)) * ratio).toPoint())), 8);
    QTest::mouseMove(window, middle);
    // The tooltip follows the pointer through the event loop, so it is waited for rather than read
    // at once.
    ASSERT_TRUE(waitUntil([&] { return hovered->property("tooltip").toString().startsWith(u"Today · "_s); }, 2000))
        << hovered->property("tooltip").toString().toStdString();
    EXPECT_EQ(hovered->mapToScene(QPointF(0, 0)), square->mapToScene(QPointF(0, 0))) << "the tip stands at the square";
    // 5 px right of the centre is 9 px into the cell, inside the 2 px gap.
    QTest::mouseMove(window, middle + QPoint(5, 0));
    EXPECT_TRUE(waitUntil([&] { return hovered->property("tooltip").toString().isEmpty(); }, 2000)) << "between squares";
    // The state is destroyed before the harness, which was declared earlier, so the window drops
    // it here.
    window->setProperty("heat", QVariant());
}

// Two weeks of squares: padding, a day without activity and active days.
TEST(ActivityHeatMapSquaresTest, EachDayIsDrawnInItsColourAtItsPlaceAndShowsItsTooltip)
{
    QmlHarness harness;
    QTemporaryDir folder;
    // White shows through where nothing is drawn, and the blue empty fill differs from each colour
    // in the data, so a pixel tells which case was drawn.
    QQuickWindow *window = loadNoteViewHost(harness, folder, R"(
import TuvoCortivane.Dashboard
import QtQuick
Window {
    width: 40; height: 90; visible: true; color: "white"
    property var days: []
    ActivityHeatMapSquares { objectName: "squares"; x: 5; y: 5; width: implicitWidth; height: implicitHeight
                             weeks: days; emptyFill: "#0000ff" }
}
)");
    ASSERT_NE(window, nullptr);
    const auto square = [](int score, const char *color, const QString &tooltip) {
        return QVariantMap{{u"score"_s, score}, {u"color"_s, QColor(QLatin1String(color))}, {u"tooltip"_s, tooltip}};
    };
    QVariantList first, second;
    // The first week has five padding days, then an idle day in row 5 and an active one in row 6.
    // The second is active in row 0 and idle after that.
    for (int row = 0; row < 7; ++row) {
        if (row < 5)
            first.append(square(-1, "transparent", {}));
        else
            first.append(square(row == 5 ? 0 : 45, row == 5 ? "transparent" : "#ff0000", u"day %1"_s.arg(row)));
        second.append(square(row == 0 ? 130 : 0, row == 0 ? "#00ff00" : "transparent", u"next %1"_s.arg(row)));
    }
    window->setProperty("days", QVariantList{QVariant(first), QVariant(second)});
    QQuickItem *squares = harness.findVisualItem(u"squares"_s);
    ASSERT_NE(squares, nullptr);
    // Two columns of 10 px less the last gap give 18, and seven rows give 68.
    EXPECT_EQ(squares->implicitWidth(), 18);
    EXPECT_EQ(squares->implicitHeight(), 68);
    const QImage picture = harness.grab();
    harness.saveGrab(u"heat-map-squares"_s);
    const struct
    {
        QPoint cell;
        const char *color;
        QString tooltip;
    } cells[] = {
        {{0, 0}, "#ffffff", {}},          // padding stays clear and has no tooltip
        {{0, 5}, "#0000ff", u"day 5"_s},  // no activity: the empty fill
        {{0, 6}, "#ff0000", u"day 6"_s},  // its level's colour
        {{1, 0}, "#00ff00", u"next 0"_s},
        {{1, 3}, "#0000ff", u"next 3"_s},
    };
    const qreal ratio = window->effectiveDevicePixelRatio();
    for (const auto &cell : cells) {
        // The centre in the item's own coordinates, as dayAt takes it. The picture needs the
        // item's offset of 5 px as well: cell (1, 3) has its centre at (14, 34) and is sampled at
        // (19, 39).
        const QPointF middle(cell.cell.x() * 10 + 4, cell.cell.y() * 10 + 4);
        const QColor drawn = picture.pixelColor(((middle + QPointF(5, 5)) * ratio).toPoint());
        EXPECT_LE(colourDistance(drawn, QColor(QLatin1String(cell.color))), 8)
            << cell.cell.x() << "," << cell.cell.y() << ": " << drawn.name().toStdString();
        QVariantMap day;
        QMetaObject::invokeMethod(squares, "dayAt", Q_RETURN_ARG(QVariantMap, day), Q_ARG(QPointF, middle));
        EXPECT_EQ(day.value(u"tooltip"_s).toString(), cell.tooltip) << cell.cell.x() << "," << cell.cell.y();
        // Padding yields no tooltip, so its column and row are not checked.
        if (!cell.tooltip.isEmpty()) {
            EXPECT_EQ(day.value(u"column"_s).toInt(), cell.cell.x());
            EXPECT_EQ(day.value(u"row"_s).toInt(), cell.cell.y());
        }
    }
    // Between squares, beyond the grid and before it there is no day.
    for (const QPointF between : {QPointF(9, 4), QPointF(4, 58.5), QPointF(25, 4), QPointF(4, 75), QPointF(-1, 4)}) {
        QVariantMap day;
        QMetaObject::invokeMethod(squares, "dayAt", Q_RETURN_ARG(QVariantMap, day), Q_ARG(QPointF, between));
        EXPECT_TRUE(day.isEmpty()) << between.x() << "," << between.y();
    }
    // Window point (14, 9) is (9, 4) in the item. No tolerance here: the gap must be pure white.
    EXPECT_EQ(colourDistance(picture.pixelColor((QPointF(14, 9) * ratio).toPoint()), Qt::white), 0)
        << "the gap between squares stays clear";
}

TEST(ActivityHeatMapTooltipTest, PaddingEmptyDaysAndActiveDays)
{
    const QTimeZone utc = QTimeZone::utc();
    SequentialUuidSource ids;
    const QDateTime day = QDate(2026, 12, 15).startOfDay(utc);
    const QDate today(2026, 12, 15);
    // Only the focus minutes and the score vary; the other figures stay 0.
    const auto make = [&](int score, int focus) { return DailyActivityData::make(day, focus, 0, 0, 0, score, 0, ids); };

    // The score of -1 wins over the date: padding stays silent even on today's date.
    EXPECT_EQ(ActivityHeatMapState::tooltip(make(-1, 0), today, utc, sectionsEnglish), QString());
    // Today is set a day later, so the text lacks the "Today · " prefix.
    EXPECT_EQ(ActivityHeatMapState::tooltip(make(0, 0), QDate(2026, 12, 16), utc, sectionsEnglish),
              u"Tue, 15 Dec 2026 — no activity"_s);
    // Score and focus differ on purpose: the heading's 47 min is the score, not the 45 focus
    // minutes.
    const QString active = ActivityHeatMapState::tooltip(make(47, 45), today, utc, sectionsEnglish);
    EXPECT_TRUE(active.startsWith(u"Today · Tue, 15 Dec 2026 — 47 min\n"_s)) << active.toStdString();
    // Everything after the first line break is the day's own tooltip, unchanged.
    EXPECT_EQ(active.section(u'\n', 1), make(47, 45).tooltip());
}

TEST(ActivityHeatMapTooltipTest, TotalsLineIsUngrouped)
{
    EXPECT_EQ(ActivityHeatMapState::totalsLine(12, 340, 2026), u"12 active · 340 min · 2026"_s);
    EXPECT_EQ(ActivityHeatMapState::totalsLine(250, 12345, 2026), u"250 active · 12345 min · 2026"_s);
}

TEST(DashboardRecentEmptyStateTest, KeyTextPrefersTheShortcutThenTheChord)
{
    // A set shortcut is shown whatever chord there is. The flag decides only without one: true
    // gives the chord, false a dash.
    EXPECT_EQ(DashboardViewState::recentEmptyKeyText(QKeySequence(u"Meta+Shift+R"_s), true),
              ShortcutText::displayText(QKeySequence(u"Meta+Shift+R"_s)));
    EXPECT_EQ(DashboardViewState::recentEmptyKeyText(std::nullopt, true), u"Super+Ctrl"_s);
    EXPECT_EQ(DashboardViewState::recentEmptyKeyText(std::nullopt, false), u"—"_s);
    // An empty key sequence counts as no shortcut, just like nullopt.
    EXPECT_EQ(DashboardViewState::recentEmptyKeyText(QKeySequence(), false), u"—"_s);
}

TEST(ChatPreviewRowTest, EachNoteTakesTheFirstFormThatApplies)
{
    using Form = ChatPreviewRowState::Form;
    struct Case
    {
        const char *why;
        ProcessingStatus status;
        EntrySourceType source;
        QString rawContent;
        Form form;
        QString headline;
        QString detail;
        QString symbol;
    };
    const QString transcript = u"Call the plumber about the sink"_s;
    // Placeholder texts stand in the content until a transcript arrives. They must be recognised,
    // or the row would show them as if they were the note.
    const QString studio = QString::fromUtf8("\U0001F399\uFE0F Processing...");
    const QString mic = QString::fromUtf8("\U0001F3A4 Transcribing");
    // Status alone does not settle the form. Typed text in progress is "reading"; for the other
    // sources, placeholder or blank content means still transcribing, and real text means the
    // summary is being written. Markdown marks are stripped from the detail, so "**Buy** milk"
    // becomes "Buy milk".
    const Case cases[] = {
        {"typed, in progress", ProcessingStatus::processing, EntrySourceType::text, u"**Buy** milk"_s, Form::reading,
         u"Reading your note…"_s, u"Buy milk"_s, u"keyboard"_s},
        {"voice placeholder", ProcessingStatus::pending, EntrySourceType::voice, studio, Form::processing,
         u"Processing voice note"_s, u"Transcribing. Usually under a minute."_s, u"waveform"_s},
        {"meeting placeholder", ProcessingStatus::processing, EntrySourceType::meeting, mic, Form::processing,
         u"Processing meeting"_s, u"Transcribing. Usually under a minute."_s, u"video.fill"_s},
        {"shared link placeholder", ProcessingStatus::processing, EntrySourceType::share, u"  "_s, Form::processing,
         u"Processing voice note"_s, u"Transcribing. Usually under a minute."_s, u"square.and.arrow.up"_s},
        {"transcript in, summary pending", ProcessingStatus::processing, EntrySourceType::voice, transcript,
         Form::processing, u"Transcribed, writing the summary…"_s, transcript, u"waveform"_s},
        {"done", ProcessingStatus::completed, EntrySourceType::ixa, u"**Plan** the week"_s, Form::done, u"Weekly plan"_s,
         u"Plan the week"_s, u"sparkles"_s},
    };
    ManualClock clock;
    for (const Case &c : cases) {
        JournalEntry entry;
        // Every case has this title, but only the done form uses it as its headline.
        entry.title = u"Weekly plan"_s;
        entry.processingStatus = c.status;
        entry.sourceType = c.source;
        entry.rawContent = c.rawContent;
        const ChatPreviewRowState row = ChatPreviewRowState::forEntry(entry, clock);
        EXPECT_EQ(row.form, c.form) << c.why;
        EXPECT_EQ(row.headline, c.headline) << c.why;
        EXPECT_EQ(row.detail, c.detail) << c.why;
        EXPECT_EQ(row.symbol, c.symbol) << c.why;
        EXPECT_FALSE(row.failedBadge) << c.why;
    }

    // A summary wins over the text in the done form.
    JournalEntry summarised;
    summarised.processingStatus = ProcessingStatus::completed;
    summarised.rawContent = u"long text"_s;
    summarised.aiSummary = u"**Short** summary"_s;
    EXPECT_EQ(ChatPreviewRowState::forEntry(summarised, clock).detail, u"Short summary"_s);
}

TEST(ChatPreviewRowTest, AFailedNoteShowsItsFailureAndNoRawError)
{
    ManualClock clock;
    JournalEntry entry;
    entry.title = u"Voice memo"_s;
    entry.processingStatus = ProcessingStatus::failed;
    entry.sourceType = EntrySourceType::voice;
    // Error text in the content must not reach the row, whose detail comes from the failure's
    // reason instead.
    entry.rawContent = u"HTTP 500 internal stack trace"_s;
    // The expected texts are taken from the failure itself, so the test checks that the row passes
    // them on and does not fix their wording.
    const std::optional<EntryFailure> failure = EntryFailure::forEntry(entry);
    ASSERT_TRUE(failure);
    const ChatPreviewRowState row = ChatPreviewRowState::forEntry(entry, clock);
    EXPECT_EQ(row.form, ChatPreviewRowState::Form::failed);
    EXPECT_TRUE(row.failedBadge);
    EXPECT_EQ(row.symbol, failure->symbolName);
    // The label ends in a full stop and a space so that the reason can follow it.
    EXPECT_EQ(row.failureLabel, failure->label + u". "_s);
    EXPECT_EQ(row.detail, failure->reason);
    EXPECT_FALSE(row.detail.contains(u"stack trace"_s));
}

} // namespace
} // namespace quorvel::test
