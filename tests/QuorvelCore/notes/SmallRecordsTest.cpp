/*
 * Checks the reading, writing and equality of several small records: references between notes,
 * action item proposals, conversation turns and chat messages, plus the date decoder used for
 * boards. The records differ in how strict they are. Row types hold dates and ids as they came and
 * leave the judgement to a later conversion, while others parse at once and either throw or fall
 * back to a given clock. expectMutations takes one valid document and checks which single changes
 * are still accepted. Some types leave fields out of equality, and the tests pin which.
 */
#include "MutationTable.h"

#include "boards/BoardDecoding.h"
#include "ManualClock.h"
#include "notes/ChatMessage.h"
#include "notes/ConversationMessage.h"
#include "notes/EntryReference.h"
#include "support/UuidSource.h"
#include "tasks/ActionItemProposal.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QDateTime utcAt(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Written in upper case because the tests compare toJson with these literals, and the records
// write their ids that way by default.
const char *kA = "AAAAAAAA-0000-4000-8000-000000000001";
const char *kB = "BBBBBBBB-0000-4000-8000-000000000002";

} // namespace

TEST(EntryReferenceTest, RowTimesReadWithOrWithoutFractionElseNow)
{
    // Starts at a fixed time, the 2026-01-05T09:00:00.000Z expected further down, so a fallback to
    // now can be compared exactly.
    ManualClock clock;
    const Json valid{{"id", kA}, {"user_id", kB}, {"source_entry_id", kA}, {"target_entry_id", kB},
                     {"created_at", "2025-03-04T05:06:07.123+00:00"}};
    EntryReferenceDB row = EntryReferenceDB::fromJson(valid);
    EXPECT_EQ(row.toJson(), valid);
    EXPECT_EQ(row.toEntryReference(clock).createdAt, utcAt(2025, 3, 4, 5, 6, 7, 123));
    row.created_at = QStringLiteral("2025-03-04T05:06:07Z");
    EXPECT_EQ(row.toEntryReference(clock).createdAt, utcAt(2025, 3, 4, 5, 6, 7));
    // The row keeps any text in created_at. Only toEntryReference tries to read it, and it takes
    // the clock's time when that fails.
    row.created_at = QStringLiteral("yesterday");
    EXPECT_EQ(row.toEntryReference(clock).createdAt, clock.now());
    EXPECT_EQ(row.toEntryReference(clock).targetEntryId, row.target_entry_id);
    EXPECT_EQ(EntryReferenceDB::initFromReference(row.toEntryReference(clock)).created_at,
              QStringLiteral("2026-01-05T09:00:00.000Z"));
    using K = JsonDecodingErrorKind;
    // A bad date text is tolerated, but created_at itself must be present and not null. Ids get no
    // such leniency: a target that is no UUID fails the read.
    expectMutations(valid,
                    {
                        {"missing created_at", removeKey("created_at"), false, K::keyNotFound},
                        {"null created_at", setKey("created_at", nullptr), false, K::valueNotFound},
                        {"bad target", setKey("target_entry_id", "x"), false, K::dataCorrupted},
                        {"extra key", setKey("note", 1), true},
                    },
                    [](const Json &json) { return EntryReferenceDB::fromJson(json); });
}

TEST(EntryReferenceTest, RecordEqualityComparesEveryField)
{
    const EntryReference a{QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(),
                           utcAt(2025, 1, 1, 0, 0, 0)};
    EntryReference swapped = a;
    // Exchanges the two ends, which catches an equality that treats a reference as having no
    // direction.
    std::swap(swapped.sourceEntryId, swapped.targetEntryId);
    EXPECT_NE(a, swapped);
    EntryReference later = a;
    later.createdAt = later.createdAt.addSecs(1);
    EXPECT_NE(a, later);
    EXPECT_EQ(EntryReference::fromJson(a.toJson()), a);
}

