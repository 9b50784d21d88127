#pragma once

#include "assistant/DodorChatSource.h"

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>

namespace quorvel {

// Turns an Ask answer into a note's title, summary and text, and picks a short headline from a text (a
// task's title). Pure functions; characters are counted as the user sees them.
namespace DodorAnswerFormatting {

struct SavedNote
{
    QString title;
    QString summaryMarkdown;
    QString bodyMarkdown;

    friend bool operator==(const SavedNote &, const SavedNote &) = default;
};

struct NoteScope
{
    enum class Kind { project, pinnedNotes, everything };

    Kind kind = Kind::everything;
    QString projectName;
    int pinnedCount = 0;

    static NoteScope project(QString name) { return {Kind::project, std::move(name), 0}; }
    static NoteScope pinnedNotes(int count) { return {Kind::pinnedNotes, {}, count}; }
    static NoteScope everything() { return {}; }

    friend bool operator==(const NoteScope &, const NoteScope &) = default;
};

// The sources' dates use `locale` and `zone` (the device's).
SavedNote savedNote(const QString &answer, const std::optional<QString> &question, const QList<DodorChatSource> &sources,
                    const NoteScope &scope, const QLocale &locale, const QTimeZone &zone);

// The first list item, else paragraph, else heading, outside code fences, without its markers and cut
// at its first sentence end; at most 100 characters. Nothing when the text has no usable line.
std::optional<QString> stripMarkers(const QString &text);

} // namespace DodorAnswerFormatting

} // namespace quorvel
