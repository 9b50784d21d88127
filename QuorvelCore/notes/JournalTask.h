#pragma once

#include "notes/EisenhowerQuadrant.h"
#include "people/SharedUserInfo.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

class Clock;
struct JournalTaskDTO;

// Ordered by importance through the member order: high < medium < low < minimal, so an ascending
// sort puts the most important first.
enum class TaskPriority { high, medium, low, minimal };

QString toString(TaskPriority priority);
std::optional<TaskPriority> parseTaskPriority(QStringView text);

enum class RecurrenceFrequency { daily, weekly, monthly };

QString toString(RecurrenceFrequency frequency);
std::optional<RecurrenceFrequency> parseRecurrenceFrequency(QStringView text);
QString displayName(RecurrenceFrequency frequency);
QList<RecurrenceFrequency> allRecurrenceFrequencies();

template<>
struct JsonValueCoding<TaskPriority> : TextEnumJsonCoding<TaskPriority, parseTaskPriority, toString>
{
};
template<>
struct JsonValueCoding<RecurrenceFrequency>
    : TextEnumJsonCoding<RecurrenceFrequency, parseRecurrenceFrequency, toString>
{
};

// One action item. Identity, equality and hashing are the id alone: compare fields yourself to
// notice a changed task.
struct JournalTask
{
    QUuid id;
    std::optional<QUuid> entryId;
    std::optional<QUuid> projectId;
    QString title;
    std::optional<QString> description;
    bool isCompleted = false;
    bool addedToTodoList = false;
    std::optional<QDateTime> completedAt;
    TaskPriority priority = TaskPriority::medium;
    qint64 order = 0;
    QDateTime scheduledDate;
    std::optional<QDateTime> createdAt;
    bool wasAutoAdded = false;
    std::optional<EisenhowerQuadrant> eisenhowerQuadrant;
    std::optional<double> listRank;
    std::optional<QDateTime> remindAt;
    std::optional<QDateTime> remindedAt;
    bool isRecurring = false;
    std::optional<RecurrenceFrequency> recurrenceFrequency;
    std::optional<QUuid> parentTaskId;
    std::optional<QDateTime> recurrenceEndDate;
    std::optional<QUuid> assignedToUserId;
    std::optional<QDateTime> assignedAt;
    std::optional<QUuid> assignedByUserId;
    std::optional<SharedUserInfo> assigneeInfo;
    std::optional<QUuid> ownerUserId;
    std::optional<SharedUserInfo> ownerInfo;

    // The initializer's parameter order, which differs from the field order.
    static JournalTask make(QUuid id, std::optional<QUuid> entryId, std::optional<QUuid> projectId, QString title,
                            std::optional<QString> description, bool isCompleted, bool addedToTodoList,
                            std::optional<QDateTime> completedAt, TaskPriority priority, qint64 order,
                            QDateTime scheduledDate, std::optional<QDateTime> createdAt, bool isRecurring,
                            std::optional<RecurrenceFrequency> recurrenceFrequency, std::optional<QUuid> parentTaskId,
                            std::optional<QDateTime> recurrenceEndDate, std::optional<QUuid> assignedToUserId,
                            std::optional<QDateTime> assignedAt, std::optional<QUuid> assignedByUserId,
                            std::optional<SharedUserInfo> assigneeInfo, std::optional<QUuid> ownerUserId,
                            std::optional<SharedUserInfo> ownerInfo, bool wasAutoAdded,
                            std::optional<EisenhowerQuadrant> eisenhowerQuadrant, std::optional<double> listRank,
                            std::optional<QDateTime> remindAt, std::optional<QDateTime> remindedAt);

    // A generated-tasks element of note `entryId`; nothing when its id is not a UUID.
    static std::optional<JournalTask> initFromDTO(const JournalTaskDTO &dto, const QUuid &entryId,
                                                  const Clock &clock);
    // The element written into a note row.
    JournalTaskDTO toDTO() const;

    EisenhowerQuadrant effectiveQuadrant() const;
    // A task another user owns and has assigned to `userId`.
    bool belongsToUser(const std::optional<QUuid> &userId) const;
    // The list order of every task list: open before completed, then by day, rank, quadrant,
    // priority and order; the id text breaks every remaining tie (TaskListOrder.cpp).
    bool sortsBefore(const JournalTask &other) const;

    Json toJson(const JsonOptions &options = {}) const;
    static JournalTask fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const JournalTask &a, const JournalTask &b) { return a.id == b.id; }
};

size_t qHash(const JournalTask &task, size_t seed = 0) noexcept;

} // namespace quorvel
