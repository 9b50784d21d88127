// Step 14c: the pill in the states the earlier steps do not reach: every action answered, a note whose
// only action is a hand-off brief, and a long note scrolled to its very end.
#include "TuvoActionsDemoPage.h"

#include "DemoTuvoActionsBackend.h"
#include "EntryPageDemoWindow.h"
#include "FrameReporter.h"
#include "TuvoActionsDemo.h"
#include "TuvoActionsDemoFixturePage.h"
#include "TuvoActionsDemoLayoutChecks.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPictures.h"
#include "TuvoActionsDemoReporters.h"
#include "TuvoActionsDemoWorld.h"

#include "MacEntryActionsModel.h"

#include "ModuleWindow.h"
#include "support/Clock.h"

#include <QtQuick/QQuickWindow>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::TuvoActionsDemo {

// Each section is a heading with the same paragraph behind it, and a blank line parts the
// sections. The separate last heading gives the note an end that can be recognised in the picture.
QString longNoteSummary()
{
    // The text begins with its own blank line, so it can be put straight behind "## Part 1". Both
    // names are filled in by one arg call, so a name containing a percent sign and a digit would
    // not be replaced again.
    const QString paragraph = u"\n\nThe harbour group wants the offer by Friday noon, the photographer is booked for the pricing "
                              "page and the report still waits for the quarter's numbers. %1 holds the Thursday slot, so "
                              "the call with %2 moves into the afternoon too."_s.arg(World::firstContact, World::secondContact);
    QStringList sections;
    for (int i = 1; i <= 9; ++i)
        sections.append(u"## Part "_s + QString::number(i) + paragraph);
    return sections.join(u"\n\n"_s) + u"\n\n## The last line\n\nThe last line of the note."_s;
}

