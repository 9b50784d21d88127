/*
 * Turns key presses and releases sent to this application's windows into `WatchedKey` reports,
 * through an event filter on the application object. `start` stores the handler and installs the
 * filter, `stop` undoes both, and without a handler nothing is reported.
 */
#include "FocusedWindowKeyWatch.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>

namespace quorvel {

bool FocusedWindowKeyWatch::start(Handler handler)
{
    if (!qGuiApp)
        return false;
    m_handler = std::move(handler);
    qGuiApp->installEventFilter(this);
    return true;
}

void FocusedWindowKeyWatch::stop()
{
    if (qGuiApp)
        qGuiApp->removeEventFilter(this);
    m_handler = nullptr;
}

WatchedKey FocusedWindowKeyWatch::classify(int qtKey)
{
    switch (qtKey) {
    // Qt has one code for both Ctrl keys, so the right one is reported as `leftControl` too.
    case Qt::Key_Control: return WatchedKey::leftControl;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return WatchedKey::leftSuper;
    case Qt::Key_Super_R: return WatchedKey::rightSuper;
    case Qt::Key_Shift: return WatchedKey::shift;
    case Qt::Key_Alt: return WatchedKey::leftAlt;
    case Qt::Key_AltGr: return WatchedKey::altGr;
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock: return WatchedKey::lock;
    default: return WatchedKey::other;
    }
}

bool FocusedWindowKeyWatch::eventFilter(QObject *watched, QEvent *event)
{
    // Each key reaches the application once, addressed to a window; the items below see it again.
    if (m_handler && watched->isWindowType()
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A key held down repeats its events; only the real press and release are passed on.
        if (!key->isAutoRepeat())
            m_handler(classify(key->key()), event->type() == QEvent::KeyPress);
    }
    return false;
}

} // namespace quorvel
