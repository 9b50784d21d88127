#pragma once

#include "support/Json.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

class Clock;
class UuidSource;

// One element of a note row's "generated_tasks" array. Values stay in their wire form (ids and
// dates as text, the priority as any text); reading repairs what the model may have damaged.
struct JournalTaskDTO
{
    QString id;
    std::optional<QString> project_id;
    QString title;
    std::optional<QString> description;
    QString priority;
    qint64 order = 0;
    bool is_completed = false;
    bool added_to_todo_list = false;
    std::optional<QString> completed_at;
    QString scheduled_date;
    bool was_auto_added = false;

    Json toJson(const JsonOptions &options = {}) const;
    // Tolerant reading: a task object, a string holding one, or a bare title. New ids and the
    // current moment come from the system sources.
    static JournalTaskDTO fromJson(const Json &json, const JsonOptions &options = {});
    static JournalTaskDTO read(const Json &json, const Clock &clock, UuidSource &uuids);

    friend bool operator==(const JournalTaskDTO &, const JournalTaskDTO &) = default;
};

} // namespace quorvel
