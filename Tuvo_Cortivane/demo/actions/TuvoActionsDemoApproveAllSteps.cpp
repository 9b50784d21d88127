// Steps 10 to 14: Approve all, two answers the phone gave first, a refusal that stands, and a note
// shared with the user, whose page shows no pill.
#include "TuvoActionsDemoPage.h"

#include "DemoTuvoActionsBackend.h"
#include "TuvoActionsDemo.h"
#include "TuvoActionsDemoFixturePage.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPictures.h"
#include "TuvoActionsDemoReporters.h"
#include "TuvoActionsDemoTargets.h"
#include "TuvoActionsDemoWorld.h"

#include "ChatDetailViewModel.h"
#include "MacEntryActionsModel.h"

#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::TuvoActionsDemo {

namespace {

// No drawing counts as no error, so callers that need a drawing have to ask for it separately.
bool drawnWithoutError()
{
    return !lastDrawn() || !lastDrawn()->error;
}

// Works on the two items newAddArrives left waiting; with any other number the check on the size
// of the list fails.
QCoro::Task<> approveAll(World &world, MacEntryActionsModel &model, TuvoActionsDemoLog &log, Clock &clock)
{
    DemoTuvoActionsBackend &backend = world.backend();
    TuvoStripController &controller = model.controller();
    log.line(u"10. Approve all"_s);
    const qsizetype linesBefore = lastDrawn() ? lastDrawn()->content.done.size() : 0;
    // The ids are collected before the click, since the card is gone once they are answered. With
    // no card the list stays empty, and the wait below could then hold without a single approval,
    // which is why the check also asks for exactly two.
    QList<QUuid> waiting;
    if (const std::optional<TuvoStripState::Card> &card = controller.state().card)
        for (const TuvoStripState::Item &item : card->items)
            waiting.append(item.id);
    // Earlier approvals stay in the backend's list, so the new ones are compared as an addition to
    // it. With [ask1] before and items A and B waiting, the list must become [ask1, A, B]: a
    // missing, repeated or reordered request fails.
    const QList<QUuid> approvedBefore = backend.approved;
    log.check(co_await click(clock, u"tuvo.approveAll"_s), u"clicked Approve all"_s);
    // The app approves each item the card shows, never the note-wide verb that would take unseen ones too.
    const bool answered = co_await waitUntil(clock, 6, [&backend, &controller, approvedBefore, waiting] {
        return backend.approved == approvedBefore + waiting && !controller.isApprovingAll() && noWaitingCard();
    });
    log.check(answered && waiting.size() == 2 && backend.approvedAll == 0,
              u"Approve all asked once for each waiting item, and Needs your yes is gone"_s);
    log.check(lastDrawn() && lastDrawn()->content.done.size() == linesBefore + 2, u"both are listed as done"_s);
    co_await clock.sleep(500ms);
}

// Answers two items in the backend first and then lets the page answer them again. Each late
// answer adds one conflict, so the counter must stand at one more than before after the Approve
// and at two more after the Skip. Neither may leave an error, because the outcome is the one the
// user asked for.
QCoro::Task<> phoneAnsweredFirst(World &world, PageSession &session, TuvoActionsDemoLog &log, Clock &clock)
{
    MacEntryActionsModel &model = *session.actions;
    TuvoStripController &controller = model.controller();
    DemoTuvoActionsBackend &backend = world.backend();
    snapshotWithPopover(session.window, u"entry-actions-approve-all"_s, log);
    log.line(u"11. The iPhone answered first"_s);
    const QUuid moved = backend.addRow(u"task.reschedule"_s, u"proposed"_s, world.report.id, world.report.title,
                                       u"the report can go to next week"_s, {.detail = u"next week"_s, .origin = u"add"_s});
    const QUuid sent = backend.addRow(u"task.complete"_s, u"proposed"_s, world.deck.id, world.deck.title,
                                      u"the deck went out"_s, {.origin = u"add"_s});
    postActionsChanged(world.entry.id);
    log.check(co_await waitUntil(clock, 4, [] { return drawnWaiting(2); }), u"the popover shows both as waiting"_s);

    // As the phone would, behind the page's back.
    backend.setStatus(moved, u"done"_s);
    backend.setStatus(sent, u"skipped"_s);
    const qint64 conflictsBefore = backend.conflicts;
    // No signal is posted after the two status changes, so the popover still draws both items as
    // waiting and there is a button to click. The result of the click is not logged; the conflict
    // count below shows whether it arrived.
    co_await click(clock, targetKey(u"tuvo.approve."_s, moved));
    // drawnLine() searches only the done lines, so finding the item there shows that the page read
    // the list again after the conflict and didn't just drop the item.
    const bool approvedAgain = co_await waitUntil(clock, 6, [&backend, &controller, conflictsBefore, moved] {
        return backend.conflicts == conflictsBefore + 1 && !controller.busyIds().contains(moved) && lastDrawn()
            && drawnLine(moved);
    });
    log.check(approvedAgain && !model.errorText() && drawnWithoutError(),
              u"Approve on one the iPhone already approved: a 409, read again, shown done, nothing said"_s);
    // Goes to the model directly: the reload after the first conflict may already have taken this
    // item, with its Skip button, off the card.
    model.skip(sent);
    const bool skippedAgain = co_await waitUntil(clock, 6, [&backend, &controller, conflictsBefore, sent] {
        return backend.conflicts == conflictsBefore + 2 && !controller.busyIds().contains(sent) && noWaitingCard();
    });
    log.check(skippedAgain && !model.errorText() && drawnWithoutError(),
              u"Skip on one the iPhone already skipped: the same, and Needs your yes is gone"_s);
    co_await clock.sleep(500ms);
}

// The counterpart of phoneAnsweredFirst. There the item had been answered elsewhere and the
// conflict passed without a word; here the item is still waiting after the conflict, so the user
// has to be told.
QCoro::Task<> refusalStands(World &world, PageSession &session, TuvoActionsDemoLog &log, Clock &clock)
{
    MacEntryActionsModel &model = *session.actions;
    TuvoStripController &controller = model.controller();
    DemoTuvoActionsBackend &backend = world.backend();
    snapshotWithPopover(session.window, u"entry-actions-race"_s, log);
    log.line(u"12. A refusal that stands"_s);
    const QUuid finished = backend.addRow(u"task.complete"_s, u"proposed"_s, world.report.id, world.report.title,
                                          u"the report is finished"_s, {.origin = u"add"_s});
    postActionsChanged(world.entry.id);
    co_await waitUntil(clock, 4, [] { return drawnWaiting(1); });
    // Set only once the new item has been drawn and right before the click, so that the approval
    // is the request that meets it. The row itself stays proposed, which is why one item must
    // still be waiting at the end.
    backend.failNextWith = std::make_exception_ptr(TuvoActionsError::conflict());
    co_await click(clock, targetKey(u"tuvo.approve."_s, finished));
    const bool said = co_await waitUntil(clock, 6, [&model, &controller, finished] {
        return model.errorText() && !controller.busyIds().contains(finished);
    });
    const QString expected = TuvoStripController::failureMessage(std::make_exception_ptr(TuvoActionsError::conflict()),
                                                                 TuvoStripController::Verb::approve);
    log.check(said && model.errorText() == expected && drawnWaiting(1),
              u"a 409 while the item still waits: one line says what happened"_s);
    // Cleared so that the message doesn't stay in the popover for what follows.
    model.setErrorText(std::nullopt);
}

// Tests the owner rule twice: on a model alone, which must not read at all, and on a whole page
// whose actions are filled in on purpose. The second half needs a signed-in account and is
// otherwise skipped with a line in the log.
QCoro::Task<> sharedNote(World &world, PageSession &session, TuvoActionsDemoLog &log, Clock &clock)
{
    DemoTuvoActionsBackend &backend = world.backend();
    log.line(u"14. A note shared with you"_s);
    // A model of someone else's note: the page's owner gate is the model's own.
    auto bystander = std::make_shared<MacEntryActionsModel>(
        world.entry.id, MacEntryActionsModel::Collaborators{&backend, &world.taskStore(), &NotificationCenter::shared(), &clock});
    // The session takes a share in the model, so it lives on after this coroutine returns.
    session.kept.push_back(bystander);
    const qint64 loadsBefore = backend.loads;
    // Has to come before reloadIfOwner(), which decides by it whether to read.
    bystander->setIsOwner(false);
    co_await bystander->reloadIfOwner();
    co_await clock.sleep(700ms);
    log.check(backend.loads == loadsBefore && bystander->actions().isEmpty(), u"reads nothing and shows nothing"_s);

    const std::optional<BackendUser> &user = SupabaseService::shared().currentUser();
    // With no user, or with an id that isn't a valid UUID, this is the null id, and both cases
    // take the branch that skips the page.
    const QUuid signedIn = user ? QUuid::fromString(user->id) : QUuid();
    if (signedIn.isNull()) {
        log.line(u"  (skipped the page: no account is signed in on this computer, so every note reads as yours)"_s);
        co_return;
    }
    const QUuid teammate = QUuid::createUuid();
    const JournalEntry note = fixtureNote(teammate, u"Pricing page"_s, u"Shared by a teammate."_s,
                                          u"## Pricing\n\nThree plans, annual first."_s, clock.now());
    // The note belongs to the teammate while the page's store reports the signed-in user. That
    // difference is what makes isOwner() false on this page.
    FixturePage shared = makeFixturePage(world, note, QUuid::createUuid(), signedIn, clock);
    shared.backend->addRow(u"task.complete"_s, u"done"_s, world.report.id, world.report.title, u"the report is done"_s);
    shared.backend->addRow(u"task.reschedule"_s, u"proposed"_s, world.standCall.id, world.standCall.title,
                           World::firstContact + u" can wait until Monday"_s, {.detail = u"Monday"_s});
    // Called on the controller and not through reloadIfOwner(), which would read nothing for a
    // note of someone else. The strip must hold something here, or a missing pill would prove
    // nothing about ownership.
    co_await shared.actions->controller().reload();
    session.kept.push_back(shared.page);
    showPage(shared.page, session.window);
    // The check expects a pill not to appear, so there is no event to wait for, only time in which
    // it could have been drawn.
    co_await clock.sleep(1500ms);
    log.check(!shared.page->isOwner() && !shared.actions->controller().state().isEmpty() && !lastPill() && !pillFrame(),
              u"a note shared with you shows no pill, though its actions are not empty"_s);
    snapshotWindow(session.window, u"entry-actions-pill-shared"_s, log);
}

} // namespace

// Runs after answerSteps, whose last two proposals approveAll needs. Each step leaves the card as
// the next one expects it: phoneAnsweredFirst starts and ends with nothing waiting, so
// refusalStands can count a single item. sharedNote comes last because it puts another page into
// the session's window.
QCoro::Task<> approveAllToSharedSteps(World &world, PageSession &session, TuvoActionsDemoLog &log, Clock &clock)
{
    if (!session.actions)
        co_return;
    co_await approveAll(world, *session.actions, log, clock);
    co_await phoneAnsweredFirst(world, session, log, clock);
    co_await refusalStands(world, session, log, clock);
    co_await sharedNote(world, session, log, clock);
}

} // namespace quorvel::TuvoActionsDemo