TEST(ActionItemProposalTest, ReadingFallsBackAndWritingOmits)
{
    ManualClock clock;
    SequentialUuidSource uuidsForProposals;
    // Holds just the required keys, so whatever else the proposal has must come from a default:
    // not owned by the user, pending, created now.
    const Json minimal{{"id", kA}, {"user_id", kB}, {"entry_id", kA}, {"title", "Send recap"}};
    const ActionItemProposal proposal = ActionItemProposal::read(minimal, clock);
    EXPECT_FALSE(proposal.ownerIsUser);
    EXPECT_EQ(proposal.status, ActionItemProposalStatus::pending);
    EXPECT_EQ(proposal.createdAt, clock.now());
    // The JSON coder takes the clock its caller names, not the system's.
    EXPECT_EQ(decodeJsonValue<ActionItemProposal>(minimal, JsonOptions{}.withSources(clock, uuidsForProposals)).createdAt,
              clock.now());
    // The defaults are written out, but optional values that were not set are omitted. The vector
    // also fixes the key order.
    EXPECT_EQ(keysOf(proposal.toJson()), (std::vector<std::string>{"id", "user_id", "entry_id", "title",
                                                                    "owner_is_user", "status", "created_at"}));
    // Works on a copy, so the minimal document stays unchanged for later calls and for the
    // mutation table.
    auto read = [&clock, &minimal](const std::string &key, const Json &value) {
        Json json = minimal;
        json[key] = value;
        return ActionItemProposal::read(json, clock);
    };
    // Compared in whole seconds because one text has a fraction of .250 and the other has none;
    // the point is that both forms are read and neither falls back.
    EXPECT_EQ(read("created_at", "2025-03-14T09:30:00.250Z").createdAt.toSecsSinceEpoch(),
              read("created_at", "2025-03-14T09:30:00Z").createdAt.toSecsSinceEpoch());
    // The two date fields take opposite forms. created_at needs a full time and turns a bare date
    // into now; suggested_due_date needs a bare date, read as midnight UTC, and turns a full time
    // into no value.
    EXPECT_EQ(read("created_at", "2025-03-14").createdAt, clock.now());
    EXPECT_EQ(read("suggested_due_date", "2025-03-14").suggestedDueDate, utcAt(2025, 3, 14, 0, 0, 0));
    EXPECT_EQ(read("suggested_due_date", "2025-03-14T09:30:00Z").suggestedDueDate, std::nullopt);
    EXPECT_EQ(read("reviewed_at", "soon").reviewedAt, std::nullopt);
    using K = JsonDecodingErrorKind;
    // Leniency covers text that is no date, not a value of the wrong type: a number for created_at
    // fails. Likewise a null status becomes pending, while "Approved" with a capital is refused.
    expectMutations(minimal,
                    {
                        {"missing title", removeKey("title"), false, K::keyNotFound},
                        {"capitalised status", setKey("status", "Approved"), false, K::dataCorrupted},
                        {"confidence as text", setKey("confidence", "0.5"), false, K::typeMismatch},
                        {"numeric date", setKey("created_at", 5), false, K::typeMismatch},
                        {"null status", setKey("status", nullptr), true},
                        {"extra key", setKey("x", 1), true},
                    },
                    [&clock](const Json &json) { return ActionItemProposal::read(json, clock); });
}

TEST(BoardDecodingTest, DatesTryThreeFormsThenFailWithTheText)
{
    // The date rules travel in the options object, so the same decodeJsonValue call behaves
    // differently without it.
    const JsonOptions options = BoardDecoding::makeDecoder();
    EXPECT_EQ(decodeJsonValue<QDateTime>(Json("2025-03-01T10:00:00.5Z"), options), utcAt(2025, 3, 1, 10, 0, 0, 500));
    EXPECT_EQ(decodeJsonValue<QDateTime>(Json("2025-03-01T10:00:00Z"), options), utcAt(2025, 3, 1, 10, 0, 0));
    // A bare date is taken as midnight UTC.
    EXPECT_EQ(decodeJsonValue<QDateTime>(Json("2025-03-01"), options), utcAt(2025, 3, 1, 0, 0, 0));
    try {
        decodeJsonValue<QDateTime>(Json("March"), options);
        FAIL();
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.kind(), JsonDecodingErrorKind::dataCorrupted);
        // Unlike the row types above, this decoder has no fallback to now. The message must end
        // with the offending text.
        EXPECT_EQ(error.description(), QStringLiteral("Unrecognised date format: March"));
    }
}

