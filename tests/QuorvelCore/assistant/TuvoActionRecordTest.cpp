/*
 * Pins how a backend row becomes a TuvoAction and what the record then answers about undo, its
 * task and ambiguity. The tests share one complete sample row, change a few keys of a fresh copy
 * and read it again, so a result can be traced to the keys that were changed. Reading has two
 * levels of strictness: some faults reject the whole row with a decoding error, others leave a
 * field empty or unknown so that the action can still be used. The later tests cover the questions
 * asked of a record that was read, and its equality.
 */
#include "assistant/TuvoAction.h"

#include "MutationTable.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// A row as PostgREST answers it: microsecond timestamps with "+00:00".
Json actionRow()
{
    // Unset columns are present as JSON null, not left out; tests that need a missing key erase it
    // from this row.
    return Json::parse(R"({
        "id": "7c1e2f40-5a8b-4c3d-9e2f-1a2b3c4d5e6f",
        "entry_id": "0e5b1d2c-3f4a-4b5c-8d6e-7f8091a2b3c4",
        "source_ref": "entry:0e5b1d2c-3f4a-4b5c-8d6e-7f8091a2b3c4#seg3",
        "kind": "task.create",
        "origin": "voice_long",
        "target_key": "",
        "mode": "ask",
        "status": "proposed",
        "trigger_quote": "remind me to call the dentist",
        "summary": null,
        "payload": {"title": "Call the dentist", "scheduled_date": "2026-03-06", "priority": 2},
        "undo": null,
        "result": null,
        "last_error": null,
        "created_at": "2026-03-04T09:15:27.431512+00:00",
        "updated_at": "2026-03-04T09:16:02.004877+00:00"
    })");
}

QDateTime rowTime(int day, int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(h, m, s, ms), Qt::UTC);
}

TEST(TuvoActionRecord, ReadsARealRow)
{
    const TuvoAction action = TuvoAction::fromJson(actionRow());
    EXPECT_EQ(action.id, QUuid::fromString(u"7c1e2f40-5a8b-4c3d-9e2f-1a2b3c4d5e6f"_s));
    EXPECT_EQ(action.entryId, QUuid::fromString(u"0e5b1d2c-3f4a-4b5c-8d6e-7f8091a2b3c4"_s));
    EXPECT_EQ(action.sourceRef, u"entry:0e5b1d2c-3f4a-4b5c-8d6e-7f8091a2b3c4#seg3"_s);
    EXPECT_EQ(action.kind, TuvoActionKind::taskCreate);
    EXPECT_EQ(action.origin, TuvoActionOrigin::voiceLong);
    EXPECT_EQ(action.mode, TuvoActionMode::ask);
    EXPECT_EQ(action.status, TuvoActionStatus::proposed);
    EXPECT_EQ(action.triggerQuote, u"remind me to call the dentist"_s);
    EXPECT_FALSE(action.summary);
    ASSERT_TRUE(action.payload);
    EXPECT_EQ((*action.payload)["title"], "Call the dentist");
    EXPECT_FALSE(action.result);
    EXPECT_FALSE(action.hasUndo);
    EXPECT_FALSE(action.lastError);
    // Microseconds are cut, not rounded: .431512 gives 431 ms here and .004877 gives 4 ms, not 5,
    // in the next check.
    EXPECT_EQ(action.createdAt, rowTime(4, 9, 15, 27, 431));
    EXPECT_EQ(action.updatedAt, rowTime(4, 9, 16, 2, 4));
    // Sixteen names with 117 characters and fifteen two-character separators make 147. The length
    // catches a comma without its space, which the split and join below would hide.
    EXPECT_EQ(TuvoAction::selectColumns.size(), 147);
    EXPECT_EQ(TuvoAction::selectColumns.split(u", "_s).join(u',').toStdString(),
              "id,entry_id,source_ref,kind,origin,target_key,mode,status,trigger_quote,summary,payload,undo,result,"
              "last_error,created_at,updated_at");
}

