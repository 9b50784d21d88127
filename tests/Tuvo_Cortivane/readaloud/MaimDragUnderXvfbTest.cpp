#include "PrivateXServer.h"

#include "DesktopScreenTextCapture.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <qcoro/qcorotask.h>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Whether another client holds the pointer: our own grab is refused while maim waits for the drag.
bool dragTestPointerTaken(xcb_connection_t *c, xcb_window_t root)
{
    xcb_grab_pointer_reply_t *reply = xcb_grab_pointer_reply(
        c, xcb_grab_pointer(c, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool taken = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    std::free(reply);
    return taken;
}

// Changes whenever the pointer's cursor is set.
uint32_t dragTestCursorSerial(xcb_connection_t *c)
{
    xcb_xfixes_get_cursor_image_reply_t *reply =
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
    const uint32_t serial = reply ? reply->cursor_serial : 0;
    std::free(reply);
    return serial;
}

void dragTestFake(xcb_connection_t *c, uint8_t type, uint8_t detail, xcb_window_t root, int16_t x, int16_t y)
{
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, root, x, y, 0);
    xcb_flush(c);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// DISPLAY for the tool's child process, put back afterwards.
struct DragTestDisplay
{
    explicit DragTestDisplay(const QByteArray &display)
        : previous(qgetenv("DISPLAY"))
        , had(qEnvironmentVariableIsSet("DISPLAY"))
    {
        qputenv("DISPLAY", display);
    }
    ~DragTestDisplay()
    {
        if (had)
            qputenv("DISPLAY", previous);
        else
            qunsetenv("DISPLAY");
    }
    QByteArray previous;
    bool had;
};

TEST(MaimDragUnderXvfbTest, ADraggedAreaBecomesAPictureOfItsSize)
{
    const QString maim = QStandardPaths::findExecutable(u"maim"_s);
    if (maim.isEmpty())
        GTEST_SKIP() << "maim is not installed (scripts/setup installs it)";
    PrivateXServer server({}, u"400x300x24"_s);
    if (server.display().isEmpty())
        GTEST_SKIP() << server.problem().toStdString();
    const DragTestDisplay display(server.display());

    QTemporaryDir root;
    DesktopScreenTextCapture capture({root.filePath(u"captures"_s), {QFileInfo(maim).absolutePath()}});
    auto taking = capture.capture();

    xcb_connection_t *c = xcb_connect(server.display().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t screenRoot = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    // Failures below carry on to the release, so maim ends and nothing is left running.
    EXPECT_TRUE(test::waitUntil([&] { return dragTestPointerTaken(c, screenRoot); }, 60000)) << "maim never took the pointer";
    // The tool looks at the button and the pointer once a frame, and shows a drag it has seen by setting its cursor
    // again: the pointer wiggles by two points at the start until it does, and the release waits for the last step.
    dragTestFake(c, XCB_MOTION_NOTIFY, 0, screenRoot, 60, 60);
    const uint32_t beforeDrag = dragTestCursorSerial(c);
    dragTestFake(c, XCB_BUTTON_PRESS, 1, screenRoot, 0, 0);
    bool wiggle = false;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            wiggle = !wiggle;
            dragTestFake(c, XCB_MOTION_NOTIFY, 0, screenRoot, wiggle ? 62 : 60, wiggle ? 62 : 60);
            return dragTestCursorSerial(c) != beforeDrag;
        },
        60000))
        << "the drag was not seen";
    for (int step = 1; step <= 10; ++step)
        dragTestFake(c, XCB_MOTION_NOTIFY, 0, screenRoot, int16_t(60 + 14 * step), int16_t(60 + 12 * step));
    const uint32_t beforeEnd = dragTestCursorSerial(c);
    EXPECT_TRUE(test::waitUntil([&] { return dragTestCursorSerial(c) != beforeEnd; }, 60000)) << "the end was not seen";
    dragTestFake(c, XCB_BUTTON_RELEASE, 1, screenRoot, 0, 0);
    // A ceiling, not a pause: a tool that never ends is killed and the test fails below.
    QTimer ceiling;
    ceiling.setSingleShot(true);
    QObject::connect(&ceiling, &QTimer::timeout, [&capture] { capture.cancel(); });
    ceiling.start(120000);

    const ScreenCaptureResult result = QCoro::waitFor(std::move(taking));
    xcb_disconnect(c);
    ASSERT_EQ(result.kind, ScreenCaptureResult::Kind::image);
    const QImage picture(result.file);
    // The drag starts where the tool first saw the button down: 60 or 62.
    EXPECT_NEAR(picture.width(), 141, 3);
    EXPECT_NEAR(picture.height(), 121, 3);
    QFile::remove(result.file);
}

} // namespace
} // namespace quorvel::test
