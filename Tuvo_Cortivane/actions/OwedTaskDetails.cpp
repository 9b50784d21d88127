/*
 * Turns task detail edits into JSON and back, and sends waiting ones again without overwriting
 * newer changes. sendOwedTaskDetailsThrough() registers two callbacks with the owed edits: one
 * resends, the other asks whether the task exists. A resend fetches the stored task, puts its
 * fields in the same JSON form as the edit, compares them field by field, and only then writes
 * through the store. The three conversion functions therefore have to agree on field names and
 * text forms.
 */
#include "OwedTaskDetails.h"

#include "backend/BackendError.h"
#include "editing/OwedEditConflict.h"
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

// An exception from the fetch passes to the caller; it is not answered as false, so a failed
// request does not read as a missing task.
QCoro::Task<bool> taskStillThere(SupabaseService *service, QUuid taskId)
{
    TaskGateway tasks(*service);
    QCoro::Task<std::optional<JournalTask>> fetching = tasks.fetchTask(taskId);
    const std::optional<JournalTask> task = co_await std::move(fetching);
    co_return task.has_value();
}

// The JSON arguments are taken by value because the coroutine still needs them after its first
// suspension. The store and service are plain pointers and must outlive it.
QCoro::Task<> resend(TaskStore *store, SupabaseService *service, QUuid taskId, Json fields, Json over)
{
    // A write of a missing row changes nothing and says nothing, so whether the task is there is asked first.
    TaskGateway tasks(*service);
    QCoro::Task<std::optional<JournalTask>> fetching = tasks.fetchTask(taskId);
    const std::optional<JournalTask> stored = co_await std::move(fetching);
    if (!stored)
        throw BackendError(BackendErrorKind::noRowChanged, u"The task is no longer on the server."_s);
    // The rows keep no version: a field changed elsewhere since the edit was made holds neither the value
    // the edit found nor the one it writes. An edit kept without what it found is sent as it is.
    const Json now = storedFieldsOf(*stored, fields);
    // Missing or malformed parts of `over` become empty. An empty "was" turns the conflict check
    // off, as no field is found in it.
    const Json was = over.is_object() && over.contains("was") && over["was"].is_object() ? over["was"] : Json::object();
    const Json tried = over.is_object() && over.contains("tried") && over["tried"].is_array() ? over["tried"] : Json::array();
    // A value this edit sent before whose answer was lost is its own write, not a change made elsewhere.
    const auto sentBefore = [&tried](const std::string &name, const Json &current) {
        for (const Json &earlier : tried)
            if (earlier.is_object() && earlier.contains(name) && earlier[name] == current)
                return true;
        return false;
    };
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        // Null stands in for a name that storedFieldsOf() does not know.
        const Json &current = now.contains(field.key()) ? now[field.key()] : Json();
        // For a title edited from "A" to "B": stored "A" is unchanged and "B" is already written,
        // so both pass. Stored "C" is a conflict, unless an entry of `tried` has the title "C".
        // The first conflict stops the whole edit before anything is written.
        if (current != field.value() && was.contains(field.key()) && was[field.key()] != current
            && !sentBefore(field.key(), current)) {
            // The rows show the newer change, not what they showed before both.
            store->takeServerDetails(*stored);
            throw OwedEditConflict(stored->title, now);
        }
    }
    const TaskDetailWrite write = writeOfOwedFields(fields);
    QCoro::Task<> writing = store->resendDetails(taskId, write.title, write.description, write.scheduledDate,
                                                 write.priority, write.projectId, write.quadrant);
    co_await std::move(writing);
}

} // namespace

// Each field has up to three states: an absent key is unchanged, null is cleared, and a value is
// set. Only description and projectId can be written as null here, hence their double dereference.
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

// Reverses owedFieldsOf(). A value that cannot be read mostly leaves its field unset, and so
// unchanged on the server; for description and projectId, anything but a string clears the field.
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
        // Text that is no valid id leaves the project as it is instead of clearing it.
        if (!project->is_string())
            write.projectId = clearedField<QUuid>();
        else if (const std::optional<QUuid> id = parseUuidText(textOf(*project)))
            write.projectId = FieldChange<QUuid>(*id);
    }
    if (const auto quadrant = fields.find("quadrant"); quadrant != fields.end() && quadrant->is_string())
        write.quadrant = parseEisenhowerQuadrant(textOf(*quadrant));
    return write;
}

// Values are compared as JSON, so each must be formatted just as in owedFieldsOf(). Dates, for
// instance, are UTC text in whole seconds: a stored 09:30:15.400 and an edit's 09:30:15 compare
// equal. Names not listed here are left out.
Json storedFieldsOf(const JournalTask &task, const Json &fields)
{
    Json stored = Json::object();
    if (!fields.is_object())
        return stored;
    const auto textOrNull = [](const std::optional<QString> &text) { return text ? Json(utf8(*text)) : Json(nullptr); };
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        const std::string &name = field.key();
        if (name == "title")
            stored[name] = utf8(task.title);
        else if (name == "description")
            stored[name] = textOrNull(task.description);
        else if (name == "scheduledDate")
            stored[name] = utf8(task.scheduledDate.toUTC().toString(Qt::ISODate));
        else if (name == "priority")
            stored[name] = utf8(toString(task.priority));
        else if (name == "projectId")
            stored[name] = task.projectId ? Json(utf8(lowerText(*task.projectId))) : Json(nullptr);
        else if (name == "quadrant")
            stored[name] = task.eisenhowerQuadrant ? Json(utf8(toString(*task.eisenhowerQuadrant))) : Json(nullptr);
    }
    return stored;
}

// The callbacks keep plain pointers to the store and service, so both must live as long as `owed`
// may call them.
void sendOwedTaskDetailsThrough(OwedEdits &owed, TaskStore &store, SupabaseService &service)
{
    TaskStore *tasks = &store;
    SupabaseService *backend = &service;
    owed.setSender(OwedEdits::taskDetails, OwedEdits::SendOver([tasks, backend](QUuid taskId, Json fields, Json over) {
                       return resend(tasks, backend, taskId, std::move(fields), std::move(over));
                   }));
    owed.setExists(OwedEdits::taskDetails, [backend](QUuid taskId) { return taskStillThere(backend, taskId); });
}

} // namespace quorvel
