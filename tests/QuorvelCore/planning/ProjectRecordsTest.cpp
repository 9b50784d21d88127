/*
 * Checks the project and suggestion records without any network. A backend row is parsed into
 * ProjectDB, turned into a Project with a clock that fills in for unreadable times, and converted
 * back into the row to send; a Project also has a JSON form of its own with different key names
 * and stricter rules. The remaining tests cover what is computed from the records: deadlines,
 * recent activity, percentages, confidence bands and timestamps. Functions that depend on the time
 * are given it as an argument, mostly together with a zone name, so the results don't depend on
 * the machine's clock.
 */
#include "ManualClock.h"

#include "planning/Project.h"
#include "planning/ProjectSuggestion.h"
#include "support/DateCoding.h"
#include "support/PostgresTimestamp.h"
#include "support/UuidText.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace {

// The moment is chosen in UTC: in Kiritimati, 14 hours ahead, it is already 05:45 on 21 April, so
// the zone loops below really work with different calendar days.
const QDateTime kProjectNow(QDate(2026, 4, 20), QTime(15, 45, 10), Qt::UTC);

// Holds just the required columns, with lower-case ids and both timestamp forms the backend uses.
// Tests alter their own copy to add or break one column.
Json minimalProjectRow()
{
    return Json::parse(R"({"id":"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30","user_id":"8c1e4b2a-6d3f-4a9e-b7c0-1f2e3d4c5b6a",
        "name":"Garden shed","created_at":"2026-02-01T08:12:45.123456+00:00","updated_at":"2026-04-18 19:03:07.9+00"})");
}

TEST(ProjectRows, aMinimalRowTakesItsDefaultsAndOwnerTextIsUpperCase)
{
    const ProjectDB row = ProjectDB::fromJson(minimalProjectRow());
    EXPECT_EQ(row.keywords, QStringList{});
    EXPECT_EQ(row.color, u"#FF69B4"_s);
    EXPECT_EQ(row.emoji, u"📁"_s);
    EXPECT_FALSE(row.is_hidden);
    // The three optional columns are absent, and absent stays distinct from an empty text.
    EXPECT_FALSE(row.description || row.goal || row.deadline);

    test::ManualClock clock(kProjectNow);
    const Project project = Project::initFromDB(row, clock);
    EXPECT_EQ(project.userId, u"8C1E4B2A-6D3F-4A9E-B7C0-1F2E3D4C5B6A"_s);
    // Fractions and short offsets are the backend's own forms: they keep their time.
    EXPECT_EQ(project.createdAt, QDateTime(QDate(2026, 2, 1), QTime(8, 12, 45, 123), Qt::UTC));
    // The fraction .9 means 900 milliseconds, not 9, and in the line above .123456 is cut to 123
    // because QDateTime holds whole milliseconds.
    EXPECT_EQ(project.updatedAt, QDateTime(QDate(2026, 4, 18), QTime(19, 3, 7, 900), Qt::UTC));
}

// Keywords, colour, emoji and the hidden flag fall back to their defaults on null or on a wrong
// type, so one odd value there doesn't cost the user the project. The other columns tested here
// fail the row.
TEST(ProjectRows, tolerantColumnsNeverFailARowButTheOthersDo)
{
    Json tolerant = minimalProjectRow();
    tolerant["keywords"] = nullptr;
    tolerant["is_hidden"] = "yes";
    tolerant["color"] = 12;
    tolerant["emoji"] = Json::array();
    const ProjectDB row = ProjectDB::fromJson(tolerant);
    EXPECT_EQ(row.keywords, QStringList{});
    EXPECT_FALSE(row.is_hidden);
    EXPECT_EQ(row.color, u"#FF69B4"_s);
    EXPECT_EQ(row.emoji, u"📁"_s);

    // Description, goal and deadline may be absent, yet a value of the wrong type still fails. Ids
    // must be readable UUIDs, and a null created_at fails here, whereas unreadable text in that
    // column gets through to the conversion.
    const std::vector<std::pair<const char *, Json>> failing{
        {"description", 5}, {"goal", true}, {"deadline", 1.5}, {"id", "garden"}, {"user_id", "nobody"},
        {"name", nullptr},  {"created_at", nullptr}};
    for (const auto &[key, value] : failing) {
        Json bad = minimalProjectRow();
        bad[key] = value;
        EXPECT_THROW(ProjectDB::fromJson(bad), JsonDecodingError) << key;
    }
    // An absent name fails just as the null name in the list above does.
    Json noName = minimalProjectRow();
    noName.erase("name");
    EXPECT_THROW(ProjectDB::fromJson(noName), JsonDecodingError);
}

