/*
 * Runs the actions service against a scripted gateway and checks the requests it sends, the values
 * or errors it makes of the replies, and the notes it announces as changed. Calls pass from the
 * service through the Supabase backend to the fixture's fake server, and announcements come back
 * through the notification centre into a list the tests read. A test therefore scripts a reply
 * first, then runs the verb, then looks at the recorded requests or at that list. The last test
 * swaps the gateway for a recording backend so that it can call the service from a worker thread.
 */
#include "assistant/TuvoActionsBackend.h"
#include "assistant/TuvoActionsService.h"
#include "assistant/TuvoActionsSignal.h"
#include "support/UuidText.h"

#include "RecordingTuvoActionsBackend.h"
#include "SignedInGatewayFixture.h"
#include "EventWait.h"

#include <QtCore/QThread>
#include <QtTest/QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Row = nlohmann::ordered_json;

// The order of the two note ids matters: as text, 3A6F… comes before C04D…, and the announcement
// test expects notes in that order.
const QUuid noteA = QUuid::fromString(u"3A6F0C2E-1B7D-4C8E-9F01-23456789ABCD"_s);
const QUuid noteB = QUuid::fromString(u"C04D5E6F-7081-4293-A4B5-C6D7E8F90A1B"_s);
const QUuid actionId = QUuid::fromString(u"7C1E2F40-5A8B-4C3D-9E2F-1A2B3C4D5E6F"_s);
const QUuid taskId = QUuid::fromString(u"D2E3F405-1627-4839-8A4B-5C6D7E8F9012"_s);
const QByteArray functionPath = "/functions/v1/tuvo-action";
const QByteArray tablePath = "/rest/v1/tuvo_actions";
// Holds the first query parameter without a trailing ampersand, so each expectation appends its
// filters with a leading one. The raw query is compared as a whole, which fixes the order of
// columns and filters too.
const QByteArray columns =
    "select=id,entry_id,source_ref,kind,origin,target_key,mode,status,trigger_quote,summary,payload,undo,result,"
    "last_error,created_at,updated_at";

// A tuvo_actions row as PostgREST and the function answer it.
Row actionRow(const QUuid &id, const std::optional<QUuid> &entryId, const char *status = "done")
{
    // A missing entry id is written as an explicit null and not left out, which is how a test gets
    // an action that belongs to no note. The nested braces turn into JSON objects because nlohmann
    // reads a list of pairs that each start with a string as an object.
    Row row{{"id", lowerText(id).toStdString()},
            {"entry_id", entryId ? Row(lowerText(*entryId).toStdString()) : Row(nullptr)},
            {"source_ref", "entry:seg2"},
            {"kind", "task.complete"},
            {"origin", "voice"},
            {"target_key", lowerText(taskId).toStdString()},
            {"mode", "auto"},
            {"status", status},
            {"trigger_quote", "I already sent the invoice"},
            {"summary", nullptr},
            {"payload", {{"task_id", lowerText(taskId).toStdString()}}},
            {"undo", {{"prev", {{"is_completed", false}}}}},
            {"result", {{"task_id", lowerText(taskId).toStdString()}, {"title", "Send the invoice"}}},
            {"last_error", nullptr},
            {"created_at", "2026-01-05T08:59:12.517204+00:00"},
            {"updated_at", "2026-01-05T08:59:13.002931+00:00"}};
    return row;
}

ScriptedReply gatewayHtml(int status)
{
    // Only the status varies; the page text stays the same. The body is HTML, so no code can be
    // read from it and the status alone has to decide the error.
    ScriptedReply reply;
    reply.status = status;
    reply.body = "<html>\r\n<head><title>503 Service Temporarily Unavailable</title></head>\r\n<body>\r\n<center>"
                 "<h1>503 Service Temporarily Unavailable</h1></center>\r\n</body>\r\n</html>\r\n";
    reply.headers = {{"Content-Type", "text/html"}};
    return reply;
}

template<typename T>
QCoro::Task<> ignoringResult(QCoro::Task<T> task)
{
    // Drops the value of a task so that verbs with a result fit the same std::function signature
    // as those without. The task is taken by value and so lives in this coroutine's frame for as
    // long as it is awaited.
    co_await std::move(task);
}

