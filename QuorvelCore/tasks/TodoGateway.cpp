/*
 * Reads and writes to-do rows, building one PostgREST query per call on the client of the service
 * it was given. It holds nothing but a reference to that service, which must outlive the gateway
 * and its running calls. Nothing is caught here, so whatever an awaited request throws reaches the
 * caller.
 */
#include "tasks/TodoGateway.h"

#include "gateway/GatewayCodeError.h"
#include "gateway/SupabaseService.h"
#include "support/UuidText.h"
#include "tasks/TaskWireRecords.h"

namespace quorvel {

namespace {

const QString todosTable = QStringLiteral("todos");

} // namespace

TodoGateway::TodoGateway(SupabaseService &service)
    : m_service(service)
{
}

QCoro::Task<QList<TodoItem>> TodoGateway::fetchTodos(std::optional<QDateTime> day)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return QList<TodoItem>{};
    PostgrestQuery query = m_service.client().from(todosTable);
    query.select().eq(QStringLiteral("user_id"), upperText(*userId));
    // The time of day plays no part in the match, and rows without a due date drop out once a day
    // is given.
    if (day)
        query.eq(QStringLiteral("due_date"), deviceDayText(*day));
    query.order(QStringLiteral("position"));
    const BackendResponse response = co_await query.executeAllPages();
    const Json rows = response.json();
    co_return JsonValueCoding<QList<TodoItem>>::decode(rows, JsonOptions{});
}

// Parameters are taken by value so that the coroutine owns them while suspended.
QCoro::Task<TodoItem> TodoGateway::createTodo(QString title, std::optional<QString> description,
                                              std::optional<QString> notes, int priority,
                                              std::optional<QDateTime> dueDate, int position)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        throw GatewayCodeError::notSignedIn();
    const CreateTodo body{*userId, std::move(title), std::move(description), std::move(notes), false, priority,
                          std::move(dueDate), position};
    PostgrestQuery query = m_service.client().from(todosTable);
    // `single()` asks for the inserted row as one object, not an array, which is the shape
    // `fromJson` gets.
    query.insert(body.toJson()).select().single();
    const BackendResponse response = co_await query.execute();
    const Json row = response.json();
    co_return TodoItem::fromJson(row);
}

QCoro::Task<> TodoGateway::setTodoCompleted(QUuid todoId, bool completed)
{
    PostgrestQuery query = m_service.client().from(todosTable);
    // Selecting the id makes the answer list the changed rows; PostgREST otherwise reports success
    // even when no row matched.
    query.update(TodoUpdate{completed}.toJson()).eq(QStringLiteral("id"), upperText(todoId)).select(QStringLiteral("id"));
    co_await query.executeChangingRows();
}

QCoro::Task<> TodoGateway::deleteTodo(QUuid todoId)
{
    PostgrestQuery query = m_service.client().from(todosTable);
    query.remove().eq(QStringLiteral("id"), upperText(todoId));
    co_await query.execute();
}

} // namespace quorvel
