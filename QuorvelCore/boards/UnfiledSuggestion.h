#pragma once

#include "support/Json.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel {

// The backend's proposal of a project for a note that has none. Every key is required: one incomplete
// suggestion fails the whole batch. Identified by entry_id.
struct UnfiledEntrySuggestion
{
    QString entry_id;
    QString entry_title;
    QString project_id;
    QString project_name;
    double confidence = 0;
    QString reason;

    const QString &id() const { return entry_id; }

    Json toJson(const JsonOptions &options = {}) const;
    static UnfiledEntrySuggestion fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const UnfiledEntrySuggestion &, const UnfiledEntrySuggestion &) = default;
};

size_t qHash(const UnfiledEntrySuggestion &suggestion, size_t seed = 0);

// One answer of "suggest-entry-project": a missing or null key gives an empty list or 0.
struct UnfiledSuggestionBatch
{
    QList<UnfiledEntrySuggestion> suggestions;
    qint64 entryCount = 0;
    qint64 unmatchedCount = 0;

    static UnfiledSuggestionBatch fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const UnfiledSuggestionBatch &, const UnfiledSuggestionBatch &) = default;
};

} // namespace quorvel
