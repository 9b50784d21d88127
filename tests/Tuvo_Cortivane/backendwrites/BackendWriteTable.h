#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel::test {

// How a write keeps a change another device made to the same row.
enum class Keeps {
    versionFilter,   // sent only over the "updated_at" it was made on; a refusal reads again or offers the words
    addsAndRemoves,  // a list column changed by the elements the user added and removed, over the row's version
    changedFields,   // only the columns the user changed (a name, a switch, a status, a time)
    ownIdCreate,     // a create or upsert under an id (or key) the app chose for it
    deleteById,      // the row or object the user deleted, by its id
    ownRow,          // a row only this user's own settings write, keyed by the user
    procedure,       // a server procedure that changes rows from its arguments alone
    readsOnly,       // a procedure that changes nothing
    storageObject,   // an object under a path made for this upload
    serverFunction,  // a server function that works from its arguments (and writes, if anything, rows of its own)
    notSent,         // no view or service of the app calls it (checked by the sweep)
};

// One write site the app has: "<file> <function> <verb>", what starts it, and how it keeps a newer change.
struct BackendWrite
{
    QString site;
    QString startedBy;
    Keeps keeps;
};

const QList<BackendWrite> &backendWriteTable();

} // namespace quorvel::test
