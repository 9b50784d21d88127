#pragma once

// What the walks read of an item in a window's tree: its text, whether a user can click it, and its place in the
// tree by names a reader knows.
#include <QtCore/QStringList>
#include <QtGui/QWindow>
#include <QtQuick/QQuickItem>

namespace walk {

inline QString itemText(const QQuickItem *item)
{
    for (const char *name : {"text", "title", "label", "placeholderText"}) {
        const QVariant value = item->property(name);
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            return value.toString().simplified().left(60);
    }
    return {};
}

inline bool hasTapHandler(const QQuickItem *item)
{
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    }
    return false;
}

inline bool isField(const QQuickItem *item)
{
    return (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) && !item->property("readOnly").toBool();
}

// A control a user can click: a button of any kind, a mouse area, a tap handler's item, a field.
inline bool takesAClick(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton") || (item->acceptedMouseButtons() & Qt::LeftButton) || hasTapHandler(item)
        || isField(item);
}

inline qreal shownOpacity(const QQuickItem *item)
{
    qreal opacity = 1;
    for (const QQuickItem *at = item; at; at = at->parentItem())
        opacity *= at->opacity();
    return opacity;
}

// Visible, of some size and not faded out.
inline bool shown(const QQuickItem *item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0 && shownOpacity(item) > 0.01;
}

// An item view's row at `index`, or null while the view has not made it.
inline QQuickItem *viewRow(QQuickItem *view, int index)
{
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

inline QString windowName(const QWindow *window)
{
    if (!window->objectName().isEmpty())
        return window->objectName();
    if (!window->title().isEmpty())
        return window->title();
    return QString::fromLatin1(window->metaObject()->className());
}

// The item's place in its tree by names a reader knows: objectNames where they are set, else types.
inline QString itemPath(const QQuickItem *item)
{
    QStringList parts;
    for (const QQuickItem *at = item; at && at->parentItem(); at = at->parentItem()) {
        if (!at->objectName().isEmpty())
            parts.prepend(at->objectName());
        else if (at == item)
            parts.prepend(QString::fromLatin1(at->metaObject()->className()).section(u'_', 0, 0));
        if (parts.size() >= 4)
            break;
    }
    return parts.join(u'/');
}

// Every item drawn under `root`, by the visual tree: a window's own children (a `Window`'s content) are the
// content item's children there but not its QObject children.
inline QList<QQuickItem *> visualItems(QQuickItem *root)
{
    QList<QQuickItem *> items;
    QList<QQuickItem *> pending = root->childItems();
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        items.append(item);
        pending.append(item->childItems());
    }
    return items;
}

} // namespace walk
