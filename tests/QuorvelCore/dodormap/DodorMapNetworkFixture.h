/*
 * Supplies short builders for themes, entries, home rows and boards, with names and colours
 * derived from the id so that a result can be traced to its source. The functions are inline
 * because several test sources include this header.
 */
#pragma once

#include "boards/HomeBoard.h"
#include "boards/ProjectBoard.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace quorvel::test {

inline BoardTheme networkTheme(const QString &id, qint64 entryCount = 0, std::optional<QString> color = {})
{
    BoardTheme theme;
    theme.id = id;
    theme.name = QStringLiteral("Theme ") + id;
    theme.color = std::move(color);
    theme.entryCount = entryCount;
    return theme;
}

// A null title gets the default "Note " text, while an empty but non-null one such as u""_s is
// kept, which lets a test create an untitled note.
inline BoardEntry networkEntry(const QString &id, std::optional<QString> themeId = {},
                               std::optional<QString> sourceType = {}, QString title = {})
{
    BoardEntry entry;
    entry.id = id;
    entry.title = title.isNull() ? QStringLiteral("Note ") + id : title;
    entry.snippet = QStringLiteral("snippet ") + id;
    entry.sourceType = std::move(sourceType);
    entry.themeId = std::move(themeId);
    return entry;
}

inline HomeBoardProject homeRow(std::optional<QString> id, QList<BoardTheme> themes = {}, qint64 entryCount = 0)
{
    HomeBoardProject row;
    // The id must be set before the lines below call row.id(). For an absent id that call gives
    // "unfiled", so the colour becomes "#unfiled".
    row.projectId = std::move(id);
    row.name = QStringLiteral("Project ") + row.id();
    row.color = QStringLiteral("#") + row.id();
    row.entryCount = entryCount;
    row.themes = std::move(themes);
    return row;
}

// Without a computedAt the board loses a shared theme or note to a dated board.
inline ProjectBoard projectBoard(std::optional<QString> id, QList<BoardTheme> themes, QList<BoardEntry> entries,
                                 std::optional<QDateTime> computedAt = {})
{
    ProjectBoard board;
    board.project.id = std::move(id);
    board.project.name = QStringLiteral("Project");
    board.themes = std::move(themes);
    board.entries = std::move(entries);
    board.computedAt = std::move(computedAt);
    return board;
}

} // namespace quorvel::test
