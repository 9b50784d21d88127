/*
 * Exercises the snapshot helpers from command-line arguments to the PNG on disk: names, delay,
 * appearance, the warm-up of animated spheres, the held picture and the composite of several
 * windows. Cases that depend on time move a ManualClock and run the event loop between steps, so
 * that thirty seconds pass without a real wait. Results are read from captured log lines, from
 * standard error, or from the written file. Holding a picture is state shared by the whole
 * process, so each hold is followed by a release.
 */
#include "WindowSnapshot.h"
#include "AppAppearance.h"
#include "EchoSphereRenderer.h"
#include "EventWait.h"
#include "LogCapture.h"
#include "ManualClock.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

TEST(WindowSnapshotTest, PictureNamesGetPngOnceAndNeverLeaveTheFolder)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Quorvel/snapshots/"_s;
    EXPECT_EQ(WindowSnapshot::picturePath(u"entry-todos-ticked"_s), folder + u"entry-todos-ticked.png"_s);
    EXPECT_EQ(WindowSnapshot::picturePath(u"already.png"_s), folder + u"already.png"_s);
    // The ending is compared with case, so ".PNG" does not count as one and ".png" is added.
    EXPECT_EQ(WindowSnapshot::picturePath(u"SHOUT.PNG"_s), folder + u"SHOUT.PNG.png"_s);
    // A name with a slash, "..", or an empty name gives no path at all; it is not trimmed into a
    // usable one.
    for (const QString &name : {u"../escape"_s, u"/etc/passwd"_s, u"sub/dir"_s, u".."_s, u""_s})
        EXPECT_EQ(WindowSnapshot::picturePath(name), std::nullopt) << name.toStdString();
}

TEST(WindowSnapshotTest, TheDelayIsTenSecondsUnlessANonNegativeNumberIsGiven)
{
    // The first argument stands for the program's name, as in a real argument list.
    const auto delay = [](QStringList tail) { return WindowSnapshot::delaySeconds(QStringList{u"app"_s} + tail); };
    EXPECT_EQ(delay({}), 10.0);
    EXPECT_EQ(delay({u"--snapshot-delay"_s}), 10.0);
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u"soon"_s}), 10.0);
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u"-3"_s}), 10.0);
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u"inf"_s}), 10.0);
    // Zero is a valid delay and must not be mistaken for a missing one.
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u"0"_s}), 0.0);
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u"2.5"_s}), 2.5);
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u" 2.5"_s}), 10.0) << "a blank is not trimmed away";
    EXPECT_EQ(delay({u"--snapshot-delay"_s, u"2.5s"_s}), 10.0);
}

TEST(WindowSnapshotTest, TheAppearanceSwitchTakesLightOrDarkInAnyCaseAndLogsAnythingElse)
{
    AppAppearance appearance(nullptr);
    test::LogCapture log;
    WindowSnapshot::applyAppearanceOverride({u"app"_s}, appearance);
    EXPECT_EQ(appearance.forced(), std::nullopt);
    WindowSnapshot::applyAppearanceOverride({u"app"_s, u"--appearance"_s, u"DARK"_s}, appearance);
    EXPECT_EQ(appearance.forced(), ColorAppearance::dark);
    // An unknown word leaves the earlier choice standing: dark stays forced.
    WindowSnapshot::applyAppearanceOverride({u"app"_s, u"--appearance"_s, u"Sepia"_s}, appearance);
    EXPECT_EQ(appearance.forced(), ColorAppearance::dark);
    WindowSnapshot::applyAppearanceOverride({u"app"_s, u"--appearance"_s, u"light"_s}, appearance);
    EXPECT_EQ(appearance.forced(), ColorAppearance::light);
    // Comparing the whole list also shows that the absent switch and the two valid words logged
    // nothing. The word is quoted as it was typed.
    EXPECT_EQ(log.lines(), QStringList{u"📸 [WindowSnapshot] unknown --appearance \"Sepia\""_s});
}

TEST(WindowSnapshotTest, ABadNameIsAWriteFailureAndNothingIsWritten)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    test::LogCapture log;
    EXPECT_EQ(WindowSnapshot::writeBitmapPNG(image, u"../../outside"_s, u"4x4"_s), std::nullopt);
    EXPECT_EQ(log.lines(), QStringList{u"📸 [WindowSnapshot] write failed: the picture name must be a plain file name"_s});
    // The last argument is only a description: it turns up word for word in the log line and has
    // no part in the file's name.
    const std::optional<QString> written = WindowSnapshot::writeBitmapPNG(image, u"tiny"_s, u"4x4 page with its popover"_s);
    ASSERT_TRUE(written);
    EXPECT_EQ(log.lines().last(), u"📸 [WindowSnapshot] wrote 4x4 page with its popover → "_s + *written);
}

