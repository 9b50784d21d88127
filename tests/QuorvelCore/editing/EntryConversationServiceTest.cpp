/*
 * Checks how a follow-up to a note, whether typed, spoken or asked in chat, turns into backend
 * function calls and progress steps. The fixture answers each function by name from a table of
 * canned JSON, which a test may overwrite before its next call, and tests read back the last body
 * sent under a name. Progress callbacks append to one shared list, so the steps of successive
 * operations run together unless a test clears it. Tests without the fixture cover the status
 * wording and the calculation of the user's day.
 */
#include "EntryEditingFixture.h"

#include "editing/EntryConversationError.h"
#include "editing/EntryConversationService.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Step = EntryConversationService::Step;

class EntryConversationServiceTest : public EntryEditingTest
{
protected:
    EntryConversationServiceTest()
    {
        // Looks the reply up at call time through this, so a later insert into the table changes
        // what the next call gets. A name with no entry gives a default Json.
        store.functionReply = [this](const QString &name, const Json &) { return replies.value(name); };
        // The padding and line break are there to be trimmed: tests expect "Also call Ana".
        replies.insert(u"transcribe-audio"_s, Json{{"text", "  Also call Ana \n"}, {"language", "en"}});
        // Yields AddResult{2, 1, true}: two new tasks, one of them flagged for the to-do list, and
        // an updated summary. The second task has no title and still counts.
        replies.insert(u"continue-entry"_s, Json{{"newTasks", Json::array({Json{{"added_to_todo_list", true}, {"title", "Call Ana"}},
                                                                           Json{{"added_to_todo_list", false}}})},
                                                 {"summaryUpdated", true}});
    }

    // Searches from the newest call back, so it finds the latest body sent to that function. For a
    // function that was not called it gives an empty Json, on which a contains check is false too.
    Json lastBody(const QString &name) const
    {
        for (auto call = store.functionCalls.crbegin(); call != store.functionCalls.crend(); ++call) {
            if (call->first == name)
                return call->second;
        }
        return {};
    }

    QHash<QString, Json> replies;
    QList<Step> steps;
    EntryConversationService::Progress progress = [this](Step step) { steps.append(step); };
    // Berlin is two hours ahead of UTC in June, so its day starts at 22:00 UTC of the day before
    // and cannot be confused with the UTC day.
    EntryConversationService service{{store, clock, uuids, QTimeZone(QByteArrayLiteral("Europe/Berlin"))}};
    const QUrl recording = QUrl::fromLocalFile(u"/tmp/followup.m4a"_s);
};

struct StatusTextCase
{
    // Counts all new tasks, including those on Actions. The suggested tasks in the text are the
    // difference: 3 new and 1 on Actions leaves 2 suggested.
    int newTasks;
    int onActions;
    bool updated;
    const char16_t *text;
};

TEST(EntryConversationStatusText, JoinsTheSummaryAndTaskParts)
{
    // A task part whose count is zero is left out: {2, 2, true} has no suggested part because 2 -
    // 2 is 0. The cases also cover singular and plural.
    const StatusTextCase cases[] = {
        {0, 0, false, u"Summary unchanged"},
        {3, 1, true, u"Summary updated · 1 task added to Actions · 2 suggested tasks"},
        {1, 0, false, u"Summary unchanged · 1 suggested task"},
        {2, 2, true, u"Summary updated · 2 tasks added to Actions"},
    };
    for (const StatusTextCase &c : cases) {
        const EntryConversationService::AddResult result{c.newTasks, c.onActions, c.updated};
        EXPECT_EQ(result.statusText(), QString::fromUtf16(c.text));
    }
    EXPECT_EQ(EntryConversationService::label(Step::uploading), u"Uploading recording…"_s);
    EXPECT_EQ(EntryConversationService::label(Step::done), u"Done."_s);
}

