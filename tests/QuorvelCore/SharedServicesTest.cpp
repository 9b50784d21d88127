// The process-wide instances as the app gets them. Each test process has private settings folders,
// and these tests clear the backend variables first, so the gateway is the idle one of a run without
// a configured backend: nothing here reaches a network or the keyring.

#include "TaskErrors.h"
#include "TaskRunner.h"

#include "ai/ElevenLabsTTSError.h"
#include "ai/ElevenLabsTTSService.h"
#include "ai/OpenAIError.h"
#include "ai/OpenAIService.h"
#include "ai/OpenAISpeechService.h"
#include "ai/TranscriptionTestControls.h"
#include "capture/VoiceEntryUploader.h"
#include "editing/EntryActionService.h"
#include "editing/EntryConversationError.h"
#include "editing/EntryConversationService.h"
#include "editing/EntryEditError.h"
#include "editing/EntryEditService.h"
#include "editing/EntryManualEditError.h"
#include "editing/EntryManualEditService.h"
#include "assistant/EntryActionError.h"
#include "assistant/HandoffBriefService.h"
#include "assistant/TuvoActionsBackend.h"
#include "assistant/TuvoActionsService.h"
#include "feedback/FeedbackService.h"
#include "backend/BackendError.h"
#include "boards/BoardService.h"
#include "folders/FolderPickerMenu.h"
#include "folders/ThemeStore.h"
#include "gateway/BackendSettings.h"
#include "gateway/SupabaseService.h"
#include "onboarding/OnboardingContentService.h"
#include "sharing/CollaborationService.h"
#include "support/NotificationCenter.h"
#include "sharing/PublicShareService.h"
#include "tasks/SupabaseDataStores.h"
#include "tasks/TaskStore.h"
#include "teams/SupabaseTeamDataStore.h"
#include "teams/TeamService.h"

#include <gtest/gtest.h>

#include <thread>

namespace quorvel::test {
namespace {

// Set in the environment by the fixture and compared with what PublicShareService hands back, so
// both sides use one value.
const QString sharePrefix = QStringLiteral("https://read.example.org/share/");

class SharedServicesTest : public ::testing::Test
{
protected:
    // Runs before each test body, so the environment is settled before that body first asks for a
    // shared instance. The instances outlive a single test, and whatever one test changes in them
    // is seen by the next in the same process.
    SharedServicesTest()
    {
        qunsetenv(BackendSettings::urlVariable);
        qunsetenv(BackendSettings::anonKeyVariable);
        qputenv(BackendSettings::publicLinkPrefixVariable, sharePrefix.toUtf8());
    }
};

TEST_F(SharedServicesTest, WithoutABackendTheGatewayIsOneIdleInstanceThatRefusesRequests)
{
    SupabaseService &gateway = SupabaseService::shared();
    EXPECT_EQ(&SupabaseService::shared(), &gateway);
    // The second thread must get the same object, which rules out an instance per thread. The join
    // comes before the comparison, so the pointer is read only after the worker has written it.
    SupabaseService *fromWorker = nullptr;
    std::thread([&] { fromWorker = &SupabaseService::shared(); }).join();
    EXPECT_EQ(fromWorker, &gateway);

    EXPECT_FALSE(gateway.isBackendConfigured());
    EXPECT_FALSE(gateway.isAuthenticated());
    EXPECT_FALSE(gateway.currentUser());
    // The gateway belongs to the application's thread, so slots queued to it run in the main event
    // loop.
    EXPECT_EQ(gateway.thread(), QCoreApplication::instance()->thread());

    // Building a query without a backend succeeds; the refusal comes only when execute() is
    // awaited, as an invalidRequest and not as a network failure.
    PostgrestQuery query = gateway.client().from(QStringLiteral("journal_tasks"));
    query.select(QStringLiteral("*"));
    const auto error = errorOf<BackendError>(query.execute());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), BackendErrorKind::invalidRequest);
    // The later test on signed-in stores looks for this same sentence to recognise the gateway's
    // refusal, so a change of wording has to be made in both.
    EXPECT_EQ(QString::fromUtf8(error->what()), u"No backend is configured.");
    // With no session to check, the answer is a plain result and not an exception.
    EXPECT_EQ(runTask(gateway.verifySession()), SupabaseService::SessionCheck::gone);
}