// Standard error into a file for the life of the object.
class StandardErrorCapture
{
public:
    // Points descriptor 2 at the temporary file, which catches what is written through stderr as
    // well as straight to the descriptor. The file is opened first, since it has no handle until
    // then.
    StandardErrorCapture()
    {
        m_file.open();
        // Text buffered earlier belongs to the real standard error, so it is pushed out before the
        // switch.
        std::fflush(stderr);
        m_saved = ::dup(2);
        ::dup2(m_file.handle(), 2);
    }
    ~StandardErrorCapture() { restore(); }
    // Ends the capture and returns what was written; later output goes to the real standard error
    // again. Restoring first flushes the last text into the file, and the seek is needed because
    // the duplicated descriptor shares the file's position, which stands at the end after writing.
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        // A negative value means the descriptor is already back, so the destructor does nothing
        // after text().
        if (m_saved < 0)
            return;
        // Flushed while descriptor 2 still leads to the file; otherwise buffered text would land
        // on the real standard error.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

TEST(WindowSnapshotTest, OnlyVisibleSpheresWithAWidthAreAnimatedItemsDepthFirst)
{
    QQuickWindow window;
    window.resize(300, 200);
    auto *outer = new EchoSphereRenderer(window.contentItem());
    outer->setSize(QSizeF(100, 100));
    auto *inner = new EchoSphereRenderer(outer);
    inner->setSize(QSizeF(40, 40));
    // The sphere below this item is not hidden itself: an item counts as invisible when its parent
    // is.
    auto *hiddenBranch = new QQuickItem(window.contentItem());
    hiddenBranch->setVisible(false);
    (new EchoSphereRenderer(hiddenBranch))->setSize(QSizeF(50, 50));
    new EchoSphereRenderer(window.contentItem()); // no width
    (new QQuickItem(window.contentItem()))->setSize(QSizeF(60, 60)); // no sphere
    EXPECT_TRUE(WindowSnapshot::animatedItems({&window}).isEmpty()) << "a window not shown shows nothing";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Order matters in this comparison: a parent comes before the spheres nested in it.
    EXPECT_EQ(WindowSnapshot::animatedItems({&window}), (QList<QQuickItem *>{outer, inner}));
}

TEST(WindowSnapshotTest, ASphereIsWarmedUpForThirtySixFramesThenAskedForAFrameAndCountedOnStandardError)
{
    QQuickWindow window;
    window.resize(200, 200);
    auto *sphere = new EchoSphereRenderer(window.contentItem());
    sphere->setSize(QSizeF(120, 120));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::ManualClock clock;
    // Tells whether a capture is pending. Taking the hook removes it from the sphere, so it is put
    // back, or the look itself would lose the request.
    const auto asked = [&] {
        EchoSphereRenderer::CaptureHook held = sphere->takeCaptureNextFrame();
        const bool request = bool(held);
        if (held)
            sphere->setCaptureNextFrame(std::move(held));
        return request;
    };
    StandardErrorCapture errors;
    std::optional<WindowSnapshot::AnimatedFrames> counted;
    // The coroutine reaches its captures through this lambda object, so the lambda has a name and
    // outlives the task; a temporary one would leave it with dangling references.
    auto run = [&]() -> QCoro::Task<> { counted = co_await WindowSnapshot::warmUpAnimatedItems({&window}, clock); };
    QCoro::Task<> task = run();
    // 35 frames in, the animation still runs: nobody has asked the sphere for its picture yet.
    for (int frame = 0; frame < 35; ++frame) {
        // One frame at a time, with events run in between, so the warm-up can take up its next
        // wait. 35 steps make 1155 ms, and the 36th below brings it to 1188 ms.
        clock.advance(std::chrono::milliseconds(33));
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(asked());
    EXPECT_FALSE(counted.has_value());
    clock.advance(std::chrono::milliseconds(33));
    QCoreApplication::processEvents();
    // The request is there, unless the window drew a frame for it already.
    if (EchoSphereRenderer::CaptureHook held = sphere->takeCaptureNextFrame()) {
        // Stands in for a drawn frame: handing the hook any image lets the warm-up count it. If
        // the window has already drawn one, the hook is gone and this is skipped.
        QImage frame(8, 8, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::magenta);
        held(frame);
    }
    ASSERT_TRUE(test::waitUntil([&] { return counted.has_value(); }, 10000));
    EXPECT_EQ(counted->views, 1);
    EXPECT_EQ(counted->frames, 1);
    EXPECT_EQ(errors.text(), u"📸 [WindowSnapshot] Metal: 1 view(s), 1 frame(s)\n"_s);
}

TEST(WindowSnapshotTest, WithoutASphereThereIsNoWarmUpAndNoLine)
{
    QQuickWindow window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::ManualClock clock;
    StandardErrorCapture errors;
    std::optional<WindowSnapshot::AnimatedFrames> counted;
    auto run = [&]() -> QCoro::Task<> { counted = co_await WindowSnapshot::warmUpAnimatedItems({&window}, clock); };
    QCoro::Task<> task = run();
    // Neither the clock nor the event loop has moved since run(), so the task must have finished
    // inside that call.
    ASSERT_TRUE(counted.has_value()) << "at once, with no wait";
    EXPECT_EQ(counted->views, 0);
    EXPECT_EQ(errors.text(), QString());
}

TEST(WindowSnapshotTest, APictureHeldBackWaitsPastItsDelayForTheReleaseAtMostThirtySeconds)
{
    QQuickWindow window;
    window.resize(120, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::ManualClock clock;
    // Moves the clock in 50 ms steps and runs events after each, so that waits set one after
    // another can all come due: 6000 ms makes 120 steps.
    const auto advance = [&](std::chrono::milliseconds by) {
        for (std::chrono::milliseconds step{50}; by.count() > 0; by -= step) {
            clock.advance(step);
            QCoreApplication::processEvents();
        }
    };
    struct Case
    {
        const char *what;
        bool released;
    };
    for (const Case c : {Case{"released by the arranging demonstration", true}, Case{"never released", false}}) {
        SCOPED_TRACE(c.what);
        const QString name = u"held-"_s + (c.released ? u"released"_s : u"kept"_s);
        const QString path = *WindowSnapshot::picturePath(name);
        // Removes a picture left by an earlier run, which would make the exists() checks
        // meaningless.
        QFile::remove(path);
        test::LogCapture log;
        // The hold is set before the snapshot starts, so it is in force when the one-second delay
        // ends.
        WindowSnapshot::holdPicture();
        const QStringList arguments{u"app"_s, u"--snapshot"_s, name, u"--snapshot-delay"_s, u"1"_s};
        QCoro::Task<> task = WindowSnapshot::snapshotAfterDelay(&window, arguments, clock);
        advance(std::chrono::milliseconds(6000));
        EXPECT_FALSE(QFile::exists(path)) << "five seconds past its delay, the picture still waits";
        if (c.released) {
            WindowSnapshot::releasePicture();
            advance(std::chrono::milliseconds(100));
        } else {
            // With the 6 s above this makes 32 s, past the one-second delay and the 30 s limit
            // together.
            advance(std::chrono::milliseconds(26000));
            EXPECT_TRUE(log.lines().contains(
                u"📸 [WindowSnapshot] the window was still being arranged after 30 s: taking the picture as it is"_s));
            // The picture is already on its way here; the release keeps the hold from reaching
            // later tests.
            WindowSnapshot::releasePicture();
        }
        // Polls in real time, since drawing and saving the picture do not follow the manual clock.
        EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(path); }, 10000));
        QFile::remove(path);
    }
}

