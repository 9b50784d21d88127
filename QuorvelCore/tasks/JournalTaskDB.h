#pragma once

#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// One journal_tasks row as the backend sends it: ids and times stay text, nothing is converted here.
// Required keys must be present and not null; optional ones may be missing or null.
struct JournalTaskDB
{
    // The task's note, when a read embeds it ("*, journal_entries(id, title, tags, project_id)").
    struct EmbeddedEntry
    {
        QString id;
        std::optional<QString> title;
        std::optional<QList<QString>> tags;
        std::optional<QString> project_id;

        Json toJson(const JsonOptions &options = {}) const;
        static EmbeddedEntry fromJson(const Json &json, const JsonOptions &options = {});

        friend bool operator==(const EmbeddedEntry &, const EmbeddedEntry &) = default;
    };

    QString id;
    std::optional<QString> entry_id;
    QString user_id;
    QString title;
    std::optional<QString> description;
    QString priority;
    qint64 order = 0;
    bool is_completed = false;
    bool added_to_todo_list = false;
    std::optional<QString> completed_at;
    QString created_at;
    std::optional<QString> scheduled_date;
    std::optional<QString> project_id;
    std::optional<bool> is_recurring;
    std::optional<QString> recurrence_frequency;
    std::optional<QString> parent_task_id;
    std::optional<QString> recurrence_end_date;
    std::optional<QString> assigned_to_user_id;
    std::optional<QString> assigned_at;
    std::optional<QString> assigned_by_user_id;
    std::optional<bool> was_auto_added;
    std::optional<QString> eisenhower_quadrant;
    std::optional<double> list_rank;
    std::optional<QString> remind_at;
    std::optional<QString> reminded_at;
    std::optional<EmbeddedEntry> journal_entries;

    // Absent optionals are left out, never written as null.
    Json toJson(const JsonOptions &options = {}) const;
    // Throws JsonDecodingError for a missing, null or mistyped required key.
    static JournalTaskDB fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const JournalTaskDB &, const JournalTaskDB &) = default;
};

} // namespace quorvel
