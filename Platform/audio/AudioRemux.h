#pragma once

#include <QtCore/QString>

namespace quorvel {

// (A meeting's leftover ".caf" becomes an ".m4a" this way before it is uploaded.)
// Copies the first audio stream of a file into another container without re-encoding; the container
// follows the output's extension (".m4a", ".caf"). A file at the output path is deleted first, and a
// partial output is deleted when the copy fails. The input is never changed.
namespace AudioRemux {

// Throws AudioError (fileFailed) with a short description of the failed step.
void copyStream(const QString &inputPath, const QString &outputPath);

// Decodes the input's audio and encodes it again as mono AAC at `bitRate` into an ".m4a" output, at
// the input's sample rate. A file at the output path is deleted first, a partial output when it
// fails. Throws AudioError.
void reencode(const QString &inputPath, const QString &outputPath, int bitRate);

} // namespace AudioRemux

} // namespace quorvel