TEST_F(SharedServicesTest, TheAIClientsAreOneInstanceEachAndSignedOutSendNothing)
{
    OpenAIService &ai = OpenAIService::shared();
    EXPECT_EQ(&OpenAIService::shared(), &ai);
    EXPECT_EQ(&OpenAISpeechService::shared(), &OpenAISpeechService::shared());
    EXPECT_EQ(&ElevenLabsTTSService::shared(), &ElevenLabsTTSService::shared());
    VoiceEntryUploader *fromWorker = nullptr;
    // In this test the worker asks first and the main thread second, the reverse of the gateway
    // test: which thread asks first must not matter.
    std::thread([&] { fromWorker = &VoiceEntryUploader::shared(); }).join();
    EXPECT_EQ(fromWorker, &VoiceEntryUploader::shared());
    // The uploader has to use the one gateway, or a sign-in published there would not reach it.
    EXPECT_EQ(&VoiceEntryUploader::shared().supabase(), &SupabaseService::shared());

    // Signed out, both AI clients report the missing sign-in as apiKeyNotFound, each with its own
    // error type.
    EXPECT_EQ(errorOf<OpenAIError>(ai.copyEdit(QStringLiteral("text")))->kind(), OpenAIErrorKind::apiKeyNotFound);
    // A refused request must not leave the service marked as busy.
    EXPECT_FALSE(ai.isProcessing());
    EXPECT_EQ(errorOf<ElevenLabsTTSError>(ElevenLabsTTSService::shared().synthesize(QStringLiteral("x"), QStringLiteral("v")))->kind(),
              ElevenLabsTTSErrorKind::apiKeyNotFound);
}

TEST_F(SharedServicesTest, StoresAreBuiltOnceOverTheSharedGatewayAndWorkSignedOut)
{
    TaskStore &tasks = TaskStore::shared();
    EXPECT_EQ(&TaskStore::shared(), &tasks);
    // The cast gives null for another kind of store, so this proves that the shared instance sits
    // on the Supabase store and not on a substitute.
    EXPECT_NE(dynamic_cast<SupabaseTaskDataStore *>(&tasks.dataStore()), nullptr);
    EXPECT_TRUE(tasks.reportsAnalytics());
    EXPECT_EQ(&CollaborationService::shared(), &CollaborationService::shared());

    ThemeStore &themes = ThemeStore::shared();
    EXPECT_EQ(&ThemeStore::shared(), &themes);
    // Theme and board code must share one BoardService, or each would keep its own state.
    EXPECT_EQ(&themes.boards(), &BoardService::shared());

    TeamService &team = TeamService::shared();
    EXPECT_EQ(&TeamService::shared(), &team);
    EXPECT_NE(dynamic_cast<SupabaseTeamDataStore *>(&team.store()), nullptr);

    PublicShareService &shares = PublicShareService::shared();
    EXPECT_EQ(&PublicShareService::shared(), &shares);
    EXPECT_EQ(shares.publicLinkPrefix(), sharePrefix);

    // Built without arguments, the menu falls back to the shared theme store, so it shows the same
    // themes as the rest of the app.
    const FolderPickerMenu menu;
    EXPECT_EQ(&menu.store(), &themes);

    EXPECT_EQ(&OnboardingContentService::shared(), &OnboardingContentService::shared());
    // Default-built controls use the shared gateway, start in the active phase and have no
    // settings yet.
    const TranscriptionTestControls controls;
    EXPECT_EQ(&controls.supabase(), &SupabaseService::shared());
    EXPECT_EQ(controls.scenePhase(), TranscriptionTestControls::ScenePhase::active);
    EXPECT_FALSE(controls.hasSettings());
    // Two instances must differ in their refreshID, so it cannot be a constant.
    EXPECT_NE(controls.refreshID(), TranscriptionTestControls().refreshID());

    // Signed out, nothing is asked of the backend and nothing fails loudly.
    runTask(tasks.load(true));
    // A signed-out load finishes normally and leaves the list empty.
    EXPECT_TRUE(tasks.tasks().isEmpty());
    runTask(themes.loadIfNeeded());
    EXPECT_TRUE(themes.themes().isEmpty());
    // Unlike the loads above, asking for a share has no empty result to fall back on here: it
    // throws, and the kind tells the caller that sign-in is missing.
    const auto shareError = errorOf<ShareError>(shares.currentShare(QUuid::createUuid()));
    ASSERT_TRUE(shareError);
    EXPECT_EQ(shareError->kind(), ShareErrorKind::notAuthenticated);
}

TEST_F(SharedServicesTest, TheNoteServicesAreOneInstanceEachOverOneNoteStoreAndRefuseSignedOut)
{
    EntryManualEditService &manual = EntryManualEditService::shared();
    EntryEditService &edits = EntryEditService::shared();
    EXPECT_EQ(&EntryManualEditService::shared(), &manual);
    EXPECT_EQ(&EntryEditService::shared(), &edits);
    EXPECT_EQ(&EntryActionService::shared(), &EntryActionService::shared());
    EXPECT_EQ(&EntryConversationService::shared(), &EntryConversationService::shared());
    // Manual edits and AI edits go through the same store object, so both work on one view of the
    // notes.
    EXPECT_EQ(&manual.dataStore(), &edits.dataStore());
    EXPECT_NE(dynamic_cast<SupabaseEntryDataStore *>(&manual.dataStore()), nullptr);

    // A random id that belongs to no note: the calls below still answer notAuthenticated, not that
    // the note is missing.
    const QUuid note = QUuid::createUuid();
    EXPECT_EQ(errorOf<EntryManualEditError>(manual.updateTitle(note, u"T"_qs))->kind(), EntryManualEditErrorKind::notAuthenticated);
    EXPECT_EQ(errorOf<EntryEditError>(edits.reprocess(note))->kind(), EntryEditErrorKind::notAuthenticated);
    EXPECT_EQ(errorOf<EntryActionError>(EntryActionService::shared().translate(note, u"German"_qs, false))->kind(),
              EntryActionErrorKind::notAuthenticated);
    EXPECT_EQ(errorOf<EntryConversationError>(EntryConversationService::shared().chat(note, u"Why?"_qs))->kind(),
              EntryConversationErrorKind::notAuthenticated);

    FeedbackService *fromWorker = nullptr;
    // The worker is again the first in this test to ask for the instance.
    std::thread([&] { fromWorker = &FeedbackService::shared(); }).join();
    EXPECT_EQ(fromWorker, &FeedbackService::shared());
    EXPECT_EQ(&FeedbackService::shared().supabase(), &SupabaseService::shared());
    // Building the service fetches no token by itself.
    EXPECT_FALSE(FeedbackService::shared().cachedToken());
}

