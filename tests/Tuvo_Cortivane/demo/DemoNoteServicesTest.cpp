// The in-memory note services of the note page demonstrations, in virtual time: the store's column rules,
// its paths, logs and fixed replies, and the numbered takes of the chat and brief stubs.
#include "DemoEntryDataStore.h"
#include "DemoHandoffBriefs.h"
#include "DemoOpenAIChat.h"
#include "DemoTextToSpeech.h"

#include "ManualClock.h"
#include "TaskRunner.h"

#include "notes/JournalEntry.h"
#include "support/UuidText.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Feeds the stub services single calls and compares what they stored, logged and answered with
// fixed expectations. The fixture's finish starts a call, moves the shared clock by a chosen wait
// and returns an outcome that says whether the call is done and whether it failed; with a wait
// just short of the delay, a test can look at the state before the call lands. Calls whose answer
// matters are wrapped in a small coroutine that writes it to a local variable. Every test begins
// with the note from stubNote, whose fields are filled so that a wrong write or a missed clearing
// shows.
const QUuid stubNoteId = QUuid::fromString(u"ABCDEF12-0000-4000-8000-0000000000A1"_s);
const QUuid stubOwnerId = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);
const QUuid stubFirstTask = QUuid::fromString(u"11111111-0000-4000-8000-000000000001"_s);
const QUuid stubSecondTask = QUuid::fromString(u"22222222-0000-4000-8000-000000000002"_s);

// Builds the note afresh for each caller, so no test sees another's changes. The filled title,
// completed status and old post make it visible when an update is ignored or a field is cleared.
JournalEntry stubNote()
{
    JournalEntry entry;
    entry.id = stubNoteId;
    entry.userId = lowerText(stubOwnerId);
    entry.title = u"Harbour offer"_s;
    entry.rawContent = u"Notes"_s;
    entry.processingStatus = ProcessingStatus::completed;
    entry.linkedInPost = u"An old post"_s;
    entry.captureNote = u"Ask Greta"_s;
    // Four days before the manual clock's start, so that any update stamped from that clock is
    // later than the note's own time.
    entry.timestamp = entry.createdAt = entry.updatedAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    // Both to-dos carry the same title and start out open; only their ids tell them apart.
    for (const QUuid &id : {stubFirstTask, stubSecondTask}) {
        JournalTask task;
        task.id = id;
        task.title = u"A to-do"_s;
        entry.generatedTasks.append(task);
    }
    return JournalEntry::make(entry);
}

