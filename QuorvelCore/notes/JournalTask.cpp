/*
 * Turns tasks and their two text-coded enums into text and JSON and back. The enum functions index
 * small tables with the enum's numeric value, so each table's row order is tied to the enumerator
 * order in the header. Reading and writing a task share one set of camelCase keys, and the JSON
 * coding declared for both enums runs through the text functions here. Hashing rests on the id
 * just as equality does, so two differing snapshots of one task count as the same element in a
 * hash container.
 */
#include "notes/JournalTask.h"

#include <array>

namespace quorvel {

namespace {

// Row i is the text of the enumerator with value i: low is 2 and finds u"low". Reordering the
// table or the enum alone would relabel tasks without a compile error.
constexpr std::array<const char16_t *, 4> kPriorities{u"high", u"medium", u"low", u"minimal"};

// `text` is the coded form that is written and parsed; `name` is the wording handed out for
// display and is not accepted by the parser.
struct FrequencyRow
{
    const char16_t *text;
    const char16_t *name;
};

// Same index rule as above: weekly has value 1 and takes the second row.
constexpr std::array<FrequencyRow, 3> kFrequencies{{
    {u"daily", u"Every day"},
    {u"weekly", u"Every week"},
    {u"monthly", u"Every month"},
}};

} // namespace

// There is no range check, so the argument must be a real enumerator; the cast value is used
// directly as the array index.
QString toString(TaskPriority priority)
{
    return QString::fromUtf16(kPriorities[static_cast<std::size_t>(priority)]);
}

// The match is exact and case-sensitive: u"minimal" is found at index 3 and cast back to
// TaskPriority::minimal, while u"Minimal" or empty text gives nullopt and leaves the fallback to
// the caller.
std::optional<TaskPriority> parseTaskPriority(QStringView text)
{
    for (std::size_t i = 0; i < kPriorities.size(); ++i) {
        if (text == QStringView(kPriorities[i]))
            return static_cast<TaskPriority>(i);
    }
    return std::nullopt;
}

QString toString(RecurrenceFrequency frequency)
{
    return QString::fromUtf16(kFrequencies[static_cast<std::size_t>(frequency)].text);
}

// Compares with the coded text, so u"weekly" reads and u"Every week" does not.
std::optional<RecurrenceFrequency> parseRecurrenceFrequency(QStringView text)
{
    for (std::size_t i = 0; i < kFrequencies.size(); ++i) {
        if (text == QStringView(kFrequencies[i].text))
            return static_cast<RecurrenceFrequency>(i);
    }
    return std::nullopt;
}

QString displayName(RecurrenceFrequency frequency)
{
    return QString::fromUtf16(kFrequencies[static_cast<std::size_t>(frequency)].name);
}

// Written out by hand rather than built from kFrequencies, so a new frequency has to be added here
// as well as to the enum and the table.
QList<RecurrenceFrequency> allRecurrenceFrequencies()
{
    return {RecurrenceFrequency::daily, RecurrenceFrequency::weekly, RecurrenceFrequency::monthly};
}

// Neighbouring parameters often share a type, such as entryId and projectId or the two completion
// flags, so swapped arguments still compile. Fields are copied as given and not checked against
// each other: a completed task without completedAt is accepted.
JournalTask JournalTask::make(QUuid id, std::optional<QUuid> entryId, std::optional<QUuid> projectId, QString title,
                              std::optional<QString> description, bool isCompleted, bool addedToTodoList,
                              std::optional<QDateTime> completedAt, TaskPriority priority, qint64 order,
                              QDateTime scheduledDate, std::optional<QDateTime> createdAt, bool isRecurring,
                              std::optional<RecurrenceFrequency> recurrenceFrequency,
                              std::optional<QUuid> parentTaskId, std::optional<QDateTime> recurrenceEndDate,
                              std::optional<QUuid> assignedToUserId, std::optional<QDateTime> assignedAt,
                              std::optional<QUuid> assignedByUserId, std::optional<SharedUserInfo> assigneeInfo,
                              std::optional<QUuid> ownerUserId, std::optional<SharedUserInfo> ownerInfo,
                              bool wasAutoAdded, std::optional<EisenhowerQuadrant> eisenhowerQuadrant,
                              std::optional<double> listRank, std::optional<QDateTime> remindAt,
                              std::optional<QDateTime> remindedAt)
{
    JournalTask task;
    task.id = id;
    task.entryId = entryId;
    task.projectId = projectId;
    task.title = std::move(title);
    task.description = std::move(description);
    task.isCompleted = isCompleted;
    task.addedToTodoList = addedToTodoList;
    task.completedAt = std::move(completedAt);
    task.priority = priority;
    task.order = order;
    task.scheduledDate = std::move(scheduledDate);
    task.createdAt = std::move(createdAt);
    task.wasAutoAdded = wasAutoAdded;
    task.eisenhowerQuadrant = eisenhowerQuadrant;
    task.listRank = listRank;
    task.remindAt = std::move(remindAt);
    task.remindedAt = std::move(remindedAt);
    task.isRecurring = isRecurring;
    task.recurrenceFrequency = recurrenceFrequency;
    task.parentTaskId = parentTaskId;
    task.recurrenceEndDate = std::move(recurrenceEndDate);
    task.assignedToUserId = assignedToUserId;
    task.assignedAt = std::move(assignedAt);
    task.assignedByUserId = assignedByUserId;
    task.assigneeInfo = std::move(assigneeInfo);
    task.ownerUserId = ownerUserId;
    task.ownerInfo = std::move(ownerInfo);
    return task;
}

// A quadrant set on the task wins. Otherwise the priority's number is reused as the quadrant's, so
// a low task (2) lands in the quadrant whose value is 2; this ties the member orders of the two
// enums together.
EisenhowerQuadrant JournalTask::effectiveQuadrant() const
{
    if (eisenhowerQuadrant)
        return *eisenhowerQuadrant;
    return static_cast<EisenhowerQuadrant>(static_cast<int>(priority));
}

bool JournalTask::belongsToUser(const std::optional<QUuid> &userId) const
{
    // An unknown owner or user gives false, and so does a task its owner assigned to themselves.
    // With owner A and assignee B, the answer is true for B and false for A.
    if (!userId || !ownerUserId || *ownerUserId == *userId)
        return false;
    return assignedToUserId && *assignedToUserId == *userId;
}

Json JournalTask::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).setOptional("entryId", entryId).setOptional("projectId", projectId);
    writer.set("title", title).setOptional("description", description);
    writer.set("isCompleted", isCompleted).set("addedToTodoList", addedToTodoList);
    writer.setOptional("completedAt", completedAt);
    writer.set("priority", priority).set("order", order).set("scheduledDate", scheduledDate);
    writer.setOptional("createdAt", createdAt).set("wasAutoAdded", wasAutoAdded);
    writer.setOptional("eisenhowerQuadrant", eisenhowerQuadrant).setOptional("listRank", listRank);
    writer.setOptional("remindAt", remindAt).setOptional("remindedAt", remindedAt);
    writer.set("isRecurring", isRecurring).setOptional("recurrenceFrequency", recurrenceFrequency);
    writer.setOptional("parentTaskId", parentTaskId).setOptional("recurrenceEndDate", recurrenceEndDate);
    writer.setOptional("assignedToUserId", assignedToUserId).setOptional("assignedAt", assignedAt);
    writer.setOptional("assignedByUserId", assignedByUserId).setOptional("assigneeInfo", assigneeInfo);
    writer.setOptional("ownerUserId", ownerUserId).setOptional("ownerInfo", ownerInfo);
    return writer.take();
}

