// What the extras demonstration relies on of the note page, with no window and in virtual time, over the
// demonstration's own store and stubs: an edit typed just before Regenerate or Remove is never written, and
// a failure that came while no page of the note was open shows on the next page, once.
#include "DemoEntryDataStore.h"
#include "DemoHandoffBriefs.h"
#include "DemoOpenAIChat.h"
#include "DemoTextToSpeech.h"
#include "EntryPageDemoChecks.h"
#include "EntryPageDemoExtras.h"

#include "ChatDetailViewModel.h"
#include "MacExtrasInFlight.h"

#include "ManualClock.h"

#include "ai/ElevenLabsTTSError.h"
#include "editing/EntryActionService.h"
#include "editing/EntryEditService.h"
#include "editing/EntryManualEditService.h"
#include "notes/MarkdownBlockParser.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

const QUuid owner = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);

QCoro::Task<QList<Project>> noProjects()
{
    co_return QList<Project>();
}

template<typename T>
QCoro::Task<> keepResult(QCoro::Task<T> task, std::optional<T> *result)
{
    result->emplace(co_await std::move(task));
}

class ExtrasDemoModelTest : public ::testing::Test
{
protected:
    // A page of the store's note over the demonstration's extras service, as the demonstration makes one.
    std::shared_ptr<ChatDetailViewModel> openPage()
    {
        ChatDetailViewModel::Collaborators collaborators;
        collaborators.manualEdits = &manualEdits;
        collaborators.edits = &edits;
        collaborators.actions = &actions;
        collaborators.clock = &clock;
        collaborators.notifications = &notifications;
        collaborators.extrasInFlight = &inFlight;
        collaborators.currentUserId = [] { return std::optional<QUuid>(owner); };
        collaborators.backend.fetchProjects = [] { return noProjects(); };
        std::shared_ptr<ChatDetailViewModel> page = ChatDetailViewModel::create(store.entry, std::move(collaborators));
        page->extras().pageDidAppear();
        return page;
    }
    void advance(Clock::Duration by)
    {
        // In small steps, so that work started by a finished pause gets its own pause in virtual time.
        for (Clock::Duration step{0}; step < by; step += 50ms) {
            clock.advance(50ms);
            for (int turn = 0; turn < 4; ++turn)
                QCoreApplication::processEvents();
        }
    }
    QString plain(const QString &markdown) { return MarkdownBlockParser::plainText(markdown); }

    ManualClock clock;
    DemoEntryDataStore store{EntryPageDemo::extrasFixtureNote(owner, QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC)),
                             owner, clock};
    DemoOpenAIChat chat{clock};
    DemoTextToSpeech speech{clock};
    DemoHandoffBriefs briefs{store, clock};
    EntryActionService actions{store, chat, speech, briefs};
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{store, clock, UuidSource::system()}};
    EntryEditService edits{EntryEditService::Collaborators{store, clock}};
    NotificationCenter notifications;
    MacExtrasInFlight inFlight;
};

TEST_F(ExtrasDemoModelTest, AnEditTypedJustBeforeRegenerateOrRemoveNeverReachesTheNote)
{
    store.delay = 200ms;
    std::shared_ptr<ChatDetailViewModel> page = openPage();
    page->extras().generateExtra(ArtifactKind::linkedIn);
    page->extras().generateExtra(ArtifactKind::email);
    advance(2000ms);
    const QString post = plain(EntryPageDemo::expectedLinkedInPost(1));
    const QString draft = plain(EntryPageDemo::expectedEmailDraft(1));
    ASSERT_EQ(store.entry.linkedInPost, post);
    ASSERT_EQ(store.entry.emailDraft, draft);

    // An edit left alone is written after the pause.
    page->extraDrafts().updateArtifactDraft(ArtifactKind::linkedIn, post + u" Edited."_s);
    advance(1600ms);
    EXPECT_EQ(store.entry.linkedInPost, post + u" Edited."_s);

    // Regenerate asks first; the edit typed 0.6 s before the answer is dropped, the remade post wins.
    page->extraDrafts().updateArtifactDraft(ArtifactKind::linkedIn, post + u" Edited. And once more."_s);
    page->extras().requestRegenerate(ArtifactKind::linkedIn);
    EXPECT_EQ(page->extras().extraToConfirm(), ChatDetailExtraConfirmation::regenerate(ArtifactKind::linkedIn));
    EXPECT_FALSE(page->extras().isMakingExtra(ArtifactKind::linkedIn)) << "nothing is made before the answer";
    advance(600ms);
    page->extras().setExtraToConfirm(std::nullopt);
    page->extras().generateExtra(ArtifactKind::linkedIn);
    advance(3000ms);
    EXPECT_EQ(store.entry.linkedInPost, plain(EntryPageDemo::expectedLinkedInPost(2)));
    EXPECT_EQ(page->extraDrafts().artifactDrafts().count(ArtifactKind::linkedIn), 0u);
    EXPECT_FALSE(EntryPageDemo::extraWritten(u"And once more."_s, u"linked_in_post"_s, store));

    // Remove: the tab goes at once and the draft typed 0.5 s before is never written.
    page->setSelectedTab(MacNoteTab::artifact(ArtifactKind::email));
    page->extraDrafts().updateArtifactDraft(ArtifactKind::email, draft + u"\n\nP.S. Typed just before Remove."_s);
    advance(500ms);
    page->extras().removeExtra(ArtifactKind::email);
    EXPECT_EQ(page->selectedTab(), MacNoteTab::summary());
    EXPECT_FALSE(EntryPageDemo::visibleTabs(*page).contains(MacNoteTab::artifact(ArtifactKind::email)));
    advance(3000ms);
    EXPECT_FALSE(store.entry.emailDraft);
    EXPECT_FALSE(EntryPageDemo::extraWritten(u"P.S. Typed just before Remove."_s, u"email_draft"_s, store));
    ASSERT_TRUE(page->sheets().pageToast());
    EXPECT_EQ(page->sheets().pageToast()->text, u"Email removed"_s);
    EXPECT_FALSE(page->sheets().topBanner());
}

