#pragma once

#include "EntryPageDemo.h"

#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

namespace quorvel {

class Clock;

namespace EntryPageDemo {

// Whether this build has the script of `mode`.
bool hasScript(Mode mode);
// 1.5 s after launch, the mode's script to its end; the app and the demonstration window stay.
QCoro::Task<> run(Mode mode, QStringList arguments, Clock &clock);

// The scripts.
QCoro::Task<> runTodoDemo(Clock &clock);
QCoro::Task<> runTitleFocusProbe(QStringList arguments, Clock &clock);

// "entry-focus-" + the first eight characters of the note id after "--open-entry" (lower case) + ".txt";
// "entry-focus-none.txt" without one, or when the value is not a note id.
QString focusReportName(const QStringList &arguments);
// The "--open-entry" value is there but names no note: the report says so.
bool focusEntryIsInvalid(const QStringList &arguments);

} // namespace EntryPageDemo

} // namespace quorvel
