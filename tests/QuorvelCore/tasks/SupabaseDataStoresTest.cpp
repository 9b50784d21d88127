/*
 * Calls the note and task stores through references or pointers to their interface types and
 * checks what reaches a scripted backend. The fixture supplies the service, the backend and
 * signIn(); each store is built on that same service, so sign-in, profile and sign-out show up in
 * both. A test usually signs in, scripts replies by method and path, runs the store call to its
 * end with runTask, then reads the recorded requests in order. Task assignment takes a detour
 * through the collaboration object, and the last test starts a fetch from a second thread.
 */
#include "tasks/SupabaseDataStores.h"

#include "sharing/CollaborationService.h"

#include "SignedInGatewayFixture.h"

#include "support/UuidSource.h"
#include "support/UuidText.h"

#include "support/FireAndForget.h"

#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtTest/QTest>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// QUuid keeps no letter case, so the upper-case text here does not decide how the id appears in a
// request. The case in an expected query comes from the code that wrote it.
const QUuid noteId = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000A1");
const QUuid taskId = QUuid::fromString(u"6F1C2D3E-0000-4000-8000-0000000000C1");
const QByteArray entriesPath = "/rest/v1/journal_entries";
const QByteArray tasksPath = "/rest/v1/journal_tasks";
const QByteArray bucketRemovePath = "/storage/v1/object/journal-recordings";

// Undoes the percent encoding so that expected queries can be written as plain text.
QString queryOf(const RecordedRequest &request)
{
    return QUrl::fromPercentEncoding(request.rawQuery);
}

class SupabaseDataStoresTest : public SignedInGatewayTest
{
protected:
    // Members are built in declaration order, so the id source and the collaboration object must
    // stay above the stores that receive them. Both stores draw from this one id source.
    SequentialUuidSource uuids;
    SupabaseEntryDataStore entries{service, &uuids};
    CollaborationService collaboration{service};
    SupabaseTaskDataStore tasks{service, collaboration, &uuids};
};

TEST_F(SupabaseDataStoresTest, PropertiesFollowThePublishedUserAndProfile)
{
    EntryDataStore &notes = entries;
    TaskDataStore &taskStore = tasks;
    EXPECT_FALSE(notes.currentUserId());
    EXPECT_FALSE(taskStore.currentUserId());
    EXPECT_FALSE(notes.primaryRecordingLanguage());
    signIn();
    // The stores were built while signed out, so the id has to follow the service and cannot be
    // fixed at construction.
    EXPECT_EQ(notes.currentUserId(), std::optional<QUuid>(QUuid::fromString(QString::fromLatin1(upperId))));
    EXPECT_EQ(taskStore.currentUserId(), notes.currentUserId());
    EXPECT_FALSE(notes.primaryRecordingLanguage()); // no profile loaded yet
    // Sets the profile on the service directly; the store must report the new language without a
    // fetch of its own.
    service.setUserProfile(UserProfile::fromJson(profileRow({{"primary_recording_language", "de"}})));
    EXPECT_EQ(notes.primaryRecordingLanguage(), std::optional<QString>(u"de"_s));
    service.publishSignedOut();
    EXPECT_FALSE(notes.currentUserId());
}

TEST_F(SupabaseDataStoresTest, NoteRequirementsSendTheGatewayCalls)
{
    signIn();
    backend.on("PATCH", entriesPath, ScriptedReply::oneRowChanged());
    backend.on("DELETE", bucketRemovePath, ScriptedReply::json(200, Json::array()));
    EntryDataStore &store = entries;

    // Naming a field twice still gives one key: the body is {"email_draft":null}.
    runTask(store.clearEntryFields(noteId, {u"email_draft"_s, u"email_draft"_s}));
    runTask(store.saveArtifact(EntryArtifactWrite{EntryArtifactWrite::Handoff{u"Brief"_s}}, noteId));
    runTask(store.removeAudioSummaryFile(u"u/s.m4a"_s));
    runTask(store.removeStorageFile(u"u/s.m4a"_s));

    const QList<RecordedRequest> &sent = backend.requests();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(queryOf(sent[0]), u"id=eq.aaaaaaaa-0000-4000-8000-0000000000a1&select=id"_s);
    EXPECT_EQ(sent[0].json(), (Json{{"email_draft", nullptr}}));
    EXPECT_EQ(sent[1].json()["handoff_brief"], "Brief");
    EXPECT_TRUE(sent[1].json().contains("updated_at"));
    // Both removal methods must produce the same request, since they are given the same path.
    EXPECT_EQ(sent[2].path, sent[3].path);
    EXPECT_EQ(sent[2].body, sent[3].body);
}