TEST(ProjectRows, unreadableTimesBecomeNowAndAnUnreadableDeadlineNone)
{
    // Both texts are accepted by fromJson, which only needs strings there; initFromDB is what
    // tries to read them as times.
    Json row = minimalProjectRow();
    row["created_at"] = "last spring";
    row["deadline"] = "soon";
    test::ManualClock clock(kProjectNow);
    const Project project = Project::initFromDB(ProjectDB::fromJson(row), clock);
    // The clock supplies the replacement, so the value is exact. A deadline gets no such
    // replacement, since one set to now would show up as due.
    EXPECT_EQ(project.createdAt, kProjectNow);
    EXPECT_FALSE(project.deadline);
}

// Has the same id, owner and times as the minimal row, but no description, goal or deadline, so
// tests can set just the field they are about.
Project sampleProject()
{
    Project project;
    project.id = QUuid::fromString(u"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30");
    project.userId = u"8C1E4B2A-6D3F-4A9E-B7C0-1F2E3D4C5B6A"_s;
    project.name = u"Garden shed"_s;
    project.keywords = {u"wood"_s, u"roof"_s};
    project.color = u"#50C878"_s;
    project.emoji = u"🪵"_s;
    project.createdAt = QDateTime(QDate(2026, 2, 1), QTime(8, 12, 45, 123), Qt::UTC);
    project.updatedAt = QDateTime(QDate(2026, 4, 18), QTime(19, 3, 7, 900), Qt::UTC);
    return project;
}

// Absent optional fields are left out of the row instead of being sent as null, and the times lose
// their milliseconds.
TEST(ProjectRows, theRowSentLeavesAbsentFieldsOutAndWritesWholeUtcSeconds)
{
    const std::optional<ProjectDB> row = ProjectDB::initFromProject(sampleProject());
    ASSERT_TRUE(row);
    const Json json = row->toJson();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    // Comparing the vectors checks the order of the keys as well as which ones are present.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "user_id", "name", "keywords", "color", "emoji", "is_hidden",
                                              "created_at", "updated_at"}));
    EXPECT_EQ(json["id"], "3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30");
    EXPECT_EQ(json["user_id"], "8C1E4B2A-6D3F-4A9E-B7C0-1F2E3D4C5B6A");
    // The project's time is 19:03:07.900; the fraction is cut off, not rounded up to 08.
    EXPECT_EQ(json["updated_at"], "2026-04-18T19:03:07Z");

    Project withDeadline = sampleProject();
    withDeadline.deadline = QDateTime(QDate(2026, 5, 1), QTime(17, 0), QTimeZone("Europe/Berlin"));
    withDeadline.goal = u"Dry tools"_s;
    const Json full = ProjectDB::initFromProject(withDeadline)->toJson();
    // Berlin is two hours ahead of UTC in May, so 17:00 there is sent as 15:00Z.
    EXPECT_EQ(full["deadline"], "2026-05-01T15:00:00Z");
    EXPECT_EQ(full["goal"], "Dry tools");
}

TEST(ProjectRows, anOwnerTextThatIsNoUuidFailsTheConversionInsteadOfInventingAnOwner)
{
    // An empty text, a word and a UUID with its last group cut off. QUuid would turn such texts
    // into a null id, so the conversion answers nothing rather than send a row with that owner.
    for (const QString &owner : {u""_s, u"me"_s, u"8C1E4B2A-6D3F-4A9E-B7C0"_s}) {
        Project project = sampleProject();
        project.userId = owner;
        EXPECT_FALSE(ProjectDB::initFromProject(project)) << owner.toStdString();
    }
    Project lower = sampleProject();
    // Lower case is a valid spelling of the same id and is written in upper case.
    lower.userId = lower.userId.toLower();
    EXPECT_EQ(ProjectDB::initFromProject(lower)->toJson()["user_id"], "8C1E4B2A-6D3F-4A9E-B7C0-1F2E3D4C5B6A");
}