TEST(ConversationMessageTest, TurnAndRowFormsCode)
{
    const Json turn{{"id", kA}, {"role", "assistant"}, {"content", "ok"}, {"transcriptionRaw", nullptr},
                    {"timestamp", 1000}, {"extractedTasks", Json::array()}};
    const ConversationMessage message = ConversationMessage::fromJson(turn);
    // The null transcriptionRaw is read as unset and dropped on writing, whereas the empty
    // extractedTasks list is kept.
    EXPECT_FALSE(message.toJson().contains("transcriptionRaw"));
    EXPECT_EQ(message.toJson()["extractedTasks"], Json::array());
    ConversationMessage other = message;
    other.content = QStringLiteral("different");
    // Content is not part of equality, so == cannot be used to notice an edited message.
    EXPECT_EQ(message, other);
    using K = JsonDecodingErrorKind;
    expectMutations(turn,
                    {
                        {"no extractedTasks", removeKey("extractedTasks"), false, K::keyNotFound},
                        {"capitalised role", setKey("role", "Assistant"), false, K::dataCorrupted},
                        {"bad task id", setKey("extractedTasks", Json::array({"x"})), false, K::dataCorrupted},
                    },
                    [](const Json &json) { return ConversationMessage::fromJson(json); });

    // Role and content are enough for this form, and keys that were not given are not written. An
    // id may be missing, but a number in its place throws.
    const ChatMessageDTO chat = ChatMessageDTO::fromJson(Json{{"role", "user"}, {"content", "hi"}});
    EXPECT_EQ(keysOf(chat.toJson()), (std::vector<std::string>{"role", "content"}));
    EXPECT_THROW(ChatMessageDTO::fromJson(Json{{"role", "user"}, {"content", "hi"}, {"id", 3}}), JsonDecodingError);
    // The row form takes the role "User" and a task id that is no UUID as plain text, though the
    // turn form above rejects both kinds of value.
    const Json turnRow{{"id", "x"}, {"role", "User"}, {"content", "c"}, {"timestamp", "t"},
                       {"extracted_tasks", {"not-a-uuid"}}};
    EXPECT_EQ(ConversationMessageDTO::fromJson(turnRow).extracted_tasks, QStringList{QStringLiteral("not-a-uuid")});
}

TEST(ChatMessageTest, FailureIsOptionalAndTimestampOutsideEquality)
{
    const Json valid{{"id", kA}, {"role", "assistant"}, {"content", "answer"}, {"timestamp", 10.5},
                     {"failure", {{"message", "Try again"}, {"retryable", true}}}};
    ChatMessage message = ChatMessage::fromJson(valid);
    EXPECT_EQ(message.toJson(), valid);
    // The content is not empty, so it is the failure that makes this false; once it is reset
    // below, the same message counts as a reply with text.
    EXPECT_FALSE(message.isAssistantReplyWithText());
    ChatMessage later = message;
    // Two copies that differ in time alone must still be equal.
    later.timestamp = later.timestamp.addSecs(5);
    EXPECT_EQ(message, later);
    message.failure.reset();
    EXPECT_TRUE(message.isAssistantReplyWithText());
    // A null failure means none, but a failure that is present must be complete: without retryable
    // the whole message is refused.
    expectMutations(valid,
                    {
                        {"null failure", setKey("failure", nullptr), true},
                        {"failure without retryable", setKey("failure", Json{{"message", "m"}}), false},
                        {"missing timestamp", removeKey("timestamp"), false},
                    },
                    [](const Json &json) { return ChatMessage::fromJson(json); });
}
