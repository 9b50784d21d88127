#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel::test {

// The app's write sites as the sources show them, traced from the backend client's request entry points:
// every update, upsert and delete on a PostgREST query (made by `from(…)`, by a helper that returns a query, or
// held in a name, `auto` included), every procedure call (`rpc(…)`), every upload or removal on a storage bucket
// (`storage(…)`, a helper or a name), every server function invoked (`functions().invoke(…)`) and every request
// built by hand (the client's `perform`, `sendPlainAsSession`, `streamAsSession`, and a network manager's post,
// put or custom request in a file that addresses the project). A call whose table, bucket, function or address
// is a parameter of its function is a helper: the sites are its callers, traced the same way. Read from the .cpp
// and .h files of QuorvelCore, QuorvelImport, Platform (but the client itself) and Tuvo_Cortivane under
// `sourceRoot`, keyed "<file> <enclosing function> <verb>", with the line of the first one.
QMap<QString, int> backendWriteSites(const QString &sourceRoot);

// The same over the files named (paths relative to `sourceRoot`): what a test of the sweep itself reads.
QMap<QString, int> backendWriteSites(const QString &sourceRoot, const QStringList &files);

} // namespace quorvel::test
