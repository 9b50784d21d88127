/*
 * Checks the brief service against a scripted backend, and the Supabase backend against the
 * signed-in gateway fixture. In the service tests a reply or an exception goes in through the
 * backend; out come the returned text, an EntryActionError, or a tuvoActionsChanged notification
 * gathered by an observer. How a status or code becomes a sentence is checked at the service. The
 * Supabase test covers the two requests and that an error status comes back as a reply. One test
 * calls the service from a worker thread to pin down when observers run.
 */
#include "assistant/HandoffBriefService.h"

#include "assistant/EntryActionError.h"
#include "assistant/TuvoActionsSignal.h"
#include "support/NotificationCenter.h"

#include "SignedInGatewayFixture.h"
#include "EventWait.h"

#include <QtTest/QTest>

#include <QtCore/QThread>
#include <qcoro/qcorothread.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Upper-case digits here, lower-case ones in the expected requests, so the tests also pin the case
// of the id that is sent.
const QUuid entryId = QUuid::fromString(u"0E000000-0000-4000-8000-0000000000E1"_s);

// Answers from a script; counts calls.
class ScriptedBriefBackend final : public HandoffBriefBackend
{
public:
    QCoro::Task<Reply> invoke(EntryExtrasRequest request) override
    {
        // Recorded before the failure check, so a call that throws is counted too.
        requests.append(request);
        // A set failure wins over the reply and stays in force for later calls. Thrown inside a
        // coroutine, it reaches the service when the task is awaited.
        if (failure)
            std::rethrow_exception(failure);
        co_return reply;
    }
    QCoro::Task<> clearBrief(QString id) override
    {
        cleared.append(id);
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }

    Reply reply;
    std::exception_ptr failure;
    QList<EntryExtrasRequest> requests;
    QStringList cleared;
};

class HandoffBriefServiceTest : public ::testing::Test
{
protected:
    HandoffBriefServiceTest()
    {
        // Each notification adds one entry, so the size of posted counts announcements and its
        // values tell which entry changed.
        notifications.addObserver(tuvoActionsChanged, &context,
                              [this](const Notification &note) { posted.append(note.userInfo.value(u"entryId"_s)); });
    }

    // Runs a task that must fail and returns its error for closer checks. If the task succeeds,
    // the test is marked as failed and a stand-by error is returned so the caller can go on; an
    // exception of another type passes through.
    EntryActionError failureOf(QCoro::Task<QString> task)
    {
        try {
            runTask(std::move(task));
        } catch (const EntryActionError &error) {
            return error;
        }
        ADD_FAILURE() << "no EntryActionError";
        return EntryActionError::network({});
    }

    // Members are built in the order written, and the service takes the backend and the centre, so
    // both must stay above it. The constructor body runs after all of them, which is why it can
    // already register the observer.
    std::shared_ptr<ScriptedBriefBackend> backend = std::make_shared<ScriptedBriefBackend>();
    NotificationCenter notifications;
    QObject context;
    QVariantList posted;
    HandoffBriefService service{backend, notifications};
};

TEST_F(HandoffBriefServiceTest, ReturnsTheBriefAndAnnouncesTheChange)
{
    // The blanks and the line end around the text are expected back as they are: the service does
    // not trim a brief.
    backend->reply = {200, R"({"ok": true, "handoff_brief": "  Build the export.\n"})"};
    EXPECT_EQ(runTask(service.writeBrief(entryId, true)), u"  Build the export.\n"_s);
    ASSERT_EQ(backend->requests.size(), 1);
    // Compared as dumped text, so the order of the keys counts as well as their values.
    EXPECT_EQ(backend->requests.first().toJson().dump(),
              R"({"action":"handoff_brief","entry_id":"0e000000-0000-4000-8000-0000000000e1","regenerate":true})");
    // Waits up to two seconds instead of reading posted at once, so this test does not depend on
    // how soon observers run.
    ASSERT_TRUE(test::waitUntil([this] { return posted.size() == 1; }, 2000));
    EXPECT_EQ(posted.first().value<QUuid>(), entryId);

    runTask(service.removeBrief(entryId));
    EXPECT_EQ(backend->cleared, QStringList{u"0e000000-0000-4000-8000-0000000000e1"_s});
    EXPECT_TRUE(test::waitUntil([this] { return posted.size() == 2; }, 2000));
}

