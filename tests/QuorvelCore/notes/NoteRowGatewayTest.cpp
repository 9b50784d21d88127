/*
 * Drives the note-row gateway against a scripted backend and checks both sides of a call: the
 * request that was recorded and the note, empty answer or error that came back. A test scripts a
 * reply for a method and path first, then runs the coroutine to its end with runTask, or with
 * errorOf when a failure is expected. Most tests sign in beforehand, since user-scoped reads
 * answer empty without a session. The last checks read the backend's request list, so extra or
 * absent requests show up as well.
 */
#include "NoteRowGatewayFixture.h"

#include "notes/JournalEntryDB.h"
#include "support/JsonDecodingError.h"
#include "TaskErrors.h"

#include <QtCore/QThread>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using namespace note_rows;

TEST_F(NoteRowGatewayTest, InsertSendsTheRowAndReturnsTheStoredNote)
{
    signIn();
    // The reply's text differs from the "Typed" sent below, so the returned note can be seen to
    // come from the reply and not from the argument.
    Json stored = noteRow(noteA, "As stored");
    backend.on("POST", entriesPath, ScriptedReply::json(201, stored));
    JournalEntry entry;
    entry.id = noteA;
    entry.userId = QString::fromLatin1(upperId);
    entry.timestamp = clock.now();
    entry.createdAt = clock.now();
    entry.updatedAt = clock.now();
    entry.rawContent = u"Typed"_s;

    const JournalEntry back = runTask(gateway.insertEntry(JournalEntry::make(entry)));

    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(queryOf(request), u"select=*"_s);
    EXPECT_TRUE(request.header("Accept").contains("vnd.pgrst.object"));
    EXPECT_TRUE(request.header("Prefer").contains("return=representation"));
    // The body must equal the row made from the same entry, which ties the gateway to
    // JournalEntryDB's encoding without listing the columns here.
    EXPECT_EQ(request.json(), JournalEntryDB::initFromEntry(JournalEntry::make(entry)).toJson());
    EXPECT_EQ(back.id, noteA);
    EXPECT_EQ(back.rawContent, u"As stored"_s);
    EXPECT_EQ(back.timestamp, QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 250), Qt::UTC));
}

// ---- backend refusals pass through with their codes ------------------------------------------------

struct RefusalCase
{
    // Becomes the last part of the test's name through the naming function at the instantiation,
    // so it must be unique and made of letters and digits.
    const char *name;
    QByteArray method;
    int status;
    const char *code;
    // Held as a function and not as a started task, so the request goes out inside the test, after
    // signing in and after the reply is scripted.
    std::function<QCoro::Task<>(NoteRowGateway &)> call;
};

class NoteRowRefusalTest : public NoteRowGatewayTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// Runs once for each table row. The code must arrive as the backend sent it. The expected request
// count compares the code as text through string_view; comparing two character pointers would
// compare addresses.
TEST_P(NoteRowRefusalTest, ReachTheCallerUnchanged)
{
    signIn();
    const RefusalCase &refusal = GetParam();
    backend.on(refusal.method, entriesPath,
               ScriptedReply::json(refusal.status, Json{{"code", refusal.code}, {"message", "refused"}, {"details", nullptr}}));
    const auto error = errorOf<BackendError>(refusal.call(gateway));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), QString::fromLatin1(refusal.code));
    // A repeated id is read back first: the row may be this very insert's, its answer lost. Not there, the
    // refusal stands.
    EXPECT_EQ(backend.requests().size(), refusal.code == std::string_view("23505") ? 2 : 1);
}

// A minimal valid note for the insert cases. All three times are set to one fixed instant, and its
// id is noteA, the same id the single read asks for.
JournalEntry plainNote()
{
    JournalEntry entry;
    entry.id = noteA;
    entry.userId = u"2B5A1C9E-0000-4000-8000-0000000000AB"_s;
    entry.rawContent = u"x"_s;
    entry.timestamp = entry.createdAt = entry.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    return JournalEntry::make(entry);
}

