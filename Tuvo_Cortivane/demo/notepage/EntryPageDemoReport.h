#pragma once

#include "ProbeFrame.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class QQuickWindow;

namespace quorvel::EntryPageDemo {

// "true" or "false", as the report lines write truth values.
QString truthText(bool value);

// The console tag of the note page scripts' lines.
QString logTag();
// A script's line list: each line is kept for the report file and printed behind the tag at once.
ProbeReport makeLog();

// "PASS <message>" or "FAIL <message>"; a FAIL clears `allPassed`.
void expect(bool ok, const QString &message, ProbeReport &lines, bool &allPassed);
// "  PASS <message>" or "  FAIL <message>", counted.
void tally(bool ok, const QString &message, ProbeReport &lines, int &passed, int &failed);
// The report's line for the picture `name` of the window: its file, or that none was taken because the window
// is not shown.
QString pictureLine(const QString &name, const QQuickWindow *window);
// A picture of the window under `name`, then its line (also when there is no window to photograph).
void snapshot(const QString &name, QQuickWindow *window, ProbeReport &lines);
// The lines joined by "\n" as `fileName` in the report folder, written whole; a failure is not reported.
void writeReport(const QStringList &lines, const QString &fileName);

} // namespace quorvel::EntryPageDemo
