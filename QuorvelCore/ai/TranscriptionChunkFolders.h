#pragma once

#include <QtCore/QString>

namespace quorvel {

// The private folders ("quorvel-transcribe-…", 0700, in the system's temporary folder) that chunked
// transcription cuts a long recording into. Each holds an `OwnerLock` its transcription keeps while it runs;
// a process that ends mid-transcription leaves its folder behind, unheld.
namespace TranscriptionChunkFolders {

inline const QString namePrefix = QStringLiteral("quorvel-transcribe-");

// Removes the folders left in `temporaryFolder` that belong to this user and that no live process holds:
// never another user's, never a link, never a running transcription's (of this process, another login, a
// test or a benchmark). Answers how many went.
int removeLeftOvers(const QString &temporaryFolder);

} // namespace TranscriptionChunkFolders

} // namespace quorvel
