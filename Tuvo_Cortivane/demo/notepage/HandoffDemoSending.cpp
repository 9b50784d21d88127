// Steps 6 to 7c of the hand-off demonstration: the owner's look reported once per page, Copy as prompt,
// Open in Claude Code after the save on the wire, the copy when nothing opens the link, and a brief that
// cannot be saved never opened.
#include "HandoffDemo.h"

#include "DemoEntryDataStore.h"
#include "DemoHandoffBackend.h"
#include "EntryPageDemoChecks.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPictures.h"

#include "ChatDetailViewModel.h"

#include "assistant/HandoffBriefLimit.h"
#include "assistant/HandoffPrompt.h"
#include "support/Clock.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::HandoffDemo {

namespace {

// Compares the toast on show at this moment and is false when there is none, so it has to be asked
// before the toast is replaced or goes away.
bool toastReads(const ChatDetailViewModel &page, const QString &text)
{
    return page.sheets().pageToast() && page.sheets().pageToast()->text == text;
}

// Takes the world by value, so the coroutine's own share keeps the page and the stubs alive across
// its waits. The log is a plain reference and must outlive the task.
QCoro::Task<> seenOnce(std::shared_ptr<World> world, TuvoActionsDemoLog &log)
{
    ChatDetailViewModel &page = *world->page;
    const DemoHandoffBackend &backend = *world->backend;

    log.line(u"6. Looking at the brief tells the server the owner has seen it"_s);
    // Read before the brief is made, so the wait below can ask for exactly one report more: from 0
    // it needs 1, and a count of 2 would not pass.
    const qint64 before = backend.reviewedCalls;
    page.extras().generateExtra(ArtifactKind::handoff);
    const bool made = co_await waitUntil(world->clock, 8, [world] { return EntryPageDemo::notMaking(*world->page, ArtifactKind::handoff); });
    const bool reviewed = co_await waitUntil(world->clock, 3, [world, before] {
        return world->backend->reviewedCalls == before + 1 && world->backend->reviewedFlag();
    });
    log.check(made && reviewed, u"the brief landed on its tab and handoff_reviewed went once: reviewed_by_user is true"_s);
    // Leaves the tab, comes back and then edits the text, since either could set off a second
    // report. The last pause is long enough for the edit to be saved, so a report caused by saving
    // would be counted too.
    page.setSelectedTab(MacNoteTab::summary());
    co_await world->clock.sleep(400ms);
    page.setSelectedTab(handoffTab());
    co_await world->clock.sleep(600ms);
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, page.extraDrafts().artifactText(ArtifactKind::handoff) + u"\nOne more line."_s);
    co_await world->clock.sleep(1600ms);
    log.check(backend.reviewedCalls == before + 1, u"looking again, or typing, asks nothing more: once per page"_s);
}

// Returns the last brief typed here, which the next step extends and expects to find in the store.
QCoro::Task<QString> sendToYourAI(std::shared_ptr<World> world, TuvoActionsDemoLog &log)
{
    ChatDetailViewModel &page = *world->page;
    const QUuid id = world->store->entry.id;
    const QString handoffLine = u"Use the Tuvo hand-off "_s + lowerText(id);

    log.line(u"7. Send to your AI"_s);
    log.check(lastDrawn() && lastDrawn()->sendTo, u"the owner gets the Send to row"_s);
    const QString brief = page.extraDrafts().artifactText(ArtifactKind::handoff);
    page.handoff().copyHandoffPrompt();
    // The copied text is compared with compose() and its ending with wording spelled out in this
    // step, so a change to the closing line inside compose() still fails the check.
    log.check(!world->copied.isEmpty() && world->copied.last() == HandoffPrompt::compose(brief, id)
                  && world->copied.last().endsWith(handoffLine),
              u"Copy as prompt copies the brief and \u201cUse the Tuvo hand-off <id>\u201d, as on the iPhone"_s);
    log.check(toastReads(page, u"Prompt copied"_s), u"toast \u201cPrompt copied\u201d"_s);

    const QString typedE = brief + u"\nTyped just before Open."_s;
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, typedE);
    // Called with no pause after the edit, so the draft has had no time to save by itself. The
    // opening hook records the store's brief at the moment of the link; finding typedE there shows
    // that the save came first.
    page.handoff().openHandoffInClaudeCode();
    // Needs a world in which nothing has been opened yet, because the size is compared with 1 and
    // the link is read with first().
    co_await waitUntil(world->clock, 4, [world] { return world->opened.size() == 1; });
    log.check(world->opened.size() == 1 && world->opened.first().url == HandoffPrompt::openURL(id),
              u"Open in Claude Code opens claude-cli://open?q=Use the Tuvo hand-off <id>, no repo"_s);
    log.check(!world->opened.isEmpty() && world->opened.first().briefOnServer == typedE,
              u"the change typed just before went to the note first: Claude Code reads the brief from Tuvo"_s);
    log.check(toastReads(page, u"Opened in Claude Code"_s), u"toast \u201cOpened in Claude Code\u201d"_s);

    // The opening hook now answers false but still records the URL, so the opened list grows here
    // as well. That is why the later steps count from the current size and not from a fixed
    // number.
    world->opens = false;
    const qsizetype copies = world->copied.size();
    page.handoff().openHandoffInClaudeCode();
    const bool copied = co_await waitUntil(world->clock, 4, [world, copies] { return world->copied.size() == copies + 1; });
    log.check(copied && world->copied.last() == HandoffPrompt::compose(typedE, id)
                  && toastReads(page, u"Couldn't open Claude Code. The prompt is copied instead."_s),
              u"with nothing to open the link, the prompt is copied instead, and it says so"_s);
    world->opens = true;
    co_await world->clock.sleep(400ms);
    TuvoActionsDemo::snapshotWindow(world->window, u"entry-handoff-3-send-to"_s, log);
    co_return typedE;
}

