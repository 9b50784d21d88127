#pragma once

#include "notes/ArtifactKind.h"
#include "notes/JournalEntry.h"

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <exception>

namespace quorvel {

class Clock;

// The artifact's text (the audio path for `listen`) is present and not blank.
bool hasArtifact(const JournalEntry &entry, ArtifactKind kind);

namespace EntryArtifacts {

struct SavedLanguage
{
    QString key;
    QString displayName;
    friend bool operator==(const SavedLanguage &, const SavedLanguage &) = default;
};

size_t qHash(const SavedLanguage &language, size_t seed = 0) noexcept;

// In table order.
QList<ArtifactKind> landedKinds(const JournalEntry &entry);
QList<ArtifactKind> visibleKinds(const JournalEntry &entry, const QList<ArtifactKind> &pendingKinds);
QList<ArtifactKind> offerableKinds(const JournalEntry &entry, bool handoffAllowed);

// The sentence shown when generating an artifact failed.
QString errorMessage(const std::exception &error);

} // namespace EntryArtifacts

// One language per canonical key (non-blank translations only), sorted by display name in `locale`.
QList<EntryArtifacts::SavedLanguage> savedTranslationLanguages(const JournalEntry &entry,
                                                               const QLocale &locale = QLocale());

// Stores the write in the note and stamps `updatedAt` with the clock's time.
void applyArtifactWrite(JournalEntry &entry, const EntryArtifactWrite &write, const Clock &clock);

} // namespace quorvel
