// Steps 1 to 5 of the hand-off demonstration: the brief made from "+", typed into with the save pause and
// refused over the length limit, regenerated right after more typing, removed, and a first try offline.
#include "HandoffDemo.h"

#include "DemoEntryDataStore.h"
#include "DemoHandoffBackend.h"
#include "DemoHandoffBriefs.h"
#include "DemoTuvoActionsBackend.h"
#include "EntryPageDemoChecks.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPictures.h"

#include "ChatDetailViewModel.h"
#include "MacEntryActionsModel.h"

#include "assistant/HandoffBriefLimit.h"
#include "editing/EntryActionService.h"
#include "editing/EntryArtifacts.h"
#include "support/Clock.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::HandoffDemo {

namespace {

// A null model counts as "no row", so a waiting predicate can call this after the strip has gone.
// Both tests must hold on the same action: a hand-off row with the status skipped, as Remove
// leaves it, does not count.
bool stripHoldsDoneHandoff(const MacEntryActionsModel *model)
{
    if (!model)
        return false;
    for (const TuvoAction &action : model->actions())
        if (action.kind == TuvoActionKind::handoffAI && action.status == TuvoActionStatus::done)
            return true;
    return false;
}

// An exception_ptr cannot be read directly, so the error is thrown again and caught by type. It
// must hold an exception. One that does not derive from std::exception falls through the second
// catch and gives an empty text.
QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &known) {
        return EntryArtifacts::errorMessage(known);
    } catch (...) {
    }
    return {};
}

// Parameters by value: the world is held while the routine waits.
QCoro::Task<bool> waitUntilMade(std::shared_ptr<World> world, double seconds)
{
    // The lambda keeps its own reference to the world, so the page it reads stays alive for as
    // long as the predicate does. The result is false when the brief is still being made after
    // `seconds`, which callers fold into their check.
    co_return co_await waitUntil(world->clock, seconds, [world] { return EntryPageDemo::notMaking(*world->page, ArtifactKind::handoff); });
}

// Runs first because it needs a note without a brief: the checks for one single call and for no
// write by the app hold only on an untouched world. The references below stay valid across the
// waits because `world` is held by value in the coroutine.
QCoro::Task<> makeBrief(std::shared_ptr<World> world, TuvoActionsDemoLog &log)
{
    ChatDetailViewModel &page = *world->page;
    const DemoEntryDataStore &store = *world->store;
    // The expected text is built from the same take, title and note id as the brief service is
    // expected to use, so the comparisons below cover the whole string and not just a part of it.
    const QString brief1 = EntryPageDemo::demoBrief(1, u"Notes export"_s, store.entry.id);

    install(world->page, world->window);
    co_await world->clock.sleep(2500ms);
    // Compares addresses, not contents: the page must hold this world's own strip model and
    // backend, and must not hold the shared action service. It comes before the first
    // generateExtra, so nothing is made until this has been logged.
    log.check(&page.actions() != &EntryActionService::shared() && &page.tuvoActions() == world->model.data()
                  && world->model && &world->model->backend() == world->backend.get(),
              u"the page's extras and its Tuvo Actions are the demo's own, in memory"_s);
    log.line(u"1. \"+\" \u2192 Hand off"_s);
    log.check(page.extras().isOwnedAndSettled() && page.extras().availableExtras().contains(ArtifactKind::handoff),
              u"\"+\" offers Hand off on the owner's own voice note"_s);
    page.extras().generateExtra(ArtifactKind::handoff);
    // There is no wait between generateExtra and this check, so it sees only what the call set
    // before returning: the kind in flight, the tab selected and the tab in the strip.
    log.check(page.extrasInFlight().contains(ArtifactKind::handoff) && page.selectedTab() == handoffTab()
                  && showsHandoffTab(page),
              u"the Hand-off tab shows at once, selected, with its status line"_s);
    const bool made = co_await waitUntilMade(world, 8);
    log.check(made && store.entry.handoffBrief == brief1 && page.entry().handoffBrief == brief1,
              u"handoff_brief holds the brief entry-extras wrote, and the page shows it"_s);
    // Looks for the raw heading followed by a raw "- [ ] " line. A brief turned into plain or rich
    // text on its way to the draft would lose those characters and fail here.
    log.check(page.extraDrafts().artifactText(ArtifactKind::handoff).contains(u"## Acceptance criteria\n- [ ] "_s),
              u"kept as Markdown, checklist and all: a prompt for an agent, not a post"_s);
    const QList<DemoHandoffBriefs::Call> &calls = world->briefs->calls;
    log.check(calls.size() == 1 && calls.first().entryId == store.entry.id && !calls.first().regenerate,
              u"entry-extras was asked once, for this note, regenerate false"_s);
    // The page got its brief by reading what the service stored. A recorded write at this point
    // would mean that the page had saved the same text a second time.
    log.check(!anyBriefWrite(store), u"the app wrote no handoff_brief itself: the server saved it"_s);
    log.check(page.sheets().pageToast() && page.sheets().pageToast()->text == u"Brief ready for your AI"_s && !page.sheets().topBanner(),
              u"toast \u201cBrief ready for your AI\u201d, no error line"_s);
    // The QPointer is copied into the predicate and turns null if the model is destroyed during
    // the wait. stripHoldsDoneHandoff then answers false, and the wait goes on without touching a
    // dead object.
    const QPointer<MacEntryActionsModel> model = world->model;
    const bool holdsRow = co_await waitUntil(world->clock, 4, [model] { return stripHoldsDoneHandoff(model); });
    log.check(holdsRow, u"Done by Tuvo read the note again and holds its hand-off row"_s);
    co_await world->clock.sleep(500ms);
    TuvoActionsDemo::snapshotWindow(world->window, u"entry-handoff-1-made"_s, log);
}

