#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// What a practice note turned into, as the first-run flow and the note rows read it.
struct QuickNoteResult
{
    // Whether a note's text is real content rather than the processing placeholder, which starts with a
    // microphone (U+1F399 or U+1F3A4) until the transcript replaces it. None and blank texts are not.
    static bool isFinalTitle(const std::optional<QString> &text);
};

} // namespace quorvel