// Both inserts are refused with status 409, so the code is what tells a repeated id from a missing
// project.
INSTANTIATE_TEST_SUITE_P(
    Codes, NoteRowRefusalTest,
    ::testing::Values(
        RefusalCase{"repeatedIdOnInsert", "POST", 409, "23505",
                    [](NoteRowGateway &g) { return discard(g.insertEntry(plainNote())); }},
        RefusalCase{"missingProjectOnInsert", "POST", 409, "23503",
                    [](NoteRowGateway &g) { return discard(g.insertEntry(plainNote())); }},
        RefusalCase{"noRowForTheSingleRead", "GET", 406, "PGRST116",
                    [](NoteRowGateway &g) { return discard(g.fetchEntry(noteA)); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NoteRowGatewayTest, ASingleReadWithoutARowFailsWhereTheOptionalReadAnswersNone)
{
    signIn();
    // As the backend does: a single-object read without a row is refused, a list read answers [].
    backend.on("GET", entriesPath, [](const RecordedRequest &request) {
        // The Accept header is what separates the two kinds of read on the same path: the
        // single-object form gets a 406, the list form an empty array with status 200.
        if (request.header("Accept").contains("vnd.pgrst.object"))
            return ScriptedReply::json(406, Json{{"code", "PGRST116"}, {"message", "0 rows"}});
        return ScriptedReply::json(200, Json::array());
    });
    const auto error = errorOf<BackendError>(gateway.fetchEntry(noteA));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), u"PGRST116"_s);
    // These four reads turn the empty list into an empty optional, whereas fetchEntry above
    // reports the backend's error.
    EXPECT_FALSE(runTask(gateway.fetchEntryIfPresent(noteA)));
    EXPECT_FALSE(runTask(gateway.fetchLatestCompletedVoiceNote()));
    EXPECT_FALSE(runTask(gateway.fetchProcessingStatus(noteA)));
    EXPECT_FALSE(runTask(gateway.fetchMeetingMetadata(noteA)));
}

// ---- reads -------------------------------------------------------------------------------------------

TEST_F(NoteRowGatewayTest, FetchEntriesKeepsTheOrderAskedForAndSkipsMissingNotes)
{
    signIn();
    // The backend answers in the order a, b, c, which differs from the order asked for, so the
    // gateway has to arrange the notes itself.
    backend.on("GET", entriesPath, ScriptedReply::json(200, Json::array({noteRow(noteA, "a"), noteRow(noteB, "b"),
                                                                        noteRow(noteC, "c")})));
    const QUuid missing = QUuid::fromString(u"EEEEEEEE-0000-4000-8000-0000000000E5");
    // Asks for c, a missing id, a, b and c again. The missing id leaves no gap, and the repeated
    // id yields its note twice although the reply holds that row once: c, a, b, c.
    const QList<JournalEntry> notes = runTask(gateway.fetchEntries({noteC, missing, noteA, noteB, noteC}));
    QStringList contents;
    for (const JournalEntry &note : notes)
        contents.append(note.rawContent);
    EXPECT_EQ(contents, (QStringList{u"c"_s, u"a"_s, u"b"_s, u"c"_s}));
}

// Identifiers that remember the thread asking for them.
class ThreadNotingUuidSource final : public UuidSource
{
public:
    // Overwrites the thread on each request, so askedOn holds the thread of the latest one, and
    // the ids themselves come from the sequential source.
    QUuid next() override
    {
        askedOn = QThread::currentThread();
        return m_ids.next();
    }

    // Stays null until an id is asked for, which tells "never asked" apart from "asked on some
    // thread".
    QThread *askedOn = nullptr;

private:
    SequentialUuidSource m_ids;
};

// Reports the thread on which the awaiting coroutine resumes. Checking the thread after runTask
// returns would show nothing, as that code runs on the test's thread anyway.
QCoro::Task<QThread *> threadAfter(QCoro::Task<QList<JournalEntry>> reading)
{
    co_await std::move(reading);
    co_return QThread::currentThread();
}

// A page is decoded on a worker thread (a chat message without an id gets one there) and the notes
// come back to the calling thread; a row the reader refuses fails the call there too.
TEST_F(NoteRowGatewayTest, PagesAreDecodedOffTheCallingThreadAndReturnToIt)
{
    signIn();
    ThreadNotingUuidSource noting;
    // A second gateway over the same service, because the fixture's own one is bound to the plain
    // id source.
    NoteRowGateway decoding(service, &noting);
    Json row = noteRow(noteA);
    // The message carries no id, which forces the decoder to ask the source for one and so reveal
    // its thread.
    row["chat_history"] = Json::array({Json{{"role", "user"}, {"content", "Hello"}}});
    backend.on("GET", entriesPath, ScriptedReply::json(200, Json::array({row})));

    EXPECT_EQ(runTask(threadAfter(decoding.fetchProjectEntries(projectId, 10))), QThread::currentThread());
    // Needed before the next check: a null pointer also differs from the current thread, so that
    // check alone would pass if no id had been asked for.
    ASSERT_NE(noting.askedOn, nullptr);
    EXPECT_NE(noting.askedOn, QThread::currentThread());

    // Removes a required column and scripts the reply again, so the second read meets a row it
    // must refuse. The error names the missing key and its path.
    row.erase("created_at");
    backend.on("GET", entriesPath, ScriptedReply::json(200, Json::array({row})));
    const std::optional<JsonDecodingError> error = errorOf<JsonDecodingError>(decoding.fetchProjectEntries(projectId, 10));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), JsonDecodingErrorKind::keyNotFound);
    EXPECT_EQ(error->pathText(), u"created_at"_s);
}

