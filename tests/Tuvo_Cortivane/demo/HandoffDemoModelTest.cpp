// What the hand-off demonstration relies on of the note page, with no window and in virtual time, over the
// demonstration's own world: Open in Claude Code waits for the save on the wire and never opens a brief the
// note refused or could not save; the owner's look is reported once per page and never in a snapshot run;
// a brief the server wrote later is read once and kept through an echo and a reload during Remove.
#include "DemoEntryDataStore.h"
#include "DemoHandoffBackend.h"
#include "DemoHandoffBriefs.h"
#include "EntryPageDemoChecks.h"
#include "HandoffDemo.h"
#include "HandoffDemoReporter.h"

#include "ChatDetailViewModel.h"
#include "MacEntryActionsModel.h"
#include "MacHandoffTabState.h"

#include "ManualClock.h"

#include "assistant/HandoffBriefLimit.h"
#include "assistant/HandoffPrompt.h"
#include "assistant/TuvoActionsSignal.h"
#include "support/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtQuick/QQuickWindow>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

const QUuid pageOwner = QUuid::fromString(u"3C7E5A10-0000-4000-8000-0000000000D2"_s);
const MacNoteTab handoffTab = MacNoteTab::artifact(ArtifactKind::handoff);

// Puts the page model's launch arguments back whatever the test did with them.
struct LaunchArgumentsKept
{
    QStringList kept = ChatDetailHandoff::launchArguments();
    ~LaunchArgumentsKept() { ChatDetailHandoff::launchArguments() = kept; }
};

class HandoffDemoModelTest : public ::testing::Test
{
protected:
    void advance(Clock::Duration by)
    {
        // In small steps, so that work started by a finished pause gets its own pause in virtual time.
        for (Clock::Duration step{0}; step < by; step += 50ms) {
            clock.advance(50ms);
            for (int turn = 0; turn < 4; ++turn)
                QCoreApplication::processEvents();
        }
    }
    std::shared_ptr<HandoffDemo::World> world(int take, bool empty)
    {
        return HandoffDemo::buildWorld(pageOwner, take, empty, clock);
    }

    ManualClock clock;
    LaunchArgumentsKept arguments;
};

TEST_F(HandoffDemoModelTest, OpenWaitsForTheSaveOnTheWireAndNeverOpensABriefThatIsNotSaved)
{
    const std::shared_ptr<HandoffDemo::World> demo = world(3, false);
    ChatDetailViewModel &page = *demo->page;
    page.extras().pageDidAppear();
    DemoEntryDataStore &store = *demo->store;
    const QString brief = *store.entry.handoffBrief;
    ASSERT_TRUE(page.isOwner());

    // Typed just before Open: written at once, then opened with the new brief on the server.
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, brief + u"\nTyped just before Open."_s);
    page.handoff().openHandoffInClaudeCode();
    advance(400ms);
    ASSERT_EQ(demo->opened.size(), 1);
    EXPECT_EQ(demo->opened.first().url, HandoffPrompt::openURL(store.entry.id));
    EXPECT_EQ(demo->opened.first().url.toString(), u"claude-cli://open?q=Use the Tuvo hand-off "_s + store.entry.id.toString(QUuid::WithoutBraces))
        << "the link names the hand-off, never the brief";
    EXPECT_EQ(demo->opened.first().briefOnServer, brief + u"\nTyped just before Open."_s);
    EXPECT_EQ(page.sheets().pageToast()->text, u"Opened in Claude Code"_s);

    // A 2 s save on the wire when Open is asked: nothing until it lands.
    store.delay = 2s;
    const QString slow = brief + u"\nTyped while the save is slow."_s;
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, slow);
    advance(1100ms);
    page.handoff().openHandoffInClaudeCode();
    advance(700ms);
    EXPECT_EQ(demo->opened.size(), 1) << "no link while the save is on the wire";
    EXPECT_EQ(store.entry.handoffBrief, brief + u"\nTyped just before Open."_s);
    advance(1500ms);
    ASSERT_EQ(demo->opened.size(), 2);
    EXPECT_EQ(demo->opened.last().briefOnServer, slow);

    // Over the limit: refused by the note, nothing opens, the line is the limit's own.
    store.delay = 200ms;
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, QString(HandoffBriefLimit::maxCharacters + 1, u'x'));
    page.handoff().openHandoffInClaudeCode();
    advance(1000ms);
    EXPECT_EQ(demo->opened.size(), 2);
    EXPECT_EQ(page.sheets().topBanner(), HandoffBriefLimit::message);
    EXPECT_EQ(store.entry.handoffBrief, slow);
    EXPECT_FALSE(HandoffDemo::briefWriteContains(u"xxxxxxxx"_s, store));

    // A save that outlasts the page's wait: nothing opens, the save error shows, and the save still lands.
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, slow);
    page.setTopBanner(std::nullopt);
    page.handoff().handoffSaveWait = 1000ms;
    store.delay = 4s;
    const QString late = slow + u"\nA save that takes too long."_s;
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, late);
    advance(1100ms);
    page.handoff().openHandoffInClaudeCode();
    advance(1500ms);
    EXPECT_EQ(demo->opened.size(), 2);
    ASSERT_TRUE(page.sheets().topBanner());
    EXPECT_EQ(*page.sheets().topBanner(), u"Couldn't save the hand-off brief. Check your connection. Your text is still here."_s);
    advance(4000ms);
    EXPECT_TRUE(demo->serverBrief(late));

    // Nothing can open the link: the prompt of the saved brief is copied instead.
    store.delay = 200ms;
    page.handoff().handoffSaveWait = 5000ms;
    demo->opens = false;
    page.handoff().openHandoffInClaudeCode();
    advance(400ms);
    EXPECT_EQ(demo->opened.size(), 3) << "the refused request is recorded too";
    EXPECT_EQ(demo->copied, QStringList{HandoffPrompt::compose(late, store.entry.id)});
    EXPECT_EQ(page.sheets().pageToast()->text, u"Couldn't open Claude Code. The prompt is copied instead."_s);
}

