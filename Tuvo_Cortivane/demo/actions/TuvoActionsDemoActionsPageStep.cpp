/*
 * Checks how the Actions page treats tasks that Tuvo completed today, then shows that page.
 * Completed tasks go straight into the world's task table and matching rows into its backend,
 * after which the store and the model are loaded to pick them up. Each check then prepares one
 * situation, acts through the model and compares the model, the backend's counters and the task
 * table. The order matters, because the checks share one model and one backend, and the page shown
 * at the end takes the model over.
 */
#include "TuvoActionsDemoActionsPageStep.h"

#include "DemoTuvoActionsBackend.h"
#include "EntryPageDemoWindow.h"
#include "TuvoActionsDemo.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPictures.h"
#include "TuvoActionsDemoTasks.h"
#include "TuvoActionsDemoWorld.h"

#include "ActionsViewModel.h"
#include "ActionsViewState.h"
#include "TaskViewServices.h"
#include "support/Clock.h"
#include "tasks/TaskDateBucket.h"
#include "tasks/TaskStore.h"

#include <QtQuick/QQuickWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::TuvoActionsDemo {

namespace {

// In seconds, as waitUntil takes it.
constexpr double waitLimit = 4;

bool listed(const QList<JournalTask> &tasks, const QUuid &taskId)
{
    return std::any_of(tasks.cbegin(), tasks.cend(), [&taskId](const JournalTask &task) { return task.id == taskId; });
}

// A task of the owner's to-do list that someone completed just now.
QUuid addCompleted(World &world, const QString &title, const QDateTime &now)
{
    JournalTask task;
    task.id = QUuid::createUuid();
    task.title = title;
    task.isCompleted = true;
    task.addedToTodoList = true;
    task.completedAt = now;
    task.priority = TaskPriority::medium;
    // Grows with the table: with 5 rows held the task gets 95 and the next one 96, so later tasks
    // have higher orders.
    task.order = world.tasks().rows.size() + 90;
    task.scheduledDate = now;
    task.ownerUserId = world.owner;
    // Written to the table behind the store's back, so the step has to load the store before it
    // can find the task.
    world.tasks().rows.append(task);
    return task.id;
}

// Tuvo's completion of the task, dated early today so today's read returns it.
QUuid addCompletionRow(World &world, const QUuid &taskId, const QString &title, const QString &quote, bool hasUndo,
                       const QDateTime &now)
{
    // One hour after local midnight: at 15:00 the row is dated 01:00 the same day. The backend's
    // own default of about ten minutes back would land on yesterday just after midnight.
    const QDateTime local = now.toLocalTime();
    const QDateTime dayStart = QDateTime(local.date(), QTime(0, 0), local.timeZone());
    // Where a clock change skips midnight the start of the day can be invalid, and the current
    // time is used in its place.
    return world.backend().addRow(u"task.complete"_s, u"done"_s, taskId, title, quote,
                                  {.hasUndo = hasUndo, .createdAt = (dayStart.isValid() ? dayStart : now).addSecs(3600)});
}

// The real Actions page over the step's model, in a window that stays for the rest of the run. Its rows read
// their tasks through the app's task views, so the world's take their place from here on.
QQuickWindow *showActionsPage(World &world, std::unique_ptr<ActionsViewModel> model, Clock &clock, NotificationCenter &notices)
{
    // Collaboration, zone and preferences are carried over from the app's present services; the
    // store, clock, notices, user and actions backend come from the demonstration.
    const TaskViewServices &app = appTaskViews();
    // Copied so that the lambda below holds the id itself and no reference to the world.
    const QUuid owner = world.owner;
    auto services = std::make_shared<TaskViewServices>(TaskViewServices{
        world.taskStore(), app.collaboration, clock, notices, [owner] { return std::optional<QUuid>(owner); },
        []() -> std::optional<SharedUserInfo> { return std::nullopt; }, app.zone, &world.backend(), app.preferences});
    // The app's task views get a bare pointer and the state a reference, so the services must
    // outlive this function's own shared pointer.
    EntryPageDemo::keep(services);
    setAppTaskViews(services.get());
    auto *state = new ActionsViewState(*services, std::move(model));
    QQuickWindow *window = EntryPageDemo::makeKeptViewWindow(u"tuvo-actions-page"_s, u"Actions"_s, QSize(900, 1400),
                                                             u"Actions/ActionsView.qml"_s,
                                                             {{u"pageState"_s, QVariant::fromValue(state)}});
    // Without a window nothing owns the state, so it is deleted here, and the model it took goes
    // with it.
    if (!window) {
        delete state;
        return nullptr;
    }
    // From here the window owns the state and destroys it along with itself.
    state->setParent(window);
    windows().append(window);
    return window;
}

} // namespace