class DemoNoteServicesTest : public ::testing::Test
{
protected:
    // Starts the call, lets its delay pass in virtual time and says how it ended.
    template<typename T>
    std::shared_ptr<TaskOutcome> finish(QCoro::Task<T> call, std::chrono::milliseconds wait = 300ms)
    {
        // Shared with the tracking coroutine, because a call given too short a wait is still
        // running when finish returns and reports its end later.
        auto outcome = std::make_shared<TaskOutcome>();
        // The task is kept in the fixture, so a test can move the clock again and see an
        // unfinished call end.
        running.push_back(trackOutcome(std::move(call), outcome));
        // Events are handled on both sides of the step: first what the start of the call queued,
        // then what the elapsed delay woke.
        settle();
        clock.advance(wait);
        settle();
        return outcome;
    }
    static void settle()
    {
        // Several turns, since handling one event can queue another that a single pass might leave
        // waiting.
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the tasks in running go first, while the store
    // and the clock they may refer to still exist.
    ManualClock clock;
    DemoEntryDataStore store{stubNote(), stubOwnerId, clock};
    std::vector<QCoro::Task<>> running;
};

TEST_F(DemoNoteServicesTest, AnUpdateAppliesOnlyTheColumnsItKnowsInTheFormsTheyAccept)
{
    // One update and its effects: the JSON text as a caller would send it, the one log line
    // expected, and a check on the store afterwards.
    struct Row {
        const char *why;
        const char *columns;
        QString logLine;
        std::function<void(const DemoEntryDataStore &)> check;
    };
    // The note's time before any update, captured by the row that expects the time to move.
    const QDateTime before = stubNote().updatedAt;
    const std::vector<Row> rows{
        {"a title string is applied and recorded", R"({"title":"New","updated_at":"x"})", u"entry{title}"_s,
         [](const DemoEntryDataStore &s) {
             EXPECT_EQ(s.entry.title, u"New"_s);
             EXPECT_EQ(s.titleWrites, QStringList{u"New"_s});
         }},
        {"a title that is not a string is neither applied nor recorded", R"({"title":42})", u"entry{title}"_s,
         [](const DemoEntryDataStore &s) {
             // The log line still names the title, because it lists the columns that arrived, not
             // those that were applied.
             EXPECT_EQ(s.entry.title, u"Harbour offer"_s);
             EXPECT_TRUE(s.titleWrites.isEmpty());
         }},
        {"a known status is applied", R"({"processing_status":"failed"})", u"entry{processing_status}"_s,
         [](const DemoEntryDataStore &s) { EXPECT_EQ(s.entry.processingStatus, ProcessingStatus::failed); }},
        {"an unknown status is ignored", R"({"processing_status":"done"})", u"entry{processing_status}"_s,
         [](const DemoEntryDataStore &s) { EXPECT_EQ(s.entry.processingStatus, ProcessingStatus::completed); }},
        {"translations keep their string members and record the keys in order",
         R"({"translations":{"fr":"Bonjour","es":"Hola","de":7}})", u"entry{translations}"_s,
         [](const DemoEntryDataStore &s) {
             // The member "de" holds the number 7 and is dropped from the map, yet it stays in the
             // recorded keys: fr, es, de arrive and "de,es,fr" is recorded, sorted by name.
             EXPECT_EQ(s.entry.translations, (QMap<QString, QString>{{u"fr"_s, u"Bonjour"_s}, {u"es"_s, u"Hola"_s}}));
             ASSERT_EQ(s.extraWrites.size(), 1);
             EXPECT_EQ(s.extraWrites[0], (DemoEntryDataStore::ExtraWrite{u"translations"_s, u"de,es,fr"_s}));
         }},
        {"translations that are not an object empty the map and record a clearing", R"({"translations":"es"})",
         u"entry{translations}"_s,
         [](const DemoEntryDataStore &s) {
             EXPECT_TRUE(s.entry.translations.isEmpty());
             ASSERT_EQ(s.extraWrites.size(), 1);
             // The missing value marks the clearing, which sets it apart from a record of some
             // text.
             EXPECT_EQ(s.extraWrites[0], (DemoEntryDataStore::ExtraWrite{u"translations"_s, std::nullopt}));
         }},
        {"updated_at alone logs no column and moves only the time", R"({"updated_at":"2026-01-05T09:00:00Z"})", u"entry{}"_s,
         [before](const DemoEntryDataStore &s) {
             // Later than the stub's time, while the empty braces in the log show that updated_at
             // is not listed as a column.
             EXPECT_GT(s.entry.updatedAt, before);
             EXPECT_EQ(s.entry.linkedInPost, u"An old post"_s);
             EXPECT_TRUE(s.extraWrites.isEmpty());
         }},
        {"an extra set to null is cleared and recorded as cleared", R"({"linked_in_post":null})", u"entry{linked_in_post}"_s,
         [](const DemoEntryDataStore &s) {
             EXPECT_EQ(s.entry.linkedInPost, std::nullopt);
             ASSERT_EQ(s.extraWrites.size(), 1);
             EXPECT_EQ(s.extraWrites[0], (DemoEntryDataStore::ExtraWrite{u"linked_in_post"_s, std::nullopt}));
         }},
        {"a whole-number duration is taken, a text clears it",
         R"({"audio_summary_url":"a/b-summary.mp3","audio_summary_duration":12,"email_draft":"Subject: Hi"})",
         u"entry{audio_summary_duration,audio_summary_url,email_draft}"_s,
         [](const DemoEntryDataStore &s) {
             // The number 12 is compared as 12.0. The duration is applied and logged but gets no
             // record of its own, hence two extra writes for three columns.
             EXPECT_EQ(s.entry.audioSummaryDuration, 12.0);
             EXPECT_EQ(s.entry.audioSummaryURL, u"a/b-summary.mp3"_s);
             // Recorded in the store's column order, whatever the update's key order.
             ASSERT_EQ(s.extraWrites.size(), 2);
             EXPECT_EQ(s.extraWrites[0].column, u"email_draft"_s);
             EXPECT_EQ(s.extraWrites[1].column, u"audio_summary_url"_s);
         }},
        {"to-dos: elements without an id or a boolean are skipped and the last one wins",
         R"({"generated_tasks":[{"id":"11111111-0000-4000-8000-000000000001","is_completed":true},
                                {"id":"22222222-0000-4000-8000-000000000002","is_completed":"yes"},
                                {"is_completed":true},
                                {"id":"not an id","is_completed":true},
                                {"id":"11111111-0000-4000-8000-000000000001","is_completed":false},
                                {"id":"11111111-0000-4000-8000-000000000001","is_completed":true},
                                {"id":"33333333-0000-4000-8000-000000000003","is_completed":true}]})",
         u"entry{generated_tasks}"_s,
         [](const DemoEntryDataStore &s) {
             ASSERT_EQ(s.entry.generatedTasks.size(), 2) << "no to-do is added";
             // The first to-do is named three times with a boolean, true, false and true, and ends
             // as true.
             EXPECT_TRUE(s.entry.generatedTasks[0].isCompleted);
             // Its only element says "yes", a text and not a boolean, so it stays open.
             EXPECT_FALSE(s.entry.generatedTasks[1].isCompleted);
             EXPECT_EQ(s.entry.captureNote, u"Ask Greta"_s) << "other fields stay";
         }},
        {"unknown columns are ignored but named in the log", R"({"mood":"happy","ai_summary":"Short","live_summary":5})",
         u"entry{ai_summary,live_summary,mood}"_s,
         [](const DemoEntryDataStore &s) {
             // A text is taken for the summary, whereas the 5 for live_summary is not a string and
             // leaves that field empty. All three names appear in the log, sorted, whatever came
             // of them.
             EXPECT_EQ(s.entry.aiSummary, u"Short"_s);
             EXPECT_EQ(s.entry.liveSummary, std::nullopt);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // A store for each row, because logs and recorded writes add up over calls and the checks
        // count them exactly.
        DemoEntryDataStore fresh(stubNote(), stubOwnerId, clock);
        clock.advance(1000ms);
        // The id is a random one and the update lands all the same: the store holds a single note
        // and does not compare ids on a write, unlike on a read.
        const std::shared_ptr<TaskOutcome> done = finish(fresh.updateEntry(QUuid::createUuid(), Json::parse(row.columns)));
        ASSERT_TRUE(done->done && !done->error);
        EXPECT_EQ(fresh.log, QStringList{row.logLine});
        row.check(fresh);
    }
}

