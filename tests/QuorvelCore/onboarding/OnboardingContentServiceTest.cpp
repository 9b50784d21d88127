/*
 * Runs the onboarding seeding against a scripted backend and checks the requests it sends, the
 * flag it stores and the lines it logs. A seeding asks by HEAD whether a welcome note exists,
 * posts the note, posts its five tasks one by one, then sets a per-account flag and calls
 * onContentCreated. The tests take that path apart: a set flag, a call that joins a running one, a
 * note already on the server, a refused insert, a failed check and a change of account. Backend,
 * preferences and clock are shared within a test, so recorded requests add up until clearRequests
 * is called. The last test checks the JSON of a single task row without a backend.
 */
#include "onboarding/OnboardingContentService.h"

#include "SignedInGatewayFixture.h"

#include "support/UuidSource.h"

#include <QtCore/QTimeZone>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The second account for the tests that switch users. It is kept in lower case because the same
// text is compared with user_id in the requests and appended to the preference key.
const QByteArray otherLowerId = "7d000000-0000-4000-8000-0000000000cd";

// The welcome seeding against the backend double: a signed-in account, in-memory preferences.
class OnboardingSeedingTest : public SignedInGatewayTest
{
protected:
    // The seeding works for whichever account the service holds, so signing in here lets each test
    // start as lowerId. A test that needs another state changes it afterwards with switchAccount
    // or publishSignedOut.
    OnboardingSeedingTest()
        : seeding(service, standard, clock, uuids)
    {
        signIn();
    }

    static ScriptedReply counted(int count)
    {
        return ScriptedReply{200, "", {{"Content-Range", "*/" + QByteArray::number(count)}}};
    }

    // The existence check answers with `count` welcome notes; inserts answer as given (success by default).
    // Each route is scripted once, so a reply given here is the one the route uses.
    void scriptBackend(int count, ScriptedReply noteReply = ScriptedReply{201, ""},
                       ScriptedReply taskReply = ScriptedReply{201, ""})
    {
        backend.on("HEAD", "/rest/v1/journal_entries", counted(count));
        backend.on("POST", "/rest/v1/journal_entries", std::move(noteReply));
        backend.on("POST", "/rest/v1/journal_tasks", std::move(taskReply));
    }

    // Drives the coroutine through runTask, so the assertions that follow a call see its outcome.
    // The Fn key given here is what the expected note text and task title contain.
    void seed() { runTask(seeding.createWelcomeContentIfNeeded(WelcomePlatform::mac(u"Fn"_s, u"Ctrl+Space"_s))); }

    QList<RecordedRequest> noteInserts() const { return backend.requestsTo("POST", "/rest/v1/journal_entries"); }
    QList<RecordedRequest> taskInserts() const { return backend.requestsTo("POST", "/rest/v1/journal_tasks"); }
    QList<RecordedRequest> checks() const { return backend.requestsTo("HEAD", "/rest/v1/journal_entries"); }

    // Reuses the fixture's user JSON and replaces the id alone, so both accounts differ in nothing
    // else. The new user is published straight on the service, without a sign-in exchange.
    void switchAccount(const QByteArray &id)
    {
        auto user = sessionJson(0)["user"];
        user["id"] = id.toStdString();
        service.publishSignedIn(BackendUser::fromJson(user));
    }

    // A static coroutine rather than a coroutine lambda: the pointer is copied into the
    // coroutine's own frame, so nothing depends on the lambda's captures once it has returned. The
    // int pointed to must still outlive the seeding.
    static QCoro::Task<> countCall(int *calls)
    {
        ++*calls;
        co_return;
    }

    // Must stay declared before seeding. Members are built in declaration order and destroyed in
    // reverse, and seeding is handed this source in the constructor.
    SequentialUuidSource uuids;
    OnboardingContentService seeding;
};

