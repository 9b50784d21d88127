#pragma once

#include <QtCore/QByteArrayView>

#include <functional>

namespace quorvel {

class Clock;
class UuidSource;
struct JournalEntryDB;

// Reads a reply body holding a list of journal_entries rows without building a JSON document of it
// first: each row comes out exactly as JournalEntryDB::read makes it from the parsed document (the
// same fields, defaults, logged drops, identifiers made up in the same order and the same errors). It
// reads with simdjson, whose header stays in this reader's one .cpp (linked into notes only).
class JournalEntryPageReader
{
public:
    using RowSink = std::function<void(JournalEntryDB row)>;

    // Hands each row to `sink` before reading the next one; throws the row reader's JsonDecodingError
    // for a row it rejects. False, with nothing handed on, when the body is not a list or holds JSON
    // this reader leaves to the general parser (numbers beyond 64 bits, nesting deeper than 1,024).
    static bool read(QByteArrayView body, const Clock &clock, UuidSource &uuids, const RowSink &sink);
};

} // namespace quorvel
