// Steps 11 and 12 of the hand-off demonstration, each on a world of its own: a brief the server wrote
// after the page opened, read once and kept through an echo and a reload while Remove is on the wire; and
// a headless snapshot run that tells the server nothing about the brief being seen.
#include "HandoffDemo.h"

#include "DemoEntryDataStore.h"
#include "DemoHandoffBackend.h"
#include "DemoHandoffBriefs.h"
#include "EntryPageDemoChecks.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPictures.h"

#include "ChatDetailViewModel.h"
#include "MacEntryActionsModel.h"

#include "assistant/TuvoActionsSignal.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"

#include <QtCore/QObject>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::HandoffDemo {

namespace {

// The tab's look as the tab makes it when it is shown to the owner.
void lookAsTheTabDoes(ChatDetailViewModel &page, MacEntryActionsModel *model)
{
    // Someone else's note sends nothing: neither the rows are reloaded nor is the review
    // requested. The strip has an ownership test of its own, so a page may request the review
    // while its strip skips the reload.
    if (!page.isOwner())
        return;
    if (model && model->isOwner())
        model->controller().scheduleReload();
    page.handoff().requestHandoffReview(false);
}

} // namespace

QCoro::Task<> runLateBriefStep(TuvoActionsDemoLog &log, Clock &clock)
{
    log.line(u"11. A brief written after the page opened"_s);
    const std::shared_ptr<World> world = co_await makeWorld(0, true, clock);
    ChatDetailViewModel &page = *world->page;
    DemoEntryDataStore &store = *world->store;
    const auto probe = std::make_shared<LateBriefProbe>();
    // The hook goes in before the page is installed, so reads made while the page opens are
    // counted too. The check for zero reads below depends on this order.
    installLateBriefHook(probe, world);
    // The observer's context object. It lives in the coroutine's frame, so it stays valid through
    // the waits, and the observer is removed at the end, before this object goes.
    QObject listening;
    const NotificationCenter::ObserverId observer = world->notifications.addObserver(
        u"JournalEntriesRefreshed"_s, &listening, [probe](const Notification &) { ++probe->refreshes; });
    install(world->page, world->window);
    co_await clock.sleep(2500ms);
    log.check(!page.entry().handoffBrief && !showsHandoffTab(page) && probe->reads == 0,
              u"the page opened with no brief and no Hand-off tab, and read nothing"_s);

    // The server writes the brief and its done row, and says so; the page is told nothing directly.
    const QString lateBrief = EntryPageDemo::demoBrief(11, u"Notes export"_s, store.entry.id);
    // Sets the store's note directly instead of saving through the store, so no write is recorded
    // and anyBriefWrite can still show that the app wrote nothing.
    store.entry.handoffBrief = lateBrief;
    store.entry.updatedAt = clock.now();
    // The brief and its done row must both be in place before the change is posted. A strip that
    // reloaded on an earlier signal would find no hand-off row, and the page would have no reason
    // to read the brief.
    world->backend->briefWritten(lateBrief, u"Notes export"_s);
    TuvoActionsSignal::postChanged(world->notifications, store.entry.id);
    const QString arrived = u"a done hand-off row arrived: the Hand-off tab appears, with the brief the server holds"_s;
    if (co_await waitUntil(clock, 6, [world] { return showsHandoffTab(*world->page); }))
        log.check(page.entry().handoffBrief == lateBrief && page.extraDrafts().artifactText(ArtifactKind::handoff) == lateBrief, arrived);
    else
        log.check(false, arrived);
    co_await clock.sleep(1200ms);
    // The read count must be exactly one: the pause before this gives a repeated read time to
    // show. The refresh count only needs to be at least one, since the list may be told more than
    // once.
    log.check(probe->reads == 1 && probe->refreshes >= 1 && !anyBriefWrite(store),
              u"handoff_brief was read once, the list was told, and the app wrote nothing"_s);

    // A copy of the page's own note with only the brief taken out, which stands for a row fetched
    // earlier. Everything else matches, so the missing brief is the one thing the page has to
    // judge.
    JournalEntry echo = page.entry();
    echo.handoffBrief.reset();
    page.serverCopies().adoptServerEntry(echo);
    co_await clock.sleep(300ms);
    const AutosaveField<QString> *autosave = page.extraDrafts().artifactAutosave(ArtifactKind::handoff);
    // saved() must still be the late brief and no draft may exist. Otherwise the autosave would
    // take the difference between the page and the row for an edit and could write it.
    log.check(page.entry().handoffBrief == lateBrief && showsHandoffTab(page) && autosave && autosave->saved() == lateBrief
                  && page.extraDrafts().artifactDrafts().count(ArtifactKind::handoff) == 0,
              u"a list row read before the brief existed leaves the tab and the brief: an echo, not an edit"_s);

    // Slows the service to 3 s so that the reload falls inside the removal. The check after 900 ms
    // runs with about 2.1 s still to go, and the 6 s wait further down covers the rest.
    world->briefs->delay = 3s;
    page.extras().removeExtra(ArtifactKind::handoff);
    if (world->model && world->model->isOwner())
        world->model->controller().scheduleReload();
    co_await clock.sleep(900ms);
    log.check(!page.entry().handoffBrief && !showsHandoffTab(page) && probe->reads == 1,
              u"a reload of the rows while a Remove is on the wire does not bring the brief back"_s);
    const bool removed = co_await waitUntil(clock, 6, [world] { return world->briefRemovedWithToast(*world->page); });
    log.check(removed && !page.entry().handoffBrief && probe->reads == 1, u"the Remove lands, and the page never read the column again"_s);
    world->notifications.removeObserver(observer);
}