TEST_F(HandoffDemoModelTest, TheOwnersLookIsReportedOncePerPageAndNeverInASnapshotRun)
{
    const std::shared_ptr<HandoffDemo::World> looked = world(4, false);
    ChatDetailViewModel &page = *looked->page;
    page.setSelectedTab(handoffTab);
    page.handoff().requestHandoffReview(false);
    advance(300ms);
    EXPECT_EQ(looked->backend->reviewedCalls, 1);
    EXPECT_TRUE(looked->backend->reviewedFlag());
    EXPECT_TRUE(page.handoff().handoffReviewRequested());
    // Looking again and typing ask nothing more.
    page.handoff().requestHandoffReview(false);
    page.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, *looked->store->entry.handoffBrief + u"\nOne more line."_s);
    advance(1600ms);
    EXPECT_EQ(looked->backend->reviewedCalls, 1);

    // Under "--snapshot" nothing is sent, not even forced, and the page does not count itself as asked.
    ChatDetailHandoff::launchArguments() = arguments.kept + QStringList{u"--snapshot"_s, u"entry-handoff-snapshot"_s};
    const std::shared_ptr<HandoffDemo::World> snapshot = world(12, false);
    ChatDetailViewModel &headless = *snapshot->page;
    headless.setSelectedTab(handoffTab);
    headless.handoff().requestHandoffReview(false);
    headless.handoff().requestHandoffReview(true);
    headless.extraDrafts().updateArtifactDraft(ArtifactKind::handoff, *snapshot->store->entry.handoffBrief + u"\nTyped."_s);
    advance(1600ms);
    EXPECT_EQ(snapshot->backend->reviewedCalls, 0);
    EXPECT_FALSE(snapshot->backend->reviewedFlag());
    EXPECT_FALSE(headless.handoff().handoffReviewRequested());

    // Without the flag the same look goes out.
    ChatDetailHandoff::launchArguments() = arguments.kept;
    headless.handoff().requestHandoffReview(false);
    advance(300ms);
    EXPECT_EQ(snapshot->backend->reviewedCalls, 1);
    EXPECT_TRUE(snapshot->backend->reviewedFlag());
}

