#include "tasks/TaskGateway.h"

#include "gateway/CreateConflict.h"
#include "support/ErrorDescription.h"

#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/OffThread.h"
#include "support/UuidText.h"
#include "tasks/TaskRowConversion.h"
#include "tasks/TaskWireRecords.h"

namespace quorvel {

namespace {

const QString taskWithEntryColumns = QStringLiteral("*, journal_entries(id, title, tags, project_id)");

OrderOptions ascendingNullsLast()
{
    return OrderOptions{.ascending = true, .nullsFirst = false};
}

Json userIdsParameter(const QSet<QUuid> &userIds)
{
    Json ids = Json::array();
    for (const QUuid &id : userIds)
        ids.push_back(lowerText(id).toStdString());
    Json params = Json::object();
    params["p_user_ids"] = std::move(ids);
    return params;
}

// One user-info row; read by hand so a row without a usable id is dropped, not the whole reply.
std::optional<SharedUserInfo> userInfoFromRow(const Json &row)
{
    const JsonReader reader(row);
    const std::optional<QUuid> id = parseUuidText(reader.required<QString>("id"));
    if (!id)
        return std::nullopt;
    const std::optional<QString> email = reader.optional<QString>("email");
    const std::optional<QString> fullName = reader.optional<QString>("full_name");
    QString name;
    if (fullName && !fullName->isEmpty())
        name = *fullName;
    else if (email)
        name = *email;
    else
        name = QStringLiteral("Unknown");
    return SharedUserInfo{*id, SharedUserInfo::initialsFrom(name), name, email, reader.optional<QString>("avatar_url")};
}

Json updateColumns(const std::optional<QString> &title, const FieldChange<QString> &description,
                   const std::optional<QDateTime> &scheduledDate, const std::optional<TaskPriority> &priority,
                   const FieldChange<QUuid> &projectId)
{
    JsonWriter columns;
    columns.setOptional("title", title);
    if (description) {
        if (*description)
            columns.set("description", **description);
        else
            columns.setNull("description");
    }
    if (scheduledDate)
        columns.set("scheduled_date", taskDayText(*scheduledDate));
    if (priority)
        columns.set("priority", taskPriorityWord(*priority));
    if (projectId) {
        if (*projectId)
            columns.set("project_id", lowerText(**projectId));
        else
            columns.setNull("project_id");
    }
    return columns.take();
}

Json scheduleColumns(const std::optional<QDateTime> &scheduledDate, double listRank)
{
    JsonWriter columns;
    columns.set("list_rank", listRank);
    if (scheduledDate)
        columns.set("scheduled_date", taskDayText(*scheduledDate));
    return columns.take();
}

} // namespace

TaskGateway::TaskGateway(SupabaseService &service)
    : m_service(service)
{
}

PostgrestQuery TaskGateway::tasks() const
{
    return m_service.client().from(tasksTable);
}

QCoro::Task<> TaskGateway::send(PostgrestQuery query) const
{
    co_await query.execute();
}

QCoro::Task<> TaskGateway::sendChange(PostgrestQuery query) const
{
    query.select(QStringLiteral("id"));
    co_await query.executeChangingRows();
}

QCoro::Task<QList<JournalTaskDB>> TaskGateway::readRows(PostgrestQuery query, bool allPages)
{
    BackendResponse response = co_await (allPages ? query.executeAllPages() : query.execute());
    // A heavy account's list is megabytes of JSON: parsing and decoding it held the UI thread for seconds.
    co_return co_await runOffThread([body = std::move(response)] {
        return JsonValueCoding<QList<JournalTaskDB>>::decode(body.json(), JsonOptions{});
    });
}

QCoro::Task<TaskList> TaskGateway::fetchTasks(bool todoListOnly)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return TaskList{};
    const QString user = lowerText(*userId);
    PostgrestQuery query = tasks();
    query.select(taskWithEntryColumns);
    query.orFilter(QStringLiteral("user_id.eq.") + user + QStringLiteral(",assigned_to_user_id.eq.") + user);
    if (todoListOnly)
        query.eq(QStringLiteral("added_to_todo_list"), true);
    query.order(QStringLiteral("scheduled_date"), ascendingNullsLast());
    const QList<JournalTaskDB> rows = co_await readRows(std::move(query), true);