QCoro::Task<> runSnapshotStep(TuvoActionsDemoLog &log, Clock &clock)
{
    log.line(u"12. A headless snapshot opens the tab and tells the server nothing"_s);
    const QStringList noted = ChatDetailHandoff::launchArguments();
    // Set before the world and the page are built, so the flag is there from the page's first
    // look. The list is changed through a static accessor and outlives this routine, which is why
    // the earlier arguments are kept in `noted`.
    ChatDetailHandoff::launchArguments() = noted + QStringList{u"--snapshot"_s, u"entry-handoff-snapshot"_s};
    const std::shared_ptr<World> world = co_await makeWorld(12, false, clock);
    ChatDetailViewModel &page = *world->page;
    install(world->page, world->window);
    co_await clock.sleep(2000ms);

    page.setSelectedTab(handoffTab());
    const bool shown = co_await waitUntil(clock, 4, [] { return lastDrawn() && lastDrawn()->editable; });
    co_await clock.sleep(1200ms);
    TuvoActionsDemo::snapshotWindow(world->window, u"entry-handoff-snapshot"_s, log);
    // Asks once more with the forced form, so the check covers both the look made by opening the
    // tab and an explicit request. The page must not have marked the review as requested either.
    page.handoff().requestHandoffReview(true);
    co_await clock.sleep(600ms);
    log.check(shown && world->backend->reviewedCalls == 0 && !world->backend->reviewedFlag() && !page.handoff().handoffReviewRequested(),
              u"the tab opened under --snapshot sends no handoff_reviewed, not even forced"_s);
    ChatDetailHandoff::launchArguments() = noted;

    // The same page, note and tab as before, with only the arguments changed. A review sent now
    // shows that the silence above came from the flag and not from a page that could not send at
    // all.
    lookAsTheTabDoes(page, world->model);
    const bool sent = co_await waitUntil(clock, 3, [world] {
        return world->backend->reviewedCalls == 1 && world->backend->reviewedFlag();
    });
    log.check(sent, u"without the flag the same look is sent: the flag is what held it back"_s);
    ChatDetailHandoff::launchArguments() = noted;
}

} // namespace quorvel::HandoffDemo