// The notes announced while `task` ran, counted as soon as it returned to its caller.
QCoro::Task<qsizetype> announcedBeforeReturn(QCoro::Task<> task, const QList<QUuid> *announced)
{
    co_await std::move(task);
    // The list is read through a pointer at the moment the verb resumes its caller. An
    // announcement that was only queued by then would not be counted, while a look at the list
    // after runTask might hide the delay.
    co_return announced->size();
}

// Collects the announced note ids of a signed-in session. Since the observer itself checks the
// shape of each notification, every test on this fixture enforces that shape without asking for
// it.
class TuvoActionsServiceTest : public SignedInGatewayTest
{
protected:
    TuvoActionsServiceTest()
    {
        notifications.addObserver(tuvoActionsChanged, &context, [this](const Notification &note) {
            EXPECT_EQ(note.object, nullptr);
            EXPECT_EQ(note.userInfo.size(), 1);
            announced.append(note.userInfo.value(TuvoActionsSignal::entryIdKey).value<QUuid>());
        });
        // Signing in happens here because the requests are expected to carry a bearer token.
        signIn();
    }

    // The scripted reply serves every later POST to the function until another one replaces it.
    // Tests rely on this when they run several verbs after a single answer.
    void answer(int status, const Row &body) { backend.on("POST", functionPath, ScriptedReply::json(status, body)); }

    // Fits only verbs without a result; undo returns an outcome, so its tests call errorOf
    // directly.
    std::optional<TuvoActionsError> refusal(QCoro::Task<> task) { return errorOf<TuvoActionsError>(std::move(task)); }

    // Members are destroyed in reverse order, so the service goes first, before the list and the
    // context object that its announcements reach.
    QObject context;
    QList<QUuid> announced;
    TuvoActionsService actions{std::make_shared<SupabaseTuvoActionsBackend>(client), notifications};
};

TEST_F(TuvoActionsServiceTest, EveryVerbSendsItsExactBody)
{
    struct Case
    {
        const char *name;
        std::function<QCoro::Task<>(TuvoActionsService &)> call;
        const char *body;
    };
    const std::vector<Case> cases = {
        {"approve", [](TuvoActionsService &s) { return s.approve(actionId); },
         R"({"verb":"approve","action_id":"7c1e2f40-5a8b-4c3d-9e2f-1a2b3c4d5e6f"})"},
        {"approve all", [](TuvoActionsService &s) { return s.approveAll(noteA); },
         R"({"verb":"approve_all","entry_id":"3a6f0c2e-1b7d-4c8e-9f01-23456789abcd"})"},
        {"skip", [](TuvoActionsService &s) { return s.skip(actionId); },
         R"({"verb":"skip","action_id":"7c1e2f40-5a8b-4c3d-9e2f-1a2b3c4d5e6f"})"},
        {"undo", [](TuvoActionsService &s) { return ignoringResult(s.undo(actionId)); },
         R"({"verb":"undo","action_id":"7c1e2f40-5a8b-4c3d-9e2f-1a2b3c4d5e6f"})"},
        {"mark done", [](TuvoActionsService &s) { return s.markTaskDone(taskId); },
         R"({"verb":"task_done","task_id":"d2e3f405-1627-4839-8a4b-5c6d7e8f9012"})"},
        {"snooze", [](TuvoActionsService &s) { return s.snoozeTask(taskId, 30); },
         R"({"verb":"task_snooze","task_id":"d2e3f405-1627-4839-8a4b-5c6d7e8f9012","minutes":30})"},
        {"settings get", [](TuvoActionsService &s) { return ignoringResult(s.fetchEnabled()); },
         R"({"verb":"settings_get"})"},
        {"settings set", [](TuvoActionsService &s) { return s.setEnabled(false); },
         R"({"verb":"settings_set","enabled":false})"},
        {"hand-off reviewed", [](TuvoActionsService &s) { return s.markHandoffReviewed(noteB); },
         R"({"verb":"handoff_reviewed","entry_id":"c04d5e6f-7081-4293-a4b5-c6d7e8f90a1b"})"},
    };
    // A bare ok is enough for all the verbs below, including undo and the settings read, so the
    // cases can share one reply and differ only in what they send.
    answer(200, Row{{"ok", true}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, the count below would include the requests of earlier cases, and
        // first() would return the oldest of them.
        backend.clearRequests();
        runTask(c.call(actions));
        ASSERT_EQ(backend.requests().size(), 1);
        const RecordedRequest &sent = backend.requests().first();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.path, functionPath);
        EXPECT_EQ(sent.rawQuery, "");
        EXPECT_EQ(sent.body.toStdString(), c.body);
        EXPECT_EQ(sent.header("Authorization"), "Bearer access-secret-1");
    }
}

