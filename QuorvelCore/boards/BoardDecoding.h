#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// One theme (folder) of a project board.
struct BoardTheme
{
    QString id;
    QString name;
    std::optional<QString> emoji;
    std::optional<QString> color;
    std::optional<QString> summary;
    int sortOrder = 0;
    bool isUserEdited = false;
    int entryCount = 0;
    int openTaskCount = 0;
    std::optional<QString> contextLabel;

    friend bool operator==(const BoardTheme &, const BoardTheme &) = default;
};

// One note on a project board, filed under the theme `themeId` when it has one.
struct BoardEntry
{
    QString id;
    QString title;
    QString snippet;
    std::optional<QString> sourceType;
    std::optional<QDateTime> timestamp;
    std::optional<QString> themeId;
    int openTaskCount = 0;

    friend bool operator==(const BoardEntry &, const BoardEntry &) = default;
};

namespace BoardDecoding {

// Board payload dates: internet date-time with fractional seconds, then without, then a bare
// "yyyy-MM-dd" day in UTC; anything else is corrupted data "Unrecognised date format: <text>".
const DateStrategy &dates();
// The coder options board payloads are read with.
JsonOptions makeDecoder();

} // namespace BoardDecoding

} // namespace quorvel
