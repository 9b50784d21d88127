#include "PopupPalettes.h"

#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <memory>

namespace quorvel {

namespace {

// Through the property's reset, the popup inherits its window's palette again (the type is Qt's private one).
void inheritAgain(QObject *popup)
{
    const int index = popup->metaObject()->indexOfProperty("palette");
    if (index < 0)
        return;
    const QMetaProperty palette = popup->metaObject()->property(index);
    // Qt's reset of a palette never read dereferences one not made yet: reading it makes it.
    palette.read(popup);
    palette.reset(popup);
}

void renewUnder(QQuickItem *item)
{
    for (QObject *child : item->children()) {
        if (child->inherits("QQuickPopup")) {
            inheritAgain(child);
            // A popup's own popups (a submenu) hang under its item, which is in no window's tree while closed.
            if (auto *content = child->property("contentItem").value<QQuickItem *>())
                for (QQuickItem *at = content; at; at = at->parentItem())
                    if (at->inherits("QQuickPopupItem")) {
                        renewUnder(at);
                        break;
                    }
        } else if (child->inherits("QQuickToolTipAttached")) {
            if (auto *tip = child->property("toolTip").value<QObject *>())
                inheritAgain(tip);
        }
    }
    for (QQuickItem *child : item->childItems())
        renewUnder(child);
}

} // namespace

void PopupPalettes::followWindow(QQuickWindow *window)
{
    // A switch changes the palette role by role: the popups are renewed once, after the last.
    auto pending = std::make_shared<bool>(false);
    QObject::connect(window, &QQuickWindow::paletteChanged, window, [window = QPointer(window), pending] {
        if (*pending)
            return;
        *pending = true;
        QMetaObject::invokeMethod(
            window,
            [window, pending] {
                *pending = false;
                if (window && window->contentItem())
                    renewUnder(window->contentItem());
            },
            Qt::QueuedConnection);
    });
}

} // namespace quorvel
