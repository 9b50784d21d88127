// Steps 8 to 10 of the extras demonstration and its closing: an audio summary that outlives the page that
// asked for it, one that fails while no page of the note is open, and an e-mail draft that fails on the
// open page.
#include "EntryPageDemoExtras.h"

#include "DemoEntryDataStore.h"
#include "DemoOpenAIChat.h"
#include "DemoTextToSpeech.h"
#include "EntryPageDemoChecks.h"
#include "EntryPageDemoReport.h"

#include "ChatDetailViewModel.h"
#include "MacExtrasInFlight.h"

#include "ai/ElevenLabsTTSError.h"
#include "ai/OpenAIError.h"
#include "support/Clock.h"

namespace quorvel::EntryPageDemo {

namespace {

// Both numbers go into the error that is thrown and into the sentence the banner is checked
// against, so a change here keeps the two in step.
constexpr qint64 tooLongCount = 5120;
constexpr qint64 tooLongLimit = 4000;

const MacNoteTab listenTab = MacNoteTab::artifact(ArtifactKind::listen);

// Needs `world.page` open on a note that already has an audio summary, since the first thing done
// is to remove it. It ends with a second page open and a new summary saved, which the next step
// starts from.
QCoro::Task<> leaveWhileSlow(ExtrasWorld &world)
{
    const DemoEntryDataStore &store = *world.store;
    world.lines.log(QStringLiteral("8. Leaving the page while a slow Listen is made"));
    std::shared_ptr<ChatDetailViewModel> first = world.page;
    first->setSelectedTab(listenTab);
    first->extras().removeExtra(ArtifactKind::listen);
    const bool removedToast = co_await waitForRemovedToast(first, 3.0, world.clock);
    world.tally(!store.entry.audioSummaryURL && !visibleTabs(*first).contains(listenTab),
                QStringLiteral("Listen removed first, so \"+\" would offer it"));
    world.tally(removedToast, QStringLiteral("toast \u201cAudio summary removed\u201d"));

    // Has to be set before the request. The pauses below add up to 600 + 500 + 700 = 1800 ms, so
    // with a 5 s voice call the Listen still has about 3 s to run when the reopened page is looked
    // at.
    world.speech->delay = std::chrono::seconds(5);
    // Taken before the first request, so that the check further down counts from here: one request
    // gives +1, a second one that got through would give +2.
    const qsizetype voiceCallsBefore = world.speech->texts.size();
    first->extras().generateExtra(ArtifactKind::listen);
    co_await world.clock.sleep(Clock::Duration(600));
    // The weak pointer is taken while a strong one still exists. After that the local, the world's
    // pointer and the window all have to let go: a local kept here would hold the page in memory
    // until this coroutine ended, and the page would never count as left.
    world.leftPage = first;
    first.reset();
    world.page.reset();
    world.show(nullptr);
    co_await world.clock.sleep(Clock::Duration(500));
    // Both halves matter. Without a live page, the pending Listen can only be known from the
    // in-flight record, which is asked by note id and not through a page.
    world.tally(!world.inFlight.livePage(world.noteId) && world.inFlight.isMaking(ArtifactKind::listen, world.noteId),
                QStringLiteral("the page is gone and the Listen is still being made"));

    std::shared_ptr<ChatDetailViewModel> reopened = world.makePage();
    world.page = reopened;
    world.show(reopened);
    co_await world.clock.sleep(Clock::Duration(700));
    world.tally(reopened->extras().isMakingExtra(ArtifactKind::listen) && visibleTabs(*reopened).contains(listenTab),
                QStringLiteral("the note opened again shows the Listen tab, pending"));
    world.tally(reopened->selectedTab() == listenTab,
                QStringLiteral("and opens on it, its status line showing, as the page that asked for it did"));
    world.tally(!reopened->extras().availableExtras().contains(ArtifactKind::listen),
                QStringLiteral("\"+\" there does not offer Listen again (no second paid run)"));
    snapshot(QStringLiteral("entry-extras-6-reopened-pending"), world.window, world.lines);
    // Asked while the first request is still pending, so the single voice call counted below is
    // the one made by the page that was left.
    reopened->extras().generateExtra(ArtifactKind::listen);
    world.tally(world.speech->texts.size() == voiceCallsBefore + 1,
                QStringLiteral("asking again from the new page is refused: one voice call"));
    const TabWatch watch = co_await watchTab(ArtifactKind::listen, reopened, 10.0, world.clock);
    // `finished` is false when the watch ran out of time, and the URL must equal the stored one,
    // so a page that merely stopped showing the work as pending does not pass.
    world.tally(watch.finished && reopened->entry().audioSummaryURL && reopened->entry().audioSummaryURL == store.entry.audioSummaryURL,
                QStringLiteral("the Listen lands on the page opened again"));
    world.tally(watch.missing == 0,
                QStringLiteral("its tab never left the strip there (") + QString::number(watch.samples) + QStringLiteral(" samples)"));
    world.tally(world.toastReads(*reopened, QStringLiteral("Audio summary saved")), QStringLiteral("its toast shows there, no error line"));
    co_await world.clock.sleep(Clock::Duration(500));
    // Logged and not tallied: either outcome leaves the pass and fail counts as they are.
    world.lines.log(QStringLiteral("  (the page that was left is ")
                    + (world.leftPage.expired() ? QStringLiteral("released") : QStringLiteral("still in memory"))
                    + QStringLiteral(" once its Listen is done)"));
}

// Starts from the page and the saved summary that the step before left behind, and ends with a new
// page open whose error line is still filled.
QCoro::Task<> failWithNoPageOpen(ExtrasWorld &world)
{
    world.lines.log(QStringLiteral("9. A Listen that fails while no page is open"));
    std::shared_ptr<ChatDetailViewModel> second = world.page;
    second->extras().removeExtra(ArtifactKind::listen);
    // The result is not used; this only gives the removal up to 3 s to show its toast before the
    // voice stub is set up to fail.
    co_await waitForRemovedToast(second, 3.0, world.clock);
    const ElevenLabsTTSError tooLong = ElevenLabsTTSError::textTooLong(tooLongCount, tooLongLimit);
    world.speech->failure = std::make_exception_ptr(tooLong);
    // Longer than the 500 ms pause after the request, so the page is gone roughly 2 s before the
    // failure arrives, and well inside the 6 s wait below.
    world.speech->delay = std::chrono::milliseconds(2500);
    second->extras().generateExtra(ArtifactKind::listen);
    co_await world.clock.sleep(Clock::Duration(500));
    second.reset();
    world.page.reset();
    world.show(nullptr);
    MacExtrasInFlight &inFlight = world.inFlight;
    const QUuid noteId = world.noteId;
    // With no page left to ask, the condition looks at the in-flight record. The note id is copied
    // into it, while the record is held by reference and must outlive the wait.
    const bool ended = co_await waitUntil([&inFlight, noteId] { return appNotMaking(inFlight, noteId); }, 6.0, world.clock);
    // The `arg` calls bind to the second literal only, before the sentences are joined, giving
    // "The summary is 5120 characters, too long for one audio file. The limit is 4000."
    const QString expected = QStringLiteral("Couldn't make the audio summary. ")
                             + QStringLiteral("The summary is %1 characters, too long for one audio file. The limit is %2.")
                                   .arg(tooLongCount)
                                   .arg(tooLongLimit);
    // Must be read before the next page is made, because showing the failure there also takes it
    // out of the record.
    world.tally(ended && inFlight.unshownFailure(noteId) == expected,
                QStringLiteral("with no page open, the failure waits for the next one (\u201c") + expected + QStringLiteral("\u201d)"));
    world.tally(!world.store->entry.audioSummaryURL, QStringLiteral("nothing was saved"));

    std::shared_ptr<ChatDetailViewModel> third = world.makePage();
    world.page = third;
    world.show(third);
    co_await world.clock.sleep(Clock::Duration(700));
    world.tally(third->sheets().topBanner() == expected, QStringLiteral("the next page for the note shows it on its error line"));
    world.tally(!inFlight.unshownFailure(noteId), QStringLiteral("once: it is no longer kept"));
    world.tally(third->extras().availableExtras().contains(ArtifactKind::listen)
                    && !visibleTabs(*third).contains(listenTab),
                QStringLiteral("\"+\" offers Listen again, and there is no Listen tab"));
    snapshot(QStringLiteral("entry-extras-7-failure-shown"), world.window, world.lines);
}

QCoro::Task<> failOnTheOpenPage(ExtrasWorld &world)
{
    world.lines.log(QStringLiteral("10. An email that fails while its page is open"));
    std::shared_ptr<ChatDetailViewModel> third = world.page;
    // Clears the audio failure left by the step before, so the text found below can only come from
    // the email request.
    third->setTopBanner(std::nullopt);
    world.chat->emailFailure = std::make_exception_ptr(OpenAIError::rateLimitExceeded());
    third->extras().generateExtra(ArtifactKind::email);
    const bool done = co_await waitForEmailDone(third, 6.0, world.clock);
    // Unlike a failure with no page open, this one goes straight to the error line, so the record
    // must stay empty.
    world.tally(done && third->sheets().topBanner() == QStringLiteral("Couldn't make the email draft. OpenAI is busy. Try again in a moment.")
                    && !world.inFlight.unshownFailure(world.noteId),
                QStringLiteral("the failure shows on the open page, and nothing is kept for later"));
    world.tally(!visibleTabs(*third).contains(MacNoteTab::artifact(ArtifactKind::email)) && third->selectedTab() == MacNoteTab::summary()
                    && !world.store->entry.emailDraft,
                QStringLiteral("a first try that fails leaves no tab"));
    // The local goes first, then the world's pointer, then the window's, so nothing in this step
    // keeps the page.
    third.reset();
    world.page.reset();
    world.show(nullptr);
}

} // namespace

// The steps run strictly one after another, because each takes over the page and the note as the
// one before left them.
QCoro::Task<> runSlowAndFailingExtras(ExtrasWorld &world)
{
    co_await leaveWhileSlow(world);
    co_await failWithNoPageOpen(world);
    co_await failOnTheOpenPage(world);

    world.lines.log(QStringLiteral("Stubs: OpenAI LinkedIn %1, email %2, translate %3; voice %4; mp3 paths handed out %5, nothing uploaded")
                        .arg(world.chat->linkedInCalls)
                        .arg(world.chat->emailCalls)
                        .arg(world.chat->translateCalls)
                        .arg(world.speech->texts.size())
                        .arg(world.store->uploads.size()));
    world.lines.log(QStringLiteral("Writes to the in-memory note's extras, in order:"));
    for (const QString &write : describeExtraWrites(*world.store))
        world.lines.log(QStringLiteral("  ") + write);
    // Has to come before the RESULT line, as it changes the totals printed there.
    world.tally(world.sameService == world.madeModels, QStringLiteral("every page's extras (%1 pages) went through the demo's own service")
                                                           .arg(world.madeModels));
    world.lines.log(QStringLiteral("RESULT %1 PASS, %2 FAIL").arg(world.passed).arg(world.failed));
}

} // namespace quorvel::EntryPageDemo
