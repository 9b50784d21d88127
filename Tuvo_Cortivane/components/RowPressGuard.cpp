#include "RowPressGuard.h"

#include "support/Clock.h"

#include <QtCore/QAbstractItemModel>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QStyleHints>
#include <QtQml/QJSValue>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>

namespace quorvel {

namespace {

// Whether a press on `item` goes to it: it takes the left button, or a pointer handler of its own does.
bool takesPresses(const QQuickItem &item)
{
    if (item.acceptedMouseButtons() & Qt::LeftButton)
        return true;
    for (const QObject *child : item.children())
        if (child->inherits("QQuickPointerHandler"))
            return true;
    return false;
}

// The topmost item under `scenePoint` that takes presses, as Qt Quick finds it: a child may lie outside its
// parent's bounds (a column still easing to its height) unless the parent clips.
QQuickItem *takerAt(QQuickItem *item, QPointF scenePoint)
{
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    const QPointF local = item->mapFromScene(scenePoint);
    const bool inside = item->contains(local);
    if (item->clip() && !inside)
        return nullptr;
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto child = children.crbegin(); child != children.crend(); ++child)
        if (QQuickItem *found = takerAt(*child, scenePoint))
            return found;
    return inside && takesPresses(*item) ? item : nullptr;
}

// Whether a role or key names the record rather than what it shows now ("id", "taskId", "key"): a row whose progress
// or time ticks under the pointer still stands for the same record.
bool namesTheRecord(QStringView name)
{
    return name == u"id" || name == u"key" || name == u"identity" || name == u"modelData" || name.endsWith(u"Id")
           || name.endsWith(u"ID");
}

// What names the record of an element of a list: its identifying keys when it has some, else all of it.
QVariant identityOf(const QVariant &element)
{
    if (element.metaType() != QMetaType::fromType<QVariantMap>())
        return element;
    const QVariantMap map = element.toMap();
    QVariantMap names;
    for (auto value = map.cbegin(); value != map.cend(); ++value)
        if (namesTheRecord(value.key()))
            names.insert(value.key(), value.value());
    return names.isEmpty() ? element : QVariant(names);
}

// What a list's model holds at `row` that names its record: the identifying roles of an item model (or all its
// roles when none identifies), the element of a list (its identifying keys), or the place itself.
QVariant recordAt(const QVariant &model, int row)
{
    if (auto *items = qobject_cast<QAbstractItemModel *>(model.value<QObject *>())) {
        const QModelIndex at = items->index(row, 0);
        const QHash<int, QByteArray> names = items->roleNames();
        QList<int> roles;
        for (auto name = names.cbegin(); name != names.cend(); ++name)
            if (namesTheRecord(QString::fromLatin1(name.value())))
                roles.append(name.key());
        if (roles.isEmpty())
            roles = names.keys();
        std::sort(roles.begin(), roles.end());
        QVariantList values;
        for (int role : roles)
            values.append(identityOf(items->data(at, role)));
        return values;
    }
    if (model.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue list = model.value<QJSValue>();
        if (list.isArray())
            return identityOf(list.property(quint32(row)).toVariant());
    }
    if (model.canConvert<QVariantList>() && model.metaType() != QMetaType::fromType<int>()) {
        const QVariantList list = model.toList();
        if (row < list.size())
            return identityOf(list.at(row));
    }
    return row;
}

// Records compare by what they hold; a value of a type with no comparison of its own counts as the same.
bool sameRecord(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        return left.size() == right.size() && std::equal(left.cbegin(), left.cend(), right.cbegin(), sameRecord);
    }
    if (a.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        if (left.keys() != right.keys())
            return false;
        for (auto value = left.cbegin(); value != left.cend(); ++value)
            if (!sameRecord(value.value(), right.value(value.key())))
                return false;
        return true;
    }
    if (!a.metaType().isEqualityComparable())
        return true;
    return a == b;
}

// The records of `row` as a row of a list: a delegate of a Repeater beside it, of a list or grid view (a child of
// its content), or both (a tab bar's Repeater gives its buttons to the view it shows them in).
QVariantList rowRecords(QQuickItem &row, QQuickItem &parent)
{
    QVariantList records;
    QQuickItem *view = parent.parentItem();
    if (view && view->inherits("QQuickItemView") && view->property("contentItem").value<QQuickItem *>() == &parent) {
        int index = -1;
        QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, row.x() + row.width() / 2),
                                  Q_ARG(qreal, row.y() + row.height() / 2));
        if (index >= 0)
            records.append(QVariant(QVariantList{QVariant::fromValue(quintptr(view)), recordAt(view->property("model"), index)}));
    }
    for (QQuickItem *sibling : parent.childItems()) {
        if (!sibling->inherits("QQuickRepeater"))
            continue;
        const int count = sibling->property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem *made = nullptr;
            QMetaObject::invokeMethod(sibling, "itemAt", Q_RETURN_ARG(QQuickItem *, made), Q_ARG(int, index));
            if (made == &row) {
                records.append(
                    QVariant(QVariantList{QVariant::fromValue(quintptr(sibling)), recordAt(sibling->property("model"), index)}));
                break;
            }
        }
    }
    return records;
}

bool sameRows(const QVariantList &a, const QVariantList &b)
{
    return sameRecord(QVariant(a), QVariant(b));
}

} // namespace

RowPressGuard::RowPressGuard(QGuiApplication &app, Clock &clock)
    : m_app(app)
    , m_clock(clock)
{
    m_app.installEventFilter(this);
}

