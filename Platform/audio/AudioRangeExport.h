#pragma once

#include <QtCore/QString>

namespace quorvel {

// Cuts one time range of a recording into a new ".m4a" file (AAC, mono, the source's sample rate when
// AAC takes it, else 44.1 kHz): the range is decoded, not copied, so it starts and ends where asked.
// A file at the output path is replaced; a partial output is deleted when the export fails. The input
// is never changed.
namespace AudioRangeExport {

// Throws AudioError (fileFailed or encoderFailed) with a short description of the failed step.
void exportRange(const QString &inputPath, const QString &outputPath, double startSeconds, double lengthSeconds);

} // namespace AudioRangeExport

} // namespace quorvel