TEST_F(TuvoActionsServiceTest, ReadsANotesActionsAndTheDaysCompletions)
{
    Row undated = actionRow(actionId, noteA, "proposed");
    undated["id"] = "0b1c2d3e-4f50-4617-8829-3a4b5c6d7e8f";
    // A null date is allowed, unlike the null status further down: this row is kept with createdAt
    // unset.
    undated["created_at"] = nullptr;
    backend.on("GET", tablePath, ScriptedReply::json(200, Row::array({actionRow(actionId, noteA), undated})));
    const QList<TuvoAction> read = runTask(actions.fetchActions(noteA));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].id, actionId);
    // The row says 12.517204 seconds. QDateTime holds milliseconds, so the expected value ends at
    // 517.
    EXPECT_EQ(read[0].createdAt, QDateTime(QDate(2026, 1, 5), QTime(8, 59, 12, 517), Qt::UTC));
    EXPECT_FALSE(read[1].createdAt) << "rows come back in the server's order";
    EXPECT_EQ(backend.requestsTo("GET", tablePath).last().rawQuery,
              columns + "&entry_id=eq.3a6f0c2e-1b7d-4c8e-9f01-23456789abcd&order=created_at.asc.nullslast");

    backend.on("GET", tablePath, ScriptedReply::json(200, Row::array()));
    const QDateTime since(QDate(2025, 3, 1), QTime(8, 15, 30, 123), Qt::UTC);
    // The same instant is passed as 09:15:30.123+01:00, yet the query must hold 08:15:30.123Z. An
    // unescaped plus sign in a query is commonly read as a space, so the UTC form also avoids that
    // trouble.
    EXPECT_TRUE(runTask(actions.fetchCompletedTaskActions(since.toOffsetFromUtc(3600))).isEmpty());
    EXPECT_EQ(backend.requestsTo("GET", tablePath).last().rawQuery,
              columns + "&kind=eq.task.complete&status=eq.done&updated_at=gte.2025-03-01T08:15:30.123Z"
                        "&order=updated_at.asc.nullslast");

    // One row that can't be read fails the whole fetch, even with a good row in front of it, so
    // the caller never takes a shortened list for a complete one.
    Row broken = actionRow(actionId, noteA);
    broken["status"] = nullptr;
    backend.on("GET", tablePath, ScriptedReply::json(200, Row::array({actionRow(actionId, noteA), broken})));
    const std::optional<BackendError> unreadable = errorOf<BackendError>(actions.fetchActions(noteA));
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->kind(), BackendErrorKind::decoding);

    backend.on("GET", tablePath, gatewayHtml(503));
    // Reads report a BackendError that carries the status, whereas the same gateway page in answer
    // to a verb becomes a TuvoActionsError.
    const std::optional<BackendError> unavailable = errorOf<BackendError>(actions.fetchCompletedTaskActions(since));
    ASSERT_TRUE(unavailable);
    EXPECT_EQ(unavailable->status(), 503);
    EXPECT_TRUE(announced.isEmpty()) << "reads announce nothing";
}

