#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// One theme (folder) of a project board. The one board record that tolerates missing counts and flags.
struct BoardTheme
{
    QString id;
    QString name;
    std::optional<QString> emoji;
    std::optional<QString> color;
    std::optional<QString> summary;
    qint64 sortOrder = 0;
    bool isUserEdited = false;
    qint64 entryCount = 0;
    qint64 openTaskCount = 0;
    std::optional<QString> contextLabel;

    static BoardTheme fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const BoardTheme &, const BoardTheme &) = default;
};

size_t qHash(const BoardTheme &theme, size_t seed = 0) noexcept;

// One note on a project board, filed under the theme `themeId` when it has one.
struct BoardEntry
{
    QString id;
    QString title;
    QString snippet;
    std::optional<QString> sourceType;
    std::optional<QDateTime> timestamp;
    std::optional<QString> themeId;
    qint64 openTaskCount = 0;

    static BoardEntry fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const BoardEntry &, const BoardEntry &) = default;
};

size_t qHash(const BoardEntry &entry, size_t seed = 0) noexcept;

namespace BoardDecoding {

// Board payload dates: internet date-time with fractional seconds, then without, then a bare
// "yyyy-MM-dd" day in UTC; anything else is corrupted data "Unrecognised date format: <text>".
// A date that is not a JSON string is a type mismatch.
const DateStrategy &dates();
// The coder options board payloads are read with.
JsonOptions makeDecoder();

// The digits after the first "." cut or padded to exactly three (cut, never rounded: ".1239" is ".123");
// a text without a "." followed by a digit comes back unchanged.
QString normalizeFractionalSeconds(QStringView text);

} // namespace BoardDecoding

// Hashing of optional fields of the board records: a presence flag, then the value.
template<typename T>
size_t qHashOptional(const std::optional<T> &value, size_t seed) noexcept
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace quorvel