TEST_F(HandoffBriefServiceTest, RefusalsBecomeOneSentence)
{
    struct Case
    {
        int status;
        QByteArray body;
        EntryActionErrorKind kind;
        QString sentence;
    };
    const QString gone = u"This note is no longer there."_s;
    const QString eligible = u"Briefs are written from your own voice and text notes."_s;
    const QString offline = u"Couldn't reach the server. Check your connection and try again."_s;
    // A known code decides before the status: 500 with "capped" gives the monthly limit, and 403
    // with "unauthorized" asks for sign-in. With an unknown code or an unreadable body the status
    // decides, so 403 with "other" reads as a missing note and 400 with "not json" as an
    // ineligible one. A 200 counts as success only with ok true and a brief that is not blank.
    const QList<Case> cases = {
        {200, R"({"ok": true, "handoff_brief": " \n"})", EntryActionErrorKind::invalidInput, u"Tuvo couldn't write a brief from this note."_s},
        {200, R"({"ok": true})", EntryActionErrorKind::invalidInput, u"Tuvo couldn't write a brief from this note."_s},
        {200, R"({"ok": false, "code": "not_ready"})", EntryActionErrorKind::invalidInput, u"This note is still being processed. Try again once it's done."_s},
        {200, R"({"ok": false})", EntryActionErrorKind::network, offline},
        {403, R"({"ok": false, "code": "unauthorized"})", EntryActionErrorKind::notAuthenticated, u"Sign in to use this action."_s},
        {500, R"({"ok": false, "code": "capped"})", EntryActionErrorKind::invalidInput, u"You've made 100 briefs this month. You can make more next month."_s},
        {422, R"({"ok": false, "code": "bad_request"})", EntryActionErrorKind::invalidInput, eligible},
        {400, "not json", EntryActionErrorKind::invalidInput, eligible},
        {401, "", EntryActionErrorKind::notAuthenticated, u"Sign in to use this action."_s},
        {404, R"({"code": "not_found"})", EntryActionErrorKind::invalidInput, gone},
        {403, R"({"ok": false, "code": "other"})", EntryActionErrorKind::invalidInput, gone},
        {409, "", EntryActionErrorKind::invalidInput, u"This brief is being changed right now. Try again in a moment."_s},
        {429, "", EntryActionErrorKind::invalidInput, u"You've made 100 briefs this month. You can make more next month."_s},
        {502, "", EntryActionErrorKind::network, offline},
    };
    for (const Case &c : cases) {
        backend->reply = {c.status, c.body};
        const EntryActionError error = failureOf(service.writeBrief(entryId, false));
        EXPECT_EQ(error.kind(), c.kind) << c.status << ' ' << c.body.toStdString();
        EXPECT_EQ(error.sentence(), c.sentence) << c.status << ' ' << c.body.toStdString();
    }
    // The sentence for the user stays general, while detail keeps the status that caused it.
    backend->reply = {502, ""};
    EXPECT_EQ(failureOf(service.writeBrief(entryId, false)).detail(), u"entry-extras answered 502"_s);

    // An exception from the backend becomes a network error with its message as detail. The
    // failure stays set, so the removal below fails as well.
    backend->failure = std::make_exception_ptr(BackendError(BackendErrorKind::unreachable, u"host down"_s));
    const EntryActionError transport = failureOf(service.writeBrief(entryId, false));
    EXPECT_EQ(transport.kind(), EntryActionErrorKind::network);
    EXPECT_EQ(transport.detail(), u"host down"_s);
    EXPECT_THROW(runTask(service.removeBrief(entryId)), EntryActionError);
    // Gives queued deliveries a chance to run first; without it an empty list could just mean that
    // a notification was still waiting.
    QCoreApplication::processEvents();
    EXPECT_TRUE(posted.isEmpty()) << "nothing is announced after a failure";
}

// Called from a worker thread: true when observers on the centre's thread had run when the call returned.
QCoro::Task<bool> removeOffTheCentresThread(HandoffBriefService *service, QThread *worker, const QList<QVariant> *posted)
{
    // Everything after this await runs on the worker, including the look at posted. If removeBrief
    // returned before the observers ran, the list would still be empty and the result false.
    QCoro::ThreadContext toWorker = QCoro::moveToThread(worker);
    co_await std::move(toWorker);
    QCoro::Task<> removing = service->removeBrief(entryId);
    co_await std::move(removing);
    co_return !posted->isEmpty();
}

TEST_F(HandoffBriefServiceTest, AChangeFromAnotherThreadIsDeliveredBeforeTheCallReturns)
{
    QThread worker;
    worker.start();
    const bool deliveredFirst = runTask(removeOffTheCentresThread(&service, &worker, &posted));
    // The thread must have ended before worker goes out of scope, because Qt aborts when a running
    // QThread is destroyed.
    worker.quit();
    worker.wait();
    EXPECT_TRUE(deliveredFirst);
    EXPECT_EQ(posted, QList<QVariant>{QVariant::fromValue(entryId)});
}

class SupabaseBriefBackendTest : public SignedInGatewayTest
{
protected:
    SupabaseHandoffBriefBackend briefs{client, clock};
};

TEST_F(SupabaseBriefBackendTest, ErrorStatusesAreRepliesAndClearingNullsTheColumn)
{
    signIn();
    // The 409 must arrive as a status and a body, not as an exception, since the service needs
    // both to choose its sentence.
    backend.on("POST", "/functions/v1/entry-extras", ScriptedReply::json(409, {{"ok", false}, {"code", "conflict"}}));
    const HandoffBriefBackend::Reply reply =
        runTask(briefs.invoke(EntryExtrasRequest::handoffBrief(entryId, false)));
    EXPECT_EQ(reply.status, 409);
    EXPECT_EQ(nlohmann::ordered_json::parse(reply.body.toStdString())["code"], "conflict");
    EXPECT_EQ(backend.requestsTo("POST", "/functions/v1/entry-extras").first().json(),
              (nlohmann::ordered_json{{"action", "handoff_brief"}, {"entry_id", "0e000000-0000-4000-8000-0000000000e1"},
                                      {"regenerate", false}}));

    backend.on("PATCH", "/rest/v1/journal_entries", ScriptedReply::oneRowChanged());
    runTask(briefs.clearBrief(u"0e000000-0000-4000-8000-0000000000e1"_s));
    const RecordedRequest update = backend.requestsTo("PATCH", "/rest/v1/journal_entries").first();
    EXPECT_EQ(update.rawQuery, "id=eq.0e000000-0000-4000-8000-0000000000e1");
    // The column is sent as an explicit null. A PATCH that left the key out would keep the old
    // brief.
    EXPECT_EQ(update.json(), (nlohmann::ordered_json{{"handoff_brief", nullptr}, {"updated_at", "2026-01-05T09:00:00.000Z"}}));
    // With this header the REST service returns the changed rows, so an update that matched
    // nothing can be told from one that did.
    EXPECT_EQ(update.header("Prefer"), "return=representation");
}

} // namespace
} // namespace quorvel::test
