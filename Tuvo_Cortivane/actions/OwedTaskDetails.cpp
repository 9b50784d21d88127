#include "OwedTaskDetails.h"

#include "backend/BackendError.h"
#include "editing/OwedEdits.h"
#include "support/UuidText.h"
#include "tasks/TaskGateway.h"
#include "tasks/TaskStore.h"

#include <QtCore/QTimeZone>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString textOf(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

QCoro::Task<bool> taskStillThere(SupabaseService *service, QUuid taskId)
{
    TaskGateway tasks(*service);
    QCoro::Task<std::optional<JournalTask>> fetching = tasks.fetchTask(taskId);
    const std::optional<JournalTask> task = co_await std::move(fetching);
    co_return task.has_value();
}

QCoro::Task<> resend(TaskStore *store, SupabaseService *service, QUuid taskId, Json fields)
{
    // A write of a missing row changes nothing and says nothing, so whether the task is there is asked first.
    QCoro::Task<bool> asking = taskStillThere(service, taskId);
    if (!co_await std::move(asking))
        throw BackendError(BackendErrorKind::noRowChanged, u"The task is no longer on the server."_s);
    const TaskDetailWrite write = writeOfOwedFields(fields);
    QCoro::Task<> writing = store->resendDetails(taskId, write.title, write.description, write.scheduledDate,
                                                 write.priority, write.projectId, write.quadrant);
    co_await std::move(writing);
}

} // namespace

Json owedFieldsOf(const TaskDetailWrite &write)
{
    Json fields = Json::object();
    if (write.title)
        fields["title"] = utf8(*write.title);
    if (write.description)
        fields["description"] = *write.description ? Json(utf8(**write.description)) : Json(nullptr);
    if (write.scheduledDate)
        fields["scheduledDate"] = utf8(write.scheduledDate->toUTC().toString(Qt::ISODate));
    if (write.priority)
        fields["priority"] = utf8(toString(*write.priority));
    if (write.projectId)
        fields["projectId"] = *write.projectId ? Json(utf8(lowerText(**write.projectId))) : Json(nullptr);
    if (write.quadrant)
        fields["quadrant"] = utf8(toString(*write.quadrant));
    return fields;
}

TaskDetailWrite writeOfOwedFields(const Json &fields)
{
    TaskDetailWrite write;
    if (!fields.is_object())
        return write;
    if (const auto title = fields.find("title"); title != fields.end() && title->is_string())
        write.title = textOf(*title);
    if (const auto notes = fields.find("description"); notes != fields.end())
        write.description = notes->is_string() ? FieldChange<QString>(textOf(*notes)) : clearedField<QString>();
    if (const auto day = fields.find("scheduledDate"); day != fields.end() && day->is_string()) {
        const QDateTime parsed = QDateTime::fromString(textOf(*day), Qt::ISODate);
        if (parsed.isValid())
            write.scheduledDate = parsed.toUTC();
    }
    if (const auto priority = fields.find("priority"); priority != fields.end() && priority->is_string())
        write.priority = parseTaskPriority(textOf(*priority));
    if (const auto project = fields.find("projectId"); project != fields.end()) {
        if (!project->is_string())
            write.projectId = clearedField<QUuid>();
        else if (const std::optional<QUuid> id = parseUuidText(textOf(*project)))
            write.projectId = FieldChange<QUuid>(*id);
    }
    if (const auto quadrant = fields.find("quadrant"); quadrant != fields.end() && quadrant->is_string())
        write.quadrant = parseEisenhowerQuadrant(textOf(*quadrant));
    return write;
}

void sendOwedTaskDetailsThrough(OwedEdits &owed, TaskStore &store, SupabaseService &service)
{
    TaskStore *tasks = &store;
    SupabaseService *backend = &service;
    owed.setSender(OwedEdits::taskDetails,
                   [tasks, backend](QUuid taskId, Json fields) { return resend(tasks, backend, taskId, std::move(fields)); });
    owed.setExists(OwedEdits::taskDetails, [backend](QUuid taskId) { return taskStillThere(backend, taskId); });
}

} // namespace quorvel