TEST_F(EntryConversationServiceTest, SignedOutNothingIsSentOrReported)
{
    store.userId.reset();
    // Holds functions rather than tasks, because a QCoro task starts running as soon as it is
    // created. This way each operation runs only when the loop reaches it.
    const QList<std::function<QCoro::Task<>()>> operations = {
        [this] { return withoutResult(service.addText(noteId, u"x"_s, false, progress)); },
        [this] { return withoutResult(service.transcribeVoice(noteId, recording, progress)); },
        [this] { return withoutResult(service.addVoice(noteId, recording, progress)); },
        [this] { return withoutResult(service.chat(noteId, u"Why?"_s)); },
    };
    for (const auto &operation : operations) {
        const auto error = errorOf<EntryConversationError>(operation());
        ASSERT_TRUE(error);
        EXPECT_STREQ(error->what(), "Sign in to continue this note.");
    }
    // Checked once after the loop, so it covers each operation above. The sign-in check has to
    // come before the first progress step as well as before the first store call.
    EXPECT_TRUE(store.calls.isEmpty());
    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(EntryConversationServiceTest, ATypedFollowUpIsSentTrimmedWithTheUsersDay)
{
    // Whitespace and line breaks alone count as an empty message, which is refused before the
    // store is touched.
    EXPECT_STREQ(errorOf<EntryConversationError>(service.addText(noteId, u" \n "_s, false, progress))->what(), "Enter a message first.");
    EXPECT_TRUE(store.calls.isEmpty());

    const auto result = runTask(service.addText(noteId, u"  Met Ana \n"_s, false, progress));
    EXPECT_EQ(result, (EntryConversationService::AddResult{2, 1, true}));
    EXPECT_EQ(steps, (QList<Step>{Step::updatingNote, Step::done}));
    // Comparing the whole dump fixes the key names, their order and the lower-case id. The clock
    // stands at 10:00 UTC on 1 June, noon in Berlin, and that day began there at 22:00 UTC on 31
    // May.
    EXPECT_EQ(lastBody(u"continue-entry"_s).dump(),
              R"({"entryId":"aaaaaaaa-0000-4000-8000-0000000000a1","newContent":"Met Ana","isVoice":false,)"
              R"("todayDate":"2024-06-01","startOfDayISO":"2024-05-31T22:00:00Z"})");

    replies.insert(u"continue-entry"_s, Json{{"newTasks", Json::array()}, {"summaryUpdated", false}});
    // The progress callback is left out, which must work, and so this call adds nothing to the
    // step list.
    EXPECT_EQ(runTask(service.addText(noteId, u"x"_s, true)), (EntryConversationService::AddResult{0, 0, false}));

    // Without summaryUpdated the reply cannot be decoded, and that is reported as the network
    // kind.
    replies.insert(u"continue-entry"_s, Json{{"newTasks", Json::array()}});
    const auto undecodable = errorOf<EntryConversationError>(service.addText(noteId, u"x"_s, false, progress));
    ASSERT_TRUE(undecodable);
    EXPECT_EQ(undecodable->kind(), EntryConversationErrorKind::network);
    // The list now holds updatingNote and done from the first call, then updatingNote from the
    // failed one. A done reported after the failure would be last.
    EXPECT_EQ(steps.last(), Step::updatingNote) << "no step is reported after a failure";
}

struct DayCase
{
    QTime localTime;
    const char *todayDate;
    const char *startOfDay;
};

TEST(EntryConversationDays, TodayAndItsStartAreTheUsersDay)
{
    const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
    // Half past midnight in Berlin is 22:30 UTC on 31 May, so taking the UTC date would give the
    // wrong day. Both times belong to one local day and share one start.
    for (const DayCase &c : {DayCase{QTime(10, 0), "2024-06-01", "2024-05-31T22:00:00Z"},
                             DayCase{QTime(0, 30), "2024-06-01", "2024-05-31T22:00:00Z"}}) {
        const QDateTime now(QDate(2024, 6, 1), c.localTime, berlin);
        EXPECT_EQ(EntryConversationService::todayDate(now, berlin), QString::fromLatin1(c.todayDate));
        EXPECT_EQ(EntryConversationService::startOfDayISO(now, berlin), QString::fromLatin1(c.startOfDay));
    }
}

// Run again under TZ=Europe/Berlin: with no zone given, the service takes the system's.
TEST(EntryConversationDays, WithoutAZoneTheSystemsDayIsSent)
{
    if (QTimeZone::systemTimeZoneId() != "Europe/Berlin")
        GTEST_SKIP() << "runs under TZ=Europe/Berlin";
    for (const QTime local : {QTime(10, 0), QTime(0, 30)}) {
        // The time is built in the system's zone and then converted, so under Berlin the clock
        // stands at 08:00 UTC on 1 June, then at 22:30 UTC on 31 May.
        ManualClock clock(QDateTime(QDate(2024, 6, 1), local, Qt::LocalTime).toUTC());
        SequentialUuidSource uuids;
        // A fresh store in each pass keeps index 0 of its function calls on the call made in that
        // pass.
        InMemoryEntryDataStore store(clock, uuids);
        store.userId = EntryEditingTest::me;
        store.functionReply = [](const QString &, const Json &) { return Json{{"newTasks", Json::array()}, {"summaryUpdated", false}}; };
        EntryConversationService service({store, clock, uuids});
        runTask(service.addText(EntryEditingTest::noteId, u"x"_s, false));
        // If nothing was sent, value(0) gives an empty pair and the comparison fails, where an
        // index would read out of range.
        EXPECT_EQ(store.functionCalls.value(0).second["todayDate"], "2024-06-01");
        EXPECT_EQ(store.functionCalls.value(0).second["startOfDayISO"], "2024-05-31T22:00:00Z");
    }
}

TEST_F(EntryConversationServiceTest, ASpokenFollowUpIsOnlyTranscribedNeverWrittenIntoTheNote)
{
    store.recordingLanguage = u"en"_s;
    const auto result = runTask(service.addVoice(noteId, recording, progress));
    EXPECT_EQ(result, (EntryConversationService::AddResult{2, 1, true}));
    EXPECT_EQ(steps, (QList<Step>{Step::uploading, Step::transcribing, Step::updatingNote, Step::done}));
    const QString path = store.files.firstKey();
    // Only the start of the path is fixed: the user's and the note's ids in lower case, then the
    // follow-up marker. What comes after it is left open.
    EXPECT_TRUE(path.startsWith(lowerText(me) + u'/' + lowerText(noteId) + u"-followup-"_s)) << path.toStdString();
    const Json transcribe = lastBody(u"transcribe-audio"_s);
    // The request must not name the note. The transcript reaches it through the continue-entry
    // call checked below.
    EXPECT_FALSE(transcribe.contains("entry_id"));
    EXPECT_EQ(transcribe.dump(), R"({"storage_path":")" + path.toStdString() + R"(","language_hint":"en"})");
    EXPECT_EQ(lastBody(u"continue-entry"_s)["newContent"], "Also call Ana");
    EXPECT_EQ(lastBody(u"continue-entry"_s)["isVoice"], true);

    // A second follow-up of the note gets a path of its own; without a profile language no hint is sent.
    store.recordingLanguage.reset();
    EXPECT_EQ(runTask(service.transcribeVoice(noteId, recording)), u"Also call Ana"_s);
    // Same note and same recording, yet two files: had the paths been equal, the second upload
    // would have shared the first one's key.
    EXPECT_EQ(store.files.size(), 2);
    EXPECT_FALSE(lastBody(u"transcribe-audio"_s).contains("language_hint"));
    EXPECT_FALSE(lastBody(u"transcribe-audio"_s).contains("entry_id"));
    // Neither follow-up made the service update the note's row itself.
    EXPECT_TRUE(store.entryUpdates.isEmpty());

    replies.insert(u"transcribe-audio"_s, Json{{"text", " \n"}});
    // The first addVoice left four steps in the list, which would spoil the exact comparison
    // below.
    steps.clear();
    EXPECT_EQ(errorOf<EntryConversationError>(service.addVoice(noteId, recording, progress))->kind(),
              EntryConversationErrorKind::emptyTranscription);
    // The blank transcript is noticed only after the upload and the transcription, and the note
    // update is never begun.
    EXPECT_EQ(steps, (QList<Step>{Step::uploading, Step::transcribing}));
}

TEST_F(EntryConversationServiceTest, ChatAnswersTheStoredConversation)
{
    // Each message tests a different reading: an upper-case UUID with whole seconds, an id that is
    // no UUID with milliseconds, and a timestamp that is no date.
    replies.insert(u"journal-chat"_s,
                   Json{{"response", "Because."},
                        {"chatHistory", Json::array({Json{{"id", "C0FFEE00-0000-4000-8000-000000000001"}, {"role", "user"},
                                                          {"content", "Why?"}, {"timestamp", "2024-06-01T10:00:00Z"}},
                                                     Json{{"id", "msg-2"}, {"role", "assistant"}, {"content", "Because."},
                                                          {"timestamp", "2024-06-01T10:00:00.123Z"}},
                                                     Json{{"id", "c0ffee00-0000-4000-8000-000000000003"}, {"role", "assistant"},
                                                          {"content", "Later"}, {"timestamp", "yesterday"}}})}});
    const QList<ChatMessage> messages = runTask(service.chat(noteId, u"  Why? "_s));
    EXPECT_EQ(lastBody(u"journal-chat"_s).dump(), R"({"entryId":"aaaaaaaa-0000-4000-8000-0000000000a1","message":"Why?","mode":"qa"})");
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].id, QUuid::fromString(u"C0FFEE00-0000-4000-8000-000000000001"_s));
    EXPECT_EQ(messages[0].timestamp, QDateTime(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC));
    // "msg-2" cannot be parsed as a UUID, so the message gets some other id that is not null, and
    // the message is kept.
    EXPECT_FALSE(messages[1].id.isNull());
    EXPECT_EQ(messages[1].timestamp, QDateTime(QDate(2024, 6, 1), QTime(10, 0, 0, 123), Qt::UTC));
    EXPECT_EQ(messages[2].id, QUuid::fromString(u"C0FFEE00-0000-4000-8000-000000000003"_s));
    // An unreadable timestamp falls back to the clock's present time and does not fail the reply.
    EXPECT_EQ(messages[2].timestamp, clock.now());
    EXPECT_EQ(messages[1].role, u"assistant"_s);
    EXPECT_FALSE(messages[1].failure);

    // This message lacks both content and timestamp, and one such message fails the whole reply.
    // Its odd id alone would not, as "msg-2" shows above.
    replies.insert(u"journal-chat"_s, Json{{"response", "x"}, {"chatHistory", Json::array({Json{{"id", "a"}, {"role", "user"}}})}});
    EXPECT_EQ(errorOf<EntryConversationError>(service.chat(noteId, u"Why?"_s))->kind(), EntryConversationErrorKind::network);
    EXPECT_EQ(errorOf<EntryConversationError>(service.chat(noteId, u"\n"_s))->kind(), EntryConversationErrorKind::emptyMessage);
}

} // namespace
} // namespace quorvel::test
