#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// A row of todos. Times read in the backend's forms (fractions and offsets allowed); a due day
// ("yyyy-MM-dd") reads as the start of that day on the device's calendar, the calendar it is filtered by.
struct TodoItem
{
    QUuid id;
    QUuid userId;
    QString title;
    std::optional<QString> description;
    std::optional<QString> notes;
    bool completed = false;
    int priority = 0;
    std::optional<QDateTime> dueDate;
    std::optional<QDateTime> completedAt;
    int position = 0;
    QDateTime createdAt;
    QDateTime updatedAt;

    static TodoItem fromJson(const Json &json, const JsonOptions &options = {});
    // The row's form: upper-case ids, the due day as on the device's calendar, instants in UTC with
    // milliseconds; absent values left out.
    Json toJson() const;

    friend bool operator==(const TodoItem &, const TodoItem &) = default;
};

// The insert body of todos. The due date travels as the device-calendar day, the same day text the
// day filter of the to-do read uses, so a to-do is found again on the day it was made for.
struct CreateTodo
{
    QUuid userId;
    QString title;
    std::optional<QString> description;
    std::optional<QString> notes;
    bool completed = false;
    int priority = 0;
    std::optional<QDateTime> dueDate;
    int position = 0;

    Json toJson() const;
};

} // namespace quorvel