TEST(ProjectRecord, ownJsonFormRequiresEveryKeyButTheThreeOptionalOnes)
{
    // The strategy has to keep fractions: equality compares updatedAt, which ends in 900
    // milliseconds, and a form with whole seconds would make the record read back unequal.
    const JsonOptions options = JsonOptions::withDates(DateStrategy::internetDateTimeWithFraction());
    Project project = sampleProject();
    project.description = u"Behind the house"_s;
    const Json json = project.toJson(options);
    EXPECT_EQ(json["userId"], "8C1E4B2A-6D3F-4A9E-B7C0-1F2E3D4C5B6A");
    EXPECT_FALSE(json.contains("goal"));
    const Project back = Project::fromJson(json, options);
    EXPECT_EQ(back, project);
    // The comparison above looks at the id and updatedAt alone, so other fields need checks of
    // their own.
    EXPECT_EQ(back.keywords, project.keywords);
    EXPECT_EQ(back.description, project.description);

    // For an optional field null reads the same as a missing key, though writing leaves the key
    // out.
    Json nullGoal = json;
    nullGoal["goal"] = nullptr;
    EXPECT_FALSE(Project::fromJson(nullGoal, options).goal);
    // Keywords, colour, emoji and the hidden flag have defaults in a backend row but not here; a
    // record in this form must carry them.
    for (const char *key : {"keywords", "color", "emoji", "isHidden", "createdAt", "name"}) {
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW(Project::fromJson(missing, options), JsonDecodingError) << key;
    }
}

// A renamed project with an unchanged updatedAt still counts as equal. Code that uses == to detect
// edits therefore depends on updatedAt moving, where one millisecond is enough.
TEST(ProjectRecord, equalityIsIdAndChangeTime)
{
    Project renamed = sampleProject();
    renamed.name = u"Tool shed"_s;
    EXPECT_EQ(renamed, sampleProject());
    renamed.updatedAt = renamed.updatedAt.addMSecs(1);
    EXPECT_NE(renamed, sampleProject());
}

TEST(ProjectRecord, randomColorIsAPaletteEntryChosenByTheRandomSource)
{
    EXPECT_EQ(Project::colorPalette.size(), 10u);
    // The palette holds pointers to UTF-16 text, so an entry has to be made into a QString before
    // it is compared; comparing the pointers would say nothing about the colour.
    EXPECT_EQ(QString::fromUtf16(Project::colorPalette[0]), u"#FF69B4"_s);
    int askedBound = 0;
    // The comma expression notes the bound that was asked for and then returns 9. The bound is
    // exclusive: with ten colours it is 10, and 9 picks the last entry.
    EXPECT_EQ(Project::randomColor([&](int bound) { return askedBound = bound, 9; }), u"#34495E"_s);
    EXPECT_EQ(askedBound, 10);
    EXPECT_EQ(Project::randomColor([](int) { return 2; }), u"#50C878"_s);
    // Without an argument the choice is really random, so the test can only ask that the result is
    // in the palette.
    for (int i = 0; i < 20; ++i) {
        const QString picked = Project::randomColor();
        EXPECT_TRUE(std::any_of(Project::colorPalette.begin(), Project::colorPalette.end(),
                                [&](const char16_t *entry) { return picked == QString::fromUtf16(entry); }));
    }
}

// ---- deadline and statistics: whole days in the caller's calendar -----------------------------------

struct DaysCase
{
    const char *name;
    // Counted from kProjectNow; a negative value puts the deadline in the past.
    qint64 deadlineOffsetSeconds;
    // Soon and overdue are independent: a deadline that has just passed is both.
    bool soon;
    bool overdue;
};

class ProjectDeadlineDays : public ::testing::TestWithParam<DaysCase>
{
};

// The expected values are the same in each zone because whole days are counted between two
// moments, not by how many midnights lie between them. isOverdue takes no zone, as it just
// compares moments.
TEST_P(ProjectDeadlineDays, soonMeansZeroToSevenWholeDays)
{
    const DaysCase &c = GetParam();
    Project project = sampleProject();
    project.deadline = kProjectNow.addSecs(c.deadlineOffsetSeconds);
    for (const QString &zone : {u"UTC"_s, u"Pacific/Kiritimati"_s, u"America/Los_Angeles"_s, QString()}) {
        EXPECT_EQ(project.isDeadlineSoon(kProjectNow, zone), c.soon) << zone.toStdString();
        EXPECT_EQ(project.isOverdue(kProjectNow), c.overdue);
    }
}

constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 86400;

