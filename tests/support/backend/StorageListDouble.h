#pragma once

#include "BackendDouble.h"

#include <QtCore/QStringList>

#include <functional>
#include <set>

namespace quorvel::test {

// One storage bucket on the backend double, answered as the storage API does: a listing gives a folder's
// files and sub-folders sorted by name, from its offset and up to its limit (and the server's cap), a name
// search keeps the names that begin with it, and a removal deletes the paths that exist and answers them.
class StorageListDouble
{
public:
    StorageListDouble(BackendDouble &backend, const QString &bucket);

    std::set<QString> objects;
    // At most this many entries an answer (0: none).
    qsizetype cap = 0;
    // Lists from the first entry whatever offset is asked.
    bool ignoresOffset = false;
    // Run after every listing with its number (from 1): another device changing the bucket meanwhile.
    std::function<void(int listing, std::set<QString> &objects)> afterListing;
    int listings = 0;
    int removals = 0;

private:
    ScriptedReply list(const RecordedRequest &request);
    ScriptedReply remove(const RecordedRequest &request);
};

} // namespace quorvel::test