// Follows one complete run: the check, the note, the tasks, the callback, the flag and the logs,
// then a second call that must stay silent.
TEST_F(OnboardingSeedingTest, WritesOneNoteAndFiveTasksThenRemembersIt)
{
    scriptBackend(0);
    int created = 0;
    seeding.onContentCreated = [&created] { return countCall(&created); };
    LogCapture logs;
    seed();

    // Fatal on purpose, since the next lines call first(), which needs a non-empty list.
    ASSERT_EQ(checks().size(), 1);
    // The %7B and %7D are encoded braces, so the filter reads tags=cs.{welcome}: rows whose tags
    // contain "welcome". Other tags on a note do not matter to the check.
    EXPECT_EQ(checks().first().rawQuery, "select=id&user_id=eq." + lowerId + "&tags=cs.%7Bwelcome%7D");
    EXPECT_EQ(checks().first().header("Prefer"), "count=exact");

    ASSERT_EQ(noteInserts().size(), 1);
    const auto note = noteInserts().first().json();
    EXPECT_EQ(noteInserts().first().header("Prefer"), "return=minimal");
    EXPECT_EQ(note["user_id"], lowerId.toStdString());
    EXPECT_EQ(note["title"], "Welcome to Tuvo Cortivane");
    // A braced list of plain strings becomes a JSON array, so this also pins the order of the
    // tags.
    EXPECT_EQ(note["tags"], (nlohmann::ordered_json{"onboarding", "welcome"}));
    EXPECT_EQ(note["extracted_insights"],
              (nlohmann::ordered_json{"Topic: App onboarding and introduction", "Assistant: Tuvo",
                                      "Features: voice capture, meetings, projects, sharing, Claude connector"}));
    EXPECT_EQ(note["mood"], "motivated");
    EXPECT_EQ(note["processing_status"], "completed");
    EXPECT_EQ(note["source_type"], "ixa");
    // The key has to be present with an empty array. An empty brace pair would build null here,
    // hence the explicit array().
    EXPECT_EQ(note["generated_tasks"], nlohmann::ordered_json::array());
    EXPECT_FALSE(note.contains("audio_url"));
    EXPECT_TRUE(QString::fromStdString(note["raw_content"].get<std::string>()).contains(u"Hold Fn in any app"_s));

    // The scheduled date is the user's local calendar day, whereas completed_at below is written
    // in UTC. The two can differ: 09:00Z on 5 January is 23:00 on 4 January at UTC-10. Deriving
    // the expected value from the clock keeps the test independent of the machine's time zone.
    const QString today = clock.now().toLocalTime().date().toString(Qt::ISODate);
    const QList<RecordedRequest> tasks = taskInserts();
    ASSERT_EQ(tasks.size(), 5);
    // The index doubles as the expected order, 0 to 4. Tasks 0 and 1 are high and 2 to 4 medium;
    // task 0, the installation, is the one already completed.
    for (int i = 0; i < 5; ++i) {
        const auto row = tasks.at(i).json();
        EXPECT_EQ(row["order"], i);
        EXPECT_EQ(row["priority"], i < 2 ? "high" : "medium");
        EXPECT_EQ(row["is_completed"], i == 0);
        EXPECT_EQ(row.contains("completed_at"), i == 0) << "absent, never null, for open tasks";
        EXPECT_EQ(row["added_to_todo_list"], true);
        EXPECT_EQ(row["scheduled_date"], today.toStdString());
        EXPECT_EQ(row["user_id"], lowerId.toStdString());
        // Compared as text, so the note and its tasks must spell the id alike, not merely mean the
        // same UUID.
        EXPECT_EQ(row["entry_id"], note["id"]);
        // Equal to its own upper-case form, which means the row id holds no lower-case letter. The
        // user_id above keeps its lower case.
        EXPECT_EQ(QString::fromStdString(row["id"].get<std::string>()),
                  QString::fromStdString(row["id"].get<std::string>()).toUpper());
    }
    EXPECT_EQ(tasks.at(0).json()["completed_at"], "2026-01-05T09:00:00Z");
    EXPECT_EQ(tasks.at(0).json()["description"], "Done. The four steps below take about two minutes and cover everything.");
    EXPECT_EQ(tasks.at(1).json()["title"], "Hold Fn and dictate into any app");

    EXPECT_EQ(created, 1);
    // The key is spelled out here instead of being taken from welcomeContentCreatedKey, so a
    // changed prefix fails the test. Under another prefix, flags stored earlier would no longer be
    // found.
    EXPECT_EQ(standard.boolValue(u"onboarding_welcome_content_created_"_s + QString::fromLatin1(lowerId)), true);
    EXPECT_TRUE(logs.contains(u"✅ [OnboardingContent] Welcome content created successfully!"_s));
    EXPECT_TRUE(logs.contains(u"📝 [OnboardingContent] Saved welcome entry and 5 onboarding tasks"_s));

    // The flag answers the next call without a request.
    backend.clearRequests();
    seed();
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_EQ(created, 1);
}

