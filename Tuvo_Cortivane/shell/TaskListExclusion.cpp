#include "TaskListExclusion.h"

#include "X11Connection.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QPlatformSurfaceEvent>
#include <QtGui/QWindow>

#include <xcb/xcb.h>

namespace quorvel {

namespace {

// Written while the window is unmapped, where the window manager reads it at the map; Qt merges the states it
// sets itself with what it finds there.
void writeSkipStates(QWindow &window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window.handle())
        return;
    const xcb_atom_t state = x11Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skips[] = {x11Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                x11Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    const auto id = xcb_window_t(window.winId());
    QList<quint32> states = x11Cardinals(connection, id, state).value_or(QList<quint32>());
    bool changed = false;
    for (xcb_atom_t skip : skips) {
        if (skip != XCB_ATOM_NONE && !states.contains(skip)) {
            states.append(skip);
            changed = true;
        }
    }
    if (!changed)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.constData());
    xcb_flush(connection);
}

} // namespace

void TaskListExclusion::install()
{
    if (!x11Connection())
        return;
    static TaskListExclusion *exclusion = [] {
        auto *made = new TaskListExclusion(qApp);
        qApp->installEventFilter(made);
        // Windows made before the filter came.
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (excludes(*window) && window->handle() && !window->isVisible())
                writeSkipStates(*window);
        }
        return made;
    }();
    Q_UNUSED(exclusion);
}

bool TaskListExclusion::excludes(const QWindow &window)
{
    return window.isTopLevel() && window.type() != Qt::Window;
}

bool TaskListExclusion::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWindowType())
        return false;
    auto *window = static_cast<QWindow *>(watched);
    const bool made = event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated;
    // A window's Show comes before Qt maps it.
    if ((made || event->type() == QEvent::Show) && excludes(*window)) {
        writeSkipStates(*window);
        if (event->type() == QEvent::Show && !m_mapping.contains(window)) {
            m_mapping.removeIf([](const QPointer<QWindow> &gone) { return gone.isNull(); });
            m_mapping.append(window);
        }
    }
    // A manager that writes a window's states anew as it maps it, keeping only those it knows (weston's), drops
    // them: once the window shows they are added again, where a pager or task list that is an X client reads them.
    if (event->type() == QEvent::Expose && window->isExposed() && m_mapping.removeAll(window) > 0)
        writeSkipStates(*window);
    return false;
}

} // namespace quorvel
