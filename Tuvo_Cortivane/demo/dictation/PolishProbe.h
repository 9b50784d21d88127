#pragma once

#include "dictation/PolishCoordinator.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

namespace quorvel {

class Clock;

// "--demo-polish probe": two spoken-style samples (an English e-mail, a Bulgarian note) through the copy edit
// the hot key uses, timed on the coordinator's clock; the report goes to $XDG_DATA_HOME/Quorvel/snapshots.
namespace PolishProbe {

// One paragraph a sample: "OK <label> seconds=<s> in=<characters> out=<characters>", the reply and a blank
// line, or "FAIL <label> <error>" and a blank line.
QCoro::Task<QString> report(PolishCoordinator::CopyEdit copyEdit, Clock *clock);
// The report, written whole to `file` (its folder made).
QCoro::Task<> writeReport(PolishCoordinator::CopyEdit copyEdit, Clock *clock, QString file);

} // namespace PolishProbe

} // namespace quorvel
