// Steps 3 to 9: each button of the real popover clicked in turn, with what reached the demo's backend,
// the task list, the popover and the pill checked after it.
#include "TuvoActionsDemoPage.h"

#include "DemoTuvoActionsBackend.h"
#include "TuvoActionsDemo.h"
#include "TuvoActionsDemoFixturePage.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPictures.h"
#include "TuvoActionsDemoReporters.h"
#include "TuvoActionsDemoTargets.h"
#include "TuvoActionsDemoWorld.h"

#include "MacEntryActionsModel.h"

#include "support/Clock.h"
#include "support/UuidText.h"
#include "tasks/TaskStore.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::TuvoActionsDemo {

// Makes the key that click() looks up for a button belonging to one action. Nothing is put between
// the two parts, so the prefix has to bring its own closing dot, as in “tuvo.undo.”.
QString targetKey(const QString &prefix, const QUuid &id)
{
    return prefix + upperText(id);
}

// Searches only the done lines, not the waiting items. Null means either that nothing has been
// drawn or that no line has this id, so a caller that must tell the two apart tests lastDrawn() as
// well. The result points into the last drawing: use it at once and don't hold it across a
// co_await, during which the popover may draw again.
const MacActionsStripContent::Row *drawnLine(const QUuid &id)
{
    if (!lastDrawn())
        return nullptr;
    for (const MacActionsStripContent::Row &row : lastDrawn()->content.done)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Both counts must match exactly. False while nothing has been drawn, so waiting on it also waits
// for the first drawing.
bool drawnShows(qsizetype lines, qsizetype waiting)
{
    return lastDrawn() && lastDrawn()->content.done.size() == lines && lastDrawn()->content.pending.size() == waiting;
}

bool drawnWaiting(qsizetype waiting)
{
    return lastDrawn() && lastDrawn()->content.pending.size() == waiting;
}

// Unlike drawnWaiting(0), this is also true when nothing has been drawn. It goes by the card's
// title and not by the number of pending items.
bool noWaitingCard()
{
    return !lastDrawn() || !lastDrawn()->content.cardTitle;
}

namespace {

// A task the store doesn't hold counts as not completed, so a wait on this keeps polling while the
// store reloads.
bool isTaskCompleted(const TaskStore &store, const QUuid &id)
{
    const std::optional<JournalTask> task = store.taskWithId(id);
    return task && task->isCompleted;
}

QCoro::Task<> approveFirst(World &world, MacEntryActionsModel &model, TuvoActionsDemoLog &log, Clock &clock)
{
    DemoTuvoActionsBackend &backend = world.backend();
    TuvoStripController &controller = model.controller();
    log.line(u"3. Approve the first, in the popover"_s);
    // Taken before the click, so that every read the approval sets off falls into the difference
    // worked out below.
    const qint64 loadsBefore = backend.loads;
    log.check(co_await click(clock, targetKey(u"tuvo.approve."_s, world.ask1)),
              u"clicked Approve on “"_s + world.photographer.title + u"”"_s);
    const QUuid ask1 = world.ask1;
    // Comparing with a one-item list fails on a repeated request as well as on a missing one. It
    // also means that nothing may have been approved on this backend before this step. The busy id
    // is part of the condition because the request reaches the backend before the controller has
    // finished with the answer.
    log.check(co_await waitUntil(clock, 6,
                                 [&backend, &controller, ask1] {
                                     return backend.approved == QList<QUuid>{ask1} && !controller.busyIds().contains(ask1);
                                 }),
              u"Approve asked the backend once, for that action"_s);
    TaskStore &store = world.taskStore();
    const QUuid photographer = world.photographer.id;
    log.check(co_await waitUntil(clock, 4, [&store, photographer] { return isTaskCompleted(store, photographer); }),
              u"the task it completes is ticked off in the task list (the signal reloaded TaskStore)"_s);
    const bool left = co_await waitUntil(clock, 4, [] { return drawnShows(6, 1); });
    log.check(left && model.isPopoverOpen(), u"the popover stays open: 6 lines, and the one left waiting"_s);
    // A second read would come late, if at all, and can't be polled for. The pause gives it time
    // to show: with 3 reads before the click, 4 now gives a growth of 1 and passes, while 5 gives
    // 2 and fails.
    co_await clock.sleep(500ms);
    const qint64 growth = backend.loads - loadsBefore;
    log.check(growth == 1, u"one read after the Approve, though Core's signal and the page both asked (%1)"_s.arg(growth));
    const bool agrees = co_await waitUntil(clock, 3, [&model] {
        return pillAgreesWithSummary(model) && lastPill() && lastPill()->text.endsWith(u"1 to approve"_s);
    });
    log.check(agrees && lastPill() && lastPill()->dot, u"the pill: “"_s + pillText() + u"”"_s);
}

// Needs approveFirst to have run: the card only disappears if ask2 was the last item waiting, and
// the pill only loses its dot for the same reason.
QCoro::Task<> skipOther(World &world, MacEntryActionsModel &model, TuvoActionsDemoLog &log, Clock &clock)
{
    DemoTuvoActionsBackend &backend = world.backend();
    log.line(u"4. Skip the other"_s);
    log.check(co_await click(clock, targetKey(u"tuvo.skip."_s, world.ask2)),
              u"clicked Skip on “"_s + world.brief.title + u"”"_s);
    const QUuid ask2 = world.ask2;
    log.check(co_await waitUntil(clock, 6, [&backend, ask2] { return backend.skipped == QList<QUuid>{ask2} && noWaitingCard(); }),
              u"Skip told the backend, and Needs your yes is gone"_s);
    const bool agrees
        = co_await waitUntil(clock, 3, [&model] { return pillAgreesWithSummary(model) && lastPill() && !lastPill()->dot; });
    log.check(agrees && pillText().contains(u"didn't work"_s),
              u"the last one answered, the pill loses its dot: “"_s + pillText() + u"”"_s);
    // undoInvoice begins with snapshots, so the window gets time to settle first.
    co_await clock.sleep(500ms);
}

QCoro::Task<> undoInvoice(World &world, PageSession &session, TuvoActionsDemoLog &log, Clock &clock)
{
    MacEntryActionsModel &model = *session.actions;
    TuvoStripController &controller = model.controller();
    DemoTuvoActionsBackend &backend = world.backend();
    snapshotWindow(session.window, u"entry-actions-pill-failed"_s, log);
    snapshotWithPopover(session.window, u"entry-actions-pill-failed-popover"_s, log);
    log.line(u"5. Undo the completed invoice, in the popover"_s);
    // A copy, not a pointer, because the drawing is replaced while the step waits and the old
    // content is needed for comparison. If nothing had been drawn, any later drawing counts as
    // changed.
    const std::optional<MacActionsStripContent> before
        = lastDrawn() ? std::optional<MacActionsStripContent>(lastDrawn()->content) : std::nullopt;
    log.check(co_await click(clock, targetKey(u"tuvo.undo."_s, world.done1)), u"clicked Undo on the invoice"_s);
    const QUuid done1 = world.done1;
    // As with the first approval, the one-item list makes this the first undo the backend may have
    // carried out. Once the id is no longer busy, changedSinceIds() tells a real undo from one
    // turned down because the task had changed.
    const bool undone = co_await waitUntil(clock, 6, [&backend, &controller, done1] {
        return backend.undone == QList<QUuid>{done1} && !controller.busyIds().contains(done1);
    });
    log.check(undone && !controller.changedSinceIds().contains(done1), u"Undo asked the backend, which put it back"_s);
    const QUuid invoice = world.invoice.id;
    log.check(co_await waitUntil(clock, 4, [&world, invoice] { return world.isOpen(invoice); }),
              u"the invoice task is open again in the task list"_s);
    log.check(co_await waitUntil(clock, 4,
                                 [before, done1] {
                                     const MacActionsStripContent::Row *line = drawnLine(done1);
                                     const bool changed = !before || lastDrawn()->content != *before;
                                     return line && changed && line->emphasis == TuvoStripState::Row::Emphasis::struck
                                         && !line->canUndo;
                                 }),
              u"its line is struck out, with no Undo"_s);
    const bool counted = co_await waitUntil(clock, 3, [&model] { return pillAgreesWithSummary(model); });
    log.check(counted, u"the pill counts it out of done: “"_s + pillText() + u"”"_s);
}

// Two kinds of id meet here. The backend is told which task changed, by the task's id, while the
// controller reports the refusal under the id of the action, done2. The task has to be marked
// before the click, or the undo would go through as the invoice's did.
QCoro::Task<> undoChangedMove(World &world, MacEntryActionsModel &model, TuvoActionsDemoLog &log, Clock &clock)
{
    TuvoStripController &controller = model.controller();
    log.line(u"6. Undo a move whose task changed since"_s);
    world.backend().changedTargets.insert(world.report.id);
    log.check(co_await click(clock, targetKey(u"tuvo.undo."_s, world.done2)), u"clicked Undo on the move"_s);
    const QUuid done2 = world.done2;
    log.check(co_await waitUntil(clock, 6,
                                 [&controller, done2] {
                                     return controller.changedSinceIds().contains(done2) && lastDrawn()
                                         && lastDrawn()->changed == 1;
                                 }),
              u"“Changed since.” under that line, and its Undo is gone"_s);
    // Looks the task up from the action's id, so this shows that the line still leads to its task
    // after the refused undo.
    const std::optional<JournalTask> moved = model.actionTask(done2);
    log.check(moved && moved->id == world.report.id, u"and Open goes to the task it moved"_s);
    co_await clock.sleep(400ms);
}

QCoro::Task<> offlineUndo(World &world, PageSession &session, TuvoActionsDemoLog &log, Clock &clock)
{
    MacEntryActionsModel &model = *session.actions;
    snapshotWithPopover(session.window, u"entry-actions-changed"_s, log);
    log.line(u"7. A failure"_s);
    // Copied before the failure is set up, so the later comparison covers everything the pill
    // draws. Two absent pills also compare equal.
    const std::optional<PillDrawn> pillBefore = lastPill();
    world.backend().failNextWith = DemoTuvoActionsBackend::offline();
    log.check(co_await click(clock, targetKey(u"tuvo.undo."_s, world.done3)), u"clicked Undo on the reminder, offline"_s);
    const bool said = co_await waitUntil(clock, 6, [&model] { return model.errorText() && lastDrawn() && lastDrawn()->error; });
    // The expected text comes from the same function and the same kind of error, so a change of
    // wording there doesn't break this step. The verb matters too: the message is asked for an
    // undo.
    const QString expected = TuvoStripController::failureMessage(DemoTuvoActionsBackend::offline(), TuvoStripController::Verb::undo);
    const QString shown = model.errorText().value_or(QString());
    log.check(said && shown == expected, u"one line in the popover says so, in Core's words (“"_s + shown + u"”)"_s);
    log.check(lastPill() == pillBefore, u"and the pill does not change for it"_s);
    // The error would otherwise stay on the model, and phoneAnsweredFirst later checks that there
    // is none.
    model.setErrorText(std::nullopt);
}

QCoro::Task<> dismissMissed(World &world, TuvoActionsDemoLog &log, Clock &clock)
{
    DemoTuvoActionsBackend &backend = world.backend();
    log.line(u"8. Dismiss the missed reminder"_s);
    log.check(co_await click(clock, targetKey(u"tuvo.dismiss."_s, world.missed)), u"clicked Dismiss on the missed reminder"_s);
    const QUuid missed = world.missed;
    // The skipped list already holds ask2 from skipOther, so this asks for membership and not for
    // an exact list. lastDrawn() is tested first because drawnLine() also gives null when nothing
    // is drawn, which would pass for a line that has gone.
    log.check(co_await waitUntil(clock, 6,
                                 [&backend, missed] {
                                     return backend.skipped.contains(missed) && lastDrawn() && !drawnLine(missed);
                                 }),
              u"Dismiss skips it, and the line goes"_s);
}

QCoro::Task<> newAddArrives(World &world, MacEntryActionsModel &model, TuvoActionsDemoLog &log, Clock &clock)
{
    DemoTuvoActionsBackend &backend = world.backend();
    log.line(u"9. A new Add's actions arrive"_s);
    const qint64 loadsBefore = backend.loads;
    // A fresh random id belongs to no note here, so the model should ignore the signal. That a
    // read doesn't happen can't be waited for, hence the fixed pause before the counter is
    // compared.
    postActionsChanged(QUuid::createUuid());
    co_await clock.sleep(700ms);
    log.check(backend.loads == loadsBefore, u"another note's signal reads nothing"_s);
    // Both rows go in before the signal is posted, so the single reload it causes finds them
    // together. The count of 2 awaited below relies on skipOther having left nothing waiting.
    backend.addRow(u"task.complete"_s, u"proposed"_s, world.brief.id, world.brief.title, u"the brief is done after all"_s,
                   {.origin = u"add"_s});
    backend.addRow(u"task.reschedule"_s, u"proposed"_s, world.standCall.id, world.standCall.title,
                   u"move the call with "_s + World::firstContact + u" to tomorrow"_s,
                   {.detail = u"tomorrow"_s, .origin = u"add"_s});
    postActionsChanged(world.entry.id);
    log.check(co_await waitUntil(clock, 4, [] { return drawnWaiting(2); }),
              u"this note's signal reloads it: the Add's two wait for a yes"_s);
    const bool agrees
        = co_await waitUntil(clock, 3, [&model] { return pillAgreesWithSummary(model) && lastPill() && lastPill()->dot; });
    log.check(agrees, u"and the pill has its dot again: “"_s + pillText() + u"”"_s);
}

} // namespace

// The order is fixed, because the steps share one backend and one popover and build on each
// other's results. The exact lists for the first approval, skip and undo hold only at their place
// in the run, and the two items added last are what approveAll answers next. Without a model the
// steps end quietly, with no check logged.
QCoro::Task<> answerSteps(World &world, PageSession &session, TuvoActionsDemoLog &log, Clock &clock)
{
    if (!session.actions)
        co_return;
    MacEntryActionsModel &model = *session.actions;
    co_await approveFirst(world, model, log, clock);
    co_await skipOther(world, model, log, clock);
    co_await undoInvoice(world, session, log, clock);
    co_await undoChangedMove(world, model, log, clock);
    co_await offlineUndo(world, session, log, clock);
    co_await dismissMissed(world, log, clock);
    co_await newAddArrives(world, model, log, clock);
}

} // namespace quorvel::TuvoActionsDemo
