// The app's floating windows over a locked session on a real X server: a screen saver's signal and logind's lock
// hint, sent by stand-ins on a private bus, take every window the app keeps above others off the screen (the
// island, a card, a HUD over full-screen windows) while the main window stays; one shown while locked does not
// come up; at unlock those still shown come back where they were, and one its owner hid meanwhile stays hidden.
#include "EventWait.h"
#include "ManualClock.h"
#include "PrivateSessionBus.h"

#include "capture/island/QuickActionsPanelController.h"
#include "preferences/InMemoryPreferences.h"
#include "shell/FloatingPanel.h"
#include "shell/SessionLockCurtain.h"
#include "shell/SessionLockWatch.h"
#include "shell/X11Connection.h"

#include <QtDBus/QDBusMessage>
#include <QtGui/QRasterWindow>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// This login session as logind shows it: only its lock hint.
class LockedHintStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)

public:
    bool lockedHint() const { return locked; }
    bool locked = false;
};

// Mapped at the X server, whatever Qt holds.
bool mapped(QWindow &window)
{
    xcb_connection_t *connection = x11Connection();
    xcb_flush(connection);
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, xcb_window_t(window.winId())), nullptr);
    const bool isMapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    return isMapped;
}

// What the server tells of one window's maps, over a connection of its own.
class MapWatch
{
public:
    explicit MapWatch(xcb_window_t window)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~MapWatch() { xcb_disconnect(m_connection); }

    // Mapped, and unmapped again since.
    bool cameUpAndWentDown()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const int type = event->response_type & ~0x80;
            if (type == XCB_MAP_NOTIFY)
                m_mapped = true;
            else if (type == XCB_UNMAP_NOTIFY && m_mapped)
                m_wentDown = true;
            std::free(event);
        }
        return m_wentDown;
    }

private:
    xcb_connection_t *m_connection;
    bool m_mapped = false;
    bool m_wentDown = false;
};

class SessionLockCurtainUnderXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x11Connection()) << "no X display";
        ASSERT_TRUE(bus.running()) << "no dbus-daemon could start";
        screenSaver = bus.connect(u"screen-saver-stand-in"_s);
        logind = bus.connect(u"logind-stand-in"_s);
        app = bus.connect(u"app"_s);
        ASSERT_TRUE(screenSaver->isConnected() && logind->isConnected() && app->isConnected());
        ASSERT_TRUE(logind->registerService(u"org.freedesktop.login1"_s));
        ASSERT_TRUE(logind->registerObject(u"/org/freedesktop/login1/session/auto"_s, &hint,
                                           QDBusConnection::ExportAllProperties));
        // The app's two buses are one private bus here.
        watch = std::make_unique<SessionLockWatch>(*app, *app);
        curtain = std::make_unique<SessionLockCurtain>(*watch);
    }

    void sendScreenSaverActive(bool active)
    {
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/ScreenSaver"_s, u"org.freedesktop.ScreenSaver"_s,
                                                         u"ActiveChanged"_s);
        signal << active;
        ASSERT_TRUE(screenSaver->send(signal));
    }

    void setLockedHint(bool locked)
    {
        hint.locked = locked;
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/login1/session/_31"_s,
                                                         u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s);
        signal << u"org.freedesktop.login1.Session"_s << QVariantMap{{u"LockedHint"_s, locked}} << QStringList();
        ASSERT_TRUE(logind->send(signal));
    }

    static std::unique_ptr<QQuickWindow> floatingPanel(FloatingPanel::Layer layer, QPoint where)
    {
        auto window = std::make_unique<QQuickWindow>();
        window->resize(120, 60);
        FloatingPanel::show(window.get(), where, layer);
        return window;
    }

    PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> screenSaver;
    std::unique_ptr<QDBusConnection> logind;
    std::unique_ptr<QDBusConnection> app;
    LockedHintStandIn hint;
    std::unique_ptr<SessionLockWatch> watch;
    std::unique_ptr<SessionLockCurtain> curtain;
};

TEST_F(SessionLockCurtainUnderXvfbTest, NothingTheAppFloatsIsOnScreenWhileTheSessionIsLocked)
{
    QRasterWindow mainWindow;
    mainWindow.setGeometry(20, 200, 300, 200);
    mainWindow.show();
    QQmlEngine engine;
    InMemoryPreferences preferences;
    ManualClock clock;
    const IslandGeometry::IslandScreen screen{QRectF(0, 0, 640, 480), QRectF(0, 0, 640, 480)};
    QuickActionsPanelController island(QuickActionsPanelController::Setup{
        .engine = &engine, .preferences = &preferences, .clock = &clock, .screens = [screen] { return QList{screen}; }});
    island.show();
    ASSERT_TRUE(island.panel());
    const std::unique_ptr<QQuickWindow> card = floatingPanel(FloatingPanel::Layer::aboveOthers, QPoint(300, 80));
    const std::unique_ptr<QQuickWindow> hud = floatingPanel(FloatingPanel::Layer::overFullScreen, QPoint(300, 400));
    QWindow &islandWindow = *island.panel();
    ASSERT_TRUE(waitUntil([&] { return mapped(mainWindow) && mapped(islandWindow) && mapped(*card) && mapped(*hud); }));

    // A screen saver's lock.
    sendScreenSaverActive(true);
    EXPECT_TRUE(waitUntil([&] { return !mapped(islandWindow) && !mapped(*card) && !mapped(*hud); }))
        << "island " << mapped(islandWindow) << ", card " << mapped(*card) << ", HUD " << mapped(*hud);
    EXPECT_TRUE(mapped(mainWindow)) << "the main window is the locker's to cover";
    EXPECT_TRUE(islandWindow.isVisible() && card->isVisible() && hud->isVisible()) << "their owners still hold them shown";

    // Shown while locked: it stays off the screen. Hidden by its owner meanwhile: it stays hidden after.
    auto later = std::make_unique<QQuickWindow>();
    later->resize(120, 60);
    // A floating panel's flags before its native window is made, which they would make again.
    later->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    later->create();
    MapWatch laterMaps(xcb_window_t(later->winId()));
    FloatingPanel::show(later.get(), QPoint(40, 80));
    hud->hide();
    EXPECT_TRUE(waitUntil([&] { return laterMaps.cameUpAndWentDown(); })) << "a card shown while locked came up over the lock";
    EXPECT_FALSE(mapped(*later));

    sendScreenSaverActive(false);
    EXPECT_TRUE(waitUntil([&] { return mapped(islandWindow) && mapped(*card) && mapped(*later); }))
        << "island " << mapped(islandWindow) << ", card " << mapped(*card) << ", later card " << mapped(*later);
    EXPECT_FALSE(mapped(*hud)) << "its owner hid it while the session was locked";
    EXPECT_EQ(card->position(), QPoint(300, 80));

    // logind's hint locks the same way, and its clearing brings them back.
    setLockedHint(true);
    EXPECT_TRUE(waitUntil([&] { return !mapped(islandWindow) && !mapped(*card); }));
    EXPECT_TRUE(watch->isLocked());
    setLockedHint(false);
    EXPECT_TRUE(waitUntil([&] { return mapped(islandWindow) && mapped(*card); }));
    EXPECT_FALSE(watch->isLocked());
    island.hide();
}

} // namespace
} // namespace quorvel::test

#include "SessionLockCurtainUnderXvfbTest.moc"