QCoro::Task<> typeIntoBrief(std::shared_ptr<World> world, TuvoActionsDemoLog &log, QString typedA)
{
    ChatDetailViewModel &page = *world->page;
    const DemoEntryDataStore &store = *world->store;

    log.line(u"2. Typing into the brief"_s);
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, typedA);
    // Twice the 0.8 s save pause (1600 ms against 800 ms), which leaves room for the store's
    // answer before the saved text is compared.
    co_await world->clock.sleep(1600ms);
    log.check(store.entry.handoffBrief == typedA && page.entry().handoffBrief == typedA,
              u"the typed text is saved to handoff_brief after the 0.8 s pause"_s);
    log.check(lastDrawn() && lastDrawn()->editable, u"the owner gets the editor"_s);
    // The window is a QPointer and may be null. plainTextViews then gets no item and returns an
    // empty list, so `editor` is null and the check fails in the log instead of crashing.
    const QList<QQuickItem *> editors = plainTextViews(world->window ? world->window->contentItem() : nullptr);
    QQuickItem *editor = editors.isEmpty() ? nullptr : editors.first();
    log.check(editor && editor->property("text").toString() == typedA
                  && EntryPageDemo::accessibleName(editor) == u"Hand-off brief"_s,
              u"the editor shows the typed text, labelled \u201cHand-off brief\u201d"_s);
    log.check(!page.sheets().topBanner(), u"no error line"_s);
    TuvoActionsDemo::snapshotWindow(world->window, u"entry-handoff-2-typed"_s, log);

    // Counted before the over-long text goes in, because typing typedA has already written once.
    // An equal count afterwards shows that the refused text added no write, which the store's
    // unchanged brief alone would not prove.
    const qsizetype writes = world->briefWriteCount();
    // One character over the limit, the smallest length that must be refused. With a maximum of n,
    // the draft is n + 1 times "x".
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, QString(HandoffBriefLimit::maxCharacters + 1, u'x'));
    co_await world->clock.sleep(1600ms);
    log.check(page.sheets().topBanner() == HandoffBriefLimit::message && world->briefWriteCount() == writes
                  && store.entry.handoffBrief == typedA,
              u"an over-long brief is refused with its own line, and nothing is written"_s);
    // Adds a line to typedA so that it differs from what the store already holds. Saving typedA
    // again would match the store even if no new save had happened after the refusal.
    const QString typedB = typedA + u"\nTrimmed."_s;
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, typedB);
    co_await world->clock.sleep(1600ms);
    log.check(!page.sheets().topBanner() && store.entry.handoffBrief == typedB, u"back under the limit it saves, and the line goes"_s);
}