TEST_F(TuvoActionsServiceTest, RefusedRepliesBecomeOneSentence)
{
    struct Case
    {
        const char *name;
        ScriptedReply reply;
        TuvoActionsError expected;
        const char *sentence;
    };
    const ScriptedReply notJson{200, "OK", {{"Content-Type", "text/plain"}}};
    // The table covers both ways to a refusal: a readable reply with ok false, and a body the
    // strict reader rejects. In the second case the status decides, so a success status with an
    // unreadable body still fails, as server(200).
    const std::vector<Case> cases = {
        {"200 not ok", ScriptedReply::json(200, Row{{"ok", false}, {"code", "not_found"}}), TuvoActionsError::notFound(),
         "That action is no longer there."},
        {"200 not JSON", notJson, TuvoActionsError::server(200), "Tuvo couldn't reach the server (200)."},
        {"200 without ok", ScriptedReply::json(200, Row{{"action", actionRow(actionId, noteA)}}),
         TuvoActionsError::server(200), "Tuvo couldn't reach the server (200)."},
        {"404 without code", ScriptedReply::json(404, Row{{"error", "Function not found"}}), TuvoActionsError::server(404),
         "Tuvo couldn't reach the server (404)."},
        {"409 changed", ScriptedReply::json(409, Row{{"ok", false}, {"code", "changed"}}), TuvoActionsError::changed(),
         "Changed since. Open it to check."},
        {"409 without code", ScriptedReply::json(409, Row{{"ok", false}}), TuvoActionsError::conflict(),
         "That action changed in the meantime. Try again."},
        {"503 gateway page", gatewayHtml(503), TuvoActionsError::disabled(),
         "Tuvo Actions are paused right now. Try again later."},
        {"500 server error", ScriptedReply::json(500, Row{{"ok", false}, {"code", "server_error"}}),
         TuvoActionsError::server(500), "Tuvo couldn't reach the server (500)."},
    };
    // The verb is the same throughout, so the scripted reply is all that differs between cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("POST", functionPath, c.reply);
        const std::optional<TuvoActionsError> error = refusal(actions.approve(actionId));
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, c.expected);
        EXPECT_EQ(error->sentence(), QString::fromUtf8(c.sentence));
    }
    EXPECT_TRUE(announced.isEmpty()) << "nothing is announced after a refusal";
}

TEST_F(TuvoActionsServiceTest, UndoAndTheSettingReadTheirReplies)
{
    answer(200, Row{{"ok", true}, {"action", actionRow(actionId, noteA, "undone")}});
    EXPECT_EQ(runTask(actions.undo(actionId)), UndoOutcome::undone);
    // The code changed is an ordinary outcome for undo and is returned, not thrown. The same
    // status without that code, scripted next, throws a conflict instead, so callers of undo have
    // to handle both ways.
    answer(409, Row{{"ok", false}, {"code", "changed"}});
    EXPECT_EQ(runTask(actions.undo(actionId)), UndoOutcome::changed);
    answer(409, Row{{"ok", false}});
    const std::optional<TuvoActionsError> conflict = errorOf<TuvoActionsError>(actions.undo(actionId));
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->kind(), TuvoActionsErrorKind::conflict);
    EXPECT_EQ(announced, QList<QUuid>{noteA}) << "only the successful undo announces its note";

    answer(200, Row{{"ok", true}});
    EXPECT_TRUE(runTask(actions.fetchEnabled())) << "no setting in the reply reads as on";
    answer(200, Row{{"ok", true}, {"enabled", false}});
    EXPECT_FALSE(runTask(actions.fetchEnabled()));
}

TEST_F(TuvoActionsServiceTest, AnnouncesEveryChangedNoteOnceInIdTextOrderBeforeReturning)
{
    // Approve sends only an action id, so the note to announce can come only from the entry_id of
    // the action in the reply.
    answer(200, Row{{"ok", true}, {"action", actionRow(actionId, noteB)}});
    EXPECT_EQ(runTask(announcedBeforeReturn(actions.approve(actionId), &announced)), 1);
    EXPECT_EQ(announced, QList<QUuid>{noteB});

    announced.clear();
    answer(200, Row{{"ok", true}, {"actions", Row::array()}});
    runTask(actions.approveAll(noteA));
    EXPECT_EQ(announced, QList<QUuid>{noteA}) << "approve all names its note even without actions";

    announced.clear();
    // Two actions of the same note give one announcement, so an observer that reloads on each one
    // does so once for the verb.
    answer(200, Row{{"ok", true}, {"actions", Row::array({actionRow(actionId, noteA), actionRow(taskId, noteA)})}});
    runTask(actions.approveAll(noteA));
    EXPECT_EQ(announced, QList<QUuid>{noteA});

    announced.clear();
    // The single action and the list are taken together: noteB, noteB, no note and noteA reduce to
    // two ids. Sorted by text, noteA comes first although it is last in the reply.
    answer(200, Row{{"ok", true},
                    {"action", actionRow(taskId, noteB)},
                    {"actions", Row::array({actionRow(actionId, noteB), actionRow(actionId, std::nullopt),
                                            actionRow(actionId, noteA)})}});
    EXPECT_EQ(runTask(announcedBeforeReturn(actions.skip(actionId), &announced)), 2);
    EXPECT_EQ(announced, (QList<QUuid>{noteA, noteB})) << "3A6F… sorts before C04D…";

    announced.clear();
    answer(200, Row{{"ok", true}, {"action", actionRow(actionId, std::nullopt)}});
    runTask(actions.markTaskDone(taskId));
    EXPECT_TRUE(announced.isEmpty()) << "an action without a note announces nothing";
    // Still answered by the reply whose action has no note. The announced id therefore comes from
    // the argument, as it does for approveAll.
    runTask(actions.markHandoffReviewed(noteB));
    EXPECT_EQ(announced, QList<QUuid>{noteB});
}

