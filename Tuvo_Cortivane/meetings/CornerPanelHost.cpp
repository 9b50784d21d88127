/*
 * Keeps at most one live QML window in the top-right corner of the primary screen. show() builds
 * it or brings the existing one forward, and while it is up any change of screens runs place()
 * again. hide() gives the window up to deferred deletion but remembers it in m_retired, so that
 * shutDown() and the destructor can delete it at once if the event loop has not.
 */
#include "CornerPanelHost.h"

#include "DesktopWorkArea.h"
#include "FloatingPanel.h"
#include "ModuleWindow.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>

namespace quorvel {

CornerPanelHost::CornerPanelHost(QQmlEngine *engine, QString qmlFile, QVariantMap properties, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_qmlFile(std::move(qmlFile))
    , m_properties(std::move(properties))
{
}

CornerPanelHost::~CornerPanelHost()
{
    stopObservingScreens();
    m_panel.reset();
    deleteRetiredPanels();
}

void CornerPanelHost::deleteRetiredPanels()
{
    // A window the event loop already deleted reads as null here, and deleting null does nothing.
    for (const QPointer<QQuickWindow> &window : std::as_const(m_retired))
        delete window.data();
    m_retired.clear();
}

QPoint CornerPanelHost::placement(const QRect &available, const QSize &size)
{
    // The window's right edge ends `rightMargin` short of the available area's right edge,
    // whatever its width.
    return {available.x() + available.width() - rightMargin - size.width(), available.y() + topMargin};
}

void CornerPanelHost::show()
{
    if (m_panel) {
        place();
        m_panel->raise();
        return;
    }
    if (!m_engine)
        return;
    m_panel.reset(createModuleWindow(*m_engine, m_qmlFile, m_properties));
    // After a failed build nothing is observed, and the next show() tries again.
    if (!m_panel)
        return;
    place();
    observeScreenChanges();
}

void CornerPanelHost::place()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screens.isEmpty())
            return;
        screen = screens.first();
    }
    // A card about a meeting is seen over a full-screen call window too.
    FloatingPanel::show(m_panel.get(), placement(DesktopWorkArea::of(*screen), m_panel->size()),
                        FloatingPanel::Layer::overFullScreen);
}

void CornerPanelHost::observeScreenChanges()
{
    // A filled list means the screens are already watched; connecting again would place the window
    // several times per change.
    if (!m_screenConnections.isEmpty() || !qGuiApp)
        return;
    auto placeAgain = [this] {
        if (m_panel)
            place();
    };
    auto watch = [this, placeAgain](QScreen *screen) {
        m_screenConnections.append(connect(screen, &QScreen::availableGeometryChanged, this, placeAgain));
    };
    // A screen added later needs its own geometry connection, as the loop below covers only those
    // present now.
    m_screenConnections.append(connect(qGuiApp, &QGuiApplication::screenAdded, this, [watch, placeAgain](QScreen *screen) {
        watch(screen);
        placeAgain();
    }));
    m_screenConnections.append(connect(qGuiApp, &QGuiApplication::screenRemoved, this, placeAgain));
    m_screenConnections.append(connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, placeAgain));
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
}

void CornerPanelHost::stopObservingScreens()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_screenConnections))
        disconnect(connection);
    m_screenConnections.clear();
}

void CornerPanelHost::hide()
{
    // Comes first, so no screen change can place, and thereby show, a window on its way out.
    stopObservingScreens();
    if (!m_panel)
        return;
    m_panel->hide();
    // The card may be mid-click when it asks to go: the window ends after that event.
    m_retired.removeAll(nullptr);
    // Remembered before release(), after which m_panel no longer owns the window and the event
    // loop deletes it.
    m_retired.append(m_panel.get());
    m_panel.release()->deleteLater();
}

void CornerPanelHost::shutDown()
{
    hide();
    // Deletes right away, so no window is left on return; it must not be called from one of the
    // window's own events.
    deleteRetiredPanels();
    // From here on show() does nothing.
    m_engine = nullptr;
}

} // namespace quorvel
