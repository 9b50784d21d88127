#pragma once

#include <QtCore/QString>

namespace quorvel {

// One unit as the synthesizer reads it: a mark before each word, named by the word's offset in graphemes
// from the unit's start, and a short break last so units do not run together.
struct MarkedSpeech
{
    QString ssml;
    // Graphemes of the whole unit, the denominator of its progress.
    int graphemes = 0;
};

int graphemeCount(const QString &text);
// From `fromGrapheme` on (a word's offset when resuming); marks keep the whole unit's offsets.
MarkedSpeech markedSpeech(const QString &unit, int fromGrapheme = 0);
// Plain text as SSML, no marks.
QString plainSpeech(const QString &text);

} // namespace quorvel
