#include "tasks/TodoGateway.h"

#include "gateway/GatewayCodeError.h"

#include "SignedInGatewayFixture.h"

#include <QtCore/QUrl>

namespace quorvel::test {
namespace {

const QByteArray todosPath = "/rest/v1/todos";
const QUuid todoId = QUuid::fromString(u"11111111-0000-4000-8000-0000000000AA");

// A stored row as the server returns it, with a lower-case id, a null description beside filled
// notes, and a created_at with six fraction digits, so that decoding of each can be checked.
nlohmann::ordered_json todoRow()
{
    return {{"id", "11111111-0000-4000-8000-0000000000aa"},
            {"user_id", "2B5A1C9E-0000-4000-8000-0000000000AB"},
            {"title", "Milk"},
            {"description", nullptr},
            {"notes", "2 litres"},
            {"completed", false},
            {"priority", 2},
            {"due_date", "2026-03-05"},
            {"completed_at", nullptr},
            {"position", 3},
            {"created_at", "2026-03-01T10:00:00.123456+00:00"},
            {"updated_at", "2026-03-01T10:00:00+00:00"}};
}

class TodoGatewayTest : public SignedInGatewayTest
{
protected:
    TodoGatewayTest()
        : gateway(service)
    {
    }

    // Undoes percent-encoding so the expected queries can be written as plain text.
    static QString queryOf(const RecordedRequest &request) { return QUrl::fromPercentEncoding(request.rawQuery); }

    TodoGateway gateway;
};

TEST_F(TodoGatewayTest, fetchTodosFiltersByUserAndDeviceDay)
{
    signIn();
    backend.on("GET", todosPath, ScriptedReply::json(200, nlohmann::ordered_json::array({todoRow()})));
    // Half an hour before local midnight. The filter must use the local calendar day, 2026-03-05;
    // converting to UTC first would give 6 March on a device west of Greenwich.
    const QDateTime lateEvening(QDate(2026, 3, 5), QTime(23, 30), Qt::LocalTime);

    const QList<TodoItem> all = runTask(gateway.fetchTodos(std::nullopt));
    const QList<TodoItem> ofDay = runTask(gateway.fetchTodos(lateEvening));

    // One request per fetch: a single row is well below the page limit of 1000, so no second page
    // is asked for.
    ASSERT_EQ(backend.requests().size(), 2);
    EXPECT_EQ(queryOf(backend.requests()[0]), u"select=*&user_id=eq.2B5A1C9E-0000-4000-8000-0000000000AB&order=position.asc,id.asc&offset=0&limit=1000");
    EXPECT_EQ(queryOf(backend.requests()[1]),
              u"select=*&user_id=eq.2B5A1C9E-0000-4000-8000-0000000000AB&due_date=eq.2026-03-05&order=position.asc,id.asc&offset=0&limit=1000");
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].notes, u"2 litres");
    EXPECT_FALSE(all[0].description);
    // Microseconds are cut to what QDateTime can hold, so .123456 becomes 123 ms.
    EXPECT_EQ(all[0].createdAt, QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 123), Qt::UTC));
    EXPECT_EQ(ofDay.size(), 1);
}

TEST_F(TodoGatewayTest, createTodoInsertsAndReadsTheStoredRowBack)
{
    signIn();
    backend.on("POST", todosPath, ScriptedReply::json(201, todoRow()));

    const TodoItem item = runTask(gateway.createTodo(QStringLiteral("Milk"), std::nullopt, QStringLiteral("2 litres"), 2,
                                                     QDateTime(QDate(2026, 3, 5), QTime(8, 0), Qt::LocalTime), 3));

    const RecordedRequest request = backend.requests().value(0);
    EXPECT_EQ(queryOf(request), u"select=*");
    // This media type asks PostgREST for one bare object instead of an array, which is why the
    // scripted reply is a single row.
    EXPECT_EQ(request.header("Accept"), "application/vnd.pgrst.object+json");
    // The description passed as nullopt is left out, and the due date is sent as a day without its
    // 08:00 time.
    EXPECT_EQ(request.json().dump(), R"({"user_id":"2B5A1C9E-0000-4000-8000-0000000000AB","title":"Milk","notes":"2 litres",)"
                                     R"("completed":false,"priority":2,"due_date":"2026-03-05","position":3})");
    EXPECT_EQ(item.id, todoId);
    EXPECT_EQ(item.position, 3);
}

TEST_F(TodoGatewayTest, createTodoPassesNoRowThrough)
{
    signIn();
    backend.on("POST", todosPath,
               ScriptedReply::json(406, {{"code", "PGRST116"}, {"message", "JSON object requested, multiple (or no) rows returned"}}));
    // The single-object request turns "no row" into a 406 reply, and its code must reach the
    // caller unchanged.
    const std::optional<BackendError> error =
        errorOf<BackendError>(gateway.createTodo(QStringLiteral("Milk"), std::nullopt, std::nullopt, 0, std::nullopt, 0));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), u"PGRST116");
}

TEST_F(TodoGatewayTest, signedOutReadIsEmptyAndCreateFailsWith401BeforeAnyRequest)
{
    // No signIn() in this test. Reading treats a missing user as an empty list, whereas creating
    // needs a user id for the row and fails.
    EXPECT_TRUE(runTask(gateway.fetchTodos(std::nullopt)).isEmpty());
    const std::optional<GatewayCodeError> error =
        errorOf<GatewayCodeError>(gateway.createTodo(QStringLiteral("Milk"), std::nullopt, std::nullopt, 0, std::nullopt, 0));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), u"SupabaseService");
    EXPECT_EQ(error->code(), 401);
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(TodoGatewayTest, checkAndDeleteNameTheRowByUpperCaseId)
{
    // Neither call needs signIn() here. The update asks for the id column back through select=id;
    // the delete sends no select and accepts an empty array.
    backend.on("PATCH", todosPath, ScriptedReply::json(200, nlohmann::ordered_json::array({{{"id", "11111111-0000-4000-8000-0000000000aa"}}})));
    backend.on("DELETE", todosPath, ScriptedReply::json(200, nlohmann::ordered_json::array()));
    runTask(gateway.setTodoCompleted(todoId, true));
    runTask(gateway.deleteTodo(todoId));
    ASSERT_EQ(backend.requests().size(), 2);
    EXPECT_EQ(queryOf(backend.requests()[0]), u"id=eq.11111111-0000-4000-8000-0000000000AA&select=id");
    EXPECT_EQ(backend.requests()[0].json().dump(), R"({"completed":true})");
    EXPECT_EQ(backend.requests()[1].method, "DELETE");
    EXPECT_EQ(queryOf(backend.requests()[1]), u"id=eq.11111111-0000-4000-8000-0000000000AA");
}

} // namespace
} // namespace quorvel::test
