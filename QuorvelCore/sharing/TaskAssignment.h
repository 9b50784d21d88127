#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The assignment columns of a task row. Absent fields are left out, so this can only set columns:
// all three absent encodes as {} and clears nothing.
struct TaskAssignment
{
    std::optional<QUuid> assignedToUserId;
    std::optional<QDateTime> assignedAt;
    std::optional<QUuid> assignedByUserId;

    Json toJson(const JsonOptions &options = {}) const;
    static TaskAssignment fromJson(const Json &json, const JsonOptions &options = {});
};

// The update that takes a task's assignment away: the three columns, each written as null.
struct ClearTaskAssignment
{
    Json toJson() const;
};

} // namespace quorvel