TEST_F(DemoNoteServicesTest, AServedCallLandsOnlyAfterItsDelay)
{
    // 299 ms is one short of the delay. The write and its log line both have to wait for the last
    // millisecond, so nothing of the call may show yet.
    const std::shared_ptr<TaskOutcome> done = finish(store.updateEntry(stubNoteId, Json::parse(R"({"title":"Later"})")), 299ms);
    EXPECT_FALSE(done->done);
    EXPECT_TRUE(store.log.isEmpty());
    clock.advance(1ms);
    settle();
    EXPECT_TRUE(done->done);
    EXPECT_EQ(store.entry.title, u"Later"_s);
}

TEST_F(DemoNoteServicesTest, ClearingAndSavingExtrasGoThroughTheSameColumnRules)
{
    ASSERT_TRUE(finish(store.clearEntryFields(stubNoteId, {u"linked_in_post"_s}))->done);
    ASSERT_TRUE(finish(store.saveArtifact(EntryArtifactWrite::email(u"Subject: Hello"_s), stubNoteId))->done);
    // One line for each call in the same form as a plain update, which shows that clearing a field
    // and saving an email draft pass through the column handling.
    EXPECT_EQ(store.log, (QStringList{u"entry{linked_in_post}"_s, u"entry{email_draft}"_s}));
    EXPECT_EQ(store.entry.linkedInPost, std::nullopt);
    EXPECT_EQ(store.entry.emailDraft, u"Subject: Hello"_s);
}

