#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

namespace quorvel::test {

// The app's write sites as the sources show them: every update, upsert, delete and procedure call on a
// PostgREST query, every upload or removal in storage and every server function called, in the .cpp files of QuorvelCore, Platform
// (but its backend client) and Tuvo_Cortivane, keyed "<file> <enclosing function> <verb>", with the line
// of the first one.
QMap<QString, int> backendWriteSites(const QString &sourceRoot);

} // namespace quorvel::test