TEST_F(SupabaseDataStoresTest, EntryAudioTakesALocalFileAddress)
{
    signIn();
    QTemporaryDir folder;
    QFile file(folder.filePath(u"follow up.m4a"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("audio");
    // QFile buffers writes, so closing puts the five bytes on disk before the upload reads the
    // file by its path.
    file.close();
    // The object path is the user id, a slash, then the note id with the suffix, both ids in lower
    // case. The local base name "follow up" does not appear in it.
    const QByteArray path = lowerId + "/" + lowerText(noteId).toLatin1() + "-followup-1.m4a";
    backend.on("POST", "/storage/v1/object/journal-recordings/" + path, ScriptedReply::json(200, Json::object()));
    EntryDataStore &store = entries;

    const QString stored = runTask(store.uploadEntryAudio(QUrl::fromLocalFile(file.fileName()), noteId, u"-followup-1"_s));

    EXPECT_EQ(stored.toLatin1(), path);
    EXPECT_EQ(backend.requests().value(0).body, "audio");
}

TEST_F(SupabaseDataStoresTest, FunctionsAndProceduresPassThrough)
{
    signIn();
    backend.on("POST", "/functions/v1/transcribe", ScriptedReply::json(200, Json{{"text", "hello"}}));
    // A 204 reply has no body, so callProcedure must finish without trying to decode JSON.
    backend.on("POST", "/rest/v1/rpc/remove_entry_image_attachment", ScriptedReply{204, {}});
    EntryDataStore &store = entries;

    const Json reply = runTask(store.invokeFunctionJson(u"transcribe"_s, Json{{"path", "u/a.m4a"}}));
    runTask(store.callProcedure(u"remove_entry_image_attachment"_s, Json{{"p_path", "u/i.jpg"}}));

    EXPECT_EQ(reply, (Json{{"text", "hello"}}));
    ASSERT_EQ(backend.requests().size(), 2);
    EXPECT_EQ(backend.requests()[0].json(), (Json{{"path", "u/a.m4a"}}));
    EXPECT_EQ(backend.requests()[1].json(), (Json{{"p_path", "u/i.jpg"}}));
}

TEST_F(SupabaseDataStoresTest, TaskStoreReadsEveryTaskNotOnlyTheToDoList)
{
    signIn();
    backend.on("GET", tasksPath, ScriptedReply::json(200, Json::array()));
    TaskDataStore &store = tasks;
    runTask(store.fetchTasks());
    EXPECT_FALSE(queryOf(backend.requests().value(0)).contains(u"added_to_todo_list"_s));
}

TEST_F(SupabaseDataStoresTest, TaskStoreSharesTheNoteCallsAndTaskWrites)
{
    signIn();
    // PostgREST answers 406 with PGRST116 when a single object was asked for and no row matched.
    // fetchEntry hands that on as a BackendError with the code intact.
    backend.on("GET", entriesPath, ScriptedReply::json(406, Json{{"code", "PGRST116"}, {"message", "no rows"}}));
    backend.on("PATCH", entriesPath, ScriptedReply::oneRowChanged());
    backend.on("PATCH", tasksPath, ScriptedReply::oneRowChanged());
    TaskDataStore &store = tasks;

    const auto missing = errorOf<BackendError>(store.fetchEntry(noteId));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code(), u"PGRST116"_s);
    runTask(store.updateEntry(noteId, Json{{"title", "T"}}));
    // A missing day means "leave it alone": only list_rank is sent, and scheduled_date is not set
    // to null.
    runTask(store.setTaskSchedule(taskId, std::nullopt, 2.5));

    ASSERT_EQ(backend.requests().size(), 3);
    EXPECT_EQ(queryOf(backend.requests()[0]), u"select=*&id=eq.aaaaaaaa-0000-4000-8000-0000000000a1"_s);
    EXPECT_EQ(backend.requests()[1].json(), (Json{{"title", "T"}}));
    EXPECT_EQ(backend.requests()[2].json(), (Json{{"list_rank", 2.5}}));
}

TEST_F(SupabaseDataStoresTest, AssignmentGoesThroughTheCollaborationServiceAndPassesItsErrorsOn)
{
    TaskDataStore &store = tasks;
    const QUuid person = QUuid::fromString(u"99999999-0000-4000-8000-000000000001");
    // While signed out the assignment fails before a request is made, which the empty request list
    // below confirms.
    const std::optional<CollaborationError> signedOut = errorOf<CollaborationError>(store.setTaskAssignee(taskId, person));
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->kind(), CollaborationErrorKind::notAuthenticated);
    EXPECT_TRUE(backend.requests().isEmpty());

    signIn();
    backend.on("PATCH", tasksPath, ScriptedReply::oneRowChanged());
    runTask(store.setTaskAssignee(taskId, person));
    runTask(store.setTaskAssignee(taskId, std::nullopt));
    ASSERT_EQ(backend.requests().size(), 2);
    // This route writes the task id in upper case, unlike the note queries above, which use lower
    // case.
    EXPECT_EQ(queryOf(backend.requests()[0]), u"id=eq.6F1C2D3E-0000-4000-8000-0000000000C1&select=id");
    EXPECT_EQ(backend.requests()[0].json()["assigned_to_user_id"], "99999999-0000-4000-8000-000000000001");
    // Unassigning must send all three columns as explicit nulls, because a PATCH leaves an omitted
    // column as it was. Comparing the dumped text also fixes the key order.
    EXPECT_EQ(backend.requests()[1].json().dump(),
              R"({"assigned_to_user_id":null,"assigned_at":null,"assigned_by_user_id":null})");
}

