#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

namespace quorvel::test {

// The app's list reads as the sources show them: every paged read of the query layer (`executeAllPages`,
// `executeRange`), every procedure call (`rpc(`), every other bound on an answer (a raw `range(`, a `limit(`
// of more than one row, a Range header: "window") and every storage listing (`list(`: "listing"), in the .cpp
// files of QuorvelCore and Tuvo_Cortivane, keyed "<file> <enclosing function> <pages|range|rpc|window|listing>",
// with the line of the first one.
QMap<QString, int> pagedReadSites(const QString &sourceRoot);

// The text of the function holding line `line` (from 1) of `file` (relative to `sourceRoot`): from the last
// line before it that starts a definition to the first closing brace at the start of a line after it.
QString enclosingFunctionText(const QString &sourceRoot, const QString &file, int line);

} // namespace quorvel::test