RowPressGuard::~RowPressGuard()
{
    m_app.removeEventFilter(this);
    for (const Watch &watch : std::as_const(m_watches))
        if (watch.window)
            QObject::disconnect(watch.window, nullptr, this, nullptr);
}

QQuickItem *RowPressGuard::pressTakerAt(QQuickWindow &window, QPointF scenePoint)
{
    return takerAt(window.contentItem(), scenePoint);
}

QVariantList RowPressGuard::rowsAt(QQuickWindow &window, QPointF scenePoint)
{
    QVariantList rows;
    QQuickItem *taker = takerAt(window.contentItem(), scenePoint);
    for (QQuickItem *at = taker; at && at->parentItem(); at = at->parentItem())
        rows = rowRecords(*at, *at->parentItem()) + rows;
    return rows;
}

std::chrono::milliseconds RowPressGuard::now() const
{
    return m_clock.monotonic();
}

RowPressGuard::Watch &RowPressGuard::watchOf(QQuickWindow &window)
{
    auto found = m_watches.find(&window);
    if (found != m_watches.end())
        return *found;
    Watch &watch = m_watches[&window];
    watch.window = &window;
    // Layouts are done by then: rows that moved stand where the frame draws them.
    connect(&window, &QQuickWindow::afterAnimating, this, [this, window = &window] {
        auto at = m_watches.find(window);
        if (at != m_watches.end())
            framePrepared(*at);
    });
    connect(&window, &QObject::destroyed, this, [this, window = &window] { m_watches.remove(window); });
    return watch;
}

bool RowPressGuard::standsStill(const Watch &watch, QPointF at) const
{
    if (!watch.pointer)
        return false;
    const QPointF moved = at - *watch.pointer;
    return moved.manhattanLength() <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
}

bool RowPressGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                       || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    if (!(mouse || type == QEvent::Leave) || !watched->isWindowType())
        return false;
    auto *window = qobject_cast<QQuickWindow *>(watched);
    // The island and the floating cards hold no list of records; a drag begun on the island just after its
    // state changed under the pointer is the user's.
    if (!window || (window->flags() & Qt::FramelessWindowHint))
        return false;
    Watch &watch = watchOf(*window);
    if (type == QEvent::Leave) {
        if (!watch.holding && !watch.swallowing) {
            watch.pointer.reset();
            watch.under.reset();
            watch.changedAt.reset();
        }
        return false;
    }
    auto *mouseEvent = static_cast<QMouseEvent *>(event);
    const QPointF at = mouseEvent->scenePosition();
    switch (type) {
    case QEvent::MouseButtonPress:
        return pressed(watch, at);
    case QEvent::MouseButtonRelease: {
        const bool eaten = released(watch, mouseEvent->buttons() == Qt::NoButton);
        watch.pointer = at;
        return eaten;
    }
    case QEvent::MouseButtonDblClick:
        return watch.swallowing;
    default:
        moved(watch, at);
        return watch.swallowing;
    }
}

bool RowPressGuard::pressed(Watch &watch, QPointF at)
{
    if (watch.swallowing)
        return true;
    const QVariantList rows = rowsAt(*watch.window, at);
    if (!standsStill(watch, at)) {
        watch.changedAt.reset();
    } else if (watch.under && !sameRows(rows, *watch.under)) {
        watch.changedAt = now();
    }
    watch.pointer = at;
    watch.under = rows;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (!rows.isEmpty() && watch.changedAt && now() - *watch.changedAt < std::chrono::milliseconds(interval)) {
        // Meant for the row that stood here a moment ago.
        watch.swallowing = true;
        return true;
    }
    if (!watch.holding) {
        watch.holding = true;
        watch.pressedAt = at;
        watch.pressedRows = rows;
    }
    return false;
}

bool RowPressGuard::released(Watch &watch, bool buttonsUp)
{
    if (watch.swallowing) {
        watch.swallowing = !buttonsUp;
        return true;
    }
    if (!watch.holding)
        return false;
    // Rows changed by what the press itself led to are seen at the next frame; rows changed before its release
    // mean the press began on another record.
    if (!sameRows(rowsAt(*watch.window, watch.pressedAt), watch.pressedRows)) {
        cancelHeldPress(watch);
        watch.swallowing = !buttonsUp;
        return true;
    }
    watch.holding = !buttonsUp;
    return false;
}

void RowPressGuard::moved(Watch &watch, QPointF at)
{
    // A press dragged away is a drag, not a click on its row: the rows it passes over may change as it goes.
    if (watch.holding
        && (at - watch.pressedAt).manhattanLength() > QGuiApplication::styleHints()->startDragDistance())
        watch.holding = false;
    if (standsStill(watch, at))
        return;
    watch.pointer = at;
    watch.under.reset();
    watch.changedAt.reset();
}

void RowPressGuard::framePrepared(Watch &watch)
{
    if (!watch.window || !watch.pointer)
        return;
    if (watch.holding && !sameRows(rowsAt(*watch.window, watch.pressedAt), watch.pressedRows)) {
        cancelHeldPress(watch);
        watch.swallowing = true;
    }
    const QVariantList rows = rowsAt(*watch.window, *watch.pointer);
    if (watch.under && !sameRows(rows, *watch.under))
        watch.changedAt = now();
    watch.under = rows;
}

void RowPressGuard::cancelHeldPress(Watch &watch)
{
    watch.holding = false;
    if (QQuickItem *grabber = watch.window->mouseGrabberItem())
        grabber->ungrabMouse();
}

} // namespace quorvel