// Awaits the requirement where it was started and notes the thread it continued on.
QCoro::Task<> fetchFrom(TaskDataStore *store, std::atomic<QThread *> *continuedOn, std::atomic<int> *count)
{
    const TaskList list = co_await store->fetchTasks();
    // The count is stored before the thread pointer because the test waits on the pointer. In the
    // other order it could wake up and still read -1.
    count->store(int(list.tasks.size()));
    continuedOn->store(QThread::currentThread());
}

TEST_F(SupabaseDataStoresTest, ARequirementCalledOnAnotherThreadRunsOnTheServiceThread)
{
    signIn();
    backend.on("GET", tasksPath, ScriptedReply::json(200, Json::array()));
    QThread worker;
    QObject context;
    // The object's thread decides where invokeMethod runs the lambda, so the fetch starts in the
    // worker's event loop.
    context.moveToThread(&worker);
    worker.start();
    std::atomic<QThread *> continuedOn{nullptr};
    // -1 tells a fetch that never finished from one that returned an empty list, which gives 0.
    std::atomic<int> count{-1};
    TaskDataStore *store = &tasks;
    QMetaObject::invokeMethod(&context, [store, &continuedOn, &count] {
        fireAndForget(fetchFrom(store, &continuedOn, &count), QStringLiteral("worker fetch"));
    });

    // qWaitFor keeps processing events on this thread, which the service needs to do its work; a
    // plain blocking wait would stall it. A timeout must not leave the test here, because
    // destroying a QThread that is still running aborts the program.
    EXPECT_TRUE(QTest::qWaitFor([&] { return continuedOn.load() != nullptr; }, 5000));
    worker.quit();
    worker.wait();
    // The coroutine was started on the worker but resumes on the thread of the test, where the
    // service lives.
    EXPECT_EQ(continuedOn.load(), QThread::currentThread());
    EXPECT_EQ(count.load(), 0);
    EXPECT_EQ(backend.requests().size(), 1);
}

} // namespace
} // namespace quorvel::test
