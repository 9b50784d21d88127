// Step 14d: a popover over sixteen lines and a waiting item keeps its height, stays in its window and
// scrolls to its last line; a pill asked to step aside fades only while its popover is closed.
#include "TuvoActionsDemoPage.h"

#include "DemoTuvoActionsBackend.h"
#include "EntryPageDemoWindow.h"
#include "TuvoActionsDemo.h"
#include "TuvoActionsDemoFixturePage.h"
#include "TuvoActionsDemoLayoutChecks.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPictures.h"
#include "TuvoActionsDemoReporters.h"
#include "TuvoActionsDemoTargets.h"
#include "TuvoActionsDemoWorld.h"

#include "MacEntryActionsModel.h"

#include "ModuleWindow.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::TuvoActionsDemo {

namespace {

// Checks of the popover over the long list; the Undo of `lastLine` starts below the fold.
QCoro::Task<> longListChecks(MacEntryActionsModel &model, QQuickWindow *window, const QUuid &lastLine,
                             TuvoActionsDemoLog &log, Clock &clock)
{
    // The first waiting item's id is taken up front because the Approve button's key is built from
    // it. It stays empty when the strip has no card or an empty card, and the test below then
    // reports a failed check.
    std::optional<QUuid> waitingId;
    if (const std::optional<TuvoStripState::Card> &card = model.controller().state().card; card && !card->items.isEmpty())
        waitingId = card->items.first().id;
    QQuickItem *popover = visiblePopoverWindow();
    const std::optional<QRectF> frame = screenFrame(popover);
    // One failed check stands in for the whole list here: every measurement below reads the frame,
    // the window or the waiting id without testing it again.
    if (!frame || !window || !waitingId) {
        log.check(false, u"the popover opened over the long list"_s);
        co_return;
    }
    const QRectF shown = *frame;
    // When no popover content was reported, both counts go in as 0, so an empty optional is not
    // read.
    const LayoutVerdict height = popoverHeightVerdict(shown, lastDrawn() ? lastDrawn()->content.done.size() : 0,
                                                      lastDrawn() ? lastDrawn()->content.pending.size() : 0);
    log.check(height.passed, height.text);
    // The popover is drawn inside its page's window: it must fit there.
    const LayoutVerdict fits = popoverFitVerdict(shown, QRectF(window->position(), window->size()));
    log.check(fits.passed, fits.text);

    // The same key is used twice, before and after the scroll, so both readings are about the same
    // button.
    const QString undoKey = targetKey(u"tuvo.undo."_s, lastLine);
    const std::optional<QRectF> approve = targetScreenFrame(targetKey(u"tuvo.approve."_s, *waitingId));
    // The whole Approve rectangle must lie within the popover, not just a part of it. A target
    // that was not found fails the check too.
    log.check(approve && shown.contains(*approve), u"Needs your yes is at the top, its Approve on screen"_s);
    // This has to be measured before scrollToEnd below: once the list is at its end, the last Undo
    // is meant to be on screen and would fail as "below the fold".
    const LayoutVerdict fold = belowFoldVerdict(shown, targetScreenFrame(undoKey));
    log.check(fold.passed, fold.text);
    snapshotWithPopover(window, u"entry-actions-pill-long-popover"_s, log);
    // Handing over the popover item, not the window, limits the search to the popover's own
    // scrollers, so the note page behind it cannot be picked as the tallest one.
    const bool scrolled = scrollToEnd(popover);
    co_await clock.sleep(500ms);
    co_await waitForLayout(clock, window);
    const std::optional<QRectF> undoAtEnd = targetScreenFrame(undoKey);
    // The popover is looked up afresh, since the script has waited twice since the first lookup
    // and the older pointer may no longer be good.
    const std::optional<QRectF> frameAtEnd = screenFrame(visiblePopoverWindow());
    // The two optionals are tested before they are read. A list with nothing to scroll also fails,
    // even if its last Undo is visible, because scrollToEnd then returns false.
    const bool reached = scrolled && undoAtEnd && frameAtEnd && frameAtEnd->contains(*undoAtEnd);
    log.check(reached, u"the popover's list scrolls: at its end the last line's Undo is on screen"_s
                           + (reached ? QString()
                                      : u" [popover %1, last Undo %2]"_s.arg(frameAtEnd ? rectText(*frameAtEnd) : u"none"_s,
                                                                             undoAtEnd ? rectText(*undoAtEnd) : u"none"_s)));
    snapshotWithPopover(window, u"entry-actions-pill-long-popover-end"_s, log);
}

// The pill of a strip with one line that did not work, for the widths scene.
QCoro::Task<std::shared_ptr<MacEntryActionsModel>> failedStrip(World &world, Clock &clock)
{
    // A new random note id gives this strip its own rows, apart from the note shown earlier in the
    // step. It gets four rows: three done and one failed, none with an Undo.
    auto backend = std::make_shared<DemoTuvoActionsBackend>(QUuid::createUuid(), world.owner, world.tasks(), clock,
                                                            NotificationCenter::shared());
    for (int n = 0; n < 3; ++n)
        backend->addRow(u"task.create"_s, u"done"_s, QUuid::createUuid(), u"A line"_s, QString(), {.hasUndo = false});
    backend->addRow(u"task.create"_s, u"failed"_s, QUuid::createUuid(), u"A line"_s, QString(), {.hasUndo = false});
    // The model below receives only a raw pointer to the backend, so the backend is handed to keep
    // before the local shared pointer ends with this coroutine.
    EntryPageDemo::keep(backend);
    auto model = std::make_shared<MacEntryActionsModel>(
        backend->entryId, MacEntryActionsModel::Collaborators{backend.get(), &world.taskStore(), &NotificationCenter::shared(), &clock});
    model->setIsOwner(true);
    co_await model->reloadIfOwner();
    co_return model;
}

} // namespace