// A second call made while the first is still running must wait for it, not send a second note.
TEST_F(OnboardingSeedingTest, TwoCallsForOneUserShareOneSeeding)
{
    scriptBackend(0);
    LogCapture logs;
    const WelcomePlatform platform = WelcomePlatform::mac(u"Fn"_s, u"Ctrl+Space"_s);
    // The task begins to run when it is called, before anything waits for it. That is why
    // isSeeding is already true on the next line and why the second call finds a seeding to join.
    auto first = seeding.createWelcomeContentIfNeeded(platform);
    EXPECT_TRUE(seeding.isSeeding(QString::fromLatin1(lowerId)));
    auto second = seeding.createWelcomeContentIfNeeded(platform);
    // The joiner is run first on purpose. If it returned early, the seeding would still be marked
    // as running at the check below; running the first task beforehand would hide that.
    runTask(std::move(second));
    // The joiner returned only when the seeding had ended.
    EXPECT_FALSE(seeding.isSeeding(QString::fromLatin1(lowerId)));
    runTask(std::move(first));
    EXPECT_EQ(noteInserts().size(), 1);
    EXPECT_EQ(taskInserts().size(), 5);
    EXPECT_TRUE(logs.contains(u"ℹ️ [OnboardingContent] Seeding already in flight for "_s + QString::fromLatin1(lowerId)
                              + u" — joining it"_s));
}

// Covers an account seeded before whose local flag is missing. Nothing was created in this call,
// so onContentCreated must stay silent while the flag is still set.
TEST_F(OnboardingSeedingTest, AWelcomeNoteOnTheServerOnlySetsTheFlag)
{
    scriptBackend(1);
    int created = 0;
    seeding.onContentCreated = [&created] { return countCall(&created); };
    seed();
    EXPECT_TRUE(noteInserts().isEmpty());
    EXPECT_TRUE(taskInserts().isEmpty());
    EXPECT_EQ(created, 0);
    EXPECT_EQ(standard.boolValue(seeding.welcomeContentCreatedKey(QString::fromLatin1(lowerId))), true);
}

// A refusal because the note already exists means the goal is reached, so the callback runs and
// the flag is set. No tasks follow, as they would belong to a note that was not inserted. Either
// sign is enough: 23505, PostgreSQL's unique violation, or the index name in the message under a
// different code.
TEST_F(OnboardingSeedingTest, TheUniqueIndexRefusalCountsAsSuccess)
{
    for (const nlohmann::ordered_json &refusal :
         {nlohmann::ordered_json{{"code", "23505"}, {"message", "duplicate key value"}},
          nlohmann::ordered_json{{"code", "P0001"},
                                 {"message", "violates \"journal_entries_one_welcome_per_user\""}}}) {
        // The first round sets the flag. Left in place, it would end the second round before any
        // request, and that refusal would go untested.
        standard.remove(seeding.welcomeContentCreatedKey(QString::fromLatin1(lowerId)));
        backend.clearRequests();
        scriptBackend(0, ScriptedReply::json(409, refusal));
        int created = 0;
        seeding.onContentCreated = [&created] { return countCall(&created); };
        seed();
        EXPECT_EQ(created, 1);
        EXPECT_TRUE(taskInserts().isEmpty());
        EXPECT_EQ(standard.boolValue(seeding.welcomeContentCreatedKey(QString::fromLatin1(lowerId))), true);
    }
}