QCoro::Task<> actionsPageStep(World &world, TuvoActionsDemoLog &log, Clock &clock, NotificationCenter &notices)
{
    TaskStore &store = world.taskStore();
    DemoTuvoActionsBackend &backend = world.backend();
    log.line(u"20. Actions: what Tuvo completed today stays in view, with Undo"_s);

    const QDateTime started = clock.now();
    const QUuid venue = addCompleted(world, u"Pay the venue deposit"_s, started);
    const QUuid printer = addCompleted(world, u"Ring the printer"_s, started);
    const QUuid poster = addCompleted(world, u"Order the poster"_s, started);
    const QUuid courier = addCompleted(world, u"Book the courier"_s, started);
    // The printer gets no row, which makes it the task ticked by hand. The poster's row is done
    // but carries no undo data, and the courier's is refused further down.
    const QUuid venueRow = addCompletionRow(world, venue, u"Pay the venue deposit"_s, u"I paid the venue deposit"_s, true, started);
    addCompletionRow(world, poster, u"Order the poster"_s, u"the poster is ordered"_s, false, started);
    addCompletionRow(world, courier, u"Book the courier"_s, u"the courier is booked"_s, true, started);
    // 10,800 s is three hours, so the deck's reminder is already past when the step starts.
    world.tasks().setRemindAt(world.deck.id, started.addSecs(-10'800));
    co_await store.load(true);

    const QUuid owner = world.owner;
    // Owned here until the page shown at the end takes it.
    auto owned = std::make_unique<ActionsViewModel>(
        ActionsViewModel::Collaborators{.store = store, .actions = &backend, .notificationCenter = &notices,
                                        .clock = &clock, .currentUserId = [owner] { return std::optional<QUuid>(owner); }},
        false);
    // Refers to the model itself, not to the pointer, and must not be used once the page has taken
    // the model over.
    ActionsViewModel &model = *owned;
    co_await model.loadTuvoCompletions(clock.now());
    // Asks whether a completion is still held for the task, while the next one asks whether the
    // group lists it. The two can differ: a task reopened by hand is held but not listed.
    const auto holds = [&model](const QUuid &taskId) { return model.tuvoCompletions().contains(taskId); };
    const auto inDone = [&model](const QUuid &taskId) { return listed(model.doneByTuvoToday(), taskId); };
    // Fetches the task anew on each call, so the answer follows the store's current copy; a task
    // the store lacks offers nothing.
    const auto offersUndo = [&](const QUuid &taskId) {
        const std::optional<JournalTask> task = store.taskWithId(taskId);
        return task && model.undoableTuvoAction(*task, clock.now()).has_value();
    };
    // A coroutine lambda keeps its captures in the lambda object and takes the id by reference, so
    // both must live until the task ends. Awaiting each call at once, with local ids, ensures
    // that.
    const auto undo = [&store, &model](const QUuid &taskId) -> QCoro::Task<> {
        if (const std::optional<JournalTask> task = store.taskWithId(taskId))
            co_await model.undoTuvoAction(*task);
    };

    log.check(inDone(venue) && !listed(model.completedTasks(), venue),
              u"a task Tuvo completed today sits under Done by Tuvo today, not folded into Completed"_s);
    log.check(listed(model.completedTasks(), printer) && !holds(printer), u"one you ticked yourself stays in Completed, with no chip"_s);
    log.check(!holds(poster), u"a completion Tuvo can't take back (no undo data) gets no chip"_s);

    const QDateTime second = clock.now();
    // Each task of this second batch serves one case: the ink is reopened by hand, the caterer
    // gets two clicks, the lanyards are undone elsewhere and the name cards meet a lost network.
    const QUuid ink = addCompleted(world, u"Reorder the printer ink"_s, second);
    addCompletionRow(world, ink, u"Reorder the printer ink"_s, u"the printer ink is reordered"_s, true, second);
    const QUuid caterer = addCompleted(world, u"Confirm the caterer"_s, second);
    addCompletionRow(world, caterer, u"Confirm the caterer"_s, u"the caterer is confirmed"_s, true, second);
    const QUuid lanyards = addCompleted(world, u"Collect the lanyards"_s, second);
    const QUuid lanyardsRow
        = addCompletionRow(world, lanyards, u"Collect the lanyards"_s, u"the lanyards are collected"_s, true, second);
    const QUuid nameCards = addCompleted(world, u"Print the name cards"_s, second);
    addCompletionRow(world, nameCards, u"Print the name cards"_s, u"the name cards are printed"_s, true, second);
    co_await store.load(true);
    co_await model.loadTuvoCompletions(clock.now());

    if (const std::optional<JournalTask> before = store.taskWithId(ink)) {
        // Taken before the reopening, since the check must show that the chip was there to lose.
        const bool offered = model.undoableTuvoAction(*before, clock.now()).has_value() && inDone(ink);
        // The task is completed, so this passes false. It goes through the store and not through
        // the backend's undo, so Tuvo's row stays done.
        co_await model.store().setCompleted(*before, !before->isCompleted);
        const bool opened = co_await waitUntil(clock, waitLimit, [&world, ink] { return world.isOpen(ink); });
        const JournalTask current = store.taskWithId(ink).value_or(*before);
        const QList<ActionListSection> sections
            = TaskDateBuckets::sections(model.visibleTasks(), clock.now(), QTimeZone::systemTimeZone());
        const bool dated = std::any_of(sections.cbegin(), sections.cend(),
                                       [ink](const ActionListSection &section) { return listed(section.tasks, ink); });
        // The older copy still says completed, yet it must offer no undo either: a stale copy may
        // not bring the chip back.
        log.check(offered && opened && holds(ink) && !inDone(ink) && dated
                      && !model.undoableTuvoAction(current, clock.now()) && !model.undoableTuvoAction(*before, clock.now()),
                  u"a task you reopen yourself leaves Done by Tuvo today for its date section and loses its chip, though "
                  "Tuvo's row is still listed"_s);
    }

    if (const std::optional<JournalTask> task = store.taskWithId(caterer)) {
        // The counter runs over the whole run, so only the difference from here counts.
        const qint64 calls0 = backend.undoCalls;
        // Both start at once; the second finds the first in flight.
        QCoro::Task<> first = model.undoTuvoAction(*task);
        QCoro::Task<> again = model.undoTuvoAction(*task);
        // Both tasks are awaited before anything is compared, so neither is still running when the
        // counter is read.
        co_await std::move(first);
        co_await std::move(again);
        const bool opened = co_await waitUntil(clock, waitLimit, [&world, caterer] { return world.isOpen(caterer); });
        // The backend counts an undo before its delay, so a difference of 1 shows that the second
        // click never reached it.
        const qint64 requests = backend.undoCalls - calls0;
        log.check(requests == 1 && opened && !holds(caterer) && !inDone(caterer) && !model.tuvoUndoNote(),
                  u"a second click on Undo while the first is in flight does nothing: one request, the task open, no note ("_s
                      + QString::number(requests) + u" request)"_s);
    }

    if (store.taskWithId(lanyards)) {
        const bool undoable = offersUndo(lanyards);
        // Reopens the task and turns the row to undone without a signal, so the model still
        // believes it can undo. Its request then finds no done row and raises the conflict count
        // by one.
        backend.setStatus(lanyardsRow, u"undone"_s);
        const qint64 conflicts0 = backend.conflicts;
        co_await undo(lanyards);
        log.check(undoable && backend.conflicts == conflicts0 + 1 && world.isOpen(lanyards) && !holds(lanyards)
                      && !offersUndo(lanyards) && !model.tuvoUndoNote(),
                  u"an Undo already made on the other device is refused, and the page just shows it handled: chip gone, "
                  "task open, no error note"_s);
    }

    if (const std::optional<JournalTask> task = store.taskWithId(nameCards)) {
        const qint64 calls0 = backend.undoCalls;
        // The next request to pause takes this failure, so it is set directly before the undo.
        // That call is counted and then fails with the row still done, which is why the chip must
        // remain.
        backend.failNextWith = DemoTuvoActionsBackend::offline();
        co_await model.undoTuvoAction(*task);
        const std::optional<JournalTask> after = store.taskWithId(nameCards);
        log.check(backend.undoCalls - calls0 == 1 && model.tuvoUndoNoteText().contains(u"Couldn't undo that"_s) && after
                      && after->isCompleted && offersUndo(nameCards),
                  u"an Undo that really fails (no network) still says so, and the chip stays to try again"_s);
    }

    // The plain path: the row is done and no failure is waiting, so the row becomes undone and its
    // task is reopened.
    co_await undo(venue);
    const bool venueOpened = co_await waitUntil(clock, waitLimit, [&world, venue] { return world.isOpen(venue); });
    log.check(backend.undone.contains(venueRow) && venueOpened && !inDone(venue),
              u"Undo there goes through tuvo-action: the task is open again and leaves the group"_s);

    // Makes the backend answer that the task changed while the row stays done with its undo data.
    // A chip that is gone afterwards was therefore dropped by the model.
    backend.changedTargets.insert(courier);
    if (store.taskWithId(courier))
        co_await undo(courier);
    log.check(model.tuvoUndoNoteText().contains(u"changed since"_s) && !holds(courier),
              u"an Undo refused because the task changed since says so, and its chip does not come back"_s);

    // Left to the end because it moves the model into the page and replaces the app's task views.
    QQuickWindow *window = showActionsPage(world, std::move(owned), clock, notices);
    // Gives the page time to load and draw before its picture is taken.
    co_await clock.sleep(std::chrono::milliseconds(1500));
    snapshotWindow(window, u"entry-actions-page"_s, log);
}

} // namespace quorvel::TuvoActionsDemo