namespace {

// Builds a note whose four actions are all settled, three done and one undone, and checks the pill
// first and its popover second. Nothing is proposed, so there should be no dot and no card.
QCoro::Task<> answeredPill(World &world, QQuickWindow *window, TuvoActionsDemoLog &log, Clock &clock)
{
    log.line(u"14c. Every pill state (waiting, didn't work and the popover are above)"_s);
    const JournalEntry note = fixtureNote(world.owner, u"Friday wrap-up"_s,
                                          u"The invoice went out, the report moves to Friday, and add the venue call to my list."_s,
                                          u"## Wrap-up\n\n- Invoice sent\n- Report on Friday\n- Call the venue"_s, clock.now());
    FixturePage made = makeFixturePage(world, note, world.owner, world.owner, clock);
    // A reference into the fixture, which must outlive it; the fixture stays in this coroutine's
    // frame until the end.
    DemoTuvoActionsBackend &rows = *made.backend;
    rows.addRow(u"task.complete"_s, u"done"_s, world.invoice.id, world.invoice.title, u"the invoice went out"_s);
    rows.addRow(u"task.reschedule"_s, u"done"_s, world.report.id, world.report.title, u"the report moves to Friday"_s,
                {.detail = u"Friday"_s});
    rows.addRow(u"task.create"_s, u"done"_s, QUuid::createUuid(), u"Call the venue"_s, u"add the venue call to my list"_s);
    // The undone row serves two checks: it brings the pill's count to 4, and it is the line that
    // must be struck out in the popover.
    rows.addRow(u"task.complete"_s, u"undone"_s, world.photographer.id, world.photographer.title, u"I booked the photographer"_s);
    QPointer<MacEntryActionsModel> model = made.actions;
    showPage(made.page, window);
    co_await waitUntil(clock, 8, [model] { return pillReady(model); });
    co_await waitForLayout(clock, window);
    // Copied, so the check and its message speak of the same drawing even if the pill reports
    // again.
    const std::optional<PillDrawn> pill = lastPill();
    // The order of the tests matters: the pill is tested before its text is read, and pillReady
    // comes before the model is dereferenced, as the model may have gone during the waits.
    const bool answered = pill && pillReady(model) && pill->text == u"✦ 4"_s && !pill->dot && pillAgreesWithSummary(*model);
    log.check(answered, u"everything answered: “"_s + (pill ? pill->text : u"nothing"_s)
                            + u"”, every line counted (the undone one too), no dot"_s);
    snapshotWindow(window, u"entry-actions-pill-answered"_s, log);
    const bool opened = co_await openPopover(clock, model, window);
    // Stays false when nothing was drawn; otherwise a single struck line is enough to set it.
    bool struck = false;
    if (lastDrawn())
        for (const MacActionsStripContent::Row &row : lastDrawn()->content.done)
            struck = struck || row.emphasis == TuvoStripState::Row::Emphasis::struck;
    // An empty card title is how the missing "Needs your yes" part is recognised.
    log.check(opened && lastDrawn() && !lastDrawn()->content.cardTitle && struck,
              u"its popover: no Needs your yes, and the undone line struck out"_s);
    co_await clock.sleep(400ms);
    snapshotWithPopover(window, u"entry-actions-pill-answered-popover"_s, log);
    // Closed through the model before the next stage, so the open popover is not carried over into
    // it.
    co_await closePopover(clock, model);
}

// Shows a note much longer than the window, scrolls it to its end and compares the frames of the
// text's end, the pill and the Ask bar. One done and one proposed row give the pill something to
// show.
QCoro::Task<> longNoteAtItsEnd(World &world, QQuickWindow *window, TuvoActionsDemoLog &log, Clock &clock)
{
    const JournalEntry note = fixtureNote(world.owner, u"The long walk back"_s, u"A long note."_s, longNoteSummary(), clock.now());
    FixturePage made = makeFixturePage(world, note, world.owner, world.owner, clock);
    made.backend->addRow(u"task.complete"_s, u"done"_s, world.invoice.id, world.invoice.title, u"the invoice went out"_s);
    made.backend->addRow(u"task.reschedule"_s, u"proposed"_s, world.brief.id, world.brief.title, u"the brief can wait"_s,
                         {.detail = u"Monday"_s});
    QPointer<MacEntryActionsModel> model = made.actions;
    // The hand-off stage before this one used a window of its own, so this one is brought forward
    // again.
    presentInFront(window);
    showPage(made.page, window);
    co_await waitUntil(clock, 8, [model] { return pillReady(model); });
    // The scroll target is worked out once from the content height at that moment; text laid out
    // later would leave the page short of its end.
    co_await clock.sleep(800ms);
    const bool moved = scrollToEnd(window);
    co_await clock.sleep(800ms);
    co_await waitForLayout(clock, window);

    const QHash<QString, QRectF> &frames = EntryPageDemo::FrameReporter::frames();
    const std::optional<QRectF> pill = pillFrame();
    // The keys are tested first because the hash returns an empty rectangle for a missing one,
    // which would pass for a measurement. A note that did not need scrolling fails here too.
    if (!moved || !frames.contains(u"page-bottom"_s) || !pill || !frames.contains(u"composer"_s)) {
        log.check(false, u"the long note scrolled to its end, and the pill and the Ask bar reported their frames"_s);
    } else {
        // A pill without a report is passed on as hidden.
        const LayoutVerdict end = pageEndVerdict(frames.value(u"page-bottom"_s), *pill, !lastPill() || lastPill()->hidden,
                                                 frames.value(u"composer"_s));
        log.check(end.passed, end.text);
    }
    snapshotWindow(window, u"entry-actions-pill-bottom"_s, log);
    // The result is not checked: if the popover stays closed, the picture falls back to the plain
    // window and the log says so.
    co_await openPopover(clock, model, window);
    co_await clock.sleep(400ms);
    snapshotWithPopover(window, u"entry-actions-pill-bottom-popover"_s, log);
    co_await closePopover(clock, model);
}

} // namespace

QCoro::Task<> everyPillState(World &world, QQuickWindow *window, TuvoActionsDemoLog &log, Clock &clock)
{
    // The three stages wait many times, so the window is guarded; if it closes midway, the next
    // stage receives null and not a dangling pointer.
    QPointer<QQuickWindow> guarded = window;
    co_await answeredPill(world, guarded, log, clock);
    co_await handoffPill(log, clock);
    co_await longNoteAtItsEnd(world, guarded, log, clock);
}

} // namespace quorvel::TuvoActionsDemo
