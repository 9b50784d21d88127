#include "ListKeyMove.h"

#include <QtCore/QtGlobal>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// Far enough to reach either end of any list, small enough to add a row index to.
constexpr int toTheEnd = std::numeric_limits<int>::max() / 4;

} // namespace

int ListKeyMove::stepOf(int key, int modifiers, int rowsPerPage)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    const int page = std::max(1, rowsPerPage);
    switch (key) {
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Down:
        return 1;
    case Qt::Key_PageUp:
        return -page;
    case Qt::Key_PageDown:
        return page;
    case Qt::Key_Home:
        return -toTheEnd;
    case Qt::Key_End:
        return toTheEnd;
    default:
        return 0;
    }
}

int ListKeyMove::target(int key, int modifiers, int current, int count, int rowsPerPage)
{
    const int step = stepOf(key, modifiers, rowsPerPage);
    if (step == 0 || count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return step == toTheEnd ? count - 1 : 0;
    return std::clamp(current + step, 0, count - 1);
}

int ListKeyMove::rowsPerPage(qreal viewHeight, qreal rowHeight)
{
    if (!(rowHeight > 0) || !(viewHeight > 0))
        return 1;
    return std::max(1, int(std::floor(viewHeight / rowHeight)));
}

int ListKeyMove::targetIn(QObject *view, int key, int modifiers, const QJSValue &selectable)
{
    if (!view)
        return -1;
    const int count = view->property("count").toInt();
    const int current = view->property("currentIndex").toInt();
    const qreal width = view->property("width").toReal();
    const qreal height = view->property("height").toReal();
    const qreal cellWidth = view->property("cellWidth").toReal();
    const int columns = cellWidth > 0 ? std::max(1, int(std::floor(width / cellWidth))) : 1;
    qreal rowHeight = view->property("cellHeight").toReal();
    if (!(rowHeight > 0)) {
        const auto *item = view->property("currentItem").value<QQuickItem *>();
        rowHeight = item && item->height() > 0 ? item->height()
                    : count > 0              ? view->property("contentHeight").toReal() / count
                                             : 0;
    }
    // In a grid, Left and Right move by one cell, along the reading order from one row's end to the next one's
    // start; Up and Down by a row of cells, staying in the column.
    const bool grid = cellWidth > 0;
    const bool sideways = grid && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                          && (key == Qt::Key_Left || key == Qt::Key_Right);
    const int step = sideways ? (key == Qt::Key_Left ? -1 : 1) : stepOf(key, modifiers, rowsPerPage(height, rowHeight));
    if (step == 0 || count <= 0)
        return -1;

    int to = 0;
    if (current < 0 || current >= count)
        to = step == toTheEnd ? count - 1 : 0;
    else if (sideways)
        to = std::clamp(current + step, 0, count - 1);
    else
        to = int(std::clamp<qint64>(qint64(current) + qint64(step) * columns, 0, count - 1));
    if (!selectable.isCallable())
        return to;
    const auto canSelect = [&selectable](int row) { return selectable.call({QJSValue(row)}).toBool(); };
    const int direction = step > 0 ? 1 : -1;
    for (int row = to; row >= 0 && row < count; row += direction) {
        if (canSelect(row))
            return row;
    }
    // Past the end: the nearest row back towards where the move began.
    for (int row = to - direction; row >= 0 && row < count && row != current; row -= direction) {
        if (canSelect(row))
            return row;
    }
    return current >= 0 && current < count && canSelect(current) ? current : -1;
}

bool ListKeyMove::moveCurrent(QObject *view, int key, int modifiers, const QJSValue &selectable)
{
    const int to = targetIn(view, key, modifiers, selectable);
    if (to < 0)
        return false;
    // The row is made and laid out in its place first, wherever the list was scrolled, and then made current:
    // made current first, a row far off is begun and then dropped by the scroll.
    constexpr int contain = 4; // ListView.Contain, GridView.Contain
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, to), Q_ARG(int, contain));
    view->setProperty("currentIndex", to);
    return true;
}

namespace {

void collectRows(QQuickItem *item, const QByteArray &marker, QList<QQuickItem *> &rows)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->property(marker.constData()).toBool())
            rows.append(child);
        else
            collectRows(child, marker, rows);
    }
}

} // namespace

QQuickItem *ListKeyMove::rowIn(QQuickItem *column, const QString &marker, int key, int modifiers, qreal viewHeight)
{
    if (!column)
        return nullptr;
    QList<QQuickItem *> rows;
    collectRows(column, marker.toUtf8(), rows);
    // Repeaters add their rows after the items laid out before them: the order the user sees is by place.
    std::stable_sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    // The row holding the keyboard, or one of its own controls that does.
    QQuickItem *focus = column->window() ? column->window()->activeFocusItem() : nullptr;
    int at = -1;
    for (int index = 0; index < rows.size(); ++index) {
        if ((focus && (rows.at(index) == focus || rows.at(index)->isAncestorOf(focus))) || (at < 0 && rows.at(index)->property("selected").toBool()))
            at = index;
    }
    const qreal rowHeight = rows.isEmpty() ? 0 : rows.constFirst()->height();
    const int to = target(key, modifiers, at, int(rows.size()), rowsPerPage(viewHeight, rowHeight));
    return to < 0 ? nullptr : rows.at(to);
}

} // namespace quorvel