TEST_F(HandoffDemoModelTest, ALateBriefIsReadOnceAndNeitherAnEchoNorAReloadDuringRemoveBringsBackWhatChanged)
{
    const std::shared_ptr<HandoffDemo::World> demo = world(0, true);
    ChatDetailViewModel &page = *demo->page;
    page.extras().pageDidAppear();
    DemoEntryDataStore &store = *demo->store;
    const auto probe = std::make_shared<HandoffDemo::LateBriefProbe>();
    HandoffDemo::installLateBriefHook(probe, demo);
    QObject listening;
    demo->notifications.addObserver(u"JournalEntriesRefreshed"_s, &listening, [probe](const Notification &) { ++probe->refreshes; });
    // As the page does when it is shown to its owner.
    demo->model->setIsOwner(true);
    demo->model->controller().startObserving();
    advance(500ms);
    EXPECT_EQ(probe->reads, 0);
    EXPECT_FALSE(EntryPageDemo::visibleTabs(page).contains(handoffTab));

    // The server writes the brief and its done row and announces it.
    const QString lateBrief = EntryPageDemo::demoBrief(11, u"Notes export"_s, store.entry.id);
    store.entry.handoffBrief = lateBrief;
    demo->backend->briefWritten(lateBrief, u"Notes export"_s);
    TuvoActionsSignal::postChanged(demo->notifications, store.entry.id);
    advance(1500ms);
    EXPECT_EQ(page.entry().handoffBrief, lateBrief);
    EXPECT_TRUE(EntryPageDemo::visibleTabs(page).contains(handoffTab));
    EXPECT_EQ(probe->reads, 1);
    EXPECT_GE(probe->refreshes, 1);
    EXPECT_FALSE(HandoffDemo::anyBriefWrite(store));

    // A list row read before the brief existed is an echo: brief, tab and saved value stay, no edit pending.
    JournalEntry echo = page.entry();
    echo.handoffBrief.reset();
    page.serverCopies().adoptServerEntry(echo);
    advance(300ms);
    EXPECT_EQ(page.entry().handoffBrief, lateBrief);
    EXPECT_EQ(page.extraDrafts().artifactAutosave(ArtifactKind::handoff)->saved(), lateBrief);
    EXPECT_EQ(page.extraDrafts().artifactDrafts().count(ArtifactKind::handoff), 0u);
    EXPECT_FALSE(HandoffDemo::anyBriefWrite(store));

    // Remove is slow; the rows read meanwhile still hold the done hand-off.
    demo->briefs->delay = 3s;
    page.extras().removeExtra(ArtifactKind::handoff);
    demo->model->controller().scheduleReload();
    advance(900ms);
    EXPECT_FALSE(page.entry().handoffBrief);
    EXPECT_FALSE(EntryPageDemo::visibleTabs(page).contains(handoffTab));
    advance(2000ms);
    EXPECT_TRUE(demo->briefRemovedWithToast(page));
    EXPECT_EQ(probe->reads, 1) << "the column is never read again";
    EXPECT_EQ(demo->backend->handoffRow()->status, TuvoActionStatus::skipped);
}

TEST_F(HandoffDemoModelTest, TheReporterPublishesWhatTheTabDrawsOnceShownAndKeepsItAfterTheTabIsGone)
{
    const std::shared_ptr<HandoffDemo::World> demo = world(5, false);
    demo->model->setIsOwner(true);
    demo->backend->reportBack(u"**Done.** PR #3."_s, clock.now());
    demo->model->controller().scheduleReload();
    advance(600ms);
    ASSERT_FALSE(demo->model->actions().isEmpty());
    MacHandoffTabState tab;
    tab.setClock(&clock, u"UTC"_s);
    tab.setPageObject(demo->page.get());
    HandoffDemo::lastDrawn().reset();
    QQuickWindow window;
    {
        HandoffDemo::Reporter reporter;
        reporter.setTabObject(&tab);
        EXPECT_FALSE(HandoffDemo::lastDrawn()) << "nothing until the tab is shown";
        reporter.setParentItem(window.contentItem());
        const QString byline = HandoffReport(u"**Done.** PR #3."_s, clock.now()).byline(clock.now(), u"UTC"_s, QLocale());
        EXPECT_EQ(HandoffDemo::lastDrawn(), (HandoffDemo::Drawn{true, true, u"**Done.** PR #3."_s, byline}));
        EXPECT_TRUE(byline.startsWith(u"From your AI \u00b7 "_s));

        // A newer report is drawn as it arrives.
        demo->backend->reportBack(u"Merged."_s, clock.now());
        demo->model->controller().scheduleReload();
        advance(600ms);
        ASSERT_TRUE(HandoffDemo::lastDrawn());
        EXPECT_EQ(HandoffDemo::lastDrawn()->report, u"Merged."_s);
    }
    EXPECT_EQ(HandoffDemo::lastDrawn()->report, u"Merged."_s) << "kept after the tab went";

    // Someone else's note: the brief as text, no Send to row, no report.
    const std::shared_ptr<HandoffDemo::World> shared = HandoffDemo::buildWorld(std::nullopt, 6, false, clock);
    ASSERT_FALSE(shared->page->isOwner());
    tab.setPageObject(shared->page.get());
    EXPECT_EQ(HandoffDemo::Reporter::drawnOf(tab), (HandoffDemo::Drawn{false, false, std::nullopt, std::nullopt}));
}

} // namespace
} // namespace quorvel::test
