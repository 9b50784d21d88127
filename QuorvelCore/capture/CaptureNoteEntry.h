#pragma once

#include "notes/JournalEntry.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace quorvel {

// A note the capture paths write: one body, one date for its timestamps, everything else empty.
inline JournalEntry captureNoteEntry(const QUuid &id, const QString &lowerUserId, const QDateTime &now,
                                     const QString &body, ProcessingStatus status, EntrySourceType sourceType)
{
    JournalEntry fields;
    fields.id = id;
    fields.userId = lowerUserId;
    fields.timestamp = now;
    fields.createdAt = now;
    fields.updatedAt = now;
    fields.rawContent = body;
    fields.allRawContent = {body};
    fields.processingStatus = status;
    fields.sourceType = sourceType;
    return fields;
}

} // namespace quorvel
