/*
 * Checks the activity heat map and the urgent/important matrix as plain values, with no network
 * and no event loop. Heat-map days are built through DailyActivityData with a SequentialUuidSource
 * made inside the test, so no ids carry over from one test to another. Scores lead to an
 * intensity, intensities to labels and colours, and day counts to a tooltip or a whole year of
 * days. The matrix half pins the two text forms of a quadrant, then its labels and colours, and
 * finally how MatrixState orders and splits the tasks put into it.
 */
#include "notes/JournalTask.h"
#include "planning/ActivityHeatMap.h"
#include "planning/EisenhowerMatrix.h"
#include "support/UuidSource.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace {

// ---- activity heat map --------------------------------------------------------------------------------

TEST(HeatMapLevels, scoresFallIntoTheirRanges)
{
    // Both ends of the bounded ranges are listed, so moving a limit by one fails: 10 is still
    // minimal and 11 is low, 120 is still high and 121 is veryHigh. A negative score is pinned
    // too: -5 reads as veryHigh, not none.
    const std::vector<std::pair<int, HeatMapIntensity>> levels{
        {0, HeatMapIntensity::none},      {1, HeatMapIntensity::minimal}, {10, HeatMapIntensity::minimal},
        {11, HeatMapIntensity::low},      {30, HeatMapIntensity::low},    {31, HeatMapIntensity::medium},
        {60, HeatMapIntensity::medium},   {61, HeatMapIntensity::high},   {120, HeatMapIntensity::high},
        {121, HeatMapIntensity::veryHigh}, {-5, HeatMapIntensity::veryHigh}};
    SequentialUuidSource uuids;
    for (const auto &[score, level] : levels) {
        // The score is passed in directly while the counts stay zero, so the level can come from
        // nothing but the score. The failing score is printed because the loop shares one
        // expectation.
        EXPECT_EQ(DailyActivityData::make({}, 0, 0, 0, 0, score, 0, uuids).intensity(), level) << score;
    }
}

TEST(HeatMapLevels, labelsRangesAndColours)
{
    EXPECT_EQ(allHeatMapIntensities(),
              (QList<HeatMapIntensity>{HeatMapIntensity::none, HeatMapIntensity::minimal, HeatMapIntensity::low,
                                       HeatMapIntensity::medium, HeatMapIntensity::high, HeatMapIntensity::veryHigh}));
    QStringList labels, ranges;
    // The texts are collected in list order, so the comparisons below check the wording and the
    // order together. The round trip through toString and the parser covers the stored form, which
    // is separate from the label.
    for (const HeatMapIntensity level : allHeatMapIntensities()) {
        labels.append(label(level));
        ranges.append(rangeLabel(level));
        EXPECT_EQ(parseHeatMapIntensity(toString(level)), level);
    }
    EXPECT_EQ(labels, (QStringList{u"None"_s, u"Minimal"_s, u"Low"_s, u"Medium"_s, u"High"_s, u"Very High"_s}));
    EXPECT_EQ(ranges, (QStringList{u"0 min"_s, u"1-10 min"_s, u"11-30 min"_s, u"31-60 min"_s, u"1-2 hrs"_s, u"2+ hrs"_s}));
    // Display wording is not a stored form: the parser refuses this text, although it differs from
    // the label "Very High" by case alone.
    EXPECT_FALSE(parseHeatMapIntensity(u"very high"_s));

    // The level none is the one whose colour depends on the appearance: a pale grey by default and
    // a dark grey for dark mode.
    EXPECT_EQ(color(HeatMapIntensity::none), Color::rgb255(0xEB, 0xED, 0xF0));
    EXPECT_EQ(color(HeatMapIntensity::none, ColorAppearance::dark), Color::rgb255(0x2C, 0x2C, 0x2E));
    // The other five levels share one pink and differ in opacity alone, which is why light and
    // dark must give equal colours in the loop below.
    const std::vector<std::pair<HeatMapIntensity, double>> opacities{{HeatMapIntensity::minimal, 0.15},
                                                                     {HeatMapIntensity::low, 0.35},
                                                                     {HeatMapIntensity::medium, 0.6},
                                                                     {HeatMapIntensity::high, 0.8},
                                                                     {HeatMapIntensity::veryHigh, 1.0}};
    for (const auto &[level, opacity] : opacities) {
        EXPECT_EQ(color(level), Color::brandPink().withOpacity(opacity));
        EXPECT_EQ(color(level, ColorAppearance::dark), color(level, ColorAppearance::light));
    }
}

struct TooltipCase
{
    // Google Test makes this part of the test's name, so it must be unique within the suite and
    // hold letters and digits without spaces.
    const char *name;
    int focus, agent, entries, tasks, dictations;
    const char *tooltip;
};

