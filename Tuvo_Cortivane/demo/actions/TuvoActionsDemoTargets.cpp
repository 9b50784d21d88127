/*
 * Finds registered click targets by key and clicks them, either in a given window or in an open
 * popover. Popovers are drawn inside their window, so the window alone can't tell the two places
 * apart; the code looks at a target's parent items instead. A null window means "search the
 * popovers" throughout.
 */
#include "TuvoActionsDemoTargets.h"

#include "EntryPageDemoInput.h"

#include "support/Clock.h"

#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickWindow>

namespace quorvel::TuvoActionsDemo {

namespace {

constexpr auto targetClickPause = std::chrono::milliseconds(400);

// The popover is an in-window popup; its item is what it draws in.
QList<QObject *> popoversIn(QQuickWindow *window)
{
    QList<QObject *> found;
    // Matched by object name and then by class name as text, since QQuickPopup is a private Qt
    // type.
    for (QObject *object : window->findChildren<QObject *>(QStringLiteral("actionsPopup")))
        if (object->inherits("QQuickPopup"))
            found.append(object);
    return found;
}

// The popup object is not an item itself, so the item is reached as the parent of its content, or
// of its background when the content has no parent.
QQuickItem *popupItemOf(QObject *popup)
{
    for (const char *part : {"contentItem", "background"})
        if (auto *item = popup->property(part).value<QQuickItem *>(); item && item->parentItem())
            return item->parentItem();
    return nullptr;
}

bool isShownWindow(const QQuickWindow *window)
{
    return window && window->isVisible();
}

} // namespace

QQuickItem *enclosingPopover(const QQuickItem *item)
{
    if (!item || !item->window())
        return nullptr;
    for (QObject *popup : popoversIn(item->window()))
        if (QQuickItem *shown = popupItemOf(popup); shown && (shown == item || shown->isAncestorOf(item)))
            return shown;
    return nullptr;
}

QQuickItem *visiblePopoverWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (!isShownWindow(quick))
            continue;
        for (QObject *popup : popoversIn(quick))
            if (popup->property("visible").toBool())
                if (QQuickItem *item = popupItemOf(popup))
                    return item;
    }
    return nullptr;
}

// Drops entries whose view is gone, then searches from the newest, so the latest of two views with
// the same key wins.
ClickTargetView *findTarget(const QString &key, QQuickWindow *window)
{
    QList<WeakTarget> &table = targets();
    table.removeIf([](const WeakTarget &entry) { return entry.view.isNull(); });
    for (auto entry = table.crbegin(); entry != table.crend(); ++entry) {
        ClickTargetView *view = entry->view;
        if (view->key() != key || !isShownWindow(view->window()))
            continue;
        QQuickItem *popover = enclosingPopover(view);
        // With a window, a target inside a popover is refused even if that window holds it;
        // without one, only a target in a visible popover will do.
        const bool matches = window ? view->window() == window && !popover : popover && popover->isVisible();
        if (matches)
            return view;
    }
    return nullptr;
}

// Parameters by value: the caller's may be gone after the pause.
QCoro::Task<bool> click(Clock &clock, QString key, QQuickWindow *window)
{
    QPointer<QQuickWindow> given = window;
    co_await clock.sleep(targetClickPause);
    // A window destroyed during the pause leaves `given` null, which findTarget would take as a
    // request to search the popovers.
    if (window && !given)
        co_return false;
    ClickTargetView *target = findTarget(key, given);
    if (!target || !target->window())
        co_return false;
    // Scene coordinates, as the click goes to the window: an unscaled 80 by 30 target at (100,
    // 200) is clicked at (140, 215).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    EntryPageDemo::click(target->window(), centre);
    co_return true;
}

} // namespace quorvel::TuvoActionsDemo
