#pragma once

#include <QtCore/QString>

namespace quorvel {

// Copies the first audio stream of a file into another container without re-encoding; the container
// follows the output's extension (".m4a", ".caf"). A file at the output path is deleted first, and a
// partial output is deleted when the copy fails. The input is never changed.
namespace AudioRemux {

// Throws AudioError (fileFailed) with a short description of the failed step.
void copyStream(const QString &inputPath, const QString &outputPath);

} // namespace AudioRemux

} // namespace quorvel