    TaskList result;
    // A row that moved down while the pages were read comes twice: it is listed once.
    QSet<QUuid> listed;
    for (const JournalTaskDB &row : rows) {
        std::optional<JournalTask> task = TaskRowConversion::taskFromRow(row, m_service.clock());
        if (!task || listed.contains(task->id))
            continue;
        listed.insert(task->id);
        result.contexts.insert(task->id, TaskRowConversion::contextOf(*task, row.journal_entries));
        result.tasks.append(std::move(*task));
    }
    co_return result;
}

QCoro::Task<QList<JournalTask>> TaskGateway::fetchOwnTasks(bool todoListOnly)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return QList<JournalTask>{};
    PostgrestQuery query = tasks();
    query.select().eq(QStringLiteral("user_id"), lowerText(*userId));
    if (todoListOnly)
        query.eq(QStringLiteral("added_to_todo_list"), true);
    query.order(QStringLiteral("scheduled_date"), ascendingNullsLast());
    const QList<JournalTaskDB> rows = co_await readRows(std::move(query), true);

    QList<JournalTask> result;
    for (const JournalTaskDB &row : rows) {
        if (std::optional<JournalTask> task = TaskRowConversion::taskFromRow(row, m_service.clock()))
            result.append(std::move(*task));
    }
    co_return result;
}

QCoro::Task<std::optional<JournalTask>> TaskGateway::fetchTask(QUuid taskId)
{
    PostgrestQuery query = tasks();
    query.select().eq(QStringLiteral("id"), lowerText(taskId)).limit(1);
    const QList<JournalTaskDB> rows = co_await readRows(std::move(query));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return TaskRowConversion::taskFromRow(rows.first(), m_service.clock());
}

QCoro::Task<QHash<QUuid, SharedUserInfo>> TaskGateway::fetchUserInfos(QSet<QUuid> userIds)
{
    QHash<QUuid, SharedUserInfo> infos;
    if (userIds.isEmpty())
        co_return infos;
    PostgrestQuery query = m_service.client().rpc(QStringLiteral("get_user_infos"), userIdsParameter(userIds));
    const BackendResponse response = co_await query.executeAllPages();
    const Json rows = response.json();
    if (!rows.is_array())
        throw JsonDecodingError::typeMismatch(QStringLiteral("an array"));
    for (const Json &row : rows) {
        if (std::optional<SharedUserInfo> info = userInfoFromRow(row))
            infos.insert(info->id, std::move(*info));
    }
    co_return infos;
}

QCoro::Task<> TaskGateway::setTaskCompleted(QUuid taskId, bool completed)
{
    PostgrestQuery query = tasks();
    query.update(TaskCompletionPayload::make(completed, m_service.clock().now()).toJson());
    query.eq(QStringLiteral("id"), lowerText(taskId));
    co_await sendChange(std::move(query));
}

QCoro::Task<> TaskGateway::setTaskQuadrant(QUuid taskId, EisenhowerQuadrant quadrant)
{
    PostgrestQuery query = tasks();
    query.update(TaskQuadrantPayload::make(quadrant).toJson()).eq(QStringLiteral("id"), lowerText(taskId));
    co_await sendChange(std::move(query));
}

QCoro::Task<> TaskGateway::setTaskOnTodoList(QUuid taskId, bool onList)
{
    PostgrestQuery query = tasks();
    query.update(TaskTodoListPayload{onList}.toJson()).eq(QStringLiteral("id"), lowerText(taskId));
    co_await sendChange(std::move(query));
}