class HeatMapTooltip : public ::testing::TestWithParam<TooltipCase>
{
};

TEST_P(HeatMapTooltip, joinsTheCountsAboveZeroWithCappedBonuses)
{
    const TooltipCase &c = GetParam();
    SequentialUuidSource uuids;
    // The score is a fixed 99 that appears in none of the expected texts, which shows that the
    // tooltip is built from the counts. It sits between tasks and dictations in the argument list.
    const DailyActivityData day = DailyActivityData::make({}, c.focus, c.agent, c.entries, c.tasks, 99, c.dictations, uuids);
    // The expected text holds bullet characters outside ASCII, so it has to be read as UTF-8.
    EXPECT_EQ(day.tooltip(), QString::fromUtf8(c.tooltip));
}

// Entries earn 5 minutes each up to 30, so 3 give +15 while 7 would give 35 and show +30. Tasks
// earn 2 each up to 20, so 2 give +4 while 12 would give 24 and show +20. The count itself is
// never capped, focus and agent minutes carry no bonus, and a single entry still reads "1
// entries".
INSTANTIATE_TEST_SUITE_P(
    Cases, HeatMapTooltip,
    ::testing::Values(TooltipCase{"nothing", 0, 0, 0, 0, 0, ""},
                      TooltipCase{"threeNotes", 0, 0, 3, 0, 0, "3 entries (+15 min)"},
                      TooltipCase{"sevenNotesCapped", 0, 0, 7, 0, 0, "7 entries (+30 min)"},
                      TooltipCase{"focusAndTasksCapped", 45, 0, 0, 12, 0, "45 min focus • 12 tasks (+20 min)"},
                      TooltipCase{"everything", 20, 5, 1, 2, 11,
                                  "20 min focus • 5 min agent • 1 entries (+5 min) • 2 tasks (+4 min) • "
                                  "11 dictations (+20 min)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HeatMapDays, madeWithTheScoreBeforeTheDictationsAndANewIdEachTime)
{
    SequentialUuidSource uuids;
    const QDateTime day(QDate(2026, 3, 10), QTime(0, 0), Qt::UTC);
    // The numbers all differ because neighbouring int arguments can be swapped without a compile
    // error; 50 and 6 tell the score from the dictations.
    const DailyActivityData first = DailyActivityData::make(day, 1, 2, 3, 4, 50, 6, uuids);
    EXPECT_EQ(first.compositeScore, 50);
    EXPECT_EQ(first.dictations, 6);
    // Identical arguments still give a different id, because the id is drawn from the source on
    // each call and not derived from the content.
    EXPECT_NE(DailyActivityData::make(day, 1, 2, 3, 4, 50, 6, uuids).id, first.id);
}

struct ZoneCase
{
    const char *name;
    const char *zone;
};

class HeatMapYear : public ::testing::TestWithParam<ZoneCase>
{
};

TEST_P(HeatMapYear, aLeapYearHasEveryDayOnceWithItsFocusMinutes)
{
    const QString zone = QString::fromUtf8(GetParam().zone);
    // An empty zone name stands for the machine's own zone, so the expected days are computed in
    // the same zone that the code under test should use.
    const QTimeZone tz = zone.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(zone.toUtf8());
    // Keys are day starts in the tested zone. startOfDay gives the first moment that exists on
    // that day, which need not be 00:00 where clocks change at midnight. The 99 minutes belong to
    // the year before and must not leak in.
    const QMap<QDateTime, int> focus{{QDate(2028, 2, 29).startOfDay(tz), 42},
                                     {QDate(2028, 12, 31).startOfDay(tz), 7},
                                     {QDate(2027, 12, 31).startOfDay(tz), 99}};
    SequentialUuidSource uuids;
    const QList<DailyActivityData> year = DailyActivityData::yearFromFocus(2028, focus, zone, uuids);
    // The size is asserted, not just expected, because first(), last() and the index 59 below need
    // a filled list.
    ASSERT_EQ(year.size(), 366);
    EXPECT_EQ(year.first().date, QDate(2028, 1, 1).startOfDay(tz));
    EXPECT_EQ(year.last().date, QDate(2028, 12, 31).startOfDay(tz));
    EXPECT_EQ(year.last().focusMinutes, 7);
    int total = 0;
    for (qsizetype i = 0; i < year.size(); ++i) {
        total += year[i].focusMinutes;
        // Comparing with 1 January plus i days catches a repeated or skipped day at the first
        // place where the list drifts, for instance after a clock change.
        EXPECT_EQ(year[i].date.toTimeZone(tz).date(), QDate(2028, 1, 1).addDays(i));
        // With focus as the only input the score equals the focus minutes, with no bonus added.
        EXPECT_EQ(year[i].compositeScore, year[i].focusMinutes);
        EXPECT_EQ(year[i].agentMinutes + year[i].journalEntries + year[i].completedTasks + year[i].dictations, 0);
    }
    // 42 + 7 = 49; a total of 148 would mean that the 99 minutes from 2027 were counted.
    EXPECT_EQ(total, 49);
    // Index 59 is 31 days of January plus 28 days of February, counted from zero.
    EXPECT_EQ(year[59].focusMinutes, 42); // 29 February
    EXPECT_EQ(DailyActivityData::yearFromFocus(2027, {}, zone, uuids).size(), 365);

    // A time in the afternoon reads as its day's start.
    const DailyActivityData leapDay =
        DailyActivityData::fromFocus(QDateTime(QDate(2028, 2, 29), QTime(15, 30), tz), focus, zone, uuids);
    EXPECT_EQ(leapDay.date, QDate(2028, 2, 29).startOfDay(tz));
    // The map is keyed by the day's start, so 15:30 finds the 42 minutes only once it has been
    // moved back to that key.
    EXPECT_EQ(leapDay.focusMinutes, 42);
}

// The zones lie on both sides of UTC. Midnight in Kiritimati, fourteen hours ahead, falls on the
// previous UTC date, so days counted in UTC would be off by one there.
INSTANTIATE_TEST_SUITE_P(Zones, HeatMapYear,
                         ::testing::Values(ZoneCase{"device", ""}, ZoneCase{"kiritimati", "Pacific/Kiritimati"},
                                           ZoneCase{"losAngeles", "America/Los_Angeles"},
                                           ZoneCase{"saoPaulo", "America/Sao_Paulo"}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- urgent/important matrix --------------------------------------------------------------------------

TEST(EisenhowerQuadrantTexts, appAndBackendFormsAreNeverSwapped)
{
    // The two lists run parallel to allEisenhowerQuadrants(), so index i names the same quadrant
    // in all three.
    const QStringList raw{u"q1"_s, u"q2"_s, u"q3"_s, u"q4"_s};
    const QStringList db{u"do_first"_s, u"schedule"_s, u"delegate"_s, u"eliminate"_s};
    const QList<EisenhowerQuadrant> all = allEisenhowerQuadrants();
    ASSERT_EQ(all.size(), 4);
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(toString(all[i]), raw[i]);
        EXPECT_EQ(dbValue(all[i]), db[i]);
        EXPECT_EQ(parseEisenhowerQuadrant(raw[i]), all[i]);
        EXPECT_EQ(quadrantFromDbValue(db[i]), all[i]);
        // Each parser must refuse the other's form, and JSON decoding must throw on the database
        // form. Accepting both would hide a value written to the wrong place.
        EXPECT_FALSE(parseEisenhowerQuadrant(db[i]));
        EXPECT_FALSE(quadrantFromDbValue(raw[i]));
        EXPECT_THROW(decodeJsonValue<EisenhowerQuadrant>(Json(db[i].toStdString())), JsonDecodingError);
    }
    // Matching is exact: a different case, a space for the underscore or the app's own form gives
    // no quadrant.
    for (const QString &text : {u"Do_first"_s, u"do first"_s, u""_s, u"Q1"_s})
        EXPECT_FALSE(quadrantFromDbValue(text)) << text.toStdString();
    EXPECT_EQ(encodeJsonValue(EisenhowerQuadrant::q3), Json("q3"));
}

TEST(EisenhowerQuadrantTexts, labelsSymbolsAndColours)
{
    EXPECT_EQ(actionLabel(EisenhowerQuadrant::q1), u"DO"_s);
    EXPECT_EQ(actionLabel(EisenhowerQuadrant::q4), u"ELIMINATE"_s);
    EXPECT_EQ(title(EisenhowerQuadrant::q2), u"Important, Not Urgent"_s);
    EXPECT_EQ(title(EisenhowerQuadrant::q4), u"Neither Urgent nor Important"_s);
    EXPECT_EQ(symbolName(EisenhowerQuadrant::q3), u"person.2.fill"_s);
    EXPECT_EQ(explanation(EisenhowerQuadrant::q3),
              u"Interruptions and busy work. These seem urgent but don't align with your goals."_s);
    // Hue follows importance: the important quadrants q1 and q2 are pink, q3 and q4 grey. The less
    // urgent one of each pair is the fainter, and the backgrounds repeat this at much lower
    // opacity.
    EXPECT_EQ(color(EisenhowerQuadrant::q1), Color::brandPink());
    EXPECT_EQ(color(EisenhowerQuadrant::q2), Color::brandPink().withOpacity(0.6));
    EXPECT_EQ(color(EisenhowerQuadrant::q3), Color::systemGray());
    EXPECT_EQ(color(EisenhowerQuadrant::q4), Color::systemGray().withOpacity(0.5));
    EXPECT_EQ(backgroundColor(EisenhowerQuadrant::q1), Color::brandPink().withOpacity(0.08));
    EXPECT_EQ(backgroundColor(EisenhowerQuadrant::q2), Color::brandPink().withOpacity(0.05));
    EXPECT_EQ(backgroundColor(EisenhowerQuadrant::q3), Color::systemGray().withOpacity(0.15));
    EXPECT_EQ(backgroundColor(EisenhowerQuadrant::q4), Color::systemGray().withOpacity(0.08));
    EXPECT_EQ(label(EisenhowerTask::TaskSource::intention), u"Intent"_s);
    EXPECT_EQ(label(EisenhowerTask::TaskSource::journal), u"Entry"_s);
    EXPECT_EQ(color(EisenhowerTask::TaskSource::intention), Color::brandPink());
    EXPECT_EQ(color(EisenhowerTask::TaskSource::journal), Color::systemBlue());
}

TEST(EisenhowerQuadrantTexts, aChosenQuadrantWinsOverThePriority)
{
    JournalTask task;
    // With no quadrant chosen the priority decides, and minimal maps to q4. Setting q1 afterwards
    // overrides it while the priority stays as it was.
    task.priority = TaskPriority::minimal;
    EXPECT_EQ(task.effectiveQuadrant(), EisenhowerQuadrant::q4);
    task.eisenhowerQuadrant = EisenhowerQuadrant::q1;
    EXPECT_EQ(task.effectiveQuadrant(), EisenhowerQuadrant::q1);
}

// Builds a journal task whose id follows from n, zero-padded to twelve digits, so 1 ends in
// 000000000001. Two calls with the same arguments therefore give equal items, which the
// comparisons below rely on.
EisenhowerTask boardItem(int n, EisenhowerQuadrant quadrant, bool done)
{
    return EisenhowerTask{QUuid::fromString(QStringLiteral("8b000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))),
                          QStringLiteral("Item %1").arg(n),
                          done,
                          quadrant,
                          EisenhowerTask::TaskSource::journal,
                          std::nullopt,
                          std::nullopt,
                          std::nullopt,
                          std::nullopt,
                          std::nullopt,
                          std::nullopt};
}

TEST(MatrixStateRules, equalityListsAndCompletion)
{
    // Title, project name and source all change here and the tasks still count as equal, so
    // equality cannot be used to detect an edit of those fields. The quadrant and the project id
    // do take part, as the next checks show.
    EisenhowerTask renamed = boardItem(1, EisenhowerQuadrant::q1, false);
    renamed.title = u"Other"_s;
    renamed.projectName = u"Garden"_s;
    renamed.source = EisenhowerTask::TaskSource::intention;
    EXPECT_EQ(renamed, boardItem(1, EisenhowerQuadrant::q1, false));
    EXPECT_NE(boardItem(1, EisenhowerQuadrant::q2, false), boardItem(1, EisenhowerQuadrant::q1, false));
    EisenhowerTask moved = boardItem(1, EisenhowerQuadrant::q1, false);
    moved.projectId = QUuid::fromString(u"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30");
    EXPECT_NE(moved, boardItem(1, EisenhowerQuadrant::q1, false));

    MatrixState board;
    // q4 is filled before q1 on purpose: allTasks() must return the lists in quadrant order, not
    // in the order they were set.
    board.setTasks({boardItem(4, EisenhowerQuadrant::q4, true)}, EisenhowerQuadrant::q4);
    board.setTasks({boardItem(1, EisenhowerQuadrant::q1, false)}, EisenhowerQuadrant::q1);
    EXPECT_EQ(board.allTasks(), (QList<EisenhowerTask>{boardItem(1, EisenhowerQuadrant::q1, false),
                                                       boardItem(4, EisenhowerQuadrant::q4, true)}));
    EXPECT_EQ(board.incompleteTasks(), QList<EisenhowerTask>{boardItem(1, EisenhowerQuadrant::q1, false)});
    EXPECT_EQ(board.completedTasks(), QList<EisenhowerTask>{boardItem(4, EisenhowerQuadrant::q4, true)});
    EXPECT_EQ(board.tasks(EisenhowerQuadrant::q4), board.q4Tasks);
    // A quadrant that was never set reads as an empty list.
    EXPECT_TRUE(board.tasks(EisenhowerQuadrant::q2).isEmpty());
}

} // namespace
} // namespace quorvel
