/*
 * Checks the context text that AIContextBuilder produces, from the wording of the block to the
 * table reads behind it. One group of tests fills an AIContext by hand and compares the formatted
 * result; another feeds rows straight into the statistics and memory conversions. The last group
 * scripts HTTP replies on the fixture's backend, runs a build or an update to its end with
 * runTask, and then looks at the requests sent, the log lines or the building flag. Results that
 * depend on the day rest on the fixture's clock, which its constructor sets.
 */
#include "SemanticFixture.h"

#include "LogCapture.h"
#include "semantic/AIContextBuilder.h"
#include "semantic/AIMemoryCache.h"
#include "tasks/JournalTaskDB.h"

#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// The lower case matters: the reads of notes, memory and tasks filter by this text as it stands,
// while the projects read sends the UUID in upper case.
const QString contextUser = u"2b5a1c9e-0000-4000-8000-0000000000ab"_s;

// The day fills the last twelve digits of the id, padded with zeros, so day 8 ends in 000000000008
// and two notes of one day share an id. Noon UTC is 04:00 in Los Angeles, which keeps a note on
// the same date in both zones.
JournalEntry contextNote(int day, QString raw, std::optional<QString> summary = std::nullopt)
{
    JournalEntry note;
    note.id = QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(day, 12, 10, QLatin1Char('0')));
    note.timestamp = QDateTime(QDate(2026, 1, day), QTime(12, 0), Qt::UTC);
    note.rawContent = std::move(raw);
    note.aiSummary = std::move(summary);
    return note;
}

// Times stay text, as in a table row, so a test can pass one that cannot be read. The rows share
// one id and differ just in their completion flag and times.
JournalTaskDB contextTask(bool completed, QString createdAt, std::optional<QString> completedAt = std::nullopt)
{
    JournalTaskDB row;
    row.id = u"t"_s;
    row.user_id = contextUser;
    row.title = u"Task"_s;
    row.priority = u"medium"_s;
    row.is_completed = completed;
    row.created_at = std::move(createdAt);
    row.completed_at = std::move(completedAt);
    return row;
}

// Thursday 8 January 2026, 10:00 in Los Angeles.
class AIContextBuilderTest : public SemanticTest
{
protected:
    // The builder member is constructed before this body moves the clock, so it has to read the
    // time when it is called. A time stored at construction would shift the day labels and the
    // start of the recent notes query.
    AIContextBuilderTest() { clock.advanceTo(QDateTime(QDate(2026, 1, 8), QTime(18, 0), Qt::UTC)); }

    // The zone decides on which date a moment falls; the locale decides the weekday and month
    // names and the day a week starts.
    AIContextBuilder builder{service, embeddings, clock, {u"en_US"_s, u"America/Los_Angeles"_s}};
};

// With no tasks created the rate is 0% instead of a division by zero. Sections without data drop
// out together with their headings, and no newline follows the last line.
TEST_F(AIContextBuilderTest, AnEmptyContextIsTenLines)
{
    AIContext context;
    context.memoryCache = AIMemoryCacheDB::defaultMemory(contextUser, clock);
    EXPECT_EQ(builder.formatContext(context),
              u"=== USER CONTEXT ===\n\nPatterns & Insights:\n- Task completion rate: 0%\n\nCurrent Stats:\n"
              "- Total tasks created: 0\n- Total completed: 0\n\n=== END CONTEXT ==="_s);
}