// Covers a race between the save pause and a new brief: typedC is still waiting to be saved when
// the regeneration starts, and must be dropped rather than written over the result.
QCoro::Task<> regenerateAfterTyping(std::shared_ptr<World> world, TuvoActionsDemoLog &log, QString typedA)
{
    ChatDetailViewModel &page = *world->page;
    const DemoEntryDataStore &store = *world->store;
    const QString brief2 = EntryPageDemo::demoBrief(2, u"Notes export"_s, store.entry.id);
    // The last line serves as a marker: briefWriteContains looks for exactly these words at the
    // end of the step, so both places must keep the same wording.
    const QString typedC = typedA + u"\nTyped just before Regenerate."_s;

    log.line(u"3. \u2026 \u2192 Regenerate Hand-off, right after more typing"_s);
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, typedC);
    page.extras().requestRegenerate(ArtifactKind::handoff);
    // Nothing is awaited between the draft update, requestRegenerate and this check, so the 0.8 s
    // pause cannot have ended yet. requestRegenerate only sets the question here; the brief is not
    // in flight until generateExtra is called.
    log.check(page.extras().extraToConfirm() == ChatDetailExtraConfirmation::regenerate(ArtifactKind::handoff)
                  && !page.extrasInFlight().contains(ArtifactKind::handoff),
              u"it asks first (the brief has text), and nothing is made yet"_s);
    co_await world->clock.sleep(600ms);
    const QStringList texts = sheetTexts(world->window);
    log.check(texts.contains(u"Regenerate the hand-off brief?"_s) && texts.contains(u"Your edits to this brief will be replaced."_s),
              u"it reads \u201cRegenerate the hand-off brief?\u201d / \u201cYour edits to this brief will be replaced.\u201d"_s);
    // Clearing the question closes the alert, and generateExtra then starts the work directly. The
    // edit from above is still unsaved unless its pause ran out while the alert was read.
    page.extras().setExtraToConfirm(std::nullopt);
    page.extras().generateExtra(ArtifactKind::handoff);
    const bool made = co_await waitUntilMade(world, 8);
    // The draft count must be zero as well. A leftover draft would mean that the page still held
    // typed text of its own beside the new brief.
    log.check(made && store.entry.handoffBrief == brief2 && page.extraDrafts().artifactText(ArtifactKind::handoff) == brief2
                  && page.extraDrafts().artifactDrafts().count(ArtifactKind::handoff) == 0,
              u"the new brief replaces the typed text, in the note and on the page"_s);
    const QList<DemoHandoffBriefs::Call> &calls = world->briefs->calls;
    log.check(calls.size() == 2 && calls.at(1).regenerate, u"entry-extras was asked again, regenerate true"_s);
    // Waits past the 0.8 s pause once more, so a save still pending for typedC would have gone out
    // by now. The search through the writes also catches one that landed earlier and was then
    // overwritten by the new brief.
    co_await world->clock.sleep(1500ms);
    log.check(store.entry.handoffBrief == brief2 && !briefWriteContains(u"Typed just before Regenerate."_s, store),
              u"the text typed just before the Regenerate never reaches the note"_s);
}