TEST_F(DemoNoteServicesTest, UploadsAreLowerCasePathsUnderTheOwnerAndKeepNothing)
{
    // An id with letters among its digits, since one made of figures alone could not show whether
    // the path is in lower case.
    const QUuid upperOwner = QUuid::fromString(u"ABCDEF00-0000-4000-8000-00000000CAFE"_s);
    DemoEntryDataStore owned(stubNote(), upperOwner, clock);
    std::optional<QString> path;
    auto outcome = std::make_shared<TaskOutcome>();
    // The lambda captures nothing and gets pointers as parameters. The lambda object is gone at
    // the end of this statement, while the coroutine runs on; parameters are copied into the
    // coroutine's own frame, captures are not. The other wrapped calls in these tests follow the
    // same rule.
    running.push_back(trackOutcome(
        [](DemoEntryDataStore *s, std::optional<QString> *out) -> QCoro::Task<> {
            *out = co_await s->uploadAudioData(QByteArrayLiteral("ID3 demo"), stubNoteId, u"summary.mp3"_s, u"audio/mpeg"_s);
        }(&owned, &path),
        outcome));
    clock.advance(300ms);
    settle();
    ASSERT_TRUE(outcome->done && !outcome->error);
    // The owner's id is the folder, and the file name is the note's id, a hyphen and the name that
    // was passed.
    const QString expected = u"abcdef00-0000-4000-8000-00000000cafe/abcdef12-0000-4000-8000-0000000000a1-summary.mp3"_s;
    EXPECT_EQ(path, expected);
    EXPECT_EQ(owned.uploads, QStringList{expected});
    // The count is the length of the uploaded bytes: "ID3 demo" is 3 letters and figures, a space
    // and 4 letters, which makes 8.
    EXPECT_EQ(owned.log, QStringList{u"upload "_s + expected + u" (8 bytes, kept nowhere)"_s});

    DemoEntryDataStore ownerless(stubNote(), std::nullopt, clock);
    ASSERT_TRUE(ownerless.currentUserId().has_value()) << "made up, so uploads still have an owner folder";
}

TEST_F(DemoNoteServicesTest, ServerFunctionsAreRecordedAndOnlyTheTwoKnownOnesAnswer)
{
    Json reply;
    auto outcome = std::make_shared<TaskOutcome>();
    // Wrapped by hand, because finish reports how a call ended but not what it answered.
    running.push_back(trackOutcome(
        [](DemoEntryDataStore *s, Json *out) -> QCoro::Task<> {
            *out = co_await s->invokeFunctionJson(u"transcribe-audio"_s, Json::parse(R"({"entry_id":"x","async":true})"));
        }(&store, &reply),
        outcome));
    clock.advance(300ms);
    settle();
    ASSERT_TRUE(outcome->done && !outcome->error);
    EXPECT_EQ(reply, Json::parse(R"({"accepted":true,"async":true})"));

    const std::shared_ptr<TaskOutcome> unknown = finish(store.invokeFunctionJson(u"summarize"_s, Json::object()));
    ASSERT_TRUE(unknown->done);
    // The failure comes after the call was noted: the checks below still find it among the calls
    // and in the log.
    EXPECT_TRUE(unknown->error) << "a name without a reply throws";
    ASSERT_EQ(store.functionCalls.size(), 2);
    // The body is kept as compact text with its keys in the caller's order, entry_id before async,
    // so a test can compare it as a plain string.
    EXPECT_EQ(store.functionCalls[0], (DemoEntryDataStore::FunctionCall{u"transcribe-audio"_s, u"{\"entry_id\":\"x\",\"async\":true}"_s}));
    EXPECT_EQ(store.functionCalls[1].name, u"summarize"_s);
    EXPECT_EQ(store.log, (QStringList{u"invoke transcribe-audio"_s, u"invoke summarize"_s}));
}