// Compares the whole block as one string, so the order of sections, the blank lines, the cuts and
// the rounding are all fixed here. A change of wording in formatContext needs the same change in
// this text.
TEST_F(AIContextBuilderTest, AFullContextBlock)
{
    AIContext context;
    // A summary is used in place of the raw text and printed in full: all 500 characters come out,
    // without dots.
    const QString longSummary(500, u's');
    context.recentEntries.append(contextNote(8, u"ignored"_s, longSummary));
    // Without a summary the raw text is cut to 100 characters and followed by three dots, so
    // neither the other 50 letters nor the task marker shows.
    context.recentEntries.append(contextNote(7, QString(150, u'r') + u" <!--task:abc-->"_s));
    // The project link shrinks to @Atlas in the output. These notes are short enough to stay whole
    // and therefore get no dots.
    for (int day = 6; day > 0; --day)
        context.recentEntries.append(contextNote(day, u"Note [@Atlas](quorvel://project/0A1B) day %1"_s.arg(day)));
    // Two notes above, six from the loop and these four make 12. The heading counts them all, but
    // the list ends after seven, with the note of 2 January.
    for (int i = 0; i < 4; ++i)
        context.recentEntries.append(contextNote(1, u"older"_s));
    ASSERT_EQ(context.recentEntries.size(), 12);
    SimilarEntry similar;
    similar.timestamp = QDateTime(QDate(2025, 12, 24), QTime(12, 0), Qt::UTC);
    // Cut to 100 characters like a raw note, yet printed without dots. The similarity is rounded
    // to two places, 0.876 to 0.88.
    similar.rawContent = QString(120, u'x');
    similar.similarity = 0.876f;
    context.similarEntries.append(similar);
    SimilarDocumentChunk passage;
    passage.fileName = u"plan.pdf"_s;
    // A passage gets its dots even when nothing was cut, as with these 20 characters.
    passage.content = u"Twenty characters!!!"_s;
    passage.similarity = 0.5f;
    context.relevantDocuments.append(passage);
    AIMemoryContext memory = AIMemoryCacheDB::defaultMemory(contextUser, clock);
    memory.recurringThemes = {u"focus"_s, u"health"_s};
    // Set but empty, which still prints a working style line with nothing after the colon. The
    // default memory in the test above prints no such line.
    memory.preferredWorkingStyle = QString();
    context.memoryCache = memory;
    // Two of three is 66.67 percent, shown as 66 because the fraction is dropped rather than
    // rounded; 12.34 hours becomes 12.3. The memory above is given no statistics, so the rate and
    // the best day must come from currentStats.
    context.currentStats.totalTasksCreated = 3;
    context.currentStats.totalTasksCompleted = 2;
    context.currentStats.averageCompletionTimeHours = 12.34;
    context.currentStats.bestPerformanceDay = u"Tuesday"_s;
    Project bare;
    // The id is parsed from lower case and printed in upper case, the form the model is told to
    // repeat exactly.
    bare.id = QUuid::fromString(u"0a1b2c3d-0000-4000-8000-000000000001"_s);
    bare.name = u"Atlas"_s;
    // An empty description is left out together with its label, unlike the empty working style.
    bare.description = QString();
    bare.goal = u"Ship"_s;
    Project full;
    full.id = QUuid::fromString(u"0a1b2c3d-0000-4000-8000-000000000002"_s);
    full.name = u"Beta"_s;
    full.description = u"Second"_s;
    full.keywords = {u"b"_s, u"two"_s};
    context.projects = {bare, full};

    const QString expected = u"=== USER CONTEXT ===\n"
                             "\n"
                             "Recent Activity (Last 12 entries):\n"
                             "- Today: \""_s
                             + longSummary + u"\"\n- Yesterday: \""_s + QString(100, u'r')
                             + u"...\"\n"
                               "- Tuesday: \"Note @Atlas day 6\"\n"
                               "- Monday: \"Note @Atlas day 5\"\n"
                               "- Sunday: \"Note @Atlas day 4\"\n"
                               "- Jan 3: \"Note @Atlas day 3\"\n"
                               "- Jan 2: \"Note @Atlas day 2\"\n"
                               "\n"
                               "Similar Past Thoughts:\n"
                               "- Dec 24: \""_s
                             + QString(100, u'x')
                             + u"\" (similarity: 0.88)\n"
                               "\n"
                               "Relevant Knowledge from Imported Documents:\n"
                               "- From \"plan.pdf\" (relevance: 0.50):\n"
                               "  \"Twenty characters!!!...\"\n"
                               "\n"
                               "Patterns & Insights:\n"
                               "- Recurring themes: focus, health\n"
                               "- Working style: \n"
                               "- Task completion rate: 66%\n"
                               "- Best productivity day: Tuesday\n"
                               "\n"
                               "Current Stats:\n"
                               "- Total tasks created: 3\n"
                               "- Total completed: 2\n"
                               "- Average completion time: 12.3 hours\n"
                               "\n"
                               "Available Projects (for matching journal entries):\n"
                               "- ID: 0A1B2C3D-0000-4000-8000-000000000001 | Name: Atlas | Goal: Ship\n"
                               "- ID: 0A1B2C3D-0000-4000-8000-000000000002 | Name: Beta | Description: Second | "
                               "Keywords: b, two\n"
                               "Note: Use the exact project ID (UUID) when suggesting a match. If no good match, "
                               "return null for suggestedProjectId.\n"
                               "\n"
                               "=== END CONTEXT ==="_s;
    EXPECT_EQ(builder.formatContext(context), expected);
}

