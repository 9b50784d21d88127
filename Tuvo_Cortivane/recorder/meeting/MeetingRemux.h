#pragma once

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

namespace quorvel {

// Turns a meeting's working file (a ".caf" left by an earlier recorder) into the ".m4a" beside it:
// the AAC is rewrapped without re-encoding, and re-encoded only when that fails. A file already at
// the output path is replaced; a failed conversion leaves no output. The working file is never
// changed or deleted here.
namespace MeetingRemux {

inline constexpr int reencodeBitRate = 64000;

// "meeting_1.caf" → "meeting_1.m4a" in the same folder.
QString outputPath(const QString &workingFile);
// Blocking; answers the m4a's path; throws EngineError (remuxFailed).
QString remux(const QString &workingFile);
// The same on a worker thread; the upload queue's conversion of leftover meeting files.
QCoro::Task<QString> remuxInBackground(QString workingFile);

} // namespace MeetingRemux

} // namespace quorvel
