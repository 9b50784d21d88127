/*
 * Checks how model replies and the records around them are read from JSON and written back: the
 * processing response with its tasks, the completion statistics, the memory summary and the slim
 * note row. The tests start from a valid document, confirm that it survives a round trip, and then
 * change one thing at a time through expectMutations to see whether reading still succeeds and,
 * where named, with which error kind. Optional values may be absent or null, but a wrong type or a
 * broken nested record fails the whole read. Small derived values, such as contextItems and
 * completionRate, are tested on their own.
 */
#include "MutationTable.h"
#include "notes/AIMemoryContext.h"
#include "notes/JournalEntryPartial.h"
#include "notes/ProcessingResponse.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The smallest reply that can be read. The two empty arrays matter: tasks and tags must be
// present, but they may hold nothing.
Json minimalResponse()
{
    return Json{{"summary", "A short day"}, {"tasks", Json::array()}, {"tags", Json::array()}};
}

// Sets the optional fields too, in the order in which toJson must write them, since a test
// compares the key order with this literal. Moving a line here changes what that test demands.
Json fullResponse()
{
    return Json{{"title", "Launch"},
                {"summary", "Plan the launch"},
                {"context", {"Project: Launch"}},
                {"insights", {"Team is ready"}},
                {"tasks",
                 {Json{{"title", "Email Ana"},
                       {"description", "About slides"},
                       {"priority", "High"},
                       {"explicitlyRequested", true},
                       {"scheduledDateHint", "tomorrow morning"}}}},
                {"tags", {"launch"}},
                {"mood", "excited"},
                {"connections", {"Kickoff"}},
                {"suggestedProjectId", "0a1b2c3d-0000-4000-8000-00000000abcd"},
                {"projectMatchConfidence", 0.82},
                {"projectMatchReasoning", "Mentions the launch"}};
}

// commonTaskCategories is an object from category name to count, not a list, and it must be there
// even when it has no entries.
Json statsJson()
{
    return Json{{"totalTasksCreated", 3},
                {"totalTasksCompleted", 2},
                {"averageCompletionTimeHours", 5.5},
                {"commonTaskCategories", {{"email", 4}}}};
}

} // namespace

TEST(ProcessingResponseTest, OnlySummaryTasksAndTagsAreRequired)
{
    const JournalProcessingResponse response = JournalProcessingResponse::fromJson(minimalResponse());
    EXPECT_EQ(response.summary, QStringLiteral("A short day"));
    // These are optionals, so the check asks whether a value is present; a list that was read as
    // empty would count as present and fail here.
    EXPECT_FALSE(response.title || response.context || response.insights || response.mood || response.connections
                 || response.suggestedProjectId || response.projectMatchConfidence || response.projectMatchReasoning);
    // Absent fields must stay absent when written. A writer that put null for them would break
    // this equality.
    EXPECT_EQ(response.toJson(), minimalResponse());
}

TEST(ProcessingResponseTest, FullReplyRoundTripsWithKeysInFieldOrderAndModelTextsKept)
{
    const JournalProcessingResponse response = JournalProcessingResponse::fromJson(fullResponse());
    ASSERT_EQ(response.tasks.size(), 1);
    // The priority stays the model's own text, capital letter included. It is not turned into a
    // TaskPriority while reading, and parseTaskPriority would reject "High".
    EXPECT_EQ(response.tasks.first().priority, QStringLiteral("High"));
    EXPECT_EQ(response.tasks.first().scheduledDateHint, QStringLiteral("tomorrow morning"));
    const Json written = response.toJson();
    EXPECT_EQ(written, fullResponse());
    // Checked apart from the values, so that a change in field order is reported as such.
    EXPECT_EQ(keysOf(written), keysOf(fullResponse()));
}

