#pragma once

#include "EntryPageDemo.h"

#include "notes/EntrySourceType.h"

#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;
class Clock;
struct Project;

namespace EntryPageDemo {

// 1.5 s after launch, the mode's script to its end; the app and the demonstration window stay.
QCoro::Task<> run(Mode mode, QStringList arguments, Clock &clock);

// The scripts.
QCoro::Task<> runTodoDemo(Clock &clock);
QCoro::Task<> runTitleFocusProbe(QStringList arguments, Clock &clock);
QCoro::Task<> runProjectPictures(QStringList arguments, Clock &clock);
QCoro::Task<> runTitle(QStringList arguments, Clock &clock);

// The note id after "--demo-entry-id"; none when the switch is absent or last, or the value is not a note id.
std::optional<QUuid> titleEntryId(const QStringList &arguments);
// The "--demo-entry-id" value is there but is not a note id: the run reports that and stops.
bool titleEntryIdIsInvalid(const QStringList &arguments);
// "entry-title", or "entry-title-" + the first eight characters of the note id in lower case.
QString titleBaseName(const QStringList &arguments);

// One argument is exactly "dark".
bool darkRequested(const QStringList &arguments);
// A page model for a fresh fixture note of the project pictures (in `project`, or in none), over a store and
// stubs of its own; its project list holds just that project.
std::shared_ptr<ChatDetailViewModel> makeProjectRowModel(const std::optional<Project> &project, EntrySourceType sourceType,
                                                         const QString &owner, Clock &clock);

// "entry-focus-" + the first eight characters of the note id after "--open-entry" (lower case) + ".txt";
// "entry-focus-none.txt" without one, or when the value is not a note id.
QString focusReportName(const QStringList &arguments);
// The "--open-entry" value is there but names no note: the report says so.
bool focusEntryIsInvalid(const QStringList &arguments);

} // namespace EntryPageDemo

} // namespace quorvel
