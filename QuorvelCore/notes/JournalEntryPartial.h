#pragma once

#include "notes/JournalEntry.h"
#include "support/Clock.h"
#include "support/Json.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// A slim notes row with only the columns AI context needs; keys are the table's column names.
// `timestamp` and `mood` stay the backend's text until the row becomes a note.
struct JournalEntryPartial
{
    QUuid id;
    QString raw_content;
    std::optional<QString> title;
    std::optional<QString> ai_summary;
    std::optional<QStringList> extracted_insights;
    QString timestamp;
    std::optional<QStringList> tags;
    std::optional<QString> mood;

    // A completed text note. The row's insights become the note's context; the timestamp is read with
    // the tolerant row-date reader and becomes the current time only when it does not read.
    JournalEntry toJournalEntry(const Clock &clock) const;

    Json toJson(const JsonOptions &options = {}) const;
    static JournalEntryPartial fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const JournalEntryPartial &, const JournalEntryPartial &) = default;
};

} // namespace quorvel
