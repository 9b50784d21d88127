#pragma once

#include "notes/JournalEntry.h"

#include <QtCore/QList>

namespace quorvel {

// Puts the rows a list read again of its notes in progress in place of the ones it shows, matched by id, where
// processing moved on (its status, step, error, texts, tasks' count or the row's updated_at). False where none did:
// a poll that found nothing new leaves the list, its rows and the window's picture as they were.
bool takeRereadNotes(QList<JournalEntry> &listed, QList<JournalEntry> reread);

} // namespace quorvel
