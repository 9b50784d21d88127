// The hand-off demonstration's run, and steps 8 to 10: the coding agent's report under its byline, Undo
// refused for an edited brief and taken after a fresh one, and a note shared with the user read only.
#include "HandoffDemo.h"

#include "DemoEntryDataStore.h"
#include "DemoHandoffBackend.h"
#include "DemoHandoffBriefs.h"
#include "DemoWindowClose.h"
#include "EntryPageDemoChecks.h"
#include "EntryPageDemoWindow.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPictures.h"

#include "ChatDetailViewModel.h"
#include "MacEntryActionsModel.h"

#include "assistant/HandoffReport.h"
#include "editing/EntryActionService.h"
#include "support/Clock.h"
#include "support/UuidText.h"
#include "tasks/TaskStore.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::HandoffDemo {

namespace {

// Used both as the text given to the backend and as the text the tab must have drawn. The bold and
// code marks give the Markdown view something to render.
const QString reportText = u"**Plan approved.** Opened PR #12 for the export: one `.md` per note and `notes.json`."_s;

QCoro::Task<> reportsBack(std::shared_ptr<World> world, TuvoActionsDemoLog &log)
{
    ChatDetailViewModel &page = *world->page;
    // Sets the store's delay to 200 ms and the hand-off's wait for a save to 5000 ms, so a slow
    // save does not get in the way of the steps that follow on this world.
    world->store->delay = 200ms;
    page.handoff().handoffSaveWait = 5000ms;
    page.setTopBanner(std::nullopt);

    log.line(u"8. Your AI reports back"_s);
    log.check(!lastDrawn() || !lastDrawn()->report, u"no report yet: the tab says one will show here"_s);
    const QDateTime reportedAt = world->clock.now();
    world->backend->reportBack(reportText, reportedAt);
    // The report was put into the backend only. Leaving the tab and opening it again makes the
    // page look anew, and the 400 ms between lets the change to Summary take effect first.
    page.setSelectedTab(MacNoteTab::summary());
    co_await world->clock.sleep(400ms);
    page.setSelectedTab(handoffTab());
    const bool shown = co_await waitUntil(world->clock, 4, [] { return drawnReport(reportText); });
    log.check(shown, u"the agent's report shows under Send to, as Markdown"_s);
    // Built from the same text and time as the report, with this computer's time zone and locale,
    // so the expected heading follows the machine's settings. The fixed beginning is checked
    // apart, because a wrong byline used on both sides would still match.
    const QString byline = HandoffReport(reportText, reportedAt)
                               .byline(world->clock.now(), QString::fromUtf8(QTimeZone::systemTimeZoneId()), QLocale());
    const std::optional<Drawn> &drawn = lastDrawn();
    log.check(drawn && drawn->heading == byline && byline.startsWith(u"From your AI \u00b7 "_s),
              u"headed by Core's words (\u201c"_s + byline + u"\u201d), as on the iPhone"_s);
    co_await world->clock.sleep(400ms);
}

// False when there was no hand-off row to undo: the routine ends there.
QCoro::Task<bool> undoInDoneByTuvo(std::shared_ptr<World> world, TuvoActionsDemoLog &log, QString typedG)
{
    ChatDetailViewModel &page = *world->page;
    const DemoEntryDataStore &store = *world->store;
    const DemoHandoffBackend &backend = *world->backend;

    TuvoActionsDemo::snapshotWindow(world->window, u"entry-handoff-4-report"_s, log);
    log.line(u"9. Undo in Done by Tuvo"_s);
    // Step 9 cannot go on without a row or a strip model. It logs a failed check and returns
    // false, and runMiddleSteps then leaves out step 10 as well.
    const std::optional<TuvoAction> row = backend.handoffRow();
    if (!row || !world->model) {
        log.check(false, u"the note has a hand-off row to undo"_s);
        co_return false;
    }
    const QUuid id = row->id;
    // The note holds typedG, which is not what was written for this row, so this first undo must
    // be answered with "changed" and must leave both the brief and the tab alone.
    world->model->undo(id);
    const bool settled = co_await TuvoActionsDemo::waitUntil(world->clock, 5, [world, id] { return world->undoSettled(id); });
    log.check(settled && !backend.undos.isEmpty() && backend.undos.first() == UndoOutcome::changed && world->model
                  && world->model->controller().changedSinceIds().contains(id)
                  && showsHandoffTab(page) && store.entry.handoffBrief == typedG,
              u"a brief changed since Tuvo wrote it stays, and its line says \u201cChanged since.\u201d"_s);

    // Makes a brief that nobody has edited, so that the second undo may remove it. That undo uses
    // the same id, so the row must keep its id when the brief is made again.
    page.extras().generateExtra(ArtifactKind::handoff);
    const bool made = co_await waitUntil(world->clock, 8, [world] { return EntryPageDemo::notMaking(*world->page, ArtifactKind::handoff); });
    // Noted before the second undo. Afterwards the store is empty either way, and the final check
    // could not tell a brief taken back from one that was never made.
    const bool freshBrief = store.entry.handoffBrief.has_value();
    if (world->model)
        world->model->undo(id);
    const bool closed = co_await waitUntil(world->clock, 5, [world] { return world->secondUndoClosedTab(); });
    // `closed` is tested before undos.last(): it holds only once two undos were answered, so the
    // list is not empty when its last entry is read.
    log.check(made && freshBrief && closed && backend.undos.last() == UndoOutcome::undone && !store.entry.handoffBrief
                  && !page.entry().handoffBrief && page.selectedTab() == MacNoteTab::summary(),
              u"Undo takes Tuvo's unchanged brief back, and the tab goes from the page"_s);
    // Longer than the 0.8 s save pause, so a save still waiting on the page would have put the
    // brief back by now.
    co_await world->clock.sleep(1200ms);
    log.check(!store.entry.handoffBrief && !page.entry().handoffBrief, u"and nothing the page held writes it back"_s);
    co_return true;
}

JournalEntry sharedNote(const QDateTime &now)
{
    JournalEntry note;
    note.id = QUuid::createUuid();
    // A freshly made id, so the note belongs to somebody other than the signed-in user, and that
    // is what makes the page read only. The note's own id is set first because the brief is built
    // from it.
    note.userId = lowerText(QUuid::createUuid());
    note.title = u"Pricing page"_s;
    note.timestamp = note.createdAt = note.updatedAt = now;
    note.rawContent = u"Shared by a teammate."_s;
    note.aiSummary = u"## Pricing\n\nThree plans, annual first."_s;
    note.processingStatus = ProcessingStatus::completed;
    note.sourceType = EntrySourceType::voice;
    note.handoffBrief = EntryPageDemo::demoBrief(9, u"Pricing page"_s, note.id);
    return JournalEntry::make(note);
}

QCoro::Task<> sharedWithYou(std::shared_ptr<World> world, TuvoActionsDemoLog &log)
{
    log.line(u"10. A note shared with you"_s);
    // Without an account there is no user for the note to be foreign to, so the read-only checks
    // could not hold. The step logs a plain line and returns without a failed check.
    if (!world->owner) {
        log.line(u"  (skipped: no account is signed in on this computer, so every note reads as yours)"_s);
        co_return;
    }
    Clock &clock = world->clock;
    const JournalEntry note = sharedNote(clock.now());
    auto store = std::make_shared<DemoEntryDataStore>(note, world->owner, clock);
    // The note gets a store and a backend of its own, so the checks at the end count only what
    // this page did. The task store and the notification centre still belong to the world.
    auto backend = std::make_shared<DemoHandoffBackend>(note.id, *store, clock, world->notifications);
    // The shared page stays in the window after the step, over these.
    EntryPageDemo::keep(store);
    EntryPageDemo::keep(backend);
    int madeModels = 0;
    int sameService = 0;
    const std::shared_ptr<ChatDetailViewModel> page = EntryPageDemo::makePageModel(
        *store, EntryPageDemo::makeActionService(*store), madeModels, sameService,
        EntryPageDemo::PageStrip{backend.get(), world->taskStore.get(), &world->notifications}, &clock);
    install(page, world->window);
    co_await clock.sleep(1500ms);

    page->setSelectedTab(handoffTab());
    const bool readOnly = co_await TuvoActionsDemo::waitForReadOnlyBrief(clock, 3);
    const std::optional<Drawn> &drawn = lastDrawn();
    log.check(drawn && readOnly && !drawn->report && !drawn->sendTo, u"the brief reads as text: no editor, no Send to row, no report"_s);
    log.check(!page->extras().isOwnedAndSettled(), u"no \"+\", and no Regenerate or Remove"_s);
    // Bypasses the missing editor and hands the text straight to the draft, so the check below
    // also covers the model refusing a foreign edit. The 1400 ms wait outlasts the save pause.
    page->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"Changed by someone else"_s);
    co_await clock.sleep(1400ms);
    log.check(backend->reviewedCalls == 0 && !anyBriefWrite(*store),
              u"nothing is written, and nothing tells the owner's log it was seen"_s);
    TuvoActionsDemo::snapshotWindow(world->window, u"entry-handoff-5-shared"_s, log);
}

} // namespace