TEST_F(DemoNoteServicesTest, ReadingTheNoteLeavesItInTheStore)
{
    // Two rounds, with both copy and store counted in each: a read that moved the to-dos out would
    // leave the store with none for the next reader.
    for (int read = 0; read < 2; ++read) {
        std::optional<JournalEntry> copy;
        auto outcome = std::make_shared<TaskOutcome>();
        running.push_back(trackOutcome(
            [](DemoEntryDataStore *s, std::optional<JournalEntry> *out) -> QCoro::Task<> { *out = co_await s->fetchEntry(stubNoteId); }(
                &store, &copy),
            outcome));
        clock.advance(300ms);
        settle();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->generatedTasks.size(), 2) << "read " << read;
        EXPECT_EQ(store.entry.generatedTasks.size(), 2) << "read " << read;
    }
}

TEST_F(DemoNoteServicesTest, ReadsOfAnotherNoteAndCallsItDoesNotServeThrow)
{
    // The wait ends 1 ms early on purpose, so that a refusal at once can be told from one that
    // comes after the delay.
    const std::shared_ptr<TaskOutcome> other = finish(store.fetchEntry(QUuid::createUuid()), 299ms);
    EXPECT_FALSE(other->done) << "a read of another note still waits its delay";
    clock.advance(1ms);
    settle();
    EXPECT_TRUE(other->done && other->error);

    // Refused at once, without the delay and without a log line.
    for (std::shared_ptr<TaskOutcome> refused :
         {finish(store.deleteEntry(stubNoteId), 0ms), finish(store.callProcedure(u"rpc"_s, Json::object()), 0ms),
          finish(store.removeStorageFile(u"a/b"_s), 0ms)}) {
        // Done after a wait of 0 ms, which a call with a delay would not be.
        EXPECT_TRUE(refused->done);
        EXPECT_TRUE(refused->error);
    }
    // The failed read above is covered as well: it left no line in the log either.
    EXPECT_TRUE(store.log.isEmpty());
}

TEST_F(DemoNoteServicesTest, AFailedEmailDraftStillUsesUpItsNumber)
{
    DemoOpenAIChat chat(clock);
    chat.emailFailure = std::make_exception_ptr(std::runtime_error("busy"));
    const std::shared_ptr<TaskOutcome> failed = finish(chat.generateEmailDraft(u"s"_s, u"r"_s), 400ms);
    // The draft fails through the stored exception, but the call was counted before that.
    EXPECT_TRUE(failed->done && failed->error);
    EXPECT_EQ(chat.emailCalls, 1);

    // A null exception pointer switches the failure off for the calls that follow.
    chat.emailFailure = nullptr;
    QString draft;
    auto outcome = std::make_shared<TaskOutcome>();
    running.push_back(trackOutcome(
        [](DemoOpenAIChat *c, QString *out) -> QCoro::Task<> { *out = co_await c->generateEmailDraft(QString(), QString()); }(&chat, &draft),
        outcome));
    clock.advance(400ms);
    settle();
    // The number counts requests, not drafts: the failed one was 1, so the first text handed out
    // says 2. The arguments are empty here and the subject is there all the same.
    EXPECT_TRUE(draft.startsWith(u"Subject: The three-page offer (draft 2)\n\n"_s)) << draft.toStdString();
}

TEST_F(DemoNoteServicesTest, SpeechRemembersEachTextAndAnswersEightBytes)
{
    DemoTextToSpeech speech(clock);
    QByteArray audio;
    auto outcome = std::make_shared<TaskOutcome>();
    running.push_back(trackOutcome(
        [](DemoTextToSpeech *s, QByteArray *out) -> QCoro::Task<> { *out = co_await s->synthesize(u"Hello"_s, u"voice"_s); }(&speech, &audio),
        outcome));
    // Checked before the clock moves or any event is handled, so the text must have been recorded
    // while the call was being started.
    EXPECT_EQ(speech.texts, QStringList{u"Hello"_s}) << "recorded on arrival";
    clock.advance(400ms);
    settle();
    EXPECT_EQ(audio, QByteArrayLiteral("ID3 demo"));
}

