/*
 * Feeds JSON rows to JournalTaskDB::fromJson and checks the decoded columns, the reported errors
 * and the way back through toJson. Each test starts from one small valid row, and some add,
 * replace or remove keys, so that row has to decode by itself.
 */
#include "tasks/JournalTaskDB.h"

#include "support/JsonDecodingError.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

Json minimalRow()
{
    return Json{{"id", "6f1c2d3e-0000-4000-8000-000000000001"},
                {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
                {"title", "Call the bank"},
                {"priority", "high"},
                {"order", 2},
                {"is_completed", false},
                {"added_to_todo_list", true},
                {"created_at", "2026-03-05T14:07:09.123456+00:00"}};
}

TEST(JournalTaskDB, decodesEveryColumnAndTheEmbeddedNote)
{
    Json row = minimalRow();
    // The null columns and the unknown one are there on purpose: a null optional reads as absent,
    // and an extra key does not fail the row.
    row.update(Json{{"entry_id", "aaaaaaaa-0000-4000-8000-000000000002"},
                    {"description", "before Friday"},
                    {"completed_at", "2026-03-06T08:00:00Z"},
                    {"scheduled_date", "2026-03-07"},
                    {"project_id", nullptr},
                    {"is_recurring", true},
                    {"recurrence_frequency", "weekly"},
                    {"list_rank", 1.5},
                    {"was_auto_added", nullptr},
                    {"unknown_column", 42},
                    {"journal_entries", {{"id", "aaaaaaaa-0000-4000-8000-000000000002"}, {"title", "Standup"}, {"tags", {"_project_tasks"}}}}});
    const JournalTaskDB decoded = JournalTaskDB::fromJson(row);
    EXPECT_EQ(decoded.order, 2);
    EXPECT_EQ(decoded.description, QStringLiteral("before Friday"));
    EXPECT_EQ(decoded.scheduled_date, QStringLiteral("2026-03-07"));
    EXPECT_FALSE(decoded.project_id);
    EXPECT_EQ(decoded.is_recurring, true);
    EXPECT_FALSE(decoded.was_auto_added);
    EXPECT_EQ(decoded.list_rank, 1.5);
    ASSERT_TRUE(decoded.journal_entries);
    EXPECT_EQ(decoded.journal_entries->title, QStringLiteral("Standup"));
    EXPECT_EQ(decoded.journal_entries->tags, QList<QString>{QStringLiteral("_project_tasks")});
    EXPECT_FALSE(decoded.journal_entries->project_id);
}

TEST(JournalTaskDB, aRowWithoutTheJoinHasNoEmbeddedNote)
{
    EXPECT_FALSE(JournalTaskDB::fromJson(minimalRow()).journal_entries);
}

// One way to break the minimal row: the value goes in under the key, and the path is where the
// decoder must say it failed. A discarded value means the key is removed, which keeps a missing
// key apart from a null one.
struct BrokenRow
{
    const char *name;
    const char *key;
    Json value;
    const char *path;
};

class JournalTaskDBRequired : public ::testing::TestWithParam<BrokenRow>
{
};

TEST_P(JournalTaskDBRequired, failsTheRow)
{
    Json row = minimalRow();
    if (GetParam().value.is_discarded())
        row.erase(GetParam().key);
    else
        row[GetParam().key] = GetParam().value;
    // FAIL ends the test at once if the row decodes. An exception of another type is not caught
    // here, and GoogleTest reports it as a failure too.
    try {
        JournalTaskDB::fromJson(row);
        FAIL() << "decoded";
    } catch (const JsonDecodingError &error) {
        // The path lists the keys from the row downwards, so an embedded note without its id gives
        // journal_entries and id, joined as journal_entries.id.
        EXPECT_EQ(error.codingPath().join(u'.'), QString::fromUtf8(GetParam().path));
    }
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, JournalTaskDBRequired,
    ::testing::Values(BrokenRow{"completedNull", "is_completed", nullptr, "is_completed"},
                      BrokenRow{"orderAsText", "order", "2", "order"},
                      BrokenRow{"titleMissing", "title", Json(Json::value_t::discarded), "title"},
                      BrokenRow{"createdAtMissing", "created_at", Json(Json::value_t::discarded), "created_at"},
                      BrokenRow{"embeddedNoteWithoutId", "journal_entries", Json{{"title", "x"}}, "journal_entries.id"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(JournalTaskDB, encodingLeavesAbsentOptionalsOut)
{
    const JournalTaskDB row = JournalTaskDB::fromJson(minimalRow());
    const Json encoded = row.toJson();
    EXPECT_FALSE(encoded.contains("description"));
    EXPECT_FALSE(encoded.contains("completed_at"));
    EXPECT_FALSE(encoded.contains("journal_entries"));
    // Decoding the encoded row gives an equal value, so nothing is lost by leaving those keys out.
    EXPECT_EQ(JournalTaskDB::fromJson(encoded), row);
}

} // namespace
} // namespace quorvel