QCoro::Task<QString> openWhileSaving(std::shared_ptr<World> world, TuvoActionsDemoLog &log, QString typedE)
{
    ChatDetailViewModel &page = *world->page;
    DemoEntryDataStore &store = *world->store;

    log.line(u"7b. Open while a save is still on the wire"_s);
    // The save takes 2 s once it starts, so it cannot land sooner than 2000 ms after the typing.
    // Open is pressed at 1100 ms, with the save under way, and the check runs at 1100 + 700 = 1800
    // ms, while the store must still hold typedE.
    store.delay = 2s;
    const QString typedF = typedE + u"\nTyped while the save is slow."_s;
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, typedF);
    co_await world->clock.sleep(1100ms);
    const qsizetype opens = world->opened.size();
    page.handoff().openHandoffInClaudeCode();
    co_await world->clock.sleep(700ms);
    log.check(world->opened.size() == opens && store.entry.handoffBrief == typedE,
              u"Open waits for the save on the wire: no link yet, and the note still holds the older brief"_s);
    // The result is not kept, because the check below repeats the condition and a timeout shows up
    // there as a failure.
    co_await waitUntil(world->clock, 6, [world, opens] { return world->opened.size() == opens + 1; });
    store.delay = 200ms;
    log.check(world->opened.size() == opens + 1 && store.entry.handoffBrief == typedF && world->opened.last().briefOnServer == typedF,
              u"the link opens once the save has landed, and Claude Code reads the new brief"_s);
    co_return typedF;
}

QCoro::Task<QString> neverOpenUnsaved(std::shared_ptr<World> world, TuvoActionsDemoLog &log, QString typedF)
{
    ChatDetailViewModel &page = *world->page;
    DemoEntryDataStore &store = *world->store;

    log.line(u"7c. A brief that cannot be saved is never opened"_s);
    qsizetype opens = world->opened.size();
    // One character over the limit, the shortest text that has to be refused.
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, QString(HandoffBriefLimit::maxCharacters + 1, u'x'));
    page.handoff().openHandoffInClaudeCode();
    const bool refused = co_await waitUntil(world->clock, 3, [world] { return showsBriefLimitBanner(*world->page); });
    // The banner alone does not prove that no link follows, so a late one gets time to appear
    // before the counts are compared.
    co_await world->clock.sleep(400ms);
    log.check(refused && world->opened.size() == opens && store.entry.handoffBrief == typedF,
              u"a brief the note will not take opens nothing, and the page says why in Core's words"_s);

    // Puts back the last text the note accepted and clears the limit banner. Left up, that banner
    // would end the later wait at once, as it accepts any top banner.
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, typedF);
    page.setTopBanner(std::nullopt);
    // Open may wait 1 s while the save needs 4 s. Pressed 1100 ms after the typing, it gives up at
    // about 2100 ms, and the save cannot land before 4000 ms.
    page.handoff().handoffSaveWait = 1000ms;
    store.delay = 4s;
    const QString typedG = typedF + u"\nA save that takes too long."_s;
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, typedG);
    co_await world->clock.sleep(1100ms);
    opens = world->opened.size();
    page.handoff().openHandoffInClaudeCode();
    const QString failed = u"a save that outlasts the wait opens nothing and shows the save error"_s;
    if (!co_await waitUntil(world->clock, 4, [world] { return world->page->sheets().topBanner().has_value(); }))
        log.check(false, failed);
    else
        log.check(world->opened.size() == opens && page.sheets().topBanner()->startsWith(u"Couldn't save the hand-off brief."_s), failed);
    // The slow save is still running after Open has given up. Waiting for it lets the caller get
    // back the text that the store then holds.
    co_await waitUntil(world->clock, 8, [world, typedG] { return world->serverBrief(typedG); });
    co_return typedG;
}

} // namespace

// The order matters: each step hands its last typed brief to the next, which appends to it and
// compares the store with it. The returned text is the one typed last.
QCoro::Task<QString> runSendingSteps(std::shared_ptr<World> world, TuvoActionsDemoLog &log)
{
    co_await seenOnce(world, log);
    const QString typedE = co_await sendToYourAI(world, log);
    const QString typedF = co_await openWhileSaving(world, log, typedE);
    co_return co_await neverOpenUnsaved(world, log, typedF);
}

} // namespace quorvel::HandoffDemo
