// Step 2: the note page reads the note's actions from the demonstration's backend, Core's strip has the
// expected lines, and the pill is drawn with Core's words 8 px above the Ask bar and opens and closes the
// popover on clicks.
#include "TuvoActionsDemoPage.h"

#include "DemoEntryDataStore.h"
#include "DemoTuvoActionsBackend.h"
#include "EntryPageDemoWindow.h"
#include "FrameReporter.h"
#include "TuvoActionsDemo.h"
#include "TuvoActionsDemoLayoutChecks.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPictures.h"
#include "TuvoActionsDemoReporters.h"
#include "TuvoActionsDemoTargets.h"
#include "TuvoActionsDemoWorld.h"

#include "ChatDetailViewModel.h"
#include "MacEntryActionsModel.h"

#include "editing/EntryActionService.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "tasks/TaskStore.h"

#include <QtCore/QSet>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cmath>

namespace quorvel::TuvoActionsDemo {

namespace {

// Rest before the closing click and again before the reopening one, so a click does not land while
// the popover is still changing.
constexpr auto pillClickGap = std::chrono::milliseconds(400);

// Searches the done lines only, not the waiting ones. The result points into the given content, so
// it is valid only while that content lives unchanged; null means there is no such line.
const MacActionsStripContent::Row *lineWithId(const MacActionsStripContent &content, const QUuid &id)
{
    for (const MacActionsStripContent::Row &row : content.done)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Written before the checks on the content, so a failed count can be compared with the lines that
// were really there.
void logContent(TuvoActionsDemoLog &log, const MacActionsStripContent &content)
{
    for (const MacActionsStripContent::Row &row : content.done)
        log.line(QStringLiteral("   line: ") + row.text + (row.canUndo ? QStringLiteral("   [Undo]") : QString())
                 + (row.canDismiss ? QStringLiteral("   [Dismiss]") : QString()));
    for (const MacActionsStripContent::Row &row : content.pending)
        log.line(QStringLiteral("   asks: ") + row.text);
}

// Window placement: the frames of the pill, the title and the Ask bar on the page.
void framesChecks(TuvoActionsDemoLog &log)
{
    const QHash<QString, QRectF> &frames = EntryPageDemo::FrameReporter::frames();
    const std::optional<QRectF> &pill = pillFrame();
    // All three frames must have been reported: a missing key would come back from the hash as an
    // empty rectangle and be measured as if it were real.
    if (!pill || !frames.contains(QStringLiteral("title")) || !frames.contains(QStringLiteral("composer"))) {
        log.check(false, QStringLiteral("the pill, the title and the Ask bar reported their frames"));
        return;
    }
    const QRectF title = frames.value(QStringLiteral("title"));
    const QRectF composer = frames.value(QStringLiteral("composer"));
    // With y growing downward, a larger top means lower on the page.
    log.check(pill->top() > title.bottom(),
              QStringLiteral("nothing under the title: the pill sits at the bottom of the page (title ends at %1, pill starts at %2)")
                  .arg(qint64(title.bottom()))
                  .arg(qint64(pill->top())));
    const double gap = composer.top() - pill->bottom();
    // The gap may be 1 off and the centres 1 apart. A pill ending at 800 under an Ask bar starting
    // at 808.4 has a gap of 8.4 and passes; a start at 809.5 fails. The message shows the gap
    // rounded, so the frames are added on a failure.
    const bool placed = std::abs(gap - 8) <= 1 && std::abs(pill->center().x() - composer.center().x()) <= 1;
    log.check(placed, QStringLiteral("8pt above the Ask bar (%1pt), centred over the reading column").arg(qint64(std::round(gap)))
                          + (placed ? QString()
                                    : QStringLiteral(" [pill %1, Ask bar %2]").arg(rectText(*pill), rectText(composer))));
}

} // namespace

QCoro::Task<> pageSteps(World &world, TuvoActionsDemoLog &log, Clock &clock)
{
    // The page steps share one page for the rest of the run.
    static PageSession session;
    // This step has to run first: it fills the session's page, window, model pointer and expected
    // content, which all start empty and which the later steps are handed.
    co_await pillStep(world, session, log, clock);
    co_await answerSteps(world, session, log, clock);
    co_await approveAllToSharedSteps(world, session, log, clock);
    // The session's window is a guarded pointer, so a window closed by now is passed on as null.
    co_await everyPillState(world, session.window, log, clock);
    co_await longPopover(world, session.window, log, clock);
}

// Goes from data to drawing to clicks: the model's actions, the strip content made from them, the
// drawn pill, then three clicks that open, close and reopen the popover. The model is a plain
// reference, so its guarded twin is tested after the waits before the reference is used again.
QCoro::Task<> pillStep(World &world, PageSession &session, TuvoActionsDemoLog &log, Clock &clock)
{
    log.line(QStringLiteral("2. The pill above the Ask bar, and nothing of Tuvo's above the tabs"));

    auto store = std::make_shared<DemoEntryDataStore>(world.entry, world.owner, clock);
    // The page model is given the store by reference, so the store is kept beyond this step.
    EntryPageDemo::keep(store);
    std::shared_ptr<EntryActionService> actions = EntryPageDemo::makeActionService(*store);
    int madeModels = 0;
    int sameService = 0;
    session.page = EntryPageDemo::makePageModel(
        *store, actions, madeModels, sameService,
        EntryPageDemo::PageStrip{&world.backend(), &world.taskStore(), &NotificationCenter::shared()});
    MacEntryActionsModel &model = session.page->tuvoActions();
    session.actions = &model;

    session.window = EntryPageDemo::makeKeptWindow(QStringLiteral("Tuvo Actions demo"), QSize(900, 900));
    windows().append(session.window);
    showPage(session.page, session.window);
    QPointer<MacEntryActionsModel> guarded = &model;

    // The note has 7 actions, which the strip below splits into 5 lines and 2 waiting items.
    const bool read = co_await waitUntil(clock, 8, [guarded] { return guarded && guarded->actions().size() == 7; });
    if (!guarded)
        co_return;
    log.check(read, QStringLiteral("the page read the note's 7 actions (%1)").arg(model.actions().size()));
    // Addresses are compared, not contents: the page must hand out the same model each time, and
    // that model must use this very backend.
    log.check(&session.page->tuvoActions() == &model && &model.backend() == &world.backend(),
              QStringLiteral("from the demo's backend, not TuvoActionsService.shared"));

    // Built here from the model's actions, apart from what the popover draws, so it can serve as
    // the yardstick when the drawn content is compared below.
    session.expected = MacActionsStripContent::fromActions(model.actions(), world.taskStore().tasks().toList(), clock.now());
    const MacActionsStripContent &expected = session.expected;
    logContent(log, expected);
    log.check(expected.done.size() == 5 && expected.pending.size() == 2 && expected.cardTitle.has_value(),
              QStringLiteral("Core's strip model: 5 lines (3 done, a missed reminder, one Tuvo couldn't place) and 2 waiting"));
    // A set makes the order irrelevant, and comparing whole sets also catches an Undo offered on a
    // line that should have none.
    QSet<QUuid> undoable;
    for (const MacActionsStripContent::Row &row : expected.done)
        if (row.canUndo)
            undoable.insert(row.id);
    log.check(undoable == QSet<QUuid>{world.done1, world.done2, world.done3}, QStringLiteral("the three Tuvo did offer Undo"));
    const MacActionsStripContent::Row *missed = lineWithId(expected, world.missed);
    log.check(missed && missed->canDismiss && !missed->canUndo,
              QStringLiteral("the missed reminder offers Dismiss, not Undo (“%1”)").arg(missed ? missed->text : QString()));
    // Found by its id, so the check holds wherever the line stands in the list; a line that is
    // missing fails it.
    const MacActionsStripContent::Row *vague = lineWithId(expected, world.vague);
    log.check(vague && !vague->canUndo && !vague->canDismiss && vague->text.contains(u"Couldn't tell which task you meant"),
              QStringLiteral("the one Tuvo couldn't place says so, with no buttons"));

    // The pill's words and its frame are two separate reports, and the checks below need both. The
    // layout wait then lets the frame reach its final place before it is measured.
    co_await waitUntil(clock, 4, [] { return lastPill() && pillFrame(); });
    co_await waitForLayout(clock, session.window);
    if (!guarded)
        co_return;
    const std::optional<PillDrawn> pill = lastPill();
    // The pill says 3 although the strip has 5 lines: the missed reminder and the action that
    // could not be placed are not counted as done.
    log.check(pill && pill->text == QStringLiteral("✦ 3 done · • 2 to approve") && pill->dot && pillAgreesWithSummary(model),
              QStringLiteral("the pill reads “%1”, Core's words, with the pink dot").arg(pill ? pill->text : QStringLiteral("nothing")));
    log.check(pill && pill->label == QStringLiteral("Tuvo did 3 things on this note, 2 waiting for your approval"),
              QStringLiteral("and VoiceOver hears one button: “%1”").arg(pill ? pill->label : QString()));
    // Closed is read in three ways, from the model, the drawn report and the item on screen. This
    // must come before the first click, which changes all three.
    log.check(!model.isPopoverOpen() && !lastDrawn() && !visiblePopoverWindow(),
              QStringLiteral("the popover is closed when the page opens: nothing of Tuvo's is drawn on the page but the pill"));
    framesChecks(log);
    snapshotWindow(session.window, QStringLiteral("entry-actions-pill-waiting"), log);

    const auto showing = [guarded] { return guarded && isPopoverShowing(*guarded); };
    bool opened = co_await click(clock, QStringLiteral("tuvo.pill"), session.window);
    // The wait is skipped when the click found nothing to hit, so a missing pill fails without the
    // extra 4 seconds.
    opened = opened && co_await waitUntil(clock, 4, showing);
    log.check(opened, QStringLiteral("a click on the pill opens the popover"));
    co_await waitForLayout(clock, session.window);
    if (!guarded)
        co_return;
    const std::optional<Drawn> drawn = lastDrawn();
    // The whole content is compared, not just its counts. This works only while no action has been
    // answered since the expected content was made.
    log.check(drawn && drawn->content == expected && drawn->content.pending.size() == 2,
              QStringLiteral("it holds the 5 lines and both waiting items, each with its own Approve and Skip"));

    // Placement is read in screen coordinates with y downward: above the pill is a smaller y.
    const QQuickItem *popover = visiblePopoverWindow();
    // Both rectangles are taken in screen coordinates, so they can be compared directly.
    const std::optional<QRectF> pillRect = pillScreenFrame(session.window);
    if (const std::optional<QRectF> popoverFrame = screenFrame(popover); popoverFrame && pillRect) {
        const QRectF popoverRect = *popoverFrame;
        // One unit of overlap is allowed: with the pill's top at 800, a popover ending at 801
        // passes and one ending at 802 fails. The centres may differ by 2.
        log.check(popoverRect.bottom() <= pillRect->top() + 1 && std::abs(popoverRect.center().x() - pillRect->center().x()) <= 2,
                  QStringLiteral("the popover opens above the pill, its arrow on the pill"));
    } else {
        log.check(false, QStringLiteral("the popover and the pill are on screen"));
    }
    // Taken now, since the next click closes the popover.
    snapshotWithPopover(session.window, QStringLiteral("entry-actions-pill-popover"), log);
    co_await clock.sleep(pillClickGap);

    // The click's own result is not looked at; the wait below decides, as it needs the model
    // closed and the drawn report gone.
    co_await click(clock, QStringLiteral("tuvo.pill"), session.window);
    const bool closed
        = co_await waitUntil(clock, 3, [guarded] { return guarded && !guarded->isPopoverOpen() && !lastDrawn(); });
    log.check(closed, QStringLiteral("a second click on the pill closes it"));
    co_await clock.sleep(pillClickGap);

    // The popover is left open on purpose: the answer steps that follow click inside it.
    bool reopened = co_await click(clock, QStringLiteral("tuvo.pill"), session.window);
    reopened = reopened && co_await waitUntil(clock, 4, showing);
    log.check(reopened, QStringLiteral("and a third opens it again"));
}

} // namespace quorvel::TuvoActionsDemo
