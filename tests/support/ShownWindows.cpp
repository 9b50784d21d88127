/*
 * Records the Qt Quick windows and popups the application shows, each with a name and a mark for
 * whether a test has looked at it. An application-wide event filter feeds `follow()`, which
 * watches the window's overlay or waits for one to appear; changes to the overlay's children lead
 * through `popupsChanged()` to `popupShown()`. `looked()` sets the marks and `unlooked()` compares
 * them by name. Entries stay after their object is gone, since the lists hold guarded pointers
 * beside copied names.
 */
#include "ShownWindows.h"

#include "WindowKinds.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel::test {

namespace {

QString nameOf(const QObject *object)
{
    QString name = object->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(object->metaObject()->className());
    return name;
}

// The overlay is recognised by class name among the content item's direct children, so no Qt Quick
// Controls type is needed here; null until it exists.
QQuickItem *overlayOf(const QQuickWindow *window)
{
    const QQuickItem *content = window->contentItem();
    if (!content)
        return nullptr;
    for (QQuickItem *child : content->childItems())
        if (child->inherits("QQuickOverlay"))
            return child;
    return nullptr;
}

// An open popup shows its item in the window's overlay; the popup is that item's owner.
QObject *popupOf(const QQuickItem *item)
{
    return item->inherits("QQuickPopupItem") ? item->parent() : nullptr;
}

} // namespace

ShownWindows::ShownWindows()
{
    // The filter only sees windows shown from now on, so those already visible are taken in by the
    // loop below.
    qApp->installEventFilter(this);
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isVisible())
            follow(quick);
}

ShownWindows::~ShownWindows()
{
    qApp->removeEventFilter(this);
}

// The pointer leads into a list, so it holds only until the next append. `object` must not be
// null: a null would match an entry whose object has been destroyed.
ShownWindows::Shown *ShownWindows::entry(QObject *object)
{
    for (QList<Shown> *list : {&m_windows, &m_popups})
        for (Shown &shown : *list)
            if (shown.object == object)
                return &shown;
    return nullptr;
}

bool ShownWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWindowType())
        if (auto *window = qobject_cast<QQuickWindow *>(watched))
            follow(window);
    return false;
}

void ShownWindows::follow(QQuickWindow *window)
{
    if (!entry(window))
        m_windows.append({window, nameOf(window), false});
    if (QQuickItem *overlay = overlayOf(window)) {
        followOverlay(overlay);
        return;
    }
    // The overlay is made with the window's first popup.
    if (QQuickItem *content = window->contentItem())
        connect(content, &QQuickItem::childrenChanged, this, [this, window = QPointer<QQuickWindow>(window)] {
            if (QQuickItem *overlay = window ? overlayOf(window) : nullptr)
                followOverlay(overlay);
        });
}

// A window shown again comes here again; the overlay is connected once, or each change would be
// handled several times.
void ShownWindows::followOverlay(QQuickItem *overlay)
{
    for (const QPointer<QQuickItem> &followed : std::as_const(m_overlays))
        if (followed == overlay)
            return;
    m_overlays.append(overlay);
    connect(overlay, &QQuickItem::childrenChanged, this, [this, overlay] { popupsChanged(overlay); });
    // Popups already open when the overlay is found raise no further change, so they are read at
    // once.
    popupsChanged(overlay);
}

void ShownWindows::popupsChanged(QQuickItem *overlay)
{
    for (QQuickItem *child : overlay->childItems()) {
        if (!popupOf(child) || m_popupItems.contains(child))
            continue;
        m_popupItems.append(child);
        // A closed popup may keep its item in the overlay: it counts once it shows.
        connect(child, &QQuickItem::visibleChanged, this, [this, child] { popupShown(child); });
        popupShown(child);
    }
}

void ShownWindows::popupShown(QQuickItem *item)
{
    QObject *popup = popupOf(item);
    if (!item->isVisible() || !popup || entry(popup))
        return;
    // The window is part of the name: a popup named "menu" in window "main" becomes "menu in
    // main", and another window's "menu" has to be looked at on its own.
    const QString inside = item->window() ? nameOf(item->window()) : QString();
    m_popups.append({popup, nameOf(popup) + QStringLiteral(" in ") + inside, false});
}

QList<QQuickWindow *> ShownWindows::visible() const
{
    QList<QQuickWindow *> found;
    for (const Shown &shown : m_windows)
        if (auto *window = qobject_cast<QQuickWindow *>(shown.object.data()); window && window->isVisible())
            found.append(window);
    return found;
}

void ShownWindows::looked(QQuickWindow *window)
{
    if (!entry(window))
        follow(window);
    entry(window)->looked = true;
    if (const QString kind = WindowKinds::of(window); !kind.isEmpty())
        m_kinds.insert(kind);
    QQuickItem *overlay = overlayOf(window);
    if (!overlay)
        return;
    popupsChanged(overlay);
    for (QQuickItem *child : overlay->childItems())
        if (QObject *popup = popupOf(child); popup && child->isVisible()) {
            // Makes sure there is an entry, so the lookup on the next line cannot come back null:
            // the popup and its visibility were checked above.
            popupShown(child);
            entry(popup)->looked = true;
        }
}

QStringList ShownWindows::unlooked() const
{
    // A card made anew for each state is one window to the user: one of its kind looked at is enough.
    QSet<QString> looked;
    // With two windows named "card", one of them looked at, neither is reported; with none looked
    // at, "window card" is reported once.
    for (const QList<Shown> *list : {&m_windows, &m_popups})
        for (const Shown &shown : *list)
            if (shown.looked)
                looked.insert(shown.name);
    QStringList found;
    for (const Shown &shown : m_windows)
        if (!looked.contains(shown.name) && !found.contains(QStringLiteral("window ") + shown.name))
            found << QStringLiteral("window ") + shown.name;
    for (const Shown &shown : m_popups)
        if (!looked.contains(shown.name) && !found.contains(QStringLiteral("popup ") + shown.name))
            found << QStringLiteral("popup ") + shown.name;
    return found;
}

} // namespace quorvel::test
