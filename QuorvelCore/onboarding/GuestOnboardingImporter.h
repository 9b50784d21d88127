#pragma once

#include "onboarding/GuestOnboardingNote.h"

#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace quorvel {

class Clock;
class EntryDataStore;
class UuidSource;

// Makes a guest's note a note of the account that claimed it: uploads the audio, inserts the note with
// its tasks, then writes each task row. Safe to run again after any failure: the note is looked up
// first, and rows that already exist count as done. Keeps no state.
namespace GuestOnboardingImporter {

inline const QString audioSuffix = QStringLiteral("-onboarding");

// Throws GuestOnboardingError (invalidResult for an unusable note, differentAccount when the signed-in
// account is not `owner` at any step or the existing note is someone else's) or the failed step's error.
QCoro::Task<> save(GuestOnboardingNote note, QUrl audioURL, QUuid owner, EntryDataStore &backend,
                   const Clock &clock, UuidSource &uuids);

} // namespace GuestOnboardingImporter

} // namespace quorvel
