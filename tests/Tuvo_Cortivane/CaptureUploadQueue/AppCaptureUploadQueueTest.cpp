/*
 * Checks where AppCaptureUploadQueue keeps its pending captures: under the given working folder in
 * a normal run, in a new temporary folder when the demo argument is present. The fixture builds a
 * complete SupabaseService from in-memory parts and a manual clock, and each test passes it to the
 * queues it creates. Only the demo test starts a queue, then reads the log and the trigger state
 * to see that it runs headless.
 */
#include "LogCapture.h"
#include "ManualClock.h"
#include "TempFolderTest.h"

#include "AppCaptureUploadQueue.h"
#include "backend/AuthSessionStore.h"
#include "backend/BackendClient.h"
#include "preferences/InMemoryPreferences.h"
#include "secrets/InMemorySecretStore.h"
#include "services/AnalyticsService.h"
#include "services/PendingCaptureStore.h"
#include "services/SupabaseService.h"
#include "support/NotificationCenter.h"

#include <QtCore/QDir>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// A signed-out gateway whose address nothing listens on: the app's queue is only built, never sends.
class AppCaptureUploadQueueTest : public test::TempFolderTest
{
protected:
    AppCaptureUploadQueueTest()
        : sessions(secrets)
        , client(url, u"anon"_s, sessions, clock, BackendClientOptions{.autoRefreshToken = false, .storageKey = u"session"_s})
        , service(SupabaseService::Collaborators{client, SupabaseConfig{url, u"anon"_s}, standard, shared, analytics, clock,
                                                 notifications})
    {
    }

    // Members are built in this order, whatever the constructor's list says. The sessions need the
    // secrets, the client needs the address, sessions and clock, and the service needs nearly all
    // of them, so it comes last.
    const QUrl url{u"http://127.0.0.1:9"_s};
    test::ManualClock clock;
    InMemorySecretStore secrets;
    SecretSessionStore sessions;
    BackendClient client;
    InMemoryPreferences standard;
    InMemoryPreferences shared;
    InMemoryAnalyticsService analytics;
    NotificationCenter notifications;
    SupabaseService service;
};

} // namespace

TEST_F(AppCaptureUploadQueueTest, NormalRunUsesTheWorkingFolder)
{
    AppCaptureUploadQueue app(service, {u"tuvo-cortivane"_s}, {}, pathTo(u"Quorvel"_s));
    EXPECT_EQ(app.queue().store().directory(), pathTo(u"Quorvel/pending"_s));
    EXPECT_TRUE(AppCaptureUploadQueue::defaultWorkingFolder().endsWith(u"/Quorvel"_s));
}

TEST_F(AppCaptureUploadQueueTest, DemoRunUsesAFreshTemporaryFolderAndIsHeadless)
{
    test::LogCapture log;
    AppCaptureUploadQueue app(service, {u"tuvo-cortivane"_s, u"--demo-pending-captures"_s}, {}, pathTo(u"Quorvel"_s));
    const QString folder = app.queue().store().directory();
    EXPECT_TRUE(folder.startsWith(QDir(QDir::tempPath()).filePath(u"quorvel-demo-pending-"_s))) << folder.toStdString();
    // The same arguments in the same process must still give another folder, so two demo runs
    // cannot share captures.
    AppCaptureUploadQueue second(service, {u"tuvo-cortivane"_s, u"--demo-pending-captures"_s}, {}, pathTo(u"Quorvel"_s));
    EXPECT_NE(second.queue().store().directory(), folder);
    app.queue().start();
    EXPECT_TRUE(log.contains(u"⬆️ [CaptureUploadQueue] headless run — 0 pending, no recovery, no automatic uploads"_s));
    EXPECT_FALSE(app.queue().triggersInstalled());
}
