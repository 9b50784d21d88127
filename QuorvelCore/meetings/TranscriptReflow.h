#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel {

// Long texts of a note (transcripts above all) as display paragraphs. Lengths count user-perceived
// characters. Pure functions.
namespace TranscriptReflow {

constexpr qsizetype reflowAbove = 600;
constexpr qsizetype chunkLimit = 400;

// "\r\n" becomes "\n"; blocks between blank lines ("\n\n"), trimmed, empty ones dropped. With `reflow`,
// a block longer than 600 characters is replaced by its sentence chunks.
QStringList paragraphs(const QString &text, bool reflow);
// Whole sentences (ICU's sentence breaks) joined with one space into chunks, a chunk closed before it
// would pass 400 characters; a paragraph without any sentence stays whole.
QStringList sentenceChunks(const QString &paragraph);

} // namespace TranscriptReflow

} // namespace quorvel