// Part days are cut towards zero. Half an hour ago is 0 days and still soon, 25 hours ago is -1
// and not; 7 days and 23 hours count as 7 and are soon, while 8 days are past the limit.
INSTANTIATE_TEST_SUITE_P(Cases, ProjectDeadlineDays,
                         ::testing::Values(DaysCase{"halfAnHourAgo", -1800, true, true},
                                           DaysCase{"aDayAndAnHourAgo", -kDay - kHour, false, true},
                                           DaysCase{"inAnHour", kHour, true, false},
                                           DaysCase{"sevenDaysAndTwentyThreeHours", 7 * kDay + 23 * kHour, true, false},
                                           DaysCase{"eightDays", 8 * kDay, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ProjectDeadlineRules, noDeadlineIsNeitherSoonNorOverdueAndItFormatsInTheLocale)
{
    Project project = sampleProject();
    EXPECT_FALSE(project.isDeadlineSoon(kProjectNow));
    EXPECT_FALSE(project.isOverdue(kProjectNow));
    EXPECT_FALSE(project.formattedDeadline(QLocale(u"en_US"_s)));
    // 23:30 UTC is already the next day in Berlin.
    project.deadline = QDateTime(QDate(2026, 12, 23), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(project.formattedDeadline(QLocale(u"en_US"_s), u"UTC"_s), u"Dec 23, 2026"_s);
    // The zone decides the day and the locale only the way it is written, so the two have to be
    // passed on separately.
    EXPECT_EQ(project.formattedDeadline(QLocale(u"en_US"_s), u"Europe/Berlin"_s), u"Dec 24, 2026"_s);
    EXPECT_EQ(project.formattedDeadline(QLocale(u"de_DE"_s), u"Europe/Berlin"_s), u"24.12.2026"_s);
}

TEST(ProjectDeadlineRules, aDayAcrossAClockChangeIsStillOneDay)
{
    // Clocks in Los Angeles move forward on 8 March 2026: 23 hours from Saturday noon to Sunday noon.
    const QTimeZone la("America/Los_Angeles");
    const QDateTime saturday(QDate(2026, 3, 7), QTime(12, 0), la);
    const QDateTime sunday(QDate(2026, 3, 8), QTime(12, 0), la);
    // The day is counted in the zone's own calendar, noon to noon, and not by dividing the seconds
    // by 86400, which would give 0 here.
    EXPECT_EQ(DateCoding::wholeDaysBetween(saturday, sunday, u"America/Los_Angeles"_s), 1);
    // In UTC the same two moments are 20:00 and 19:00 on the next day, one hour short of a whole
    // day.
    EXPECT_EQ(DateCoding::wholeDaysBetween(saturday, sunday, u"UTC"_s), 0);
    EXPECT_EQ(DateCoding::wholeDaysBetween(sunday, saturday, u"America/Los_Angeles"_s), -1);
}

TEST(ProjectStatsRules, percentageTruncatesAndRecentMeansUnderSevenDays)
{
    // The second number is the total and the third the completed part. A total of zero, or the
    // negative one below, gives 0 instead of a division.
    EXPECT_EQ((ProjectStats{3, 0, 0, 1, std::nullopt}).completionPercentage(), 0);
    EXPECT_EQ((ProjectStats{3, 3, 1, 1, std::nullopt}).completionPercentage(), 33);
    // Two of three is 66.67 percent and is cut to 66, so 100 is not reached by rounding while
    // something is still open.
    EXPECT_EQ((ProjectStats{3, 3, 2, 1, std::nullopt}).completionPercentage(), 66);
    EXPECT_EQ((ProjectStats{3, 4, 4, 1, std::nullopt}).completionPercentage(), 100);
    EXPECT_EQ((ProjectStats{3, -2, 1, 1, std::nullopt}).completionPercentage(), 0);

    // Makes statistics whose last activity lies that many seconds before kProjectNow; a negative
    // argument puts it in the future.
    const auto activeAt = [](qint64 secondsAgo) {
        return ProjectStats{1, 1, 0, 1, kProjectNow.addSecs(-secondsAgo)};
    };
    for (const QString &zone : {u"UTC"_s, u"Pacific/Kiritimati"_s, u"America/Los_Angeles"_s}) {
        // 6 days and 23 hours count as 6 whole days, which is under seven; exactly 7 days is no
        // longer recent.
        EXPECT_TRUE(activeAt(6 * kDay + 23 * kHour).isRecentlyActive(kProjectNow, zone));
        EXPECT_FALSE(activeAt(7 * kDay).isRecentlyActive(kProjectNow, zone));
        // Activity two days ahead, as clocks that disagree can produce, counts as recent.
        EXPECT_TRUE(activeAt(-2 * kDay).isRecentlyActive(kProjectNow, zone));
    }
    // Without any recorded activity the answer is no.
    EXPECT_FALSE((ProjectStats{}).isRecentlyActive(kProjectNow));
}

TEST(ServerTimestamps, writtenInUtcWithMillisecondsAndReadBack)
{
    const QDateTime berlin(QDate(2026, 7, 1), QTime(12, 0, 5, 42), QTimeZone("Europe/Berlin"));
    // Noon in Berlin in July is 10:00 UTC. The 42 milliseconds are padded to .042, and this form
    // keeps them, unlike the whole seconds of a project row.
    EXPECT_EQ(formatServerTimestamp(berlin), u"2026-07-01T10:00:05.042Z"_s);
    EXPECT_EQ(parseServerTimestamp(formatServerTimestamp(berlin)), berlin);
    EXPECT_EQ(parseServerTimestamp(u"2026-07-01 10:20:30.123456+00"_s),
              QDateTime(QDate(2026, 7, 1), QTime(10, 20, 30, 123), Qt::UTC));
}

// ---- project suggestions -----------------------------------------------------------------------

TEST(ProjectSuggestionRules, confidenceBandsLabelsAndSymbols)
{
    // High runs from 0.8 to 1.0 and medium from 0.5 up to but not including 0.8. Whatever lies
    // outside falls to low, even values above 1. NaN ends there too, because comparisons with it
    // are false.
    const std::vector<std::pair<double, ConfidenceLevel>> bands{
        {0.8, ConfidenceLevel::high},     {1.0, ConfidenceLevel::high},   {0.7999, ConfidenceLevel::medium},
        {0.5, ConfidenceLevel::medium},   {0.4999, ConfidenceLevel::low}, {0, ConfidenceLevel::low},
        {-0.1, ConfidenceLevel::low},     {1.0001, ConfidenceLevel::low}, {1.2, ConfidenceLevel::low},
        {std::numeric_limits<double>::quiet_NaN(), ConfidenceLevel::low}};
    for (const auto &[confidence, level] : bands) {
        ProjectSuggestion suggestion;
        suggestion.confidence = confidence;
        EXPECT_EQ(suggestion.confidenceLevel(), level) << confidence;
    }
    EXPECT_EQ(label(ConfidenceLevel::high), u"High confidence"_s);
    EXPECT_EQ(label(ConfidenceLevel::medium), u"Medium confidence"_s);
    EXPECT_EQ(label(ConfidenceLevel::low), u"Low confidence"_s);
    EXPECT_EQ(symbol(ConfidenceLevel::high), u"\u2705"_s);
    // The second code unit, U+FE0F, asks for the coloured emoji form of the sign and is part of
    // the expected text.
    EXPECT_EQ(symbol(ConfidenceLevel::medium), u"\u26A0\uFE0F"_s);
    EXPECT_EQ(symbol(ConfidenceLevel::low), u"\u2753"_s);
}

// Reading accepts null for the matched project, but writing leaves the key out, so a suggestion
// without a match doesn't come back in exactly the JSON it was read from.
TEST(ProjectSuggestionRules, jsonLeavesOutAnAbsentMatchAndRequiresTheRest)
{
    const Json json = Json::parse(R"({"suggestedName":"Kitchen remodel","reasoning":"Three notes about cabinets",
        "confidence":0.82,"matchedProjectId":null,"isNewProject":true,"keywords":["cabinets","tiles"]})");
    const ProjectSuggestion suggestion = ProjectSuggestion::fromJson(json);
    EXPECT_FALSE(suggestion.matchedProjectId);
    EXPECT_EQ(suggestion.keywords, (QStringList{u"cabinets"_s, u"tiles"_s}));
    EXPECT_FALSE(suggestion.toJson().contains("matchedProjectId"));

    ProjectSuggestion matched = suggestion;
    matched.matchedProjectId = QUuid::fromString(u"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30");
    // The round trip with a match set shows that the id survives being written as text and read
    // again.
    EXPECT_EQ(ProjectSuggestion::fromJson(matched.toJson()), matched);

    for (const char *key : {"isNewProject", "keywords", "confidence", "reasoning", "suggestedName"}) {
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW(ProjectSuggestion::fromJson(missing), JsonDecodingError) << key;
    }
    // The text "high" is the name of a band, not a number, and isn't translated into one.
    Json wrongType = json;
    wrongType["confidence"] = "high";
    EXPECT_THROW(ProjectSuggestion::fromJson(wrongType), JsonDecodingError);
}

} // namespace
} // namespace quorvel