QCoro::Task<> TaskGateway::updateTask(QUuid taskId, std::optional<QString> title, FieldChange<QString> description,
                                      std::optional<QDateTime> scheduledDate, std::optional<TaskPriority> priority,
                                      FieldChange<QUuid> projectId)
{
    Json columns = updateColumns(title, description, scheduledDate, priority, projectId);
    if (columns.empty())
        co_return;
    PostgrestQuery query = tasks();
    query.update(std::move(columns)).eq(QStringLiteral("id"), lowerText(taskId));
    co_await sendChange(std::move(query));
}

QCoro::Task<> TaskGateway::setTaskSchedule(QUuid taskId, std::optional<QDateTime> scheduledDate, double listRank)
{
    PostgrestQuery query = tasks();
    query.update(scheduleColumns(scheduledDate, listRank)).eq(QStringLiteral("id"), lowerText(taskId));
    co_await sendChange(std::move(query));
}

QCoro::Task<> TaskGateway::setListRanks(QList<QPair<QUuid, double>> ranks)
{
    for (const auto &[taskId, rank] : ranks)
        co_await setTaskSchedule(taskId, std::nullopt, rank);
}

QCoro::Task<> TaskGateway::insertTask(JournalTask task, QUuid userId)
{
    PostgrestQuery query = tasks();
    query.insert(TaskCreatePayload::make(task, userId).toJson(), WriteOptions{.returning = Returning::minimal});
    co_await insertOwnRow(std::move(query), task.id, userId);
}

QCoro::Task<> TaskGateway::insertOwnRow(PostgrestQuery query, QUuid taskId, QUuid userId)
{
    const CallFailure sent = co_await failureOf(send(std::move(query)));
    if (!sent.error)
        co_return;
    if (!isCreateConflict(sent.error))
        std::rethrow_exception(sent.error);
    // The id is this task's own: a row with it is this very create, carried out before its answer was lost.
    std::optional<JournalTask> stored;
    try {
        stored = co_await fetchTask(taskId);
    } catch (...) {
        // Unreadable: the conflict stands.
    }
    if (!stored || (stored->ownerUserId && *stored->ownerUserId != userId))
        std::rethrow_exception(sent.error);
}

QCoro::Task<> TaskGateway::deleteTask(QUuid taskId)
{
    PostgrestQuery query = tasks();
    query.remove().eq(QStringLiteral("id"), lowerText(taskId));
    co_await send(std::move(query));
}

QCoro::Task<> TaskGateway::updateTaskCompletion(QUuid taskId, bool completed)
{
    PostgrestQuery query = tasks();
    query.update(TaskUpdate::make(completed, m_service.clock().now()).toJson());
    query.eq(QStringLiteral("id"), upperText(taskId));
    co_await sendChange(std::move(query));
}

QCoro::Task<> TaskGateway::insertEntryTask(JournalTask task, QUuid userId)
{
    PostgrestQuery query = tasks();
    query.insert(JournalTaskPayload::make(task, userId).toJson(), WriteOptions{.returning = Returning::minimal});
    co_await insertOwnRow(std::move(query), task.id, userId);
}

QCoro::Task<> TaskGateway::updateEntryTask(JournalTask task, JournalTask before, QUuid userId)
{
    const Json now = JournalTaskPayload::make(task, userId).toJson();
    const Json was = JournalTaskPayload::make(before, userId).toJson();
    Json columns = Json::object();
    for (auto column = now.begin(); column != now.end(); ++column)
        if (!was.contains(column.key()) || was[column.key()] != column.value())
            columns[column.key()] = column.value();
    // A value the task no longer has (a description removed) is left out of its payload: cleared.
    for (auto column = was.begin(); column != was.end(); ++column)
        if (!now.contains(column.key()))
            columns[column.key()] = nullptr;
    if (columns.empty())
        co_return;
    PostgrestQuery query = tasks();
    query.update(std::move(columns)).eq(QStringLiteral("id"), lowerText(task.id));
    co_await sendChange(std::move(query));
}

QCoro::Task<> TaskGateway::upsertEntryTask(JournalTask task, QUuid userId)
{
    PostgrestQuery query = tasks();
    query.upsert(JournalTaskPayload::make(task, userId).toJson());
    co_await send(std::move(query));
}

} // namespace quorvel
