// The process-wide instances as the app gets them. Each test process has private settings folders,
// and these tests clear the backend variables first, so the gateway is the idle one of a run without
// a configured backend: nothing here reaches a network or the keyring.

#include "TaskErrors.h"
#include "TaskRunner.h"

#include "backend/BackendError.h"
#include "services/BoardService.h"
#include "services/CollaborationService.h"
#include "services/PublicShareService.h"
#include "services/SupabaseDataStores.h"
#include "services/SupabaseService.h"
#include "services/SupabaseTeamDataStore.h"
#include "services/TaskStore.h"
#include "services/TeamService.h"
#include "services/ThemeStore.h"
#include "support/BackendSettings.h"
#include "views/FolderPickerMenu.h"

#include <gtest/gtest.h>

#include <thread>

namespace quorvel::test {
namespace {

const QString sharePrefix = QStringLiteral("https://read.example.org/share/");

// The shared instances last for the whole process, so the environment has to be in place before
// the first shared() call, whichever test runs first. Setting it in the constructor does that, and
// repeating it with the same values changes nothing.
class SharedServicesTest : public ::testing::Test
{
protected:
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
    SupabaseService *fromWorker = nullptr;
    // The join comes before the pointer is read, so there is no race on it. A call from another
    // thread has to yield the same object, not one per thread.
    std::thread([&] { fromWorker = &SupabaseService::shared(); }).join();
    EXPECT_EQ(fromWorker, &gateway);

    EXPECT_FALSE(gateway.isBackendConfigured());
    EXPECT_FALSE(gateway.isAuthenticated());
    EXPECT_FALSE(gateway.currentUser());
    // The gateway has to belong to the application's thread, because Qt delivers queued calls and
    // timers of an object on the thread it lives in.
    EXPECT_EQ(gateway.thread(), QCoreApplication::instance()->thread());

    PostgrestQuery query = gateway.client().from(QStringLiteral("journal_tasks"));
    query.select(QStringLiteral("*"));
    // The query can be built as usual; the refusal comes out of the executed task as a typed
    // error.
    const auto error = errorOf<BackendError>(query.execute());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), BackendErrorKind::invalidRequest);
    EXPECT_EQ(QString::fromUtf8(error->what()), u"No backend is configured.");
    EXPECT_EQ(runTask(gateway.verifySession()), SupabaseService::SessionCheck::gone);
}

// Comparing addresses shows that the services are wired to each other's shared instances, so a
// change made through one is seen by the others. The casts check that the stores behind them are
// the Supabase ones.
TEST_F(SharedServicesTest, StoresAreBuiltOnceOverTheSharedGatewayAndWorkSignedOut)
{
    TaskStore &tasks = TaskStore::shared();
    EXPECT_EQ(&TaskStore::shared(), &tasks);
    EXPECT_NE(dynamic_cast<SupabaseTaskDataStore *>(&tasks.dataStore()), nullptr);
    EXPECT_TRUE(tasks.reportsAnalytics());
    EXPECT_EQ(&CollaborationService::shared(), &CollaborationService::shared());

    ThemeStore &themes = ThemeStore::shared();
    EXPECT_EQ(&ThemeStore::shared(), &themes);
    EXPECT_EQ(&themes.boards(), &BoardService::shared());

    TeamService &team = TeamService::shared();
    EXPECT_EQ(&TeamService::shared(), &team);
    EXPECT_NE(dynamic_cast<SupabaseTeamDataStore *>(&team.store()), nullptr);

    PublicShareService &shares = PublicShareService::shared();
    EXPECT_EQ(&PublicShareService::shared(), &shares);
    EXPECT_EQ(shares.publicLinkPrefix(), sharePrefix);

    const FolderPickerMenu menu;
    // A menu made without arguments uses the shared theme store instead of a private copy.
    EXPECT_EQ(&menu.store(), &themes);

    // Signed out, nothing is asked of the backend and nothing fails loudly.
    runTask(tasks.load(true));
    EXPECT_TRUE(tasks.tasks().isEmpty());
    runTask(themes.loadIfNeeded());
    EXPECT_TRUE(themes.themes().isEmpty());
    // Unlike the two loads above, which end with empty lists, asking for a share while signed out
    // reports an error, so callers have to handle it.
    const auto shareError = errorOf<ShareError>(shares.currentShare(QUuid::createUuid()));
    ASSERT_TRUE(shareError);
    EXPECT_EQ(shareError->kind(), ShareErrorKind::notAuthenticated);
}

} // namespace
} // namespace quorvel::test