TEST(TuvoActionRecord, StrictKeysFailTheRowTolerantOnesTakeDefaults)
{
    // The boolean tells whether the row still reads; where it does not, the error kind follows.
    // id, kind and status must be present as texts, and an id that is given must be a UUID. origin
    // may be absent and trigger_quote null, but a value of the wrong type in either fails the row.
    // A wrong type in payload, summary, result or updated_at, by contrast, passes.
    const std::vector<Mutation> mutations = {
        {"unknown kind and status", [](Json &j) { j["kind"] = "task.delete"; j["status"] = "queued"; }, true},
        {"no origin, mode, source_ref, target_key",
         [](Json &j) { j.erase("origin"); j.erase("mode"); j.erase("source_ref"); j.erase("target_key"); }, true},
        {"null optional texts", [](Json &j) { j["trigger_quote"] = nullptr; j["entry_id"] = nullptr; }, true},
        {"payload an array", setKey("payload", Json::array({1, 2})), true},
        {"summary a number", setKey("summary", 42), true},
        {"result a text", setKey("result", "done"), true},
        {"undo a text", setKey("undo", "x"), true},
        {"created_at a word", setKey("created_at", "yesterday"), true},
        {"updated_at a number", setKey("updated_at", 1741079727), true},
        {"upper-case id", setKey("id", "7C1E2F40-5A8B-4C3D-9E2F-1A2B3C4D5E6F"), true},
        {"no id", removeKey("id"), false, JsonDecodingErrorKind::keyNotFound},
        {"null id", setKey("id", nullptr), false, JsonDecodingErrorKind::valueNotFound},
        {"id not a UUID", setKey("id", "act-1"), false, JsonDecodingErrorKind::dataCorrupted},
        {"entry_id not a UUID", setKey("entry_id", "note-9"), false, JsonDecodingErrorKind::dataCorrupted},
        {"no kind", removeKey("kind"), false, JsonDecodingErrorKind::keyNotFound},
        {"kind a number", setKey("kind", 3), false, JsonDecodingErrorKind::typeMismatch},
        {"null status", setKey("status", nullptr), false, JsonDecodingErrorKind::valueNotFound},
        {"source_ref a number", setKey("source_ref", 7), false, JsonDecodingErrorKind::typeMismatch},
        {"origin a number", setKey("origin", 1), false, JsonDecodingErrorKind::typeMismatch},
        {"target_key an object", setKey("target_key", Json::object()), false, JsonDecodingErrorKind::typeMismatch},
        {"mode a boolean", setKey("mode", true), false, JsonDecodingErrorKind::typeMismatch},
        {"trigger_quote a list", setKey("trigger_quote", Json::array()), false, JsonDecodingErrorKind::typeMismatch},
        {"last_error a number", setKey("last_error", 500), false, JsonDecodingErrorKind::typeMismatch},
    };
    // This pass checks whether reading throws and drops the record; the row built below shows
    // which defaults the tolerated values turn into.
    expectMutations(actionRow(), mutations, [](const Json &json) { TuvoAction::fromJson(json); });

    Json row = actionRow();
    row["kind"] = "task.delete";
    row["status"] = "queued";
    row["mode"] = "Ask";
    row.erase("origin");
    row.erase("source_ref");
    row.erase("target_key");
    row["payload"] = Json::array({"title"});
    row["summary"] = 42;
    const TuvoAction odd = TuvoAction::fromJson(row);
    EXPECT_EQ(odd.kind, TuvoActionKind::unknown);
    EXPECT_EQ(odd.status, TuvoActionStatus::unknown);
    EXPECT_EQ(odd.mode, TuvoActionMode::unknown) << "matching is case-sensitive";
    EXPECT_EQ(odd.origin, TuvoActionOrigin::unknown);
    EXPECT_TRUE(odd.sourceRef.isEmpty());
    EXPECT_TRUE(odd.targetKey.isEmpty());
    // A value of the wrong shape ends up as absent, not as an empty object or a converted text.
    EXPECT_FALSE(odd.payload);
    EXPECT_FALSE(odd.summary);
}