TEST_F(TuvoActionsServiceTest, AMissingReplyIsPassedOnUnchanged)
{
    // Whole, this reply would be a success. Cut short, it must surface as a transport error and
    // not as server(200), because the caller can't know whether the verb took effect.
    ScriptedReply cut = ScriptedReply::json(200, Row{{"ok", true}, {"action", actionRow(actionId, noteA)}});
    cut.truncate = true;
    backend.on("POST", functionPath, cut);
    const std::optional<BackendError> error = errorOf<BackendError>(actions.approve(actionId));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isTransport());
    EXPECT_TRUE(announced.isEmpty());
}

// Called from a worker thread, the service still announces on the centre's thread before its caller
// continues (and the caller continues there).
TEST(TuvoActionsServiceThreads, AnnouncesOnTheCentresThread)
{
    NotificationCenter center;
    QObject context;
    QList<QThread *> observedOn;
    // Records the thread each announcement arrives on. The list is also read from the coroutine
    // below, which is expected to continue on this same thread.
    center.addObserver(tuvoActionsChanged, &context, [&observedOn](const Notification &) {
        observedOn.append(QThread::currentThread());
    });
    auto backend = std::make_shared<RecordingTuvoActionsBackend>();
    backend->reply = {200, QByteArray::fromStdString(
                               Row{{"ok", true}, {"action", actionRow(actionId, noteA)}}.dump())};
    TuvoActionsService service(backend, center);

    struct Outcome
    {
        // Starts at -1 so that a coroutine that never got this far can be told from one that saw
        // no announcement.
        qsizetype announcedBefore = -1;
        QThread *continuedOn = nullptr;
        bool finished = false;
    } outcome;
    QThread worker;
    worker.start();
    // Declared after the thread, so it is destroyed first, at a time when the thread has already
    // been joined.
    QObject onWorker;
    onWorker.moveToThread(&worker);
    // The receiver lives on the worker thread, so the call is queued and the lambda runs there.
    // Capturing by reference works because the thread is joined before the locals go out of scope.
    QMetaObject::invokeMethod(&onWorker, [&] {
        // The coroutine runs from a named function with its parameters by value.
        struct Run
        {
            // Parameters are copied into the coroutine's frame. The captures of a coroutine lambda
            // would stay in the closure, which is gone once the outer lambda returns at the first
            // suspension.
            static QCoro::Task<> go(TuvoActionsService *service, QList<QThread *> *seen, Outcome *result)
            {
                co_await service->approve(actionId);
                result->announcedBefore = seen->size();
                result->continuedOn = QThread::currentThread();
                // Set last, because the wait below ends as soon as it sees this flag and the other
                // fields are read after that.
                result->finished = true;
            }
        };
        // A QCoro task starts at once and runs on when the returned object is dropped, so nobody
        // has to await it on the worker.
        Run::go(&service, &observedOn, &outcome);
    });
    // The wait has to process events: the announcement and the continuation are both due on this
    // thread, and a blocking wait would hold them up until the timeout.
    EXPECT_TRUE(QTest::qWaitFor([&outcome] { return outcome.finished; }, 5000));
    worker.quit();
    worker.wait();
    EXPECT_EQ(outcome.announcedBefore, 1);
    EXPECT_EQ(observedOn, QList<QThread *>{QThread::currentThread()});
    EXPECT_EQ(outcome.continuedOn, QThread::currentThread());
    ASSERT_EQ(backend->requests.size(), 1);
    EXPECT_EQ(backend->requests.first(), TuvoActionRequest::approve(actionId));
}

} // namespace
} // namespace quorvel::test