// Signed in (as far as the idle gateway knows), every store's call travels through its production
// collaborators down to the shared gateway's client, which refuses it: each store reports that refusal.
TEST_F(SharedServicesTest, TheAssistantServicesAreBuiltWithoutABackendAndRefuseEachCall)
{
    // Built over the idle gateway's client: asking for them never throws.
    HandoffBriefService &briefs = HandoffBriefService::shared();
    EXPECT_EQ(&briefs, &HandoffBriefService::shared());
    // A backend of another type gives null, and the ASSERT then ends the test before the pointer
    // is used.
    auto *briefBackend = dynamic_cast<SupabaseHandoffBriefBackend *>(&briefs.backend());
    ASSERT_TRUE(briefBackend);
    // Compared by address: the brief backend must hold the shared gateway's own client, not a copy
    // of it.
    EXPECT_EQ(&briefBackend->client(), &SupabaseService::shared().client());
    EXPECT_EQ(&briefs.notificationCenter(), &NotificationCenter::shared());
    // Nobody is signed in here, yet the kind is network: the brief service turns the client's
    // refusal into its own error type.
    EXPECT_EQ(errorOf<EntryActionError>(briefs.writeBrief(QUuid::createUuid(), false))->kind(),
              EntryActionErrorKind::network);

    TuvoActionsService &actions = TuvoActionsService::shared();
    EXPECT_EQ(&actions, &TuvoActionsService::shared());
    auto *actionsBackend = dynamic_cast<SupabaseTuvoActionsBackend *>(&actions.backend());
    ASSERT_TRUE(actionsBackend);
    // The actions service lets the client's BackendError through unchanged, so the kind is the
    // same invalidRequest a bare query gives.
    EXPECT_EQ(errorOf<BackendError>(actions.fetchActions(QUuid::createUuid()))->kind(), BackendErrorKind::invalidRequest);
}

TEST_F(SharedServicesTest, EachStoreReachesTheBackendThroughTheSharedGateway)
{
    SupabaseService &gateway = SupabaseService::shared();
    BackendUser user;
    user.id = QStringLiteral("2B5A1C9E-0000-4000-8000-000000000001");
    // Publishes a user without any real session. That is enough to get the stores past their
    // signed-in checks, so the refusal has to come from the client below them.
    gateway.publishSignedIn(user);
    const QString refusal = QStringLiteral("No backend is configured.");

    TaskStore &tasks = TaskStore::shared();
    // load() does not throw on the refusal; it keeps the text for display, so the test reads it
    // from the store.
    runTask(tasks.load(true));
    EXPECT_TRUE(tasks.errorMessageText().contains(refusal)) << tasks.errorMessageText().toStdString();

    // Called on the data store directly, the refusal arrives as an exception whose what() carries
    // the client's sentence.
    const auto assignError = errorOf<CollaborationError>(tasks.dataStore().setTaskAssignee(QUuid::createUuid(), std::nullopt));
    ASSERT_TRUE(assignError);
    EXPECT_TRUE(QString::fromUtf8(assignError->what()).contains(refusal)) << assignError->what();

    // Only the error type is checked here, not its wording.
    const auto themeError = errorOf<ThemeStoreError>(ThemeStore::shared().createTheme(u"Trips"_qs, std::nullopt, std::nullopt));
    ASSERT_TRUE(themeError);

    TeamService &team = TeamService::shared();
    // Like the task store, the team service keeps the failure as text; value_or turns a missing
    // text into an empty string, which fails the check instead of throwing.
    runTask(team.refresh());
    EXPECT_TRUE(team.errorText().value_or(QString()).contains(refusal)) << team.errorText().value_or(QString()).toStdString();

    const auto shareError = errorOf<ShareError>(PublicShareService::shared().currentShare(QUuid::createUuid()));
    ASSERT_TRUE(shareError);
    // The same call gave notAuthenticated when signed out; failed shows that it now got past that
    // check and was refused further down.
    EXPECT_EQ(shareError->kind(), ShareErrorKind::failed);
    EXPECT_TRUE(shareError->sentence().contains(refusal)) << shareError->sentence().toStdString();

    // The gateway lives as long as the process, so the user is taken out again for tests that
    // expect to be signed out.
    gateway.publishSignedOut();
}

} // namespace
} // namespace quorvel::test
