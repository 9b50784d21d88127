#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// What a practice note turned into, as the first-run flow and the note rows read it.
struct QuickNoteResult
{
    QString title;
    // One line of the note's summary (see summaryPreview).
    QString summary;
    // The titles of the note's tasks, in the note's order.
    QStringList tasks;

    friend bool operator==(const QuickNoteResult &, const QuickNoteResult &) = default;

    // Whether a note's text is real content rather than the processing placeholder, which starts with a
    // microphone (U+1F399 or U+1F3A4) until the transcript replaces it. None and blank texts are not.
    static bool isFinalTitle(const std::optional<QString> &text);
    // The first line with content once headings, bullets, list numbers and emphasis marks are gone; longer
    // than `limit` characters it is cut and ends in "…".
    static QString summaryPreview(const std::optional<QString> &text, int limit);
};

} // namespace quorvel