TEST(TuvoActionRecord, EnumerationsReadTheirWireValues)
{
    EXPECT_EQ(parseTuvoActionKind(u"handoff.ai"), TuvoActionKind::handoffAI);
    EXPECT_EQ(parseTuvoActionKind(u"Task.Create"), TuvoActionKind::unknown);
    // The parse functions turn a text they do not know into the unknown value. The FromRawValue
    // ones return an empty optional, so a caller can tell an unlisted text from the literal word
    // "unknown", which has a value of its own.
    EXPECT_FALSE(tuvoActionKindFromRawValue(u"task.delete"));
    EXPECT_EQ(tuvoActionKindFromRawValue(u"unknown"), TuvoActionKind::unknown);
    EXPECT_EQ(parseTuvoActionStatus(u"missed"), TuvoActionStatus::missed);
    EXPECT_FALSE(tuvoActionStatusFromRawValue(u""));
    EXPECT_EQ(parseTuvoActionOrigin(u""), TuvoActionOrigin::unknown);
    EXPECT_EQ(parseTuvoActionMode(u"auto"), TuvoActionMode::automatic);
    EXPECT_EQ(toString(TuvoActionMode::automatic), u"auto"_s);
    EXPECT_EQ(toString(TuvoActionOrigin::voiceLong), u"voice_long"_s);
    EXPECT_EQ(toString(TuvoActionKind::taskReschedule), u"task.reschedule"_s);
    // The list is written by hand, so a status added later has to be added here as well to be
    // covered.
    for (const TuvoActionStatus status : {TuvoActionStatus::proposed, TuvoActionStatus::running, TuvoActionStatus::done,
                                          TuvoActionStatus::undoing, TuvoActionStatus::undone, TuvoActionStatus::skipped,
                                          TuvoActionStatus::failed, TuvoActionStatus::missed, TuvoActionStatus::unknown})
        EXPECT_EQ(tuvoActionStatusFromRawValue(toString(status)), status);
}

TEST(TuvoActionRecord, UndoIsPresenceOfAnyNonNullValue)
{
    // The optional separates a key that is missing from one that holds null. Both mean no undo,
    // while false, an empty object and an empty array are values and count.
    struct Case { const char *name; std::optional<Json> undo; bool hasUndo; };
    const std::vector<Case> cases = {
        {"empty object", Json::object(), true}, {"text", Json("x"), true}, {"false", Json(false), true},
        {"array", Json::array(), true},         {"null", Json(nullptr), false}, {"missing", std::nullopt, false},
    };
    for (const Case &c : cases) {
        Json row = actionRow();
        if (c.undo)
            row["undo"] = *c.undo;
        else
            row.erase("undo");
        EXPECT_EQ(TuvoAction::fromJson(row).hasUndo, c.hasUndo) << c.name;
    }
}

TEST(TuvoActionRecord, TimestampsInEveryServerForm)
{
    struct Case { const char *text; std::optional<QDateTime> expected; };
    // A short fraction is filled up, .4 giving 400 ms, and a long one is cut. Offsets are applied:
    // 10:15:27+01 and 04:15:27-05:00 are both 09:15:27 UTC. A text without a time of day gives no
    // timestamp but leaves the row readable.
    const std::vector<Case> cases = {
        {"2026-03-04T09:15:27.4+00:00", rowTime(4, 9, 15, 27, 400)},
        {"2026-03-04 09:15:27.43+00", rowTime(4, 9, 15, 27, 430)},
        {"2026-03-04T09:15:27.431Z", rowTime(4, 9, 15, 27, 431)},
        {"2026-03-04T09:15:27.4315Z", rowTime(4, 9, 15, 27, 431)},
        {"2026-03-04T09:15:27.43151+00:00", rowTime(4, 9, 15, 27, 431)},
        {"2026-03-04T09:15:27.431512+00:00", rowTime(4, 9, 15, 27, 431)},
        {"2026-03-04 10:15:27+01", rowTime(4, 9, 15, 27)},
        {"2026-03-04T04:15:27-05:00", rowTime(4, 9, 15, 27)},
        {"  2026-03-04T09:15:27Z\t", rowTime(4, 9, 15, 27)},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"2026-03-04", std::nullopt},
    };
    for (const Case &c : cases) {
        Json row = actionRow();
        row["created_at"] = c.text;
        EXPECT_EQ(TuvoAction::fromJson(row).createdAt, c.expected) << c.text;
    }
}

TEST(TuvoActionRecord, UndoWindowIsADayFromCreation)
{
    Json row = actionRow();
    row["status"] = "done";
    row["undo"] = Json::object({{"prev", {{"is_completed", false}}}});
    const TuvoAction action = TuvoAction::fromJson(row);
    const QDateTime created = *action.createdAt;
    // The window is open at its end: 86,399 seconds after creation still count and 86,400, a full
    // day, do not.
    EXPECT_TRUE(action.canUndo(created.addSecs(86399)));
    EXPECT_FALSE(action.canUndo(created.addSecs(86400)));
    EXPECT_TRUE(action.canUndo(created.addSecs(-3600))) << "a creation after now is inside the window";

    // From here on a single field of an undoable action changes at a time, so the refusal can be
    // put down to that field.
    TuvoAction noCreation = action;
    noCreation.createdAt.reset();
    EXPECT_FALSE(noCreation.canUndo(created));
    for (const TuvoActionStatus status : {TuvoActionStatus::undone, TuvoActionStatus::proposed}) {
        TuvoAction other = action;
        other.status = status;
        EXPECT_FALSE(other.canUndo(created.addSecs(60)));
    }
    TuvoAction withoutRecord = action;
    withoutRecord.hasUndo = false;
    EXPECT_FALSE(withoutRecord.canUndo(created.addSecs(60)));
}

