// A floating panel on a real X server (Xvfb) over another program's window, with and without a
// compositing manager (a client that owns _NET_WM_CM_S0 stands for one): what the screen shows around
// the card, and what the panel's own pixels hold there.
#include "EventWait.h"

#include "shell/FloatingPanel.h"
#include "shell/OpaquePanelShape.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

constexpr quint32 behindColour = 0xffd02020;
constexpr quint32 cardColour = 0xff3050a0;

// Another client: the program behind (a red window over the screen), or, unmapped, a compositing manager
// once it takes the selection.
class OtherClient
{
public:
    explicit OtherClient(bool mapped)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const quint32 values[] = {behindColour & 0xffffff, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        if (mapped)
            xcb_map_window(m_connection, m_window);
        sync();
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    void ownCompositorSelection()
    {
        static const char name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof(name) - 1, name), nullptr);
        xcb_set_selection_owner(m_connection, m_window, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        sync();
    }
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
};

xcb_connection_t *appConnection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The pixels of a drawable as 32-bit values (what a window of depth 24 does not hold reads as opaque).
QImage pixelsOf(xcb_drawable_t drawable, const QRect &area)
{
    xcb_connection_t *connection = appConnection();
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, qint16(area.x()), qint16(area.y()),
                      quint16(area.width()), quint16(area.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    QImage image(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4,
                 reply->depth == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImage copy = image.copy();
    std::free(reply);
    return copy;
}

int boundingRectangles(QWindow *window)
{
    xcb_connection_t *connection = appConnection();
    xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, xcb_window_t(window->winId()), XCB_SHAPE_SK_BOUNDING), nullptr);
    const int count = reply ? reply->rectangles_len : -1;
    std::free(reply);
    return count;
}

TEST(FloatingPanelUnderXvfbTest, WithoutACompositorTheCardIsCutOutAndWithOneTheMarginStaysTranslucent)
{
    xcb_connection_t *root = appConnection();
    if (!root)
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(root)).data->root;
    OtherClient behind(true);

    // A panel of the usual kind: a transparent window, a shadow in its margin, a rounded card.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        Window {
            width: 200; height: 100
            color: "transparent"
            Rectangle { x: 12; y: 16; width: 176; height: 76; radius: 20; color: Qt.rgba(0, 0, 0, 0.2) }
            Rectangle { objectName: "testCard"; x: 20; y: 20; width: 160; height: 60; radius: 12; color: "#3050a0" }
        })", QUrl::fromLocalFile(QDir::current().filePath(u"Panel.qml"_s)));
    std::unique_ptr<QQuickWindow> panel(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_TRUE(panel) << component.errorString().toStdString();
    FloatingPanel::show(panel.get(), QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 10000));

    const QRect onScreen(100, 100, 200, 100);
    const auto screenAt = [&](int x, int y) { return pixelsOf(rootWindow, onScreen).pixel(x, y) | 0xff000000; };
    // The margin, the shadow band and a cut corner show the program behind; the card is the card.
    ASSERT_TRUE(test::waitUntil([&] { return OpaquePanelShape::isCut(panel.get()) && screenAt(100, 50) == cardColour; }, 10000));
    EXPECT_GT(boundingRectangles(panel.get()), 1);
    EXPECT_EQ(screenAt(4, 4), behindColour) << "the margin";
    EXPECT_EQ(screenAt(15, 50), behindColour) << "the shadow band";
    EXPECT_EQ(screenAt(20, 20), behindColour) << "the card's rounded corner";
    EXPECT_EQ(screenAt(21 + 12, 21), cardColour);
    QString folder = qEnvironmentVariable("TUVO_TEST_OUTPUT");
    if (folder.isEmpty())
        folder = QDir::currentPath() + u"/test-output"_s;
    QDir().mkpath(folder);
    pixelsOf(rootWindow, QRect(0, 0, 400, 300)).save(QDir(folder).filePath(u"floating-panel-without-compositor.png"_s));

    // A compositing manager arrives: the whole window is back, its margin translucent.
    auto compositor = std::make_unique<OtherClient>(false);
    compositor->ownCompositorSelection();
    ASSERT_TRUE(test::waitUntil([&] { return !OpaquePanelShape::isCut(panel.get()); }, 10000));
    EXPECT_EQ(boundingRectangles(panel.get()), 1);
    const auto alphaAt = [&](int x, int y) { return qAlpha(pixelsOf(xcb_window_t(panel->winId()), QRect(0, 0, 200, 100)).pixel(x, y)); };
    ASSERT_TRUE(test::waitUntil([&] { return alphaAt(4, 4) == 0; }, 10000)) << "the margin is see-through";
    EXPECT_EQ(alphaAt(100, 50), 255);
    EXPECT_GT(alphaAt(15, 50), 0) << "the shadow";
    EXPECT_LT(alphaAt(15, 50), 255);

    // …and goes away again.
    compositor.reset();
    ASSERT_TRUE(test::waitUntil([&] { return OpaquePanelShape::isCut(panel.get()); }, 10000)) << "followed live";
}

