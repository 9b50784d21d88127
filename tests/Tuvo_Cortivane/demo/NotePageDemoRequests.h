#pragma once

#include "BackendDouble.h"

#include <QtCore/QStringList>

namespace quorvel::test {

// Requests that would change a note or a to-do, store a file or run one of the note page's server functions
// (the app's other services go on asking what they ask on any launch).
inline QStringList noteWrites(const BackendDouble &backend)
{
    QStringList writes;
    for (const RecordedRequest &request : backend.requests()) {
        const bool noteTable = request.path.startsWith("/rest/v1/journal_") || request.path.startsWith("/rest/v1/entry_");
        bool elsewhere = request.path.startsWith("/storage/");
        for (const char *function : {"transcribe-audio", "process-entry-async", "entry-extras", "ai-proxy"})
            elsewhere = elsewhere || request.path == QByteArray("/functions/v1/") + function;
        if ((noteTable && request.method != "GET") || elsewhere)
            writes.append(QString::fromLatin1(request.method + ' ' + request.path));
    }
    return writes;
}

} // namespace quorvel::test