TEST_F(DemoNoteServicesTest, BriefTakesCountEveryRequestAndAStoredBriefIsHandedBack)
{
    DemoHandoffBriefs briefs(store, clock);
    int written = 0;
    briefs.onWritten = [&written](const QString &) { ++written; };
    briefs.failure = std::make_exception_ptr(std::runtime_error("offline"));
    EXPECT_TRUE(finish(briefs.writeBrief(stubNoteId, false), 400ms)->error);
    briefs.failure = nullptr;

    // Blank space alone counts as no brief, so a request that does not insist on a new one still
    // writes.
    store.entry.handoffBrief = u"  \n"_s;
    ASSERT_FALSE(finish(briefs.writeBrief(stubNoteId, false), 400ms)->error);
    ASSERT_TRUE(store.entry.handoffBrief);
    EXPECT_TRUE(store.entry.handoffBrief->startsWith(u"# Harbour offer\n\n## Goal\n"_s));
    EXPECT_TRUE(store.entry.handoffBrief->contains(u"Take 2. Keep it to one screen"_s)) << "the failed request used up take 1";
    EXPECT_TRUE(store.entry.handoffBrief->endsWith(u"Tuvo note: Harbour offer (id abcdef12-0000-4000-8000-0000000000a1)"_s));
    // One, not two: the callback did not run for the request that failed.
    EXPECT_EQ(written, 1);

    const QString kept = *store.entry.handoffBrief;
    ASSERT_FALSE(finish(briefs.writeBrief(stubNoteId, false), 400ms)->error);
    EXPECT_EQ(store.entry.handoffBrief, kept) << "a real brief is handed back unchanged";
    EXPECT_EQ(written, 1);
    // With true a new brief is written over the existing one. It is Take 4, because the request
    // that merely handed the brief back used up number 3.
    ASSERT_FALSE(finish(briefs.writeBrief(stubNoteId, true), 400ms)->error);
    EXPECT_TRUE(store.entry.handoffBrief->contains(u"Take 4."_s));
    // The four are the failed request, the one that wrote Take 2, the one handed back and the
    // forced one.
    EXPECT_EQ(briefs.calls.size(), 4);

    // 199 ms and the 1 ms below make 200, against the 400 ms that the writing calls are given.
    const std::shared_ptr<TaskOutcome> removal = finish(briefs.removeBrief(stubNoteId), 199ms);
    EXPECT_FALSE(removal->done) << "a removal waits half the delay";
    clock.advance(1ms);
    settle();
    EXPECT_TRUE(removal->done);
    EXPECT_EQ(store.entry.handoffBrief, std::nullopt);
    EXPECT_EQ(briefs.removed, QList<QUuid>{stubNoteId});
}

TEST(DemoBriefTest, TheFixedBodyIsTheSameForEveryNote)
{
    const QString brief = EntryPageDemo::demoBrief(3, u"Untitled"_s, stubNoteId);
    const qsizetype start = brief.indexOf(u"\n\n## Goal"_s);
    // The 5 is the length of "Take " with its space, so the slice runs from the blank line after
    // the title up to the take number. Title, number and note id all lie outside it, which keeps
    // the length the same for every note. The title used here must not contain "Take " itself, as
    // the first match is used.
    const qsizetype end = brief.indexOf(u"Take "_s) + 5;
    EXPECT_EQ(brief.mid(start, end - start).size(), 359);
    EXPECT_TRUE(brief.startsWith(u"# Untitled\n\n"_s));
    EXPECT_TRUE(brief.contains(u"Take 3. Keep it to one screen of settings.\n\nTuvo note: Untitled (id abcdef12-"_s));
}

} // namespace
} // namespace quorvel::test