// The nine required keys are the ones toJson writes with set rather than setOptional, so its
// output has them. Making a field required here without changing its writer would reject tasks
// stored with that field empty.
JournalTask JournalTask::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    JournalTask task;
    task.id = reader.required<QUuid>("id");
    task.entryId = reader.optional<QUuid>("entryId");
    task.projectId = reader.optional<QUuid>("projectId");
    task.title = reader.required<QString>("title");
    task.description = reader.optional<QString>("description");
    task.isCompleted = reader.required<bool>("isCompleted");
    task.addedToTodoList = reader.required<bool>("addedToTodoList");
    task.completedAt = reader.optional<QDateTime>("completedAt");
    task.priority = reader.required<TaskPriority>("priority");
    task.order = reader.required<qint64>("order");
    task.scheduledDate = reader.required<QDateTime>("scheduledDate");
    task.createdAt = reader.optional<QDateTime>("createdAt");
    task.wasAutoAdded = reader.required<bool>("wasAutoAdded");
    task.eisenhowerQuadrant = reader.optional<EisenhowerQuadrant>("eisenhowerQuadrant");
    task.listRank = reader.optional<double>("listRank");
    task.remindAt = reader.optional<QDateTime>("remindAt");
    task.remindedAt = reader.optional<QDateTime>("remindedAt");
    task.isRecurring = reader.required<bool>("isRecurring");
    task.recurrenceFrequency = reader.optional<RecurrenceFrequency>("recurrenceFrequency");
    task.parentTaskId = reader.optional<QUuid>("parentTaskId");
    task.recurrenceEndDate = reader.optional<QDateTime>("recurrenceEndDate");
    task.assignedToUserId = reader.optional<QUuid>("assignedToUserId");
    task.assignedAt = reader.optional<QDateTime>("assignedAt");
    task.assignedByUserId = reader.optional<QUuid>("assignedByUserId");
    task.assigneeInfo = reader.optional<SharedUserInfo>("assigneeInfo");
    task.ownerUserId = reader.optional<QUuid>("ownerUserId");
    task.ownerInfo = reader.optional<SharedUserInfo>("ownerInfo");
    return task;
}

// Must not use more than operator== compares: mixing in the title, say, would give equal tasks
// different hashes, and a lookup with an edited copy would miss.
size_t qHash(const JournalTask &task, size_t seed) noexcept
{
    return qHash(task.id, seed);
}

} // namespace quorvel