// The two builders differ in locale alone, so a difference between the columns comes from the
// language or the week rule. Today and Yesterday stay English in both. Month names are translated,
// but the month still comes before the day, as in "Dez. 31".
TEST_F(AIContextBuilderTest, DayLabelsFollowTheUsersZoneAndLocale)
{
    const struct
    {
        QDateTime date;
        QString english;
        QString german;
    } cases[] = {
        {QDateTime(QDate(2026, 1, 8), QTime(8, 30), Qt::UTC), u"Today"_s, u"Today"_s},
        // 23:00 the evening before in Los Angeles, though already the 8th in UTC.
        {QDateTime(QDate(2026, 1, 8), QTime(7, 0), Qt::UTC), u"Yesterday"_s, u"Yesterday"_s},
        {QDateTime(QDate(2026, 1, 5), QTime(20, 0), Qt::UTC), u"Monday"_s, u"Montag"_s},
        // Sunday opens the week in the United States; in Germany it closes the week before.
        {QDateTime(QDate(2026, 1, 4), QTime(20, 0), Qt::UTC), u"Sunday"_s, u"Jan. 4"_s},
        {QDateTime(QDate(2025, 12, 31), QTime(20, 0), Qt::UTC), u"Dec 31"_s, u"Dez. 31"_s},
    };
    AIContextBuilder german{service, embeddings, clock, {u"de_DE"_s, u"America/Los_Angeles"_s}};
    for (const auto &c : cases) {
        EXPECT_EQ(builder.relativeDayLabel(c.date), c.english) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(german.relativeDayLabel(c.date), c.german) << c.date.toString(Qt::ISODate).toStdString();
    }
}

// The average divides the summed hours by the completed tasks that have a completion time: in the
// third case 4 hours, plus nothing for the unreadable row, over 2 gives 2.0. Friday cannot come
// from that case's completion times, which both fall on a Thursday; it is the day the two untimed
// tasks were created. A negative span is kept, so the last case averages -2.
TEST(AIContextStats, TaskStatisticsFromRows)
{
    const struct
    {
        const char *name;
        QList<JournalTaskDB> rows;
        qint64 completed;
        double hours;
        std::optional<QString> bestDay;
    } cases[] = {
        {"no tasks", {}, 0, 0, std::nullopt},
        // The backend's own times, with microseconds: 6 hours and 3 hours.
        {"fractions read",
         {contextTask(true, u"2025-03-04T09:30:00.123456+00:00"_s, u"2025-03-04T15:30:00.123456+00:00"_s),
          contextTask(true, u"2025-03-04T09:00:00+00:00"_s, u"2025-03-04T12:00:00Z"_s), contextTask(false, u"2025-03-05T09:00:00Z"_s)},
         2, 4.5, u"Tuesday"_s},
        // An unreadable creation time still counts in the divisor; a task without completion time only in the tally.
        {"unreadable and untimed",
         {contextTask(true, u"2025-03-06T09:00:00Z"_s, u"2025-03-06T13:00:00Z"_s),
          contextTask(true, u"soon"_s, u"2025-03-06T13:00:00Z"_s), contextTask(true, u"2025-03-07T09:00:00Z"_s),
          contextTask(true, u"2025-03-07T10:00:00Z"_s)},
         4, 2.0, u"Friday"_s},
        {"finished before it began",
         {contextTask(true, u"2025-03-06T09:00:00Z"_s, u"2025-03-06T07:00:00Z"_s)}, 1, -2.0, u"Thursday"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Weekdays are taken in the given zone and named in the given locale; with UTC the dates
        // count as they are written in the rows.
        const TaskCompletionStats stats = taskCompletionStatsOf(c.rows, u"en_US"_s, u"UTC"_s);
        EXPECT_EQ(stats.totalTasksCreated, c.rows.size());
        EXPECT_EQ(stats.totalTasksCompleted, c.completed);
        EXPECT_DOUBLE_EQ(stats.averageCompletionTimeHours, c.hours);
        EXPECT_EQ(stats.bestPerformanceDay, c.bestDay);
        EXPECT_TRUE(stats.commonTaskCategories.isEmpty());
    }
}

TEST(AIContextStats, MemoryRowReadsBackendTimesAndFillsGaps)
{
    ManualClock clock;
    const AIMemoryCacheDB row = AIMemoryCacheDB::fromJson(
        Json{{"user_id", "u"}, {"completion_stats", {{"totalTasksCreated", 5}}}, {"last_updated", "2025-03-01T09:30:00.123456+00:00"}});
    // The user id of the result is the one passed here, not the "u" in the row.
    const AIMemoryContext memory = row.memoryContext(contextUser, clock);
    EXPECT_EQ(memory.userId, contextUser);
    // QDateTime keeps milliseconds, so .123456 seconds is read as 123.
    EXPECT_EQ(memory.lastUpdated, QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0, 123), Qt::UTC));
    EXPECT_EQ(memory.completionStats.totalTasksCreated, 5);
    // A count absent from the stored statistics reads as 0, absent themes as an empty list, and an
    // absent best day or working style as no value.
    EXPECT_EQ(memory.completionStats.totalTasksCompleted, 0);
    EXPECT_FALSE(memory.completionStats.bestPerformanceDay);
    EXPECT_TRUE(memory.recurringThemes.isEmpty());
    EXPECT_FALSE(memory.preferredWorkingStyle);
    // Not every gap is filled: a row with nothing but a user id is refused.
    EXPECT_THROW(AIMemoryCacheDB::fromJson(Json{{"user_id", "u"}}), JsonDecodingError);
}

