// A floating panel on a real X server (Xvfb) over another program's window, with and without a
// compositing manager (a client that owns _NET_WM_CM_S0 stands for one): what the screen shows around
// the card, and what the panel's own pixels hold there; under a window manager that acts only when told, a
// panel hidden and at once shown again; the island's window type written before its map.
#include "TestEnvironment.h"
#include "EventWait.h"
#include "ManualClock.h"
#include "PrivateXServer.h"
#include "ScriptedWindowManager.h"
#include "TestOutput.h"
#include "QmlHarness.h"
#include "../readaloud/ReadAloudPanelRig.h"

#include "capture/island/QuickActionsPanelController.h"
#include "preferences/InMemoryPreferences.h"

#include "shell/FloatingPanel.h"
#include "shell/OpaquePanelShape.h"
#include "shell/X11Connection.h"
#include "startup/GraphicsDriverAhead.h"

#include <QtCore/QDir>
#include <QtCore/QSet>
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

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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

// The pixels of a drawable as 32-bit values (what a window of depth 24 does not hold reads as opaque).
QImage pixelsOf(xcb_drawable_t drawable, const QRect &area)
{
    xcb_connection_t *connection = x11Connection();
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
    xcb_connection_t *connection = x11Connection();
    xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, xcb_window_t(window->winId()), XCB_SHAPE_SK_BOUNDING), nullptr);
    const int count = reply ? reply->rectangles_len : -1;
    std::free(reply);
    return count;
}

TEST(FloatingPanelUnderXvfbTest, WithoutACompositorTheCardIsCutOutAndWithOneTheMarginStaysTranslucent)
{
    xcb_connection_t *root = x11Connection();
    ASSERT_TRUE(root) << "no X display";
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
    const QString folder = testOutputFolder();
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

// The app's own read-aloud card over another program without a compositor: around its rounded card the screen shows
// the program behind, never the window's rectangle in the card's colour.
TEST(FloatingPanelUnderXvfbTest, WithoutACompositorReadAloudShowsOnlyItsRoundedCard)
{
    xcb_connection_t *root = x11Connection();
    ASSERT_TRUE(root) << "no X display";
    const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(root)).data->root;
    OtherClient behind(true);
    QmlHarness harness;
    std::optional<ReadAloudPanelRig> rig(std::in_place, [&] { return &harness.engine(); });
    rig->coordinator->begin(false);
    QQuickWindow *panel = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        panel = rig->controller ? rig->controller->window() : nullptr;
        return panel && panel->isExposed() && OpaquePanelShape::isCut(panel);
    }, 10000)) << "the panel was not shown cut to its card";
    QQuickItem *card = panel->findChild<QQuickItem *>(u"readAloudCard"_s);
    ASSERT_NE(card, nullptr);
    const QRect cardRect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).toRect();
    const QRect onScreen(panel->position(), panel->size());
    QImage screen;
    const auto settled = [&] {
        screen = pixelsOf(rootWindow, onScreen);
        return !screen.isNull() && (screen.pixel(cardRect.center()) | 0xff000000) != behindColour;
    };
    ASSERT_TRUE(test::waitUntil(settled, 10000)) << "the card never drew";
    const QString folder = testOutputFolder();
    pixelsOf(rootWindow, onScreen.adjusted(-20, -20, 20, 20)).save(QDir(folder).filePath(u"read-aloud-without-compositor.png"_s));
    // The band around the card and the card's rounded corners are the program behind.
    const struct
    {
        const char *where;
        QPoint at;
    } outside[] = {
        {"the band's corner", QPoint(2, 2)},
        {"the band left of the card", QPoint(cardRect.left() - 6, cardRect.center().y())},
        {"the band below the card", QPoint(cardRect.center().x(), cardRect.bottom() + 6)},
        {"the card's rounded corner", cardRect.topLeft() + QPoint(1, 1)},
    };
    for (const auto &point : outside)
        EXPECT_EQ(screen.pixel(point.at) | 0xff000000, behindColour) << point.where << " at " << point.at.x() << ","
                                                                     << point.at.y();
    rig.reset();
}

// Waits for the app's requests to reach the server, so that a manager reading its events next sees them.
void syncApp()
{
    std::free(xcb_get_input_focus_reply(x11Connection(), xcb_get_input_focus(x11Connection()), nullptr));
}

std::unique_ptr<QQuickWindow> plainPanel(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { width: 120; height: 60; color: \"#3050a0\" }",
                      QUrl::fromLocalFile(QDir::current().filePath(u"Plain.qml"_s)));
    return std::unique_ptr<QQuickWindow>(qobject_cast<QQuickWindow *>(component.create()));
}

