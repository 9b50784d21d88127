#pragma once

#include "tasks/TodoItem.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

// The todos table. Rows are named by the canonical (upper-case) id text; days are the device's days.
class TodoGateway
{
public:
    explicit TodoGateway(SupabaseService &service);

    // The signed-in user's to-dos by position, only those due on `day` (device calendar) when given.
    // Empty, without a request, when nobody is signed in.
    QCoro::Task<QList<TodoItem>> fetchTodos(std::optional<QDateTime> day);
    // Throws GatewayCodeError 401 before any request when nobody is signed in.
    QCoro::Task<TodoItem> createTodo(QString title, std::optional<QString> description, std::optional<QString> notes,
                                     int priority, std::optional<QDateTime> dueDate, int position);
    QCoro::Task<> setTodoCompleted(QUuid todoId, bool completed);
    QCoro::Task<> deleteTodo(QUuid todoId);

private:
    SupabaseService &m_service;
};

} // namespace quorvel