// No window is passed to findTarget, unlike in pillScreenFrame. A null item, or one outside a
// window, ends as an empty result in screenFrame.
std::optional<QRectF> targetScreenFrame(const QString &key)
{
    return screenFrame(findTarget(key));
}

// Runs three scenes in one window: the long list in a real note page, the pill alone with the same
// model, then the failed strip's widths. The fixture stays in the coroutine's frame to the end,
// because the second scene still uses its model. Window and model are held by guarded pointers, as
// either may go during a wait.
QCoro::Task<> longPopover(World &world, QQuickWindow *window, TuvoActionsDemoLog &log, Clock &clock)
{
    QPointer<QQuickWindow> guarded = window;
    log.line(u"14d. The popover over a long list, and the pill while the popover is open"_s);
    const JournalEntry note = fixtureNote(world.owner, u"The week in one breath"_s,
                                          u"Sixteen calls to make and the brief can wait."_s,
                                          u"## The week\n\n- Sixteen supplier calls\n- The brief moves to Monday"_s, clock.now());
    FixturePage made = makeFixturePage(world, note, world.owner, world.owner, clock);
    // The only proposed row: it is the one waiting item the height check expects, and the source
    // of the Approve button looked for at the top.
    made.backend->addRow(u"task.reschedule"_s, u"proposed"_s, world.brief.id, world.brief.title, u"the brief can wait"_s,
                         {.detail = u"Monday"_s});
    // Overwritten on each turn, so after the loop it holds the id of the row for supplier 16. The
    // fold and scroll checks take that row as the lowest line of the list.
    QUuid lastLine;
    for (int n = 1; n <= 16; ++n)
        lastLine = made.backend->addRow(u"task.create"_s, u"done"_s, QUuid::createUuid(),
                                        u"Call supplier %1 about the spring order"_s.arg(n), u"call supplier %1"_s.arg(n));
    QPointer<MacEntryActionsModel> model = made.actions;
    if (guarded)
        presentInFront(guarded);
    showPage(made.page, guarded);
    // Seventeen rows were added but 16 are awaited: the proposed one is expected on the card, not
    // among the rows. The result is not used, since a page that never got ready shows up as a
    // popover that did not open.
    co_await waitUntil(clock, 8, [model] { return lastPill() && model && model->controller().state().rows.size() == 16; });
    const bool opened = co_await openPopover(clock, model, guarded);
    co_await clock.sleep(500ms);
    co_await waitForLayout(clock, guarded);
    if (opened && model)
        co_await longListChecks(*model, guarded, lastLine, log, clock);
    else
        log.check(false, u"the popover opened over the long list"_s);
    co_await closePopover(clock, model);

    // The pill asked to step aside, on its own in the window.
    resetReports();
    // With no page given, the note page makes way for the scene, and the reports are cleared so
    // the waits below do not start from the note page's pill.
    showPage(nullptr, guarded);
    QPointer<QQuickItem> scene = EntryPageDemo::fillWithView(guarded, u"Demo/actions/SteppedAsidePill.qml"_s,
                                                             {{u"model"_s, QVariant::fromValue<QObject *>(model.data())}});
    log.check(co_await waitUntil(clock, 4, [] { return lastPill() && lastPill()->hidden; }),
              u"asked to step aside with the popover closed, the pill fades out"_s);
    // Opened through the model because openPopover works by clicking the pill, which has just
    // faded out.
    if (model)
        model->setIsPopoverOpen(true);
    // Both conditions must hold in the same poll: the pill is back and the popover is on screen.
    log.check(co_await waitUntil(clock, 4, [] { return lastPill() && !lastPill()->hidden && visiblePopoverWindow(); }),
              u"with the popover open the same pill stays, so the popover never points at nothing"_s);
    co_await clock.sleep(400ms);
    snapshotWithPopover(guarded, u"entry-actions-pill-kept-popover"_s, log);
    if (model)
        model->setIsPopoverOpen(false);
    log.check(co_await waitUntil(clock, 4, [] { return lastPill() && lastPill()->hidden && !visiblePopoverWindow(); }),
              u"the popover closed, it steps aside again"_s);

    // The new model is ready before the old scene is let go, so the window is not left empty while
    // the strip loads.
    const std::shared_ptr<MacEntryActionsModel> failed = co_await failedStrip(world, clock);
    // The view gets a bare object pointer, so something else has to hold the model after this
    // coroutine ends.
    EntryPageDemo::keep(failed);
    // The scene pointer is guarded because the view may have gone during the waits. deleteLater
    // removes it once control is back in the event loop, not at this line.
    if (scene)
        scene->deleteLater();
    EntryPageDemo::fillWithView(guarded, u"Demo/actions/FailedPillWidths.qml"_s, {{u"model"_s, QVariant::fromValue<QObject *>(failed.get())}});
    // This last scene has no check, only a picture, so it gets a fixed pause to finish drawing.
    co_await clock.sleep(800ms);
    snapshotWindow(guarded, u"entry-actions-pill-failed-widths"_s, log);
}

} // namespace quorvel::TuvoActionsDemo
