/*
 * Pins the HTTP request that NoteRowGateway sends for a table of calls: method, path, query text,
 * JSON body and Accept header. One parameterized test body serves the whole table. It signs in,
 * scripts a reply in the shape the call expects, runs the coroutine to its end and compares the
 * one recorded request with the row. A new call is covered by adding a WireCase, with no new test
 * body.
 */
#include "NoteRowGatewayFixture.h"

#include "notes/JournalEntryDB.h"
#include "support/JsonDecodingError.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using namespace note_rows;

// ---- the wire form of every call ---------------------------------------------------------------------

struct WireCase
{
    // Becomes the last part of the generated test name, so it must be unique in the table and made
    // of letters and digits.
    const char *name;
    std::function<QCoro::Task<>(NoteRowGateway &)> call;
    QByteArray method;
    QString query;
    // With std::nullopt the body is not compared at all; the test does not prove that it was
    // empty.
    std::optional<Json> body;
    // Sets two things at once: the scripted reply is a bare object instead of an array, and the
    // Accept header must ask for the object form. When false, that header must not ask for it.
    bool singleObject = false;
};

class NoteRowWireTest : public NoteRowGatewayTest, public ::testing::WithParamInterface<WireCase>
{
};

TEST_P(NoteRowWireTest, SendsExactlyThisRequest)
{
    // Must come before the call: some expected queries hold a user_id filter whose value the call
    // does not get as an argument.
    signIn();
    const WireCase &wire = GetParam();
    const Json reply = wire.singleObject ? noteRow(noteA) : Json::array({noteRow(noteA)});
    backend.on(wire.method, entriesPath, ScriptedReply::json(wire.method == "GET" ? 200 : 201, reply));

    runTask(wire.call(gateway));

    // An assertion that stops the test, because first() needs a non-empty list. The count also
    // shows that one row, being fewer than limit=1000 or limit=25, makes no paged call ask for a
    // second page.
    ASSERT_EQ(backend.requests().size(), 1);
    const RecordedRequest request = backend.requests().first();
    EXPECT_EQ(request.method, wire.method);
    EXPECT_EQ(request.path, entriesPath);
    // The query is compared as one text, so a changed parameter order fails just as a changed
    // value does.
    EXPECT_EQ(queryOf(request), wire.query);
    if (wire.body) {
        EXPECT_EQ(request.json(), *wire.body);
    }
    EXPECT_EQ(request.header("Accept").contains("vnd.pgrst.object"), wire.singleObject);
}

// The same noteA is sent in lower case by some calls (fetchEntry, fetchProcessingStatus, the PATCH
// calls) and in upper case by others (fetchEntryIfPresent, fetchEntries, fetchMeetingMetadata).
// The rows fix that letter case per call, so a shared id formatter would break some of them.
INSTANTIATE_TEST_SUITE_P(
    Calls, NoteRowWireTest,
    ::testing::Values(
        WireCase{"fetchEntryByLowerId",
                 [](NoteRowGateway &g) { return discard(g.fetchEntry(noteA)); },
                 "GET", u"select=*&id=eq.aaaaaaaa-0000-4000-8000-0000000000a1"_s, std::nullopt, true},
        WireCase{"fetchEntryIfPresentByCanonicalId",
                 [](NoteRowGateway &g) { return discardAny(g.fetchEntryIfPresent(noteA)); },
                 "GET", u"select=*&id=eq.AAAAAAAA-0000-4000-8000-0000000000A1&limit=1"_s, std::nullopt},
        WireCase{"fetchEntriesOneInFilter",
                 [](NoteRowGateway &g) { return discardAny(g.fetchEntries({noteA, noteB})); },
                 "GET",
                 u"select=*&user_id=eq.2B5A1C9E-0000-4000-8000-0000000000AB"
                 "&id=in.(AAAAAAAA-0000-4000-8000-0000000000A1,BBBBBBBB-0000-4000-8000-0000000000B2)"
                 "&order=id.asc&offset=0&limit=1000"_s,
                 std::nullopt},
        WireCase{"latestCompletedVoiceNote",
                 [](NoteRowGateway &g) { return discardAny(g.fetchLatestCompletedVoiceNote()); },
                 "GET",
                 u"select="_s + noteColumnsOnWire
                     + u"&user_id=eq.2B5A1C9E-0000-4000-8000-0000000000AB&source_type=eq.voice"
                       "&processing_status=eq.completed&order=created_at.desc&limit=1"_s,
                 std::nullopt},
        WireCase{"projectEntriesNewestFirst",
                 [](NoteRowGateway &g) { return discardAny(g.fetchProjectEntries(projectId, 25)); },
                 "GET",
                 u"select="_s + noteColumnsOnWire
                     + u"&project_id=eq.dddddddd-0000-4000-8000-0000000000d4&order=timestamp.desc,id.asc"
                       "&offset=0&limit=25"_s,
                 std::nullopt},
        WireCase{"processingStatusProbe",
                 [](NoteRowGateway &g) { return discardAny(g.fetchProcessingStatus(noteA)); },
                 "GET", u"select=processing_status&id=eq.aaaaaaaa-0000-4000-8000-0000000000a1&limit=1"_s,
                 std::nullopt},
        WireCase{"meetingMetadataByCanonicalId",
                 [](NoteRowGateway &g) { return discardAny(g.fetchMeetingMetadata(noteA)); },
                 "GET", u"select=metadata&id=eq.AAAAAAAA-0000-4000-8000-0000000000A1&limit=1"_s, std::nullopt},
        WireCase{"updateEntryBodyAsGiven",
                 [](NoteRowGateway &g) { return g.updateEntry(noteA, Json{{"title", "New"}, {"tags", {"a"}}}); },
                 "PATCH", u"id=eq.aaaaaaaa-0000-4000-8000-0000000000a1&select=id"_s, Json{{"title", "New"}, {"tags", {"a"}}}},
        WireCase{"clearEntryFieldsOnceEach",
                 [](NoteRowGateway &g) {
                     // email_draft is named twice on purpose: the body must hold it once, and each
                     // named column is sent as an explicit null rather than left out.
                     return g.clearEntryFields(noteA, {u"email_draft"_s, u"linked_in_post"_s, u"email_draft"_s});
                 },
                 "PATCH", u"id=eq.aaaaaaaa-0000-4000-8000-0000000000a1&select=id"_s,
                 Json{{"email_draft", nullptr}, {"linked_in_post", nullptr}}},
        WireCase{"clearNoFieldsStillSendsAnEmptyUpdate",
                 [](NoteRowGateway &g) { return g.clearEntryFields(noteA, {}); },
                 "PATCH", u"id=eq.aaaaaaaa-0000-4000-8000-0000000000a1&select=id"_s, Json::object()},
        WireCase{"saveArtifactColumnsAndStamp",
                 [](NoteRowGateway &g) {
                     // The caller passes no time, yet the body carries updated_at with a fixed
                     // value, so the stamp is added by the gateway and not read from the system
                     // clock. updateEntry, in contrast, sends its body as given.
                     return g.saveArtifact(EntryArtifactWrite{EntryArtifactWrite::Email{u"Hi team"_s}}, noteA);
                 },
                 "PATCH", u"id=eq.aaaaaaaa-0000-4000-8000-0000000000a1&select=id"_s,
                 Json{{"email_draft", "Hi team"}, {"updated_at", "2026-01-05T09:00:00.000Z"}}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel::test
