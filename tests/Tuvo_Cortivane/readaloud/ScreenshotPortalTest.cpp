#include "EventLoopStall.h"
#include "EventWait.h"
#include "HeldPipe.h"
#include "PrivateSessionBus.h"
#include "ScreenshotPortalStandIn.h"
#include "TaskRunner.h"

#include "DesktopScreenTextCapture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The Wayland capture against a stand-in portal on a private bus (never the user's).
class ScreenshotPortalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon could start";
        portalSide = bus.connect(u"screenshot-portal-stand-in"_s);
        standIn = std::make_unique<ScreenshotPortalStandIn>(*portalSide);
        client = bus.connect(u"screenshot-portal-client"_s);
    }

    void offerPortal()
    {
        ASSERT_TRUE(portalSide->registerObject(u"/org/freedesktop/portal/desktop"_s, standIn.get(),
                                               QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalSide->registerService(u"org.freedesktop.portal.Desktop"_s));
    }

    DesktopScreenTextCapture makeCapture()
    {
        DesktopScreenTextCapture::Setup setup{root.filePath(u"captures"_s), {root.filePath(u"no-tools"_s)}};
        setup.usePortal = true;
        setup.portalConnection = u"screenshot-portal-client"_s;
        return DesktopScreenTextCapture(setup);
    }

    // A picture where the portal leaves its screenshots.
    QString portalPicture(const QByteArray &bytes)
    {
        QDir().mkpath(root.filePath(u"Pictures"_s));
        QFile file(root.filePath(u"Pictures/Screenshot.png"_s));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        return file.fileName();
    }

    QStringList captures() const { return QDir(root.filePath(u"captures"_s)).entryList(QDir::Files); }

    QTemporaryDir root;
    PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> portalSide;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<ScreenshotPortalStandIn> standIn;
};

TEST_F(ScreenshotPortalTest, ThePortalsPictureIsMovedInAndItsRefusalsAreTold)
{
    offerPortal();
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8/5+hHgAHggJ/PchI7wAAAABJRU5ErkJggg==");
    const QString picture = portalPicture(png);
    standIn->uri = QUrl::fromLocalFile(picture).toString();
    DesktopScreenTextCapture capture = makeCapture();
    EXPECT_FALSE(capture.asksNoPermission());
    const ScreenCaptureResult taken = QCoro::waitFor(capture.capture());
    ASSERT_EQ(taken.kind, ScreenCaptureResult::Kind::image);
    EXPECT_EQ(QFileInfo(taken.file).absolutePath(), root.filePath(u"captures"_s));
    EXPECT_FALSE(QFile::exists(picture));
    QFile moved(taken.file);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), png);
    QFile::remove(taken.file);
    ASSERT_EQ(standIn->requests.size(), 1);
    EXPECT_EQ(standIn->requests[0].value(u"interactive"_s), QVariant(true));
    EXPECT_FALSE(standIn->requests[0].value(u"handle_token"_s).toString().isEmpty());

    struct Case
    {
        const char *name;
        uint response;
        QString uri;
        ScreenCaptureResult::Kind kind;
    };
    const QList<Case> cases{
        {"cancelled by the user", 1, {}, ScreenCaptureResult::Kind::cancelled},
        {"ended otherwise", 2, {}, ScreenCaptureResult::Kind::noPermission},
        {"an empty picture", 0, QUrl::fromLocalFile(portalPicture({})).toString(), ScreenCaptureResult::Kind::cancelled},
        {"not a local file", 0, u"https://127.0.0.1/shot.png"_s, ScreenCaptureResult::Kind::cancelled},
    };
    for (const Case &c : cases) {
        standIn->response = c.response;
        standIn->uri = c.uri;
        DesktopScreenTextCapture next = makeCapture();
        EXPECT_EQ(QCoro::waitFor(next.capture()).kind, c.kind) << c.name;
        EXPECT_TRUE(captures().isEmpty()) << c.name;
    }
}

TEST_F(ScreenshotPortalTest, ACancelWhileThePortalAsksEndsTheCaptureAndNoPortalFails)
{
    offerPortal();
    standIn->hold = true;
    DesktopScreenTextCapture waiting = makeCapture();
    QObject::connect(standIn.get(), &ScreenshotPortalStandIn::requested, standIn.get(), [&waiting] { waiting.cancel(); });
    EXPECT_EQ(QCoro::waitFor(waiting.capture()).kind, ScreenCaptureResult::Kind::cancelled);

    portalSide->unregisterService(u"org.freedesktop.portal.Desktop"_s);
    DesktopScreenTextCapture alone = makeCapture();
    const ScreenCaptureResult failed = QCoro::waitFor(alone.capture());
    EXPECT_EQ(failed.kind, ScreenCaptureResult::Kind::unavailable) << "no portal: nothing to select again";
    EXPECT_TRUE(captures().isEmpty());
}

// The portal keeps its screenshots among the user's pictures, on another file system than the private folder (the
// runtime folder lives in memory): no rename takes them there, the picture is copied, and a disk that stalls holds
// the copy. A path under /proc to a file this test holds open is such a picture: /proc is a file system of its own.
TEST_F(ScreenshotPortalTest, APictureOnAnotherFileSystemIsCopiedInOffTheWindowsThread)
{
    offerPortal();
    const auto throughProc = [](int handle) {
        return QUrl::fromLocalFile(u"/proc/%1/fd/%2"_s.arg(::getpid()).arg(handle)).toString();
    };

    // A pipe no program writes: opening it to copy waits until a writer comes.
    QDir().mkpath(root.filePath(u"Pictures"_s));
    const QString pipe = root.filePath(u"Pictures/Screenshot.png"_s);
    ASSERT_TRUE(makeHeldPipe(pipe));
    const int pipeHandle = ::open(QFile::encodeName(pipe).constData(), O_PATH);
    ASSERT_GE(pipeHandle, 0);
    standIn->uri = throughProc(pipeHandle);
    DesktopScreenTextCapture held = makeCapture();
    auto outcome = std::make_shared<TaskOutcome>();
    {
        const EventLoopStall stall([pipe] { releaseHeldPipe(pipe); });
        QCoro::Task<> capturing = trackOutcome(held.capture(), outcome);
        // Let go once the copy waits on the pipe (a reader opening it is counted), wherever it waits.
        EXPECT_TRUE(waitUntil(
            [&] {
                releaseHeldPipe(pipe);
                return outcome->done;
            },
            30000));
        EXPECT_FALSE(stall.released()) << "the window's thread waited " << stall.longestMs() << " ms on the copy";
    }
    ::close(pipeHandle);
    EXPECT_FALSE(outcome->error);
    EXPECT_TRUE(captures().isEmpty()) << "an empty copy is no capture";

    // A picture that is there is copied in whole; the portal's own stays where /proc cannot remove it.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8/5+hHgAHggJ/PchI7wAAAABJRU5ErkJggg==");
    QFile::remove(pipe);
    QFile picture(portalPicture(png));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    standIn->uri = throughProc(picture.handle());
    DesktopScreenTextCapture capture = makeCapture();
    const ScreenCaptureResult taken = QCoro::waitFor(capture.capture());
    ASSERT_EQ(taken.kind, ScreenCaptureResult::Kind::image);
    EXPECT_EQ(QFileInfo(taken.file).absolutePath(), root.filePath(u"captures"_s));
    QFile copied(taken.file);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), png);
    QFile::remove(taken.file);
}

} // namespace
} // namespace quorvel::test