// The flag is written after the last task, so an interrupted run leaves it unset and the next call
// asks the server again. The note found there then decides, not the number of tasks.
TEST_F(OnboardingSeedingTest, AFailureMidWayLeavesTheFlagUnsetAndTheNextCallOnlySyncs)
{
    // The third task is refused: the note and two tasks stay.
    int taskCalls = 0;
    backend.on("HEAD", "/rest/v1/journal_entries", counted(0));
    backend.on("POST", "/rest/v1/journal_entries", ScriptedReply{201, ""});
    backend.on("POST", "/rest/v1/journal_tasks", [&taskCalls](const RecordedRequest &) {
        // Calls 1 and 2 get 201 and call 3 gets 500. The expected total of three requests includes
        // the refused one and shows that tasks 4 and 5 are not attempted.
        return ++taskCalls == 3 ? ScriptedReply::json(500, {{"code", "XX000"}, {"message", "server closed"}})
                                : ScriptedReply{201, ""};
    });
    int created = 0;
    seeding.onContentCreated = [&created] { return countCall(&created); };
    LogCapture logs;
    seed();
    EXPECT_EQ(noteInserts().size(), 1);
    EXPECT_EQ(taskInserts().size(), 3);
    EXPECT_EQ(created, 0);
    EXPECT_FALSE(standard.contains(seeding.welcomeContentCreatedKey(QString::fromLatin1(lowerId))));
    // The logged error is put together as code, message and HTTP status, in that order.
    EXPECT_TRUE(logs.contains(u"❌ [OnboardingContent] Failed to create welcome content: XX000: server closed (status 500)"_s));

    // Next time the server has the note: only the flag is set, no task is written again.
    backend.clearRequests();
    backend.on("HEAD", "/rest/v1/journal_entries", counted(1));
    seed();
    EXPECT_TRUE(noteInserts().isEmpty());
    EXPECT_TRUE(taskInserts().isEmpty());
    EXPECT_EQ(standard.boolValue(seeding.welcomeContentCreatedKey(QString::fromLatin1(lowerId))), true);
}

// Requests are not cleared here, so the counts run on: 2 tasks after the failed run, 7 after the
// other account's five, and still 7 at the end. The notes go from 1 to 2 and stay there.
TEST_F(OnboardingSeedingTest, AFailureOnOneAccountLeavesTheOtherToItsOwnSeeding)
{
    // The first account's server already holds its note once the failed run wrote it.
    bool firstHasNote = false;
    backend.on("POST", "/rest/v1/journal_entries", ScriptedReply{201, ""});
    // The reply depends on the account. A HEAD request has no body, so the account is recognised
    // by the id in the query; the task handler below reads user_id from the JSON.
    backend.on("HEAD", "/rest/v1/journal_entries", [&firstHasNote](const RecordedRequest &request) {
        const bool first = request.rawQuery.contains(lowerId);
        return ScriptedReply{200, "", {{"Content-Range", first && firstHasNote ? "*/1" : "*/0"}}};
    });
    backend.on("POST", "/rest/v1/journal_tasks", [&firstHasNote](const RecordedRequest &request) {
        const bool first = request.json()["user_id"] == lowerId.toStdString();
        // Once true it stays true, so tasks of the second account cannot reset it. It turns true
        // with the first account's first task, which is sent after the note.
        firstHasNote = firstHasNote || first;
        // Order 1 is the second task, so the first account gets one task stored and one refused.
        if (first && request.json()["order"] == 1)
            return ScriptedReply::json(500, {{"code", "XX000"}, {"message", "server closed"}});
        return ScriptedReply{201, ""};
    });
    int created = 0;
    seeding.onContentCreated = [&created] { return countCall(&created); };

    seed();
    EXPECT_EQ(taskInserts().size(), 2);
    EXPECT_FALSE(standard.contains(seeding.welcomeContentCreatedKey(QString::fromLatin1(lowerId))));

    switchAccount(otherLowerId);
    seed();
    EXPECT_EQ(taskInserts().size(), 7);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(standard.boolValue(seeding.welcomeContentCreatedKey(QString::fromLatin1(otherLowerId))), true);
    // The other account's success must not mark this one as seeded.
    EXPECT_FALSE(standard.contains(seeding.welcomeContentCreatedKey(QString::fromLatin1(lowerId))));

    switchAccount(lowerId);
    seed();
    EXPECT_EQ(noteInserts().size(), 2) << "the first account's note is found, not written again";
    EXPECT_EQ(taskInserts().size(), 7);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(standard.boolValue(seeding.welcomeContentCreatedKey(QString::fromLatin1(lowerId))), true);
}