TEST(ProcessingResponseTest, ReadingFailsAsAWholeOnMissingOrMistypedValues)
{
    // Three failures are told apart: a missing required key is keyNotFound, a null in a required
    // place is valueNotFound, and a value of another JSON type is typeMismatch. A fault inside one
    // task is thrown out of the whole read instead of dropping that task. Null is accepted for an
    // optional such as mood, and unknown keys are ignored.
    expectMutations(fullResponse(),
                    {
                        {"no tags", removeKey("tags"), false, JsonDecodingErrorKind::keyNotFound},
                        {"empty tags", setKey("tags", Json::array()), true},
                        {"no summary", removeKey("summary"), false, JsonDecodingErrorKind::keyNotFound},
                        {"null tasks", setKey("tasks", nullptr), false, JsonDecodingErrorKind::valueNotFound},
                        {"confidence as text", setKey("projectMatchConfidence", "0.8"), false,
                         JsonDecodingErrorKind::typeMismatch},
                        {"null optional", setKey("mood", nullptr), true},
                        {"unknown key", setKey("extra", 1), true},
                        {"snake_case key is not read", [](Json &j) { j.erase("summary"); j["ai_summary"] = "x"; },
                         false},
                        {"numeric priority",
                         [](Json &j) { j["tasks"][0]["priority"] = 1; }, false, JsonDecodingErrorKind::typeMismatch},
                        {"null task title",
                         [](Json &j) { j["tasks"][0]["title"] = nullptr; }, false,
                         JsonDecodingErrorKind::valueNotFound},
                    },
                    [](const Json &json) { JournalProcessingResponse::fromJson(json); });
}

TEST(ProcessingResponseTest, TaskWithNullFlagIsWrittenBackWithoutIt)
{
    // Null and absent are the same for an optional flag, so reading and writing once removes the
    // key.
    const TaskDTO task = TaskDTO::fromJson(Json{{"title", "t"}, {"priority", "low"}, {"explicitlyRequested", nullptr}});
    EXPECT_FALSE(task.explicitlyRequested);
    EXPECT_EQ(task.toJson(), (Json{{"title", "t"}, {"priority", "low"}}));
}

TEST(ProcessingResponseTest, ContextItemsPreferAPresentContextEvenWhenEmpty)
{
    Json json = minimalResponse();
    // A present but empty context wins over insights, so the result is empty and not "one". The
    // insights are used when the context key is gone, and with neither key the list is empty.
    json["context"] = Json::array();
    json["insights"] = {"one"};
    EXPECT_TRUE(JournalProcessingResponse::fromJson(json).contextItems().isEmpty());
    json.erase("context");
    EXPECT_EQ(JournalProcessingResponse::fromJson(json).contextItems(), QStringList{QStringLiteral("one")});
    json.erase("insights");
    EXPECT_TRUE(JournalProcessingResponse::fromJson(json).contextItems().isEmpty());
}

TEST(ProcessingResponseTest, SuggestedProjectIsAUuidOnlyForValidText)
{
    // The optional is dereferenced without a check, so this literal has to stay a valid UUID text.
    const QUuid project = *parseUuidText(u"0a1b2c3d-0000-4000-8000-00000000abcd");
    struct Case
    {
        const char *name;
        Json value;
        std::optional<QUuid> expected;
    };
    const std::vector<Case> cases{
        {"null", nullptr, std::nullopt},
        {"not a uuid", "project-7", std::nullopt},
        {"lower case", "0a1b2c3d-0000-4000-8000-00000000abcd", project},
        {"upper case", "0A1B2C3D-0000-4000-8000-00000000ABCD", project},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json json = minimalResponse();
        json["suggestedProjectId"] = c.value;
        // A text like "project-7" does not make fromJson fail; the reply is read and just the
        // conversion to a UUID yields nothing. Both letter cases give the same QUuid.
        EXPECT_EQ(JournalProcessingResponse::fromJson(json).suggestedProjectUUID(), c.expected);
    }
    // The missing key is tested apart from the null row above, because the loop always sets the
    // key.
    EXPECT_EQ(JournalProcessingResponse::fromJson(minimalResponse()).suggestedProjectUUID(), std::nullopt);
}

