#pragma once

#include "support/Json.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The rows an export reads and writes back, column by column as the backend returned them. Only `id` is
// required; an absent column is left out when written. Reading is strict: a value of the wrong JSON type
// fails the row (and so the whole read), while null or missing leaves the field absent. JSON-valued
// columns keep whatever arrived (a JSON null counts as absent).

struct ProfileRow
{
    QUuid id;
    std::optional<QString> email;
    std::optional<QString> fullName;
    std::optional<QString> username;
    std::optional<QString> createdAt;
    std::optional<QString> timezone;
    std::optional<QString> primaryRecordingLanguage;

    static ProfileRow fromJson(const Json &row);
    Json toJson() const;
};

struct ProjectRow
{
    QUuid id;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> goal;
    std::optional<QString> deadline;
    std::optional<QStringList> keywords;
    std::optional<QString> emoji;
    std::optional<QString> color;
    std::optional<bool> isHidden;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static ProjectRow fromJson(const Json &row);
    Json toJson() const;
};

// One folder of a project.
struct ThemeRow
{
    QUuid id;
    std::optional<QUuid> projectId;
    std::optional<QString> name;
    std::optional<QString> emoji;
    std::optional<QString> summary;
    std::optional<QString> createdAt;

    static ThemeRow fromJson(const Json &row);
    Json toJson() const;
};

// One note.
struct EntryRow
{
    QUuid id;
    std::optional<QString> timestamp;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> sourceType;
    std::optional<QString> title;
    std::optional<QString> rawContent;
    std::optional<QString> aiSummary;
    std::optional<QString> liveSummary;
    std::optional<Json> extractedInsights;
    std::optional<Json> generatedTasks;
    std::optional<QStringList> tags;
    std::optional<QString> mood;
    std::optional<QString> detectedLanguage;
    std::optional<QUuid> projectId;
    std::optional<QUuid> themeId;
    std::optional<QString> sourceUrl;
    std::optional<QString> sourceImageUrl;
    std::optional<QString> audioUrl;
    std::optional<double> audioDuration;
    std::optional<QString> processingStatus;
    std::optional<Json> chatHistory;
    std::optional<Json> conversationMessages;
    std::optional<Json> translations;
    std::optional<QString> linkedInPost;
    std::optional<QString> emailDraft;
    std::optional<QString> handoffBrief;
    std::optional<Json> metadata;

    static EntryRow fromJson(const Json &row);
    Json toJson() const;
};

// One task; without `entryId` a task of its own rather than a note's.
struct TaskRow
{
    QUuid id;
    std::optional<QUuid> entryId;
    std::optional<QUuid> projectId;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> priority;
    std::optional<bool> isCompleted;
    std::optional<QString> completedAt;
    std::optional<QString> scheduledDate;
    std::optional<QString> createdAt;
    std::optional<bool> isRecurring;
    std::optional<QString> recurrenceFrequency;
    std::optional<QString> eisenhowerQuadrant;
    std::optional<bool> wasAutoAdded;
    std::optional<QString> remindAt;
    std::optional<QString> remindedAt;

    static TaskRow fromJson(const Json &row);
    Json toJson() const;
};

// The column lists the reads send, exactly as the backend is asked for them.
namespace exportcolumns {
extern const QString profile;
extern const QString projects;
extern const QString folders;
extern const QString entries;
extern const QString tasks;
} // namespace exportcolumns

} // namespace quorvel