// Covers two separate reasons to send nothing: no session, then a session with an empty id list.
// The single count at the end holds for both, as signing in adds no recorded request.
TEST_F(NoteRowGatewayTest, UserScopedReadsSendNothingWhenSignedOutOrGivenNoIds)
{
    EXPECT_TRUE(runTask(gateway.fetchEntries({noteA})).isEmpty());
    EXPECT_FALSE(runTask(gateway.fetchLatestCompletedVoiceNote()));
    signIn();
    EXPECT_TRUE(runTask(gateway.fetchEntries({})).isEmpty());
    EXPECT_TRUE(backend.requests().isEmpty());
}

// A null column means the row exists but has no status yet, and reads as "processing"; a missing
// row gives no value at all. Other text such as "failed" passes through unchanged.
TEST_F(NoteRowGatewayTest, ProcessingStatusReadsNullAsProcessing)
{
    signIn();
    // The braces nest as argument list, row object and key-value pair, giving an array with one
    // row.
    backend.on("GET", entriesPath, ScriptedReply::json(200, Json::array({{{"processing_status", nullptr}}})));
    EXPECT_EQ(runTask(gateway.fetchProcessingStatus(noteA)), std::optional<QString>(u"processing"_s));
    backend.on("GET", entriesPath, ScriptedReply::json(200, Json::array({{{"processing_status", "failed"}}})));
    EXPECT_EQ(runTask(gateway.fetchProcessingStatus(noteA)), std::optional<QString>(u"failed"_s));
}

// Steps through the four shapes of the column: null, an object without a meeting, a readable
// meeting, and a meeting with a wrong type. The first two give no value; the last raises a
// decoding error instead of passing as "no meeting".
TEST_F(NoteRowGatewayTest, MeetingMetadataIsNoneWithoutMetadataOrMeetingAndFailsWhenUnreadable)
{
    signIn();
    backend.on("GET", entriesPath, ScriptedReply::json(200, Json::array({{{"metadata", nullptr}}})));
    EXPECT_FALSE(runTask(gateway.fetchMeetingMetadata(noteA)));
    backend.on("GET", entriesPath, ScriptedReply::json(200, Json::array({{{"metadata", {{"source", "share"}}}}})));
    EXPECT_FALSE(runTask(gateway.fetchMeetingMetadata(noteA)));
    backend.on("GET", entriesPath,
               ScriptedReply::json(200, Json::array({{{"metadata", {{"meeting", {{"bot_id", "bot-1"}, {"duration_seconds", 65.0}}}}}}})));
    const std::optional<MeetingMetadata> meeting = runTask(gateway.fetchMeetingMetadata(noteA));
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->botId, std::optional<QString>(u"bot-1"_s));
    // 65.0 seconds is one minute and five seconds, shown as "1:05".
    EXPECT_EQ(meeting->durationText(), std::optional<QString>(u"1:05"_s));
    // A number where bot_id should be text makes the whole meeting unreadable.
    backend.on("GET", entriesPath, ScriptedReply::json(200, Json::array({{{"metadata", {{"meeting", {{"bot_id", 7}}}}}}})));
    EXPECT_TRUE(errorOf<JsonDecodingError>(gateway.fetchMeetingMetadata(noteA)));
}

// Runs without signing in, and the request is still sent. The path travels in the body as a list
// with one prefix, not as part of the address.
TEST_F(NoteRowGatewayTest, AudioSummaryRemovalIsTheSingleObjectRemoval)
{
    backend.on("DELETE", removePath, ScriptedReply::json(200, Json::array()));
    runTask(gateway.removeAudioSummaryFile(u"u/summary.m4a"_s));
    EXPECT_EQ(onlyRequest().json(), (Json{{"prefixes", {"u/summary.m4a"}}}));
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// The link picker's read: the user's own notes, every list column, newest first with undated ones last.
TEST_F(NoteRowGatewayTest, OwnRecentNotesAskForTheUsersListColumnsNewestFirst)
{
    signIn();
    backend.on("GET", entriesPath, ScriptedReply::json(200, Json::array({noteRow(noteB, "b"), noteRow(noteA, "a")})));
    // Parsed from upper-case text, while the expected query carries the id in lower case, so the
    // gateway must write the wire form.
    const QUuid user = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB");
    const QList<JournalEntry> notes = runTask(gateway.fetchOwnRecentEntries(user, 300));
    ASSERT_EQ(notes.size(), 2);
    // The rows keep the order of the reply, b before a; sorting is left to the backend through the
    // query's order clause.
    EXPECT_EQ(notes[0].id, noteB);
    ASSERT_EQ(backend.requests().size(), 1);
    // Compares the entire query, so a changed column, filter, sort key or limit fails here. Notes
    // with equal timestamps are ordered by id, which keeps their sequence the same between reads.
    EXPECT_EQ(queryOf(backend.requests().first()),
              u"select="_s + noteColumnsOnWire +
                  u"&user_id=eq.2b5a1c9e-0000-4000-8000-0000000000ab&order=timestamp.desc.nullslast,id.asc&offset=0&limit=300"_s);
}

} // namespace
} // namespace quorvel::test