TEST(WindowSnapshotTest, ACompositeLaysTheWindowsContentOutAsOnScreenOverGrey)
{
    QTemporaryDir dataHome;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // Qt's generic data folder follows this variable on Linux, so the picture lands in a folder
    // that is deleted with the test.
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    QQuickWindow main;
    main.setColor(Qt::red);
    main.setGeometry(QRect(0, 0, 100, 80));
    QQuickWindow side;
    side.setObjectName(u"side"_s);
    side.setColor(Qt::blue);
    side.setGeometry(QRect(150, 20, 50, 50));
    main.show();
    side.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&side));
    test::LogCapture log;
    // No window answers to "nowhere". It is passed over without failing the composite, which is
    // why the log line counts 2 windows for three names.
    const std::optional<QString> written = WindowSnapshot::writeComposite(&main, {u"main"_s, u"nowhere"_s, u"side"_s}, u"both"_s);
    // Put back before the assertion, which would leave the function early on failure.
    qputenv("XDG_DATA_HOME", previous);
    ASSERT_TRUE(written) << log.lines().join(u'\n').toStdString();
    const QImage picture(*written);
    const qreal scale = main.devicePixelRatio();
    // The picture covers the rectangle around both windows: 0,0 100x80 and 150,20 50x50 join to
    // 0,0 200x80. The geometry is read back in case the platform placed them elsewhere.
    const QRect area = main.geometry().united(side.geometry());
    ASSERT_EQ(picture.size(), (area.size() * scale));
    // Turns a screen position into a picture pixel: relative to the joined area's corner, then
    // scaled by the device pixel ratio.
    const auto at = [&](QPoint screen) { return picture.pixelColor(((screen - area.topLeft()) * scale)); };
    EXPECT_EQ(at(main.geometry().topLeft() + QPoint(10, 10)), QColor(Qt::red));
    EXPECT_EQ(at(side.geometry().topLeft() + QPoint(2, 2)), QColor(Qt::blue)) << "the side window's own corner";
    EXPECT_EQ(at(side.geometry().bottomRight() - QPoint(2, 2)), QColor(Qt::blue));
    // With the geometry asked for, this is the point 140,25: right of the main window's edge at
    // 100 and left of the side window at 150.
    EXPECT_EQ(at(QPoint(side.geometry().left() - 10, side.geometry().top() + 5)).red(), 115) << "grey between them";
    EXPECT_EQ(log.lines().last(), u"📸 [WindowSnapshot] wrote %1x%2 composite of 2 windows → "_s.arg(picture.width()).arg(picture.height()) + *written);
}

} // namespace
} // namespace quorvel
