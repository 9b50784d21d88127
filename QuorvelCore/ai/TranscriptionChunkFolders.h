#pragma once

#include <QtCore/QString>

namespace quorvel {

// The private folders ("quorvel-transcribe-…", 0700, in the system's temporary folder) that chunked
// transcription cuts a long recording into. A run that ends mid-transcription leaves its folder behind.
namespace TranscriptionChunkFolders {

inline const QString namePrefix = QStringLiteral("quorvel-transcribe-");

// Removes the folders left in `temporaryFolder` that belong to this user: never another user's, never a
// link. Answers how many went. Call it when no transcription of this user can be running.
int removeLeftOvers(const QString &temporaryFolder);

} // namespace TranscriptionChunkFolders

} // namespace quorvel
