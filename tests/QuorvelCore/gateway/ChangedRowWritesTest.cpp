// Row updates whose success the app reports ask which rows changed; a write that changed none (the row is
// gone, or its row policy refused this user) fails instead of passing as saved.
#include "SignedInGatewayFixture.h"

#include "account/ProfileGateway.h"
#include "backend/BackendError.h"
#include "boards/BoardService.h"
#include "notes/NoteRowGateway.h"
#include "sharing/CollaborationService.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "TaskErrors.h"
#include "tasks/TaskGateway.h"
#include "tasks/TodoGateway.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Every write in the table targets this one id. The literal has upper-case hex digits; calls that
// take the id as text get it through lowerText, while the others take the QUuid itself.
const QUuid changedRowId = QUuid::fromString(u"C0000000-0000-4000-8000-0000000000C1"_s);

// Signs in on construction, so the body of a test starts with a session. The gateways are members
// built over the fixture's one service, which lets the table's captureless lambdas reach them
// through the fixture reference they are given.
class ChangedRowWritesTest : public SignedInGatewayTest
{
protected:
    ChangedRowWritesTest() { signIn(); }

public:
    // The table's writes reach them.
    SequentialUuidSource uuids;
    NoteRowGateway notes{service, &uuids};
    TaskGateway tasks{service};
    TodoGateway todos{service};
    ProfileGateway profiles{service};
    BoardService boards{service};
    CollaborationService collaboration{service};
};

// One write and the path its PATCH goes to. The write is a function rather than a started task
// because the test runs it twice, and each call has to begin a new request.
struct ChangedRowCase
{
    const char *name;
    QByteArray path;
    std::function<QCoro::Task<>(ChangedRowWritesTest &)> write;
};

// Each case runs the same write twice: first against a reply in which no row changed, which must
// throw, then against a reply holding the changed row, which must finish.
TEST_F(ChangedRowWritesTest, aPatchThatChangedNoRowFailsAndOneThatChangedItsRowSucceeds)
{
    const ChangedRowCase cases[] = {
        {"note columns", "/rest/v1/journal_entries",
         [](ChangedRowWritesTest &t) { return t.notes.updateEntry(changedRowId, Json{{"title", "New"}}); }},
        {"note project from a filing suggestion", "/rest/v1/journal_entries",
         [](ChangedRowWritesTest &t) {
             return t.boards.assignEntryProject(lowerText(changedRowId), u"bbbbbbbb-0000-4000-8000-0000000000b2"_s);
         }},
        {"task completion", "/rest/v1/journal_tasks",
         [](ChangedRowWritesTest &t) { return t.tasks.setTaskCompleted(changedRowId, true); }},
        {"task details", "/rest/v1/journal_tasks",
         [](ChangedRowWritesTest &t) {
             return t.tasks.updateTask(changedRowId, u"Call"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"to-do tick", "/rest/v1/todos",
         [](ChangedRowWritesTest &t) { return t.todos.setTodoCompleted(changedRowId, true); }},
        {"profile names", "/rest/v1/profiles",
         [](ChangedRowWritesTest &t) { return t.profiles.saveProfileNames(u"Ada"_s, std::nullopt); }},
        {"task assignment", "/rest/v1/journal_tasks",
         [](ChangedRowWritesTest &t) { return t.collaboration.unassignTask(changedRowId); }},
    };
    // Answers a GET on the same path that the profile names case patches; the method keeps the two
    // scripts apart.
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow()));
    for (const ChangedRowCase &c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        backend.on("PATCH", c.path, ScriptedReply::noRowChanged());
        // Holds whatever the write threw, of any type; an empty optional means it finished
        // normally. The assertion stays outside the lambda because ASSERT macros need a function
        // that returns void.
        const std::optional<std::exception_ptr> refused = [&]() -> std::optional<std::exception_ptr> {
            try {
                runTask(c.write(*this));
            } catch (...) {
                return std::current_exception();
            }
            return std::nullopt;
        }();
        ASSERT_TRUE(refused) << "a write that changed no row passed as saved";
        // Rethrowing the stored exception gives access to its message. The check is on the wording
        // the user would read, not on the error's type.
        try {
            std::rethrow_exception(*refused);
        } catch (const std::exception &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(u"This item no longer exists or you can't change it."_s))
                << error.what();
        }
        // Exactly one PATCH may go out, so a silent second attempt fails here. The fatal assertion
        // also protects first() below from an empty list.
        const QList<RecordedRequest> patches = backend.requestsTo("PATCH", c.path);
        ASSERT_EQ(patches.size(), 1);
        // PostgREST returns the changed rows when asked for a representation, and selecting the id
        // keeps that answer small. Without both, a success status alone would not tell zero
        // changed rows from one.
        EXPECT_TRUE(patches.first().rawQuery.contains("select=id")) << patches.first().rawQuery.toStdString();
        EXPECT_TRUE(patches.first().header("Prefer").contains("return=representation"));

        // A reply with one row in it must let the very same call pass; an exception here escapes
        // the test body and fails it.
        backend.on("PATCH", c.path, ScriptedReply::json(200, Json::array({{{"id", lowerText(changedRowId).toStdString()}}})));
        runTask(c.write(*this));
    }
}

TEST_F(ChangedRowWritesTest, aFolderMoveTheProcedureDidNotMakeFails)
{
    // The procedure answers status 200 with a bare false, so the HTTP status looks like success
    // and only the body tells that nothing moved.
    backend.on("POST", "/rest/v1/rpc/move_entry_to_theme", ScriptedReply::json(200, false));
    const std::optional<BackendError> refused =
        errorOf<BackendError>(boards.moveEntryToTheme(lowerText(changedRowId), std::nullopt));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), BackendErrorKind::noRowChanged);
    backend.on("POST", "/rest/v1/rpc/move_entry_to_theme", ScriptedReply::json(200, true));
    runTask(boards.moveEntryToTheme(lowerText(changedRowId), std::nullopt));
}

} // namespace
} // namespace quorvel::test