TEST(FloatingPanelUnderXvfbTest, APanelShownAgainBeforeTheManagerTookInItsHidingIsManagedAgain)
{
    ASSERT_TRUE(x11Connection()) << "no X display";
    test::ScriptedWindowManager manager;
    ASSERT_TRUE(manager.running());
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> panel = plainPanel(engine);
    ASSERT_TRUE(panel);
    FloatingPanel::show(panel.get(), QPoint(50, 50));
    const auto id = xcb_window_t(panel->winId());
    ASSERT_TRUE(test::waitUntil([&] { manager.handleWaiting(); return manager.manages(id); }, 10000));

    // The hide and the show both reach the server before the manager reads the hide.
    panel->hide();
    FloatingPanel::show(panel.get(), QPoint(50, 50));
    syncApp();
    ASSERT_TRUE(test::waitUntil([&] { manager.handleWaiting(); return manager.manages(id); }, 10000))
        << "the manager let the panel go and nothing mapped it again";
    EXPECT_EQ(manager.desktop(id), QList<quint32>{0xFFFFFFFF}) << "on every desktop again";
    EXPECT_TRUE(manager.hasState(id, "_NET_WM_STATE_ABOVE")) << "above other windows again";
    EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 10000));

    // Hidden for good, it stays hidden.
    panel->hide();
    syncApp();
    manager.handleWaiting();
    QCoreApplication::processEvents();
    syncApp();
    manager.handleWaiting();
    EXPECT_FALSE(manager.isViewable(id));
}

// A window manager's announcement on the root, as a manager writes it: its check window and what it supports.
class AnnouncedManager
{
public:
    explicit AnnouncedManager(const QList<const char *> &supported)
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root)
    {
        m_check = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_check, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t checkAtom = x11Atom(m_connection, "_NET_SUPPORTING_WM_CHECK");
        for (const xcb_window_t on : {m_root, m_check})
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, on, checkAtom, XCB_ATOM_WINDOW, 32, 1, &m_check);
        QList<xcb_atom_t> atoms;
        for (const char *name : supported)
            atoms << x11Atom(m_connection, name);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, x11Atom(m_connection, "_NET_SUPPORTED"),
                            XCB_ATOM_ATOM, 32, quint32(atoms.size()), atoms.constData());
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~AnnouncedManager()
    {
        xcb_delete_property(m_connection, m_root, x11Atom(m_connection, "_NET_SUPPORTING_WM_CHECK"));
        xcb_delete_property(m_connection, m_root, x11Atom(m_connection, "_NET_SUPPORTED"));
        xcb_disconnect(m_connection);
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_window_t m_check = 0;
};

bool overrideRedirect(QWindow &window)
{
    xcb_connection_t *connection = x11Connection();
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, xcb_window_t(window.winId())), nullptr);
    const bool bypasses = attributes && attributes->override_redirect;
    std::free(attributes);
    return bypasses;
}

