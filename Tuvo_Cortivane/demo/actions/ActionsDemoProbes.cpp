/*
 * Runs the two timed probes that drive the page through the window with synthetic input and
 * compare three views of a task: the store, the data store's rows, and the frames the page
 * reports. Each probe waits for the page to settle, acts, samples at a fixed interval, then writes
 * one report file, also when it has to stop early. A pass needs the change to show promptly and to
 * hold in all three views, so a change that appears and later reverts fails.
 */
#include "ActionsDemo.h"

#include "DemoTaskDataStore.h"
#include "ProbeFrame.h"

#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "tasks/TaskDateBucket.h"
#include "tasks/TaskStore.h"

#include <QtCore/QTimeZone>
#include <QtGui/QInputMethodEvent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel::ActionsDemo {

namespace {

using namespace std::chrono_literals;

constexpr Clock::Duration settleDelay{5000};
constexpr Clock::Duration sampleInterval{50};
// 50 samples 50 ms apart watch for about 2.5 s, long enough for the slowed reload of a race run to
// answer within the watch.
constexpr int toggleSamples = 50;
// 40 samples 50 ms apart, about 2 s.
constexpr int addSamples = 40;
// Set against the data store's default write delay of 300 ms: a row that changes only after its
// write has landed is too late to pass.
constexpr double promptSeconds = 0.3;
constexpr std::chrono::nanoseconds raceFetchDelay{1'200'000'000};

const QString typedTitle = QStringLiteral("Call the printer about the harbour flyers");

QString truth(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString seconds(double value)
{
    return QString::asprintf("%.2fs", value);
}

double secondsSince(Clock &clock, Clock::Duration start)
{
    // The count is in milliseconds, so 250 gives 0.25.
    return double((clock.monotonic() - start).count()) / 1000.0;
}

void write(const ProbeReport &report, const QString &fileName)
{
    writeProbeReport(report.lines(), fileName);
}

std::optional<JournalTask> firstOpenTask(const TaskStore &store)
{
    for (const JournalTask &task : store.todoListTasks())
        if (!task.isCompleted)
            return task;
    return std::nullopt;
}

std::optional<JournalTask> typedTask(const TaskStore &store)
{
    // Matches by title because the id is made when the task is added and is unknown here; no
    // fixture task has this title.
    for (const JournalTask &task : store.todoListTasks())
        if (task.title == typedTitle)
            return task;
    return std::nullopt;
}

// The focused text field of the window, or null.
QQuickItem *focusedTextField(QQuickWindow *window)
{
    QQuickItem *focused = window->activeFocusItem();
    // The inherits test also accepts subclasses, such as the text fields of Qt Quick Controls.
    if (focused && (focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit")))
        return focused;
    return nullptr;
}

QString describe(QObject *item)
{
    if (!item)
        return QStringLiteral("none");
    const QString name = item->objectName().isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(item->objectName());
    return QString::fromLatin1(item->metaObject()->className()) + name;
}

} // namespace

QCoro::Task<> runToggleProbe(TaskStore &store, bool race)
{
    Clock &clock = Clock::system();
    ProbeReport report(tag);
    const QString fileName = race ? QStringLiteral("actions-race.txt") : QStringLiteral("actions-toggle.txt");
    co_await clock.sleep(settleDelay);

    QQuickWindow *window = probeMainWindow();
    if (!window || !window->contentItem()) {
        report.log(failedLine(QStringLiteral("no main window")));
        write(report, fileName);
        co_return;
    }
    const std::optional<JournalTask> task = firstOpenTask(store);
    if (!task) {
        report.log(failedLine(QStringLiteral("no open task in the demo store")));
        write(report, fileName);
        co_return;
    }
    const std::optional<QRectF> box = checkboxRect(task->id);
    if (!box) {
        report.log(failedLine(QStringLiteral("the row for “%1” never reported a frame").arg(task->title)));
        write(report, fileName);
        co_return;
    }
    if (race) {
        // This reload reads the rows before the tick and answers 1.2 s later with the task still open.
        dataStore().fetchDelay = raceFetchDelay;
        fireAndForget(store.load(true), QStringLiteral("ActionsDemo"));
        // Gives the reload time to copy the rows while the task is still open. The click must come
        // after that copy, or the late answer would already contain the tick.
        co_await clock.sleep(sampleInterval);
    }

    const QPointF point = box->center();
    window->raise();
    window->requestActivate();
    report.log(QStringLiteral("clicking “%1” at {%2, %3}").arg(task->title).arg(point.x()).arg(point.y()));
    // Taken before the press, so the times include both 30 ms pauses and the first sample falls at
    // about 0.06 s at the earliest.
    const Clock::Duration t0 = clock.monotonic();
    sendMouseButton(window, point, true);
    co_await clock.sleep(30ms);
    sendMouseButton(window, point, false);
    co_await clock.sleep(30ms);

    const QUuid id = task->id;
    const auto completedInStore = [&store, &id] {
        const std::optional<JournalTask> now = store.taskWithId(id);
        return now && now->isCompleted;
    };
    // Here pending means the row has not yet been seen to leave, and stuck means it has not been
    // seen to return. Leaving needs both a completed task in the store and no frame on the page.
    bool pending = true;
    double leftAfter = 0;
    bool stuck = true;
    double cameBackAfter = 0;
    for (int sample = 0; sample < toggleSamples; ++sample) {
        const double since = secondsSince(clock, t0);
        const bool completed = completedInStore();
        const bool onPage = rowFrames().contains(id);
        // The first sample sets the starting state, so a row already gone counts as having left at
        // that time.
        if (sample == 0) {
            pending = onPage || !completed;
            leftAfter = !onPage && completed ? since : 0;
        } else if (onPage && !pending && stuck) {
            // Only the first return is recorded. A row that leaves at 0.11 s and is back at 1.20 s
            // gives 1.20 here, and the probe fails even if the row leaves again.
            cameBackAfter = since;
            stuck = false;
        } else if (!onPage && completed && pending) {
            leftAfter = since;
            pending = false;
        }
        co_await clock.sleep(sampleInterval);
    }

    const bool completed = completedInStore();
    // Read from the data store's own rows, not through the task store, so a tick that was shown
    // but never written is caught.
    bool server = false;
    for (const JournalTask &row : std::as_const(dataStore().rows)) {
        if (row.id == id) {
            server = row.isCompleted;
            break;
        }
    }
    const bool onPage = rowFrames().contains(id);
    report.log(QStringLiteral("left the open list after %1").arg(pending ? QStringLiteral("never") : seconds(leftAfter)));
    if (!stuck)
        report.log(QStringLiteral("came BACK as open after %1").arg(seconds(cameBackAfter)));
    report.log(QStringLiteral("after 2.5s: store completed=%1 server completed=%2 row still open on page=%3")
                   .arg(truth(completed), truth(server), truth(onPage)));
    // Each condition rules out a different failure: still or again on the page, came back in
    // between, not written, not completed in the store, never left, or left too late.
    const bool held = !onPage && stuck && server && completed && !pending && leftAfter < promptSeconds;
    report.log(held ? passLine(QStringLiteral("the tick showed at once and stuck")) : QStringLiteral("FAIL"));
    write(report, fileName);
}

QCoro::Task<> runAddProbe(TaskStore &store)
{
    Clock &clock = Clock::system();
    ProbeReport report(tag);
    const QString fileName = QStringLiteral("actions-add.txt");
    co_await clock.sleep(settleDelay);

    QQuickWindow *window = probeMainWindow();
    if (!window) {
        report.log(failedLine(QStringLiteral("no main window")));
        write(report, fileName);
        co_return;
    }
    window->raise();
    window->requestActivate();
    // Used only for the counts in the report; the verdict does not depend on it.
    const qsizetype before = store.todoListTasks().size();

    pressKey(window, QStringLiteral("n"), Qt::Key_N, Qt::ControlModifier);
    co_await clock.sleep(400ms);
    QQuickItem *field = focusedTextField(window);
    // Typing needs a target, so the probe stops here and reports which item holds the focus
    // instead.
    if (!field) {
        report.log(failLine(QStringLiteral("Ctrl+N did not focus a text field (first responder: %1)")
                                .arg(describe(window->activeFocusItem()))));
        write(report, fileName);
        co_return;
    }
    report.log(QStringLiteral("Ctrl+N focused a text field"));
    // Typed as a keyboard's input method commits it: in place of the selection, as the user's own edit.
    QInputMethodEvent typing;
    typing.setCommitString(typedTitle);
    // Delivered before the call returns, so a local event object is enough.
    QCoreApplication::sendEvent(field, &typing);
    co_await clock.sleep(200ms);

    pressKey(window, QStringLiteral("\r"), Qt::Key_Return);
    // Taken after Return is sent, so the typing and its pause are not counted.
    const Clock::Duration t0 = clock.monotonic();
    bool neverAppeared = true;
    double appearedAfter = 0;
    for (int sample = 0; sample < addSamples; ++sample) {
        // The loop runs its full length even after the row appears. That leaves about 2 s for the
        // insert, delayed 300 ms by default, to reach the data store before the reload below.
        if (neverAppeared) {
            const std::optional<JournalTask> task = typedTask(store);
            if (task && rowFrames().contains(task->id)) {
                appearedAfter = secondsSince(clock, t0);
                neverAppeared = false;
            }
        }
        co_await clock.sleep(sampleInterval);
    }

    QQuickItem *focused = focusedTextField(window);
    const QString fieldText = focused ? focused->property("text").toString() : QStringLiteral("<field lost focus>");
    // Replaces what the store showed early with the data store's answer, so the checks that follow
    // tell whether the task was really saved.
    co_await store.load(true);

    const std::optional<JournalTask> found = typedTask(store);
    const std::optional<TaskDateBucket> bucket = found ? std::optional(TaskDateBuckets::bucket(
                                                             *found, clock.now(), QTimeZone::systemTimeZone()))
                                                       : std::nullopt;
    bool onServer = false;
    // A row with the typed title counts only if it was also put on the to-do list.
    for (const JournalTask &row : std::as_const(dataStore().rows))
        onServer = onServer || (row.title == typedTitle && row.addedToTodoList);
    const bool rendered = found && rowFrames().contains(found->id);
    report.log(QStringLiteral("row on page after %1").arg(neverAppeared ? QStringLiteral("never") : seconds(appearedAfter)));
    report.log(QStringLiteral("after reload: tasks %1 → %2, bucket=%3, on server=%4, rendered=%5")
                   .arg(before)
                   .arg(store.todoListTasks().size())
                   .arg(bucket ? toString(*bucket) : QStringLiteral("none"), truth(onServer), truth(rendered)));
    report.log(QStringLiteral("field afterwards: \"%1\"").arg(fieldText));
    // An empty bucket, left when the task is gone after the reload, compares unequal to today and
    // fails the probe.
    const bool held = !neverAppeared && appearedAfter < promptSeconds && bucket == TaskDateBucket::today && onServer &&
                      rendered && fieldText.isEmpty();
    report.log(held ? passLine(QStringLiteral("the typed task showed under Today at once and was saved"))
                    : QStringLiteral("FAIL"));
    write(report, fileName);
}

} // namespace quorvel::ActionsDemo
