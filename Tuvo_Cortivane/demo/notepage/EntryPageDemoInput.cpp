/*
 * Finds items in a window's Qt Quick tree, clicks them, and turns what it finds into report text.
 * Hit testing walks the tree from the front backwards, while the searches by type or role walk it
 * in child order through one shared collector. An open dialog is read into a plain Sheet whose
 * button and field pointers still belong to the dialog, so they are valid only while it lives. No
 * state is kept between calls, so every lookup reads the tree as it is at that moment.
 */
#include "EntryPageDemoInput.h"

#include "ProbeFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtGui/QAccessible>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlProperty>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cmath>

namespace quorvel::EntryPageDemo {

namespace {

// The roles of a dialog button box (QPlatformDialogHelper::ButtonRole).
constexpr int acceptRole = 0;
constexpr int rejectRole = 1;
constexpr int destructiveRole = 2;
constexpr int yesRole = 5;
constexpr int noRole = 6;

// Orders the children as a pointer meets them, front to back. With A at z 0, B at z 1 and C at z
// 0, the sort gives A, C, B and the reversal gives B, C, A.
QList<QQuickItem *> childrenTopFirst(const QQuickItem *item)
{
    QList<QQuickItem *> children = item->childItems();
    // Painted in z order, ties in child order: the last painted is hit first.
    std::stable_sort(children.begin(), children.end(), [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    // Reversing also turns the ties round, so of two siblings with equal z the later one comes
    // first. This relies on the sort being stable.
    std::reverse(children.begin(), children.end());
    return children;
}

// Returns the frontmost match under the point, or null. An invisible or fully transparent item
// ends the search for its whole subtree, because its children are not drawn either.
QQuickItem *deepestAt(QQuickItem *item, QPointF scenePoint, bool clickableOnly)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    const QPointF local = item->mapFromScene(scenePoint);
    const bool inside = item->contains(local);
    // Only a clipping item rules out its children here; without clipping a child may be drawn, and
    // hit, outside its parent's bounds.
    if (item->clip() && !inside)
        return nullptr;
    for (QQuickItem *child : childrenTopFirst(item))
        if (QQuickItem *hit = deepestAt(child, scenePoint, clickableOnly))
            return hit;
    // The item's own bounds count only after the children have had their turn.
    if (!inside)
        return nullptr;
    // A label takes the button only for its links; the control under it is what a click reaches.
    if (clickableOnly
        && (!item->isEnabled() || !(item->acceptedMouseButtons() & Qt::LeftButton) || item->inherits("QQuickText")))
        return nullptr;
    return item;
}

// Appends matches in pre-order to the list shared by the whole recursion. With firstOnly, a
// non-empty list makes the remaining sibling calls return at once, so the list never holds more
// than one item.
void collect(QQuickItem *item, const ItemTest &matches, QList<QQuickItem *> &found, bool firstOnly)
{
    if (!item || (firstOnly && !found.isEmpty()))
        return;
    if (matches(item)) {
        found.append(item);
        if (firstOnly)
            return;
    }
    for (QQuickItem *child : item->childItems())
        collect(child, matches, found, firstOnly);
}

// Twelve significant digits without trailing zeros: 300.0 reads "300" and 12.5 reads "12.5".
QString numberText(double value)
{
    return QString::number(value, 'g', 12);
}

// Reads the role that the button box attaches to the button. The result is -1 when there is no QML
// context, no such property or no number, and -1 equals none of the role constants above.
int dialogButtonRole(const QQuickItem *button)
{
    QQmlContext *context = qmlContext(button);
    if (!context)
        return -1;
    // The context is needed to resolve the attached type's name. The const_cast only satisfies the
    // constructor, as the property is read and not written.
    const QQmlProperty role(const_cast<QQuickItem *>(button), QStringLiteral("DialogButtonBox.buttonRole"), context);
    if (!role.isValid())
        return -1;
    bool ok = false;
    const int value = role.read().toInt(&ok);
    return ok ? value : -1;
}

} // namespace

QQuickItem *hitItem(QQuickWindow *window, QPointF point)
{
    if (!window || !window->contentItem())
        return nullptr;
    // The clickable pass goes first, so a label lying over a button gives the button. The second
    // pass still names something for reports when nothing there takes a click.
    if (QQuickItem *clickable = deepestAt(window->contentItem(), point, true))
        return clickable;
    return deepestAt(window->contentItem(), point, false);
}

void click(QQuickWindow *window, QPointF point)
{
    if (!window)
        return;
    window->raise();
    // Activation is a request to the window system, so isActive() may still be false just below;
    // that is why both ways of delivering the click exist.
    window->requestActivate();
    QQuickItem *hit = hitItem(window, point);
    // Without a hit item there is no direct receiver, so the click goes through the window even
    // when it is inactive.
    if (window->isActive() || !hit) {
        postClick(window, point, InputDelivery::sent);
        return;
    }
    // A window that is not active gets no pointer delivery of its own: the hit item gets the click, and an
    // editor takes the keyboard as a press would give it.
    if (hit->flags() & QQuickItem::ItemAcceptsInputMethod)
        hit->forceActiveFocus(Qt::MouseFocusReason);
    // An event sent straight to an item skips the window's own mapping, so the local, scene and
    // global positions are all worked out here.
    const QPointF local = hit->mapFromScene(point);
    const QPointF global = window->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, local, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(hit, &press);
    // The button that caused the event is still the left one, but the set of held buttons is now
    // empty, as after a real release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(hit, &release);
}

// The pattern removes a whole run of suffixes at the end of the name:
// "TitleField_QMLTYPE_12_QML_34" becomes "TitleField".
QString readableClassName(const QObject *object)
{
    static const QRegularExpression engineSuffix(QStringLiteral("(_QML(TYPE)?_\\d+)+$"));
    return QString::fromLatin1(object->metaObject()->className()).remove(engineSuffix);
}

QString describeHit(const QObject *item)
{
    if (!item)
        return QStringLiteral("nothing");
    QStringList names;
    const QObject *current = item;
    while (current && names.size() < 3) {
        names.append(readableClassName(current));
        const auto *quickItem = qobject_cast<const QQuickItem *>(current);
        // Items climb by visual parent, other objects by QObject parent; the two can differ for
        // the same item.
        current = quickItem ? static_cast<const QObject *>(quickItem->parentItem()) : current->parent();
    }
    return names.join(QStringLiteral(" in "));
}

QQuickItem *firstSubview(QQuickItem *root, const ItemTest &matches)
{
    QList<QQuickItem *> found;
    collect(root, matches, found, true);
    return found.isEmpty() ? nullptr : found.first();
}

QList<QQuickItem *> subviews(QQuickItem *root, const ItemTest &matches)
{
    QList<QQuickItem *> found;
    collect(root, matches, found, false);
    return found;
}

bool hasProbeRole(const QQuickItem *item, const QString &role)
{
    return item->property("probeRole").toString() == role;
}

QQuickItem *firstTitleEditor(QQuickItem *root)
{
    return firstSubview(root, [](const QQuickItem *item) { return hasProbeRole(item, QStringLiteral("titleEditor")); });
}

QFont titleFont(QQuickWindow *window)
{
    // A null window skips the lookup and gets the fallback font, so titleLineHeight also works
    // without a window.
    if (QQuickItem *editor = window ? firstTitleEditor(window->contentItem()) : nullptr)
        return editor->property("font").value<QFont>();
    QFont font(QStringLiteral("Noto Serif"));
    font.setPixelSize(28);
    font.setWeight(QFont::DemiBold);
    return font;
}

double titleLineHeight(QQuickWindow *window)
{
    // A line spacing of 37.2 gives 38.
    return std::ceil(QFontMetricsF(titleFont(window)).lineSpacing());
}

QQuickItem *firstPlainEditor(QQuickItem *root)
{
    return firstSubview(root, [](const QQuickItem *item) { return hasProbeRole(item, QStringLiteral("plainEditor")); });
}

QList<QQuickItem *> textFields(QQuickItem *root)
{
    return subviews(root, [](const QQuickItem *item) { return item->inherits("QQuickTextInput"); });
}

QList<QQuickItem *> buttons(QQuickItem *root)
{
    return subviews(root, [](const QQuickItem *item) { return item->inherits("QQuickAbstractButton"); });
}

QString describeButton(const ButtonDescription &button)
{
    QString key;
    switch (button.key) {
    case ButtonDescription::Key::returnKey:
        key = QStringLiteral("Return");
        break;
    case ButtonDescription::Key::escape:
        key = QStringLiteral("Esc");
        break;
    case ButtonDescription::Key::none:
        key = QStringLiteral("no key");
        break;
    }
    return button.title + QStringLiteral(" (") + key + (button.destructive ? QStringLiteral(", destructive") : QString()) + u')';
}

// A null button gives an empty title, no key and not destructive. A role outside the four tested
// for a key leaves the key at none.
ButtonDescription buttonDescription(const QQuickItem *button)
{
    ButtonDescription description;
    if (!button)
        return description;
    description.title = button->property("text").toString();
    const int role = dialogButtonRole(button);
    if (role == acceptRole || role == yesRole)
        description.key = ButtonDescription::Key::returnKey;
    else if (role == rejectRole || role == noRole)
        description.key = ButtonDescription::Key::escape;
    description.destructive = role == destructiveRole || button->property("destructive").toBool();
    return description;
}

QString describeButton(const QQuickItem *button)
{
    return describeButton(buttonDescription(button));
}

// Describes the first open dialog found among the window's descendants, or nothing when none is
// open. Closed dialogs stay in the object tree, hence the test of "opened".
std::optional<Sheet> sheet(QQuickWindow *window)
{
    if (!window)
        return std::nullopt;
    for (QObject *candidate : window->findChildren<QObject *>()) {
        if (!candidate->inherits("QQuickDialog") || !candidate->property("opened").toBool())
            continue;
        Sheet found;
        found.dialog = candidate;
        found.title = candidate->property("title").toString();
        auto *content = candidate->property("contentItem").value<QQuickItem *>();
        if (content) {
            // Content with a text property of its own supplies the message directly; otherwise the
            // texts of the labels inside it are joined, one per line, in tree order.
            const QVariant text = content->property("text");
            if (text.isValid())
                found.text = text.toString();
            else {
                QStringList texts;
                for (QQuickItem *label : subviews(content, [](const QQuickItem *item) { return item->inherits("QQuickText"); }))
                    texts.append(label->property("text").toString());
                found.text = texts.join(u'\n');
            }
            found.fields = textFields(content);
        }
        // Buttons are listed from header to footer, so their order in the list follows these parts
        // and not their place on screen.
        for (const char *part : {"header", "contentItem", "footer"})
            if (auto *item = candidate->property(part).value<QQuickItem *>())
                found.buttons += buttons(item);
        return found;
    }
    return std::nullopt;
}

// A sheet titled "Delete?" with the text "A\nB" and one field holding "x" gives "Delete?", "A",
// "B", "x". An empty message still adds one empty string.
QStringList sheetTexts(const Sheet &sheet)
{
    QStringList texts{sheet.title};
    texts += sheet.text.split(u'\n');
    for (const QQuickItem *field : sheet.fields)
        texts.append(field->property("text").toString());
    return texts;
}

QString accessibleName(QQuickItem *item)
{
    // Qt may have no accessible interface for an item, and that also reads as an empty name.
    QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QString pointText(QPointF point)
{
    return u'{' + numberText(point.x()) + QStringLiteral(", ") + numberText(point.y()) + u'}';
}

// A rectangle at 10, 20 that is 300 wide and 40 high reads "{{10, 20}, {300, 40}}".
QString rectText(const QRectF &rect)
{
    return QStringLiteral("{") + pointText(rect.topLeft()) + QStringLiteral(", {") + numberText(rect.width())
           + QStringLiteral(", ") + numberText(rect.height()) + QStringLiteral("}}");
}

} // namespace quorvel::EntryPageDemo