// An unanswered check is treated as "no note known", and the run goes on to write the note and all
// five tasks.
TEST_F(OnboardingSeedingTest, AFailedCheckStillCreates)
{
    backend.on("HEAD", "/rest/v1/journal_entries", ScriptedReply{503, ""});
    backend.on("POST", "/rest/v1/journal_entries", ScriptedReply{201, ""});
    backend.on("POST", "/rest/v1/journal_tasks", ScriptedReply{201, ""});
    LogCapture logs;
    seed();
    EXPECT_EQ(noteInserts().size(), 1);
    EXPECT_EQ(taskInserts().size(), 5);
    // Just the start and end of the line are compared, because the middle carries the error's own
    // text.
    EXPECT_TRUE(std::any_of(logs.lines().cbegin(), logs.lines().cend(), [](const QString &line) {
        return line.startsWith(u"⚠️ [OnboardingContent] Failed to check remote content: "_s)
            && line.endsWith(u". Proceeding with creation cautiously."_s);
    }));
}

// Counts are totals over both accounts: two notes and ten tasks. The second note sits at index 1,
// since requests are listed in the order they were sent.
TEST_F(OnboardingSeedingTest, EachAccountIsSeededOnceOnItsOwnKey)
{
    scriptBackend(0);
    seed();
    switchAccount(otherLowerId);
    seed();
    EXPECT_EQ(noteInserts().size(), 2);
    EXPECT_EQ(noteInserts().at(1).json()["user_id"], otherLowerId.toStdString());
    EXPECT_EQ(taskInserts().size(), 10);
    EXPECT_EQ(standard.boolValue(u"onboarding_welcome_content_created_"_s + QString::fromLatin1(lowerId)), true);
    EXPECT_EQ(standard.boolValue(u"onboarding_welcome_content_created_"_s + QString::fromLatin1(otherLowerId)), true);

    // Back on the first account, and on the second: nothing more is written.
    backend.clearRequests();
    seed();
    switchAccount(lowerId);
    seed();
    EXPECT_TRUE(backend.requests().isEmpty());

    // Resetting one account's flag leaves the other's.
    seeding.resetWelcomeContentFlag();
    // The reset works on the signed-in account, which is lowerId again after the last switch.
    EXPECT_FALSE(standard.contains(u"onboarding_welcome_content_created_"_s + QString::fromLatin1(lowerId)));
    EXPECT_EQ(standard.boolValue(u"onboarding_welcome_content_created_"_s + QString::fromLatin1(otherLowerId)), true);
}

// Without a user there is no account to build a key or a row for, so both calls end without a
// request.
TEST_F(OnboardingSeedingTest, SignedOutDoesNothing)
{
    service.publishSignedOut();
    LogCapture logs;
    seed();
    seeding.resetWelcomeContentFlag();
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_TRUE(logs.contains(u"⚠️ [OnboardingContent] No authenticated user - skipping welcome content creation"_s));
}

// Compares the dumped text, which pins key order and spelling as well as values. The ids go in
// lower case and come out upper case, the owner is passed through as given, and completed_at is
// absent because the task has none.
TEST(OnboardingTaskRow, CodesTheRowAsTheBackendExpects)
{
    // Fields not set below show their defaults in the row: an empty description, order 0 and both
    // booleans false.
    JournalTask task;
    task.id = QUuid::fromString(u"aaaaaaaa-0000-4000-8000-000000000001"_s);
    task.entryId = QUuid::fromString(u"bbbbbbbb-0000-4000-8000-000000000002"_s);
    task.title = u"Install"_s;
    task.priority = TaskPriority::minimal;
    // Local midnight, of which the row keeps the local date. Converted to UTC first, it would
    // become 8 March in zones east of Greenwich: at UTC+1 it is 23:00Z on the 8th.
    task.scheduledDate = QDate(2026, 3, 9).startOfDay();
    const Json row = OnboardingContentService::taskDBInsert(task, u"owner"_s).toJson();
    EXPECT_EQ(row.dump(), R"({"id":"AAAAAAAA-0000-4000-8000-000000000001","entry_id":"BBBBBBBB-0000-4000-8000-000000000002",)"
                          R"("user_id":"owner","title":"Install","description":"","priority":"minimal","order":0,)"
                          R"("is_completed":false,"added_to_todo_list":false,"scheduled_date":"2026-03-09"})");
}

} // namespace
} // namespace quorvel::test
