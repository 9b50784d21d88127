#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// Timestamp texts as the database and the server functions write them: a space or "T" between date and
// time, short or full zone offsets, any number of fractional digits or none.
struct PostgresTimestamp
{
    // Nothing for no text or a text that does not read; never throws.
    static std::optional<QDateTime> parse(const std::optional<QString> &text);
    // UTC with three fractional digits: the form parse() reads first.
    static QString string(const QDateTime &date);
};

// The gateway's name for the same tolerant reader.
inline std::optional<QDateTime> parseServerTimestamp(const std::optional<QString> &text)
{
    return PostgresTimestamp::parse(text);
}

// UTC with exactly three fractional digits and "Z" ("2026-03-01T10:20:30.123Z").
inline QString formatServerTimestamp(const QDateTime &date)
{
    return PostgresTimestamp::string(date);
}

} // namespace quorvel
