#pragma once

#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QQuickWindow;

namespace quorvel {

class Clock;
class TuvoActionsDemoLog;

// The assistant-actions demonstration: a fictional voice note, its tasks and what Tuvo did on them, all
// in memory, driven through the real models and checked step by step. Nothing reaches the backend but
// the read of the signed-in user.
namespace TuvoActionsDemo {

// The whole run, ending with the RESULT line and its report; the app and the demo's windows stay.
QCoro::Task<> run(Clock &clock);

// The signed-in user's id: asked up to 30 times, 0.5 s apart while nobody is signed in.
QCoro::Task<std::optional<QUuid>> waitForSignedInUser(Clock &clock);
// The app draws dark.
bool isDarkAppearance();
// Every window the demonstration opened, kept open after its step.
QList<QPointer<QQuickWindow>> &windows();

// Polls `condition` every 20 ms until it holds or `limitSeconds` have passed; then tests it once more.
QCoro::Task<bool> waitUntil(Clock &clock, double limitSeconds, std::function<bool()> condition);

// Waits up to `limitSeconds` for the hand-off tab to have drawn its brief as text, without an editor.
QCoro::Task<bool> waitForReadOnlyBrief(Clock &clock, double limitSeconds);

// One in-app notification row of `type` for the note, as the server sends it (twelve keys, its date in
// ISO 8601 with milliseconds, UTC).
Json sampleNotificationRow(const QString &type, const QUuid &entryId, const QDateTime &now);

// Step 1: the debounced refresh signal over a task list of its own, and which inbox rows raise it.
QCoro::Task<> refreshSignalStep(TuvoActionsDemoLog &log, Clock &clock);

} // namespace TuvoActionsDemo

} // namespace quorvel