// Runs whole builds against scripted table replies. A test calls answerTables first and may then
// script a single route again to make that source fail.
class AIContextBuildTest : public AIContextBuilderTest
{
protected:
    // The default note dates from 17:00 UTC, an hour before the fixture's present, so it is
    // labelled Today. The empty memory table makes the builder fall back to a default memory.
    void answerTables(Json tasks, Json recentRows = Json::array({{{"id", "11111111-0000-4000-8000-000000000001"},
                                                                  {"raw_content", "Walked"},
                                                                  {"timestamp", "2026-01-08T17:00:00.5+00:00"}}}))
    {
        backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, std::move(recentRows)));
        backend.on("GET", "/rest/v1/ai_memory_cache", ScriptedReply::json(200, Json::array()));
        backend.on("GET", "/rest/v1/journal_tasks", ScriptedReply::json(200, std::move(tasks)));
        backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, Json::array()));
    }

    // Decodes the query so that expected filters can be written plainly. It looks at the first
    // request alone, so after a second build it still returns the query of the first. A path that
    // was not requested gives an empty string, which fails a comparison instead of crashing the
    // test.
    QString queryTo(const QByteArray &path) const
    {
        const QList<RecordedRequest> sent = backend.requestsTo("GET", path);
        return sent.isEmpty() ? QString() : QUrl::fromPercentEncoding(sent.first().rawQuery);
    }
};

TEST_F(AIContextBuildTest, SkippingTheSearchBuildsFromTheTablesAlone)
{
    answerTables(Json::array());
    // Scripted to fail, though the test expects that no request arrives here at all.
    backend.on("POST", embeddingsPath, ScriptedReply::json(500, Json::object()));
    QSignalSpy building(&builder, &AIContextBuilder::isBuildingChanged);
    LogCapture logs;

    const QString text = runTask(builder.buildContextText(contextUser, u"walk"_s, 7, 5, true));

    EXPECT_TRUE(backend.requestsTo("POST", embeddingsPath).isEmpty());
    EXPECT_TRUE(text.contains(u"Recent Activity (Last 1 entries):\n- Today: \"Walked\""_s)) << text.toStdString();
    // Seven days are counted back from the present moment, not from midnight: 18:00 on 8 January
    // gives 18:00 on 1 January. The id as second sort key settles equal timestamps, so reading by
    // offset has a steady order.
    EXPECT_EQ(queryTo("/rest/v1/journal_entries"),
              u"select=id,raw_content,title,ai_summary,extracted_insights,timestamp,tags,mood&user_id=eq."_s + contextUser
                  + u"&timestamp=gte.2026-01-01T18:00:00Z&order=timestamp.desc.nullslast,id.asc&offset=0&limit=1000"_s);
    EXPECT_EQ(queryTo("/rest/v1/ai_memory_cache"), u"select=*&user_id=eq."_s + contextUser);
    EXPECT_EQ(queryTo("/rest/v1/journal_tasks"), u"select=*&user_id=eq."_s + contextUser + u"&order=id.asc&offset=0&limit=1000"_s);
    EXPECT_EQ(queryTo("/rest/v1/projects"),
              u"select=*&user_id=eq.2B5A1C9E-0000-4000-8000-0000000000AB&order=updated_at.desc.nullslast,id.asc&offset=0&limit=1000"_s);
    EXPECT_TRUE(logs.lines().contains(u"⚡ Skipping semantic search for speed"_s));
    EXPECT_TRUE(logs.lines().contains(u"ℹ️ No AI memory cache found, creating default"_s));
    // One signal when the build starts and one when it ends.
    EXPECT_EQ(building.size(), 2);
    EXPECT_FALSE(builder.isBuilding());
}

