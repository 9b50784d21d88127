#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// Where a page of the notes list goes on from: its last row's `timestamp` and `id` as the server wrote them
// (a timestamp read into a date would lose its microseconds). No timestamp: a row without one.
struct EntriesPageKey
{
    std::optional<QString> timestamp;
    QString id;
};

} // namespace quorvel
