#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class QFont;
class QObject;
class QQuickItem;
class QQuickWindow;

namespace quorvel::EntryPageDemo {

// Where the note page demonstrations find and drive the page in their own window. Points are in the
// window's coordinates (origin top left).

// The topmost item at the point that takes a left click; else the topmost item there at all; else none.
QQuickItem *hitItem(QQuickWindow *window, QPointF point);
// A left click: a press then a release, to the window when it is active, else straight to the hit item.
void click(QQuickWindow *window, QPointF point);

// The class names of the item, its parent and that one's parent, joined by " in "; "nothing" for none.
QString describeHit(const QObject *item);
// A QML type's class name without the engine's "_QMLTYPE_<n>" and "_QML_<n>" suffixes.
QString readableClassName(const QObject *object);

using ItemTest = std::function<bool(const QQuickItem *)>;
// The item itself when it matches, else the first match depth-first through its children in order.
QQuickItem *firstSubview(QQuickItem *root, const ItemTest &matches);
// Every match in pre-order (an item before its children, children in order).
QList<QQuickItem *> subviews(QQuickItem *root, const ItemTest &matches);

// Editors say what they are through a "probeRole" property.
bool hasProbeRole(const QQuickItem *item, const QString &role);
QQuickItem *firstTitleEditor(QQuickItem *root);
QQuickItem *firstPlainEditor(QQuickItem *root);
QList<QQuickItem *> textFields(QQuickItem *root);
// The title editor's font as the page draws it (the page's serif title font when there is no editor).
QFont titleFont(QQuickWindow *window);
// That font's line height, rounded up to a whole point.
double titleLineHeight(QQuickWindow *window);
QList<QQuickItem *> buttons(QQuickItem *root);

struct ButtonDescription
{
    enum class Key { none, returnKey, escape };
    QString title;
    Key key = Key::none;
    bool destructive = false;
};
// "<title> (Return|Esc|no key[, destructive])".
QString describeButton(const ButtonDescription &button);
// A dialog button: Return for its accept role, Esc for its reject role; destructive for the destructive
// role or a `destructive` property.
ButtonDescription buttonDescription(const QQuickItem *button);
QString describeButton(const QQuickItem *button);

// The dialog open in the window, as a sheet is read.
struct Sheet
{
    QObject *dialog = nullptr;
    QString title;
    QString text;
    QList<QQuickItem *> buttons;
    QList<QQuickItem *> fields;
};
std::optional<Sheet> sheet(QQuickWindow *window);
// What an alert says: its title and its message, as whole texts, then any text fields in it.
QStringList sheetTexts(const Sheet &sheet);
// The item's accessible name; empty for none.
QString accessibleName(QQuickItem *item);

// "{x, y}" and "{{x, y}, {width, height}}".
QString pointText(QPointF point);
QString rectText(const QRectF &rect);

} // namespace quorvel::EntryPageDemo