TEST(TuvoActionRecord, TaskIdPrefersTheResultThenThePayloadThenTheTarget)
{
    const QString resultTask = u"11111111-1111-4111-8111-111111111111"_s;
    const QString payloadTask = u"22222222-2222-4222-8222-222222222222"_s;
    const QString targetTask = u"33333333-3333-4333-8333-333333333333"_s;
    struct Case { const char *name; Json result; Json payload; QString target; std::optional<QString> expected; };
    // A candidate that is not a UUID text, such as "t-1" or 17, is passed over for the next one
    // instead of ending the search. The target key comes last, after result and payload.
    const std::vector<Case> cases = {
        {"result wins", {{"task_id", resultTask.toStdString()}}, {{"task_id", payloadTask.toStdString()}}, targetTask, resultTask},
        {"result not a UUID", {{"task_id", "t-1"}}, {{"task_id", payloadTask.toStdString()}}, targetTask, payloadTask},
        {"result a number", {{"task_id", 17}}, {{"task_id", payloadTask.toUpper().toStdString()}}, {}, payloadTask},
        {"both missing", Json::object(), Json::object(), targetTask, targetTask},
        {"nothing", Json::object(), {{"task_id", Json::object()}}, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        Json row = actionRow();
        row["result"] = c.result;
        row["payload"] = c.payload;
        row["target_key"] = c.target.toStdString();
        const std::optional<QUuid> id = TuvoAction::fromJson(row).taskId();
        // Compared as UUIDs, so the upper-case id in the payload equals its lower-case spelling.
        const std::optional<QUuid> expected =
            c.expected ? std::optional<QUuid>(QUuid::fromString(*c.expected)) : std::nullopt;
        EXPECT_EQ(id, expected) << c.name;
    }
}

TEST(TuvoActionRecord, AmbiguityAndPayloadTexts)
{
    Json row = actionRow();
    row["status"] = "skipped";
    row["last_error"] = "ambiguous: two tasks match";
    // It takes a skipped row and a last_error in this exact case; the failed row further down is
    // not ambiguous.
    EXPECT_TRUE(TuvoAction::fromJson(row).isAmbiguous());
    row["last_error"] = "Ambiguous: two tasks match";
    EXPECT_FALSE(TuvoAction::fromJson(row).isAmbiguous());
    row["last_error"] = "ambiguous";
    row["status"] = "failed";
    EXPECT_FALSE(TuvoAction::fromJson(row).isAmbiguous());

    // Here the payload comes before the result, the reverse of the order in taskId. The payload's
    // label is a number, not a text, so the one from the result is used.
    row["payload"] = {{"title", "From payload"}, {"label", 9}};
    row["result"] = {{"title", "From result"}, {"label", "9 AM"}};
    const TuvoAction action = TuvoAction::fromJson(row);
    EXPECT_EQ(action.payloadString(u"title"_s), u"From payload"_s);
    EXPECT_EQ(action.payloadString(u"label"_s), u"9 AM"_s);
    EXPECT_FALSE(action.payloadString(u"reason"_s));
}

TEST(TuvoActionRecord, EqualityComparesJsonObjectsAsValues)
{
    Json reordered = actionRow();
    // Same keys and values in another order must be equal; the changed priority afterwards shows
    // that the content is compared and not just the presence of a payload.
    reordered["payload"] = {{"priority", 2}, {"scheduled_date", "2026-03-06"}, {"title", "Call the dentist"}};
    EXPECT_EQ(TuvoAction::fromJson(actionRow()), TuvoAction::fromJson(reordered));
    reordered["payload"]["priority"] = 3;
    EXPECT_NE(TuvoAction::fromJson(actionRow()), TuvoAction::fromJson(reordered));
    // A newer update time alone makes a record different, so a refreshed row with the same content
    // still counts as changed.
    Json later = actionRow();
    later["updated_at"] = "2026-03-04T09:20:00.000000+00:00";
    EXPECT_NE(TuvoAction::fromJson(actionRow()), TuvoAction::fromJson(later));
}

} // namespace
} // namespace quorvel::test