QCoro::Task<> runMiddleSteps(std::shared_ptr<World> world, TuvoActionsDemoLog &log)
{
    // typedG is the brief the note holds once the sending steps end. The undo step needs it to
    // show that a refused undo left that exact text in place.
    const QString typedG = co_await runSendingSteps(world, log);
    co_await reportsBack(world, log);
    if (!co_await undoInDoneByTuvo(world, log, typedG))
        co_return;
    co_await sharedWithYou(world, log);
}

QCoro::Task<> run(Clock &clock)
{
    // Declared outside the try block, so the lines logged before the window was closed are still
    // there for the report.
    TuvoActionsDemoLog log;
    log.line(u"The Hand-off tab on this computer, in memory only ("_s + (isDarkAppearance() ? u"dark"_s : u"light"_s)
             + u" appearance)."_s);
    try {
        // This world carries steps 1 to 10 in a row, starting without a brief. Steps 11 and 12 get
        // only the log and the clock, and build worlds of their own.
        const std::shared_ptr<World> world = co_await makeWorld(0, true, clock);
        log.line(u"A fictional voice note, a stand-in for entry-extras and one for its hand-off row."_s);
        co_await runFirstSteps(world, log);
        co_await runMiddleSteps(world, log);
        co_await runLateBriefStep(log, clock);
        co_await runSnapshotStep(log, clock);
    } catch (const EntryPageDemo::DemoWindowClosed &) {
        log.stopped();
    }
    writeReport(log);
}

} // namespace quorvel::HandoffDemo