TEST(ProcessingResponseTest, CompletionRateTruncatesAndIsNotCapped)
{
    struct Case
    {
        qint64 created;
        qint64 completed;
        qint64 rate;
    };
    // Two of three is 66.67 and is cut to 66, not rounded to 67. Three of two gives 150, so the
    // rate may pass 100. A created count of zero or below gives 0 instead of a division. In the
    // last case the completed count times 100 does not fit in qint64, and the rate must stop at
    // 9.2e18 instead of wrapping round.
    for (const Case &c : {Case{0, 0, 0}, Case{0, 4, 0}, Case{-1, 1, 0}, Case{3, 2, 66}, Case{3, 3, 100},
                          Case{2, 3, 150}, Case{1, std::numeric_limits<qint64>::max(), qint64(9.2e18)}}) {
        TaskCompletionStats stats;
        stats.totalTasksCreated = c.created;
        stats.totalTasksCompleted = c.completed;
        EXPECT_EQ(stats.completionRate(), c.rate) << c.completed << " of " << c.created;
    }
}

TEST(ProcessingResponseTest, MemorySummaryNeedsItsCategoryMapAndEveryNote)
{
    const QDateTime when(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    // Built by the real writer and not typed by hand, so the nested note has the form that the
    // memory reader expects.
    const Json note = JournalEntry::make(JournalEntry{.id = QUuid::createUuid(),
                                                      .timestamp = when,
                                                      .rawContent = QStringLiteral("hi"),
                                                      .createdAt = when,
                                                      .updatedAt = when})
                          .toJson();
    Json memory{{"userId", "u1"},
                {"recentEntries", {note}},
                {"recurringThemes", {"health"}},
                {"completionStats", statsJson()},
                {"lastUpdated", 700000000.0}};
    const AIMemoryContext read = AIMemoryContext::fromJson(memory);
    EXPECT_EQ(read.recentEntries.size(), 1);
    EXPECT_EQ(read.completionStats.commonTaskCategories.value(QStringLiteral("email")), 4);
    // The round trip covers the nested note and the date number, which must come back as the same
    // value.
    EXPECT_EQ(read.toJson(), memory);

    // An empty category map is fine but a missing one is not. A count of 2.5 is refused rather
    // than cut to 2, and a single unreadable note fails the whole summary.
    expectMutations(memory,
                    {
                        {"empty categories", [](Json &j) { j["completionStats"]["commonTaskCategories"] = Json::object(); },
                         true},
                        {"no categories", [](Json &j) { j["completionStats"].erase("commonTaskCategories"); }, false,
                         JsonDecodingErrorKind::keyNotFound},
                        {"fractional count", [](Json &j) { j["completionStats"]["totalTasksCreated"] = 2.5; }, false},
                        {"one bad note", [](Json &j) { j["recentEntries"].push_back(Json{{"id", "x"}}); }, false},
                        {"no date", removeKey("lastUpdated"), false, JsonDecodingErrorKind::keyNotFound},
                    },
                    [](const Json &json) { AIMemoryContext::fromJson(json); });
}

TEST(ProcessingResponseTest, SlimRowKeepsItsTextsAndNeedsAUuid)
{
    // "whenever" and "Calm" are chosen because neither would parse as a date or a mood; this slim
    // row keeps both as plain text. The id, in contrast, is parsed and must be a UUID.
    const Json row{{"id", "0a1b2c3d-0000-4000-8000-00000000abcd"},
                   {"raw_content", "Went running"},
                   {"extracted_insights", {"Exercise"}},
                   {"timestamp", "whenever"},
                   {"mood", "Calm"}};
    const JournalEntryPartial partial = JournalEntryPartial::fromJson(row);
    EXPECT_EQ(partial.timestamp, QStringLiteral("whenever"));
    EXPECT_EQ(partial.mood, QStringLiteral("Calm"));
    // The row holds its id in lower case, so the writer has to be asked for that case for the
    // texts to match.
    EXPECT_EQ(partial.toJson(JsonOptions::withDates(DateStrategy::referenceSeconds(), UuidCase::lower)), row);
    expectMutations(row,
                    {
                        {"id not uuid", setKey("id", "abc"), false, JsonDecodingErrorKind::dataCorrupted},
                        {"no timestamp", removeKey("timestamp"), false, JsonDecodingErrorKind::keyNotFound},
                        {"camelCase key is not read", [](Json &j) { j.erase("raw_content"); j["rawContent"] = "x"; },
                         false},
                    },
                    [](const Json &json) { JournalEntryPartial::fromJson(json); });
}
