/*
 * Checks which folder the app's queue keeps its records in, for a normal run, a demonstration run
 * and the shared instance. The first two tests pass their own argument list and working folder, so
 * the outcome hangs on those and not on the process's real arguments. The third reaches the shared
 * instance with its default folder, so it only inspects it and never starts it.
 */
#include "GatewayTestFixture.h"

#include "AppCaptureUploadQueue.h"
#include "capture/PendingCaptureStore.h"
#include "PrivateTempPath.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// The app's queue over a signed-out gateway: only built and started, never sending. A demonstration's stores are
// made in the temporary folder and go with this test's own.
class AppCaptureUploadQueueTest : public test::GatewayTest
{
protected:
    QString working() const { return QDir(folder.path()).filePath(u"Quorvel"_s); }
    test::PrivateTempPath temporary;
    QTemporaryDir folder;
};

} // namespace

TEST_F(AppCaptureUploadQueueTest, NormalRunUsesTheWorkingFolder)
{
    AppCaptureUploadQueue app(service, {u"tuvo-cortivane"_s}, {}, working());
    EXPECT_EQ(app.queue().store().directory(), QDir(working()).filePath(u"pending"_s));
    EXPECT_TRUE(AppCaptureUploadQueue::defaultWorkingFolder().endsWith(u"/Quorvel"_s));
}

TEST_F(AppCaptureUploadQueueTest, DemoRunUsesAFreshTemporaryFolderAndIsHeadless)
{
    // Declared before the queue is built, so no line logged while building or starting it is
    // missed.
    test::LogCapture log;
    AppCaptureUploadQueue app(service, {u"tuvo-cortivane"_s, u"--demo-pending-captures"_s}, {}, working());
    const QString store = app.queue().store().directory();
    EXPECT_TRUE(store.startsWith(QDir(QDir::tempPath()).filePath(u"quorvel-demo-pending-"_s))) << store.toStdString();
    // The same arguments again must give a different folder, so two demonstration runs can't see
    // each other's records. Both are handed working() and must not use it.
    AppCaptureUploadQueue second(service, {u"tuvo-cortivane"_s, u"--demo-pending-captures"_s}, {}, working());
    EXPECT_NE(second.queue().store().directory(), store);
    app.queue().start();
    EXPECT_TRUE(log.contains(u"⬆️ [CaptureUploadQueue] headless run — 0 pending, no recovery, no automatic uploads"_s));
    EXPECT_FALSE(app.queue().triggersInstalled());
}

TEST(SharedAppCaptureUploadQueueTest, OneQueueOverTheSharedGatewayInTheDataFolder)
{
    AppCaptureUploadQueue &queue = AppCaptureUploadQueue::shared();
    EXPECT_EQ(&queue, &AppCaptureUploadQueue::shared());
    EXPECT_EQ(queue.queue().store().directory(), QDir(AppCaptureUploadQueue::defaultWorkingFolder()).filePath(u"pending"_s));
    EXPECT_FALSE(queue.queue().isStarted()) << "the shell starts it";
}
