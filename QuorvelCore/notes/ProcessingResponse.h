#pragma once

#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// One task as the language model proposes it; priority and date hint stay the model's own text
// until someone turns the proposal into a task.
struct TaskDTO
{
    QString title;
    std::optional<QString> description;
    QString priority;
    std::optional<bool> explicitlyRequested;
    std::optional<QString> scheduledDateHint;

    Json toJson(const JsonOptions &options = {}) const;
    static TaskDTO fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const TaskDTO &, const TaskDTO &) = default;
};

// The model's reply to processing a note. The model must answer with exactly these camelCase keys:
// nothing converts key case.
struct JournalProcessingResponse
{
    std::optional<QString> title;
    QString summary;
    std::optional<QStringList> context;
    std::optional<QStringList> insights;
    QList<TaskDTO> tasks;
    QStringList tags;
    std::optional<QString> mood;
    std::optional<QStringList> connections;
    std::optional<QString> suggestedProjectId;
    std::optional<double> projectMatchConfidence;
    std::optional<QString> projectMatchReasoning;

    // `context` whenever present (even empty), else `insights`, else nothing.
    QStringList contextItems() const;
    // The suggested project when its id is UUID text; never fails.
    std::optional<QUuid> suggestedProjectUUID() const;

    Json toJson(const JsonOptions &options = {}) const;
    static JournalProcessingResponse fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const JournalProcessingResponse &, const JournalProcessingResponse &) = default;
};

} // namespace quorvel
