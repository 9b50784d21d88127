#include "PrivateSessionBus.h"
#include "ScreenshotPortalStandIn.h"

#include "DesktopScreenTextCapture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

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

} // namespace
} // namespace quorvel::test