TEST(FloatingPanelShapeTest, ARoundedRectangleIsRowsInTheCornersAndABlock)
{
    const QList<QRect> parts = OpaquePanelShape::roundedRectangles(QRect(10, 20, 100, 40), 4);
    ASSERT_EQ(parts.size(), 9);
    EXPECT_EQ(parts.last(), QRect(10, 24, 100, 32));
    EXPECT_EQ(parts.at(0).y(), 20);
    EXPECT_GT(parts.at(0).x(), 10) << "the top row stands in";
    EXPECT_EQ(parts.at(1).y(), 59);
    EXPECT_EQ(parts.at(6).x(), 10) << "the last corner row reaches the side";
    // A radius larger than the card is clamped to a capsule; an empty card has no shape.
    EXPECT_EQ(OpaquePanelShape::roundedRectangles(QRect(0, 0, 10, 6), 50).last(), QRect(0, 3, 10, 0));
    EXPECT_TRUE(OpaquePanelShape::roundedRectangles(QRect(), 5).isEmpty());
}

TEST(FloatingPanelShapeTest, WhatAWindowDrawsIsItsOutermostVisibleSurfaces)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        Window {
            width: 300; height: 200
            color: "transparent"
            Rectangle { x: 4; y: 4; width: 292; height: 192; radius: 20; color: Qt.rgba(0, 0, 0, 0.2) }
            Item {
                objectName: "noteCard"; x: 10; y: 10; width: 100; height: 60
                Rectangle { anchors.fill: parent; radius: 8; color: "#3050a0" }
                Rectangle { objectName: "innerCard"; x: 80; y: 50; width: 40; height: 40; color: "white" }
            }
            Rectangle { objectName: "hiddenBubble"; visible: false; x: 150; y: 10; width: 50; height: 50 }
            Item {
                y: 100; width: 300; height: 100
                Rectangle { objectName: "statusPill"; x: 20; y: 10; width: 80; height: 20; radius: 10; color: "#202020" }
            }
        })", QUrl::fromLocalFile(QDir::current().filePath(u"Surfaces.qml"_s)));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    QColor fill;
    const QList<QRect> drawn = OpaquePanelShape::drawnRectangles(window.get(), &fill);
    const QList<QRect> expected = OpaquePanelShape::roundedRectangles(QRect(10, 10, 100, 60), 8)
        + OpaquePanelShape::roundedRectangles(QRect(20, 110, 80, 20), 10);
    EXPECT_EQ(drawn, expected) << "the card with its own radius and the pill inside a plain item; not the shadow, "
                                  "the card inside the card or the hidden bubble";
    EXPECT_EQ(fill, QColor(u"#3050a0"_s)) << "the first surface's colour";
    window->findChild<QQuickItem *>(u"noteCard"_s)->setVisible(false);
    EXPECT_EQ(OpaquePanelShape::drawnRectangles(window.get()), OpaquePanelShape::roundedRectangles(QRect(20, 110, 80, 20), 10))
        << "followed as content comes and goes";
}

} // namespace
} // namespace quorvel::test

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