QCoro::Task<> removeBrief(std::shared_ptr<World> world, TuvoActionsDemoLog &log)
{
    ChatDetailViewModel &page = *world->page;
    const DemoEntryDataStore &store = *world->store;

    log.line(u"4. \u2026 \u2192 Remove Hand-off"_s);
    // Taken before the removal, since stripShowsRemovedHandoff wants more reads than this number.
    // With 4 loads noted here, only a fifth one counts as the strip having read the note again.
    const qint64 loads = world->backend->loads;
    page.extras().setExtraToConfirm(ChatDetailExtraConfirmation::remove(ArtifactKind::handoff));
    co_await world->clock.sleep(500ms);
    log.check(sheetTexts(world->window).contains(u"Remove the hand-off brief?"_s),
              u"Remove asks first (\u201cRemove the hand-off brief?\u201d)"_s);
    page.extras().setExtraToConfirm(std::nullopt);
    page.extras().removeExtra(ArtifactKind::handoff);
    // Checked with no wait after removeExtra: the page drops the brief and the tab before the
    // server has answered. The toast and the cleared column are waited for separately below.
    log.check(!page.entry().handoffBrief && !showsHandoffTab(page)
                  && page.selectedTab() == MacNoteTab::summary(),
              u"the tab goes at once, and the page is back on Summary"_s);
    const std::shared_ptr<ChatDetailViewModel> shown = world->page;
    const bool toast = co_await waitUntil(world->clock, 4, [shown] { return showsRemovedToast(*shown); });
    // Comparing the entire list shows that the provider was asked exactly once, and for this note.
    // A second removal or another id would make the lists differ.
    log.check(toast && !store.entry.handoffBrief && world->briefs->removed == QList<QUuid>{store.entry.id},
              u"handoff_brief is cleared through Core's provider (removeBrief), toast \u201cHand-off removed\u201d"_s);
    const bool skipped = co_await waitUntil(world->clock, 3, [world, loads] { return world->stripShowsRemovedHandoff(loads); });
    log.check(skipped, u"Done by Tuvo reads the note again (the server's trigger skipped its hand-off row)"_s);
    log.check(page.extras().availableExtras().contains(ArtifactKind::handoff), u"\"+\" offers Hand off again"_s);
}

QCoro::Task<> makeOffline(std::shared_ptr<World> world, TuvoActionsDemoLog &log)
{
    ChatDetailViewModel &page = *world->page;
    const DemoEntryDataStore &store = *world->store;

    log.line(u"5. \"+\" \u2192 Hand off, offline"_s);
    // The same exception is given to the service and used to build the expected line, so the check
    // compares the page's wording with the real error text and not with a copy typed here.
    const std::exception_ptr offline = DemoTuvoActionsBackend::offline();
    world->briefs->failure = offline;
    page.extras().generateExtra(ArtifactKind::handoff);
    const bool made = co_await waitUntilMade(world, 6);
    log.check(made && page.sheets().topBanner() == u"Couldn't make the hand-off brief. "_s + failureText(offline)
                  && !showsHandoffTab(page) && page.selectedTab() == MacNoteTab::summary()
                  && !store.entry.handoffBrief,
              u"a first try that fails leaves no tab, and the error line says why"_s);
    // The world is shared with the steps that follow. A failure left in place would also fail the
    // brief made in step 9, and the banner would stay on the page.
    world->briefs->failure = nullptr;
    page.setTopBanner(std::nullopt);
}

} // namespace

// The order is fixed, since each step starts from what the one before left in the note: step 2
// types over the brief made in step 1, step 3 expects the service's second call, step 4 removes
// that result, and step 5 needs a note without a brief.
QCoro::Task<> runFirstSteps(std::shared_ptr<World> world, TuvoActionsDemoLog &log)
{
    // Take 1 with one more line, so it differs from the text the service wrote. The store can hold
    // it only if the typed draft was really saved.
    const QString typedA
        = EntryPageDemo::demoBrief(1, u"Notes export"_s, world->store->entry.id) + u"\nKeep the JSON in one file."_s;
    co_await makeBrief(world, log);
    co_await typeIntoBrief(world, log, typedA);
    co_await regenerateAfterTyping(world, log, typedA);
    co_await removeBrief(world, log);
    co_await makeOffline(world, log);
}

} // namespace quorvel::HandoffDemo