// The similar notes are optional, so a failed search leaves them empty, logs a warning and lets
// the build go on. The tasks are required, and their failure reaches the caller.
TEST_F(AIContextBuildTest, FailedSearchIsSkippedButFailedTasksFailTheBuild)
{
    answerTables(Json::array());
    backend.on("POST", embeddingsPath, ScriptedReply::json(500, Json::object()));
    LogCapture logs;
    const AIContext context = runTask(builder.buildContext(u"not-a-uuid"_s, u"walk"_s, 7, 5, false));
    EXPECT_TRUE(context.similarEntries.isEmpty());
    EXPECT_TRUE(logs.contains(u"⚠️ Semantic search failed: "_s));
    // A user id that is no UUID still reads the rest with the text as given, but no projects.
    EXPECT_TRUE(queryTo("/rest/v1/journal_tasks").contains(u"user_id=eq.not-a-uuid&"_s));
    EXPECT_TRUE(backend.requestsTo("GET", "/rest/v1/projects").isEmpty());
    EXPECT_TRUE(logs.lines().contains(u"⚠️ Invalid userId format, returning empty projects"_s));

    // Takes the place of the earlier tasks reply. The search is skipped this time, which leaves
    // the tasks read as the failing source; the building flag must still return to false.
    backend.on("GET", "/rest/v1/journal_tasks", ScriptedReply::json(500, {{"message", "down"}}));
    EXPECT_THROW(runTask(builder.buildContext(contextUser, u"walk"_s, 7, 5, true)), std::exception);
    EXPECT_FALSE(builder.isBuilding());
}

// The row has neither text nor timestamp, and the log names raw_content, the first key found
// missing. The path puts the position in the array before the key, so [0] points at the first row.
TEST_F(AIContextBuildTest, UnreadableRecentNotesFailTheBuildWithTheirDetails)
{
    answerTables(Json::array(), Json::array({{{"id", "11111111-0000-4000-8000-000000000001"}}}));
    LogCapture logs;
    EXPECT_THROW(runTask(builder.buildContext(contextUser, u"walk"_s, 7, 5, true)), JsonDecodingError);
    EXPECT_TRUE(logs.contains(u"❌ Failed to fetch recent entries: "_s));
    EXPECT_TRUE(logs.lines().contains(u"   Error type: JsonDecodingError"_s));
    EXPECT_TRUE(logs.lines().contains(u"   Missing key: raw_content"_s));
    EXPECT_TRUE(logs.lines().contains(u"   Coding path: [\"[0]\", \"raw_content\"]"_s));
    EXPECT_FALSE(builder.isBuilding());
}

// A PATCH that matches no row still answers 200, here with an empty array. The returned rows, not
// the status, therefore decide whether an update may be logged as stored.
TEST_F(AIContextBuildTest, MemoryUpdatesSayWhenNoRowWasThereToChange)
{
    backend.on("PATCH", "/rest/v1/ai_memory_cache", ScriptedReply::json(200, Json::array()));
    LogCapture logs;
    runTask(builder.updateRecurringThemes(contextUser, {u"focus"_s}));
    EXPECT_TRUE(logs.lines().contains(u"ℹ️ No AI memory row to update; nothing was stored"_s));
    EXPECT_FALSE(logs.contains(u"✅ Updated"_s));
    const QList<RecordedRequest> sent = backend.requestsTo("PATCH", "/rest/v1/ai_memory_cache");
    ASSERT_EQ(sent.size(), 1);
    // The body carries the changed column alone, so the update does not overwrite the rest of the
    // row.
    EXPECT_EQ(sent.first().body, R"({"recurring_themes":["focus"]})");
    EXPECT_EQ(QUrl::fromPercentEncoding(sent.first().rawQuery), u"user_id=eq."_s + contextUser);

    // One returned row is enough for the update to count as stored.
    backend.on("PATCH", "/rest/v1/ai_memory_cache", ScriptedReply::json(200, Json::array({{{"user_id", "u"}}})));
    runTask(builder.updateWorkingStyle(contextUser, u"mornings"_s));
    EXPECT_TRUE(logs.lines().contains(u"✅ Updated working style: mornings"_s));

    // A JSON null is a good answer here: unlike the updates above, this call does not judge
    // success by returned rows.
    backend.on("POST", "/rest/v1/rpc/update_task_stats", ScriptedReply::json(200, nullptr));
    runTask(builder.updateTaskStats());
    EXPECT_TRUE(logs.lines().contains(u"✅ Updated task statistics"_s));
}

} // namespace
} // namespace quorvel::test
