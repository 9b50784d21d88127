#pragma once

#include "EventWait.h"
#include "ManualClock.h"

#include "capture/island/IslandServices.h"
#include "capture/island/QuickActionsPanelController.h"
#include "preferences/InMemoryPreferences.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace quorvel::test {

// The item named `name` at or under `item`. Items a Loader made are visual children only: the item tree is walked.
inline QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Where the X server has the window's top left corner, asked on the application's own connection.
inline QPoint serverPosition(QWindow &window)
{
    xcb_connection_t *connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, xcb_window_t(window.winId()), root, 0, 0), nullptr);
    const QPoint at = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-100000, -100000);
    std::free(reply);
    return at;
}

// The island as the tests' child programs show it on a real display: the app's screens, in-memory preferences, a
// manual clock, and services that save nothing.
struct ChildIsland
{
    static IslandServices servicesOver(ManualClock &clock)
    {
        IslandServices services;
        services.clock = &clock;
        services.createNote = [](QString, QString) -> QCoro::Task<> { co_return; };
        return services;
    }

    QQmlEngine engine;
    InMemoryPreferences preferences;
    ManualClock clock;
    QuickActionsPanelController controller{QuickActionsPanelController::Setup{
        .engine = &engine, .preferences = &preferences, .clock = &clock, .screens = {}, .services = servicesOver(clock)}};

    // Shows the island and waits until its window is on screen and has said where panels hang; none if it never is.
    QQuickWindow *show()
    {
        controller.show();
        QQuickWindow *island = controller.panel();
        const bool shown = island && waitUntil([&] { return island->isExposed() && controller.anchorBelowIsland().has_value(); }, 20000);
        return shown ? island : nullptr;
    }
};

} // namespace quorvel::test