// On a Wayland session's X server the island stays managed, under a manager that keeps nothing above (weston's,
// whose lock screen covers only the windows it manages) as under one that does (mutter, KWin).
TEST(FloatingPanelUnderXvfbTest, OnXWaylandTheIslandStaysManagedWhateverTheManagerKeepsAbove)
{
    ASSERT_TRUE(x11Connection()) << "no X display";
    const QByteArray sessionBefore = qgetenv("XDG_SESSION_TYPE");
    qputenv("XDG_SESSION_TYPE", "wayland");
    struct Case
    {
        const char *manager;
        QList<const char *> supported;
        bool bypasses;
    };
    const QList<Case> cases{
        {"weston", {"_NET_WM_MOVERESIZE", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_ACTIVE_WINDOW"}, false},
        {"mutter", {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "_NET_ACTIVE_WINDOW", "_NET_WM_STATE_FULLSCREEN"}, false},
    };
    for (const Case &each : cases) {
        AnnouncedManager manager(each.supported);
        QQmlEngine engine;
        std::unique_ptr<QQuickWindow> panel = plainPanel(engine);
        ASSERT_TRUE(panel);
        FloatingPanel::show(panel.get(), QPoint(50, 50), FloatingPanel::Layer::overTheApp);
        syncApp();
        EXPECT_EQ(overrideRedirect(*panel), each.bypasses) << each.manager;
        panel->hide();
        syncApp();
    }
    if (sessionBefore.isEmpty())
        qunsetenv("XDG_SESSION_TYPE");
    else
        qputenv("XDG_SESSION_TYPE", sessionBefore);
}

// Sees, on a connection and a thread of its own, whether a window's type changed after the window was mapped:
// it follows the properties of every new window from its creation on (a window manager reads the type at the
// map, so a later change may never be taken in).
class TypeAfterMapWatch
{
public:
    TypeAfterMapWatch()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        m_marker = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_marker, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_type = x11Atom(m_connection, "_NET_WM_WINDOW_TYPE");
        m_thread = std::thread([this] { run(); });
    }
    ~TypeAfterMapWatch()
    {
        mark(0);
        m_thread.join();
        xcb_disconnect(m_connection);
    }

    // Waits until the watch has read every event up to what the server has done so far.
    bool caughtUp()
    {
        const quint32 number = ++m_marksSent;
        mark(number);
        return test::waitUntil([&] { return m_marksSeen.load() >= number; }, 10000);
    }
    bool mapped(xcb_window_t window)
    {
        std::lock_guard lock(m_mutex);
        return m_mapped.contains(window);
    }
    bool typeChangedAfterMap(xcb_window_t window)
    {
        std::lock_guard lock(m_mutex);
        return m_typeChangedAfterMap.contains(window);
    }

private:
    void mark(quint32 number)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_marker;
        message.data.data32[0] = number;
        xcb_send_event(m_connection, 0, m_marker, 0, reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
    }

    void run()
    {
        while (xcb_generic_event_t *event = xcb_wait_for_event(m_connection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> held(event, &std::free);
            switch (event->response_type & ~0x80) {
            case XCB_CREATE_NOTIFY: {
                const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(m_connection, reinterpret_cast<xcb_create_notify_event_t *>(event)->window,
                                             XCB_CW_EVENT_MASK, &mask);
                xcb_flush(m_connection);
                break;
            }
            case XCB_MAP_NOTIFY: {
                std::lock_guard lock(m_mutex);
                m_mapped.insert(reinterpret_cast<xcb_map_notify_event_t *>(event)->window);
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
                std::lock_guard lock(m_mutex);
                if (property->atom == m_type && m_mapped.contains(property->window))
                    m_typeChangedAfterMap.insert(property->window);
                break;
            }
            case XCB_CLIENT_MESSAGE: {
                const quint32 number = reinterpret_cast<xcb_client_message_event_t *>(event)->data.data32[0];
                if (number == 0)
                    return;
                m_marksSeen = number;
                break;
            }
            default:
                break;
            }
        }
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_marker = 0;
    xcb_atom_t m_type = XCB_ATOM_NONE;
    std::thread m_thread;
    std::mutex m_mutex;
    QSet<xcb_window_t> m_mapped;
    QSet<xcb_window_t> m_typeChangedAfterMap;
    quint32 m_marksSent = 0;
    std::atomic<quint32> m_marksSeen{0};
};

TEST(FloatingPanelUnderXvfbTest, TheIslandHasItsWindowTypeBeforeItIsMapped)
{
    ASSERT_TRUE(x11Connection()) << "no X display";
    TypeAfterMapWatch watch;
    ASSERT_TRUE(watch.caughtUp());
    QQmlEngine engine;
    InMemoryPreferences preferences;
    test::ManualClock clock;
    const IslandGeometry::IslandScreen screen{QRectF(0, 0, 640, 480), QRectF(0, 0, 640, 480)};
    QuickActionsPanelController island(QuickActionsPanelController::Setup{
        .engine = &engine, .preferences = &preferences, .clock = &clock, .screens = [screen] { return QList{screen}; }});
    island.show();
    ASSERT_TRUE(island.panel());
    // Waited for, not taken as done by the show: in one whole run beside other tests' load the map was not seen
    // by the time the watch had caught up.
    xcb_window_t id = 0;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            id = xcb_window_t(island.panel()->winId());
            syncApp();
            return watch.caughtUp() && watch.mapped(id);
        },
        10000))
        << "the island was not mapped";
    // Weston's manager reads the type only at the map: a window it took for a normal one gets a frame's margin.
    EXPECT_FALSE(watch.typeChangedAfterMap(id)) << "the island's type was written after it was mapped";
    xcb_connection_t *app = x11Connection();
    EXPECT_EQ(x11Cardinals(app, id, x11Atom(app, "_NET_WM_WINDOW_TYPE")),
              QList<quint32>{x11Atom(app, "_NET_WM_WINDOW_TYPE_DOCK")})
        << "docked at the top by default";
    island.hide();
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

    // A window of the controls' kind whose type is named like a surface: its content item takes that name, and
    // only the card in it is drawn.
    QQmlComponent application(&engine);
    application.setData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            width: 300; height: 200
            color: "transparent"
            Rectangle { objectName: "noteCard"; x: 20; y: 20; width: 160; height: 60; radius: 12; color: "#3050a0" }
        })", QUrl::fromLocalFile(QDir::current().filePath(u"ReadingPanel.qml"_s)));
    std::unique_ptr<QQuickWindow> typed(qobject_cast<QQuickWindow *>(application.create()));
    ASSERT_TRUE(typed) << application.errorString().toStdString();
    EXPECT_EQ(OpaquePanelShape::drawnRectangles(typed.get()), OpaquePanelShape::roundedRectangles(QRect(20, 20, 160, 60), 12));
}

} // namespace
} // namespace quorvel::test

int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    // Run outside xvfb-run, the tests get an X server of their own rather than skipping.
    std::unique_ptr<quorvel::test::PrivateXServer> server;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        server = std::make_unique<quorvel::test::PrivateXServer>(QStringList(), QStringLiteral("640x480x24"));
        if (server->display().isEmpty()) {
            std::fprintf(stderr, "No X display: %s\n", qPrintable(server->problem()));
            return 1;
        }
        qputenv("DISPLAY", server->display());
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    // Drawn as the app draws on this X server: with the renderer and render loop the app picks for it.
    { const quorvel::GraphicsDriverAhead driver; }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
