#pragma once

#include "support/Clock.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace quorvel {

// An explicit, directed link a user made from one note to another; identified by `id`.
struct EntryReference
{
    QUuid id;
    QUuid userId;
    QUuid sourceEntryId;
    QUuid targetEntryId;
    QDateTime createdAt;

    Json toJson(const JsonOptions &options = {}) const;
    static EntryReference fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const EntryReference &, const EntryReference &) = default;
};

// A row of entry_references; "created_at" is kept verbatim as the backend sent it.
struct EntryReferenceDB
{
    QUuid id;
    QUuid user_id;
    QUuid source_entry_id;
    QUuid target_entry_id;
    QString created_at;

    // The time is written with three fractional digits in UTC ("2025-03-04T05:06:07.123Z").
    static EntryReferenceDB initFromReference(const EntryReference &reference);
    // Never fails: an unreadable time becomes the clock's current time.
    EntryReference toEntryReference(const Clock &clock) const;

    Json toJson(const JsonOptions &options = {}) const;
    static EntryReferenceDB fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const EntryReferenceDB &, const EntryReferenceDB &) = default;
};

} // namespace quorvel