TEST_F(ExtrasDemoModelTest, AFailureWithNoPageOpenShowsOnTheNextPageOnce)
{
    speech.failure = std::make_exception_ptr(ElevenLabsTTSError::textTooLong(5120, 4000));
    speech.delay = 2500ms;
    std::shared_ptr<ChatDetailViewModel> left = openPage();
    left->extras().generateExtra(ArtifactKind::listen);
    advance(500ms);
    inFlight.unregisterPage(left.get());
    left.reset();
    EXPECT_TRUE(inFlight.isMaking(ArtifactKind::listen, store.entry.id)) << "the work outlives its page";
    advance(3000ms);
    const QString sentence = u"Couldn't make the audio summary. The summary is 5120 characters, too long for one audio file. "
                             "The limit is 4000."_s;
    EXPECT_TRUE(EntryPageDemo::appNotMaking(inFlight, store.entry.id));
    EXPECT_EQ(inFlight.unshownFailure(store.entry.id), sentence);
    EXPECT_FALSE(store.entry.audioSummaryURL) << "nothing was saved";

    std::shared_ptr<ChatDetailViewModel> next = openPage();
    EXPECT_EQ(next->sheets().topBanner(), sentence);
    EXPECT_FALSE(inFlight.unshownFailure(store.entry.id)) << "handed over once";
    EXPECT_TRUE(next->extras().availableExtras().contains(ArtifactKind::listen));
    inFlight.unregisterPage(next.get());
    EXPECT_FALSE(openPage()->sheets().topBanner()) << "the page after that shows nothing";

    // On an open page a failure shows at once and nothing is kept.
    std::shared_ptr<ChatDetailViewModel> open = openPage();
    chat.emailFailure = std::make_exception_ptr(std::runtime_error("offline"));
    open->extras().generateExtra(ArtifactKind::email);
    advance(1000ms);
    ASSERT_TRUE(open->sheets().topBanner());
    EXPECT_TRUE(open->sheets().topBanner()->startsWith(u"Couldn't make the email draft. "_s)) << open->sheets().topBanner()->toStdString();
    EXPECT_FALSE(inFlight.unshownFailure(store.entry.id));
    EXPECT_EQ(open->selectedTab(), MacNoteTab::summary()) << "a first try that fails leaves no tab";
    EXPECT_FALSE(store.entry.emailDraft);
}

TEST_F(ExtrasDemoModelTest, TheTabWatchEndsWithTheMakingOrAtItsDeadlineAndTheTranslationWaitLooksOnceMore)
{
    std::shared_ptr<ChatDetailViewModel> page = openPage();
    const auto watch = [&](double timeout) {
        std::optional<EntryPageDemo::TabWatch> result;
        QCoro::Task<> running = keepResult(EntryPageDemo::watchTab(ArtifactKind::linkedIn, page, timeout, clock), &result);
        for (int step = 0; step < 200 && !result; ++step) {
            clock.advance(10ms);
            QCoreApplication::processEvents();
        }
        return result.value_or(EntryPageDemo::TabWatch{-1, -1, false});
    };

    // Nothing being made: one look.
    EntryPageDemo::TabWatch watched = watch(8.0);
    EXPECT_EQ(watched.samples, 1);
    EXPECT_TRUE(watched.finished);

    // Never done within the deadline: a look every 10 ms, the tab always there.
    chat.delay = std::chrono::seconds(60);
    page->extras().generateExtra(ArtifactKind::linkedIn);
    watched = watch(0.5);
    EXPECT_FALSE(watched.finished);
    EXPECT_GE(watched.samples, 45);
    EXPECT_LE(watched.samples, 51);
    EXPECT_EQ(watched.missing, 0);

    // A translation that ends after the last look before the deadline still counts.
    std::optional<bool> translated;
    inFlight.startTranslating(store.entry.id);
    QCoro::Task<> waiting = keepResult(EntryPageDemo::waitForTranslation(page, 0.05, clock, inFlight), &translated);
    clock.advance(40ms);
    QCoreApplication::processEvents();
    ASSERT_FALSE(translated);
    inFlight.finishTranslating(store.entry.id);
    clock.advance(20ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(translated, true);
}

} // namespace
} // namespace quorvel::test
