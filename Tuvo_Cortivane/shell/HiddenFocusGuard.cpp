#include "HiddenFocusGuard.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel {

void HiddenFocusGuard::install()
{
    static HiddenFocusGuard *guard = nullptr;
    if (guard || !QCoreApplication::instance())
        return;
    guard = new HiddenFocusGuard(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(guard);
}

bool HiddenFocusGuard::dropHiddenFocus(QQuickWindow &window)
{
    QQuickItem *content = window.contentItem();
    bool dropped = false;
    // Each step gives the focus to the enclosing focus scope, which may be hidden too; the content item
    // ends it.
    for (int depth = 0; depth < 64; ++depth) {
        QQuickItem *focused = window.activeFocusItem();
        // isVisible is the effective visibility: a field inside a hidden phase is not shown either.
        if (!focused || focused == content || focused->isVisible())
            return dropped;
        dropped = true;
        focused->setFocus(false);
        if (window.activeFocusItem() == focused)
            break;
    }
    if (QQuickItem *left = window.activeFocusItem(); left && left != content && !left->isVisible())
        content->forceActiveFocus(Qt::OtherFocusReason);
    return dropped;
}

bool HiddenFocusGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
        break;
    default:
        return false;
    }
    auto *window = qobject_cast<QQuickWindow *>(watched);
    return window && dropHiddenFocus(*window);
}

} // namespace quorvel
