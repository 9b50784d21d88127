#pragma once

#include <QtCore/QObject>
#include <QtQml/QJSValue>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace quorvel {

// What the list keys do in every list of the app (the notes list, the sidebar, Actions, the palette's hits,
// a project's lists, Media, the map's hits, the inbox, the dictation history, the Dashboard's recent notes):
// ↑/↓ one row, Page Up/Down a page of rows, Home/End to the ends, clamped at the ends. A key with Ctrl, Alt
// or Meta held is none of them, so the page's own shortcuts keep it. A grid moves by its rows of cells, and
// ← and → move it one cell.
class ListKeyMove : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The rows the key moves by (negative: up); 0 when the key is not a list key.
    Q_INVOKABLE static int stepOf(int key, int modifiers, int rowsPerPage);
    // The row the key moves to from `current` (-1 for none yet: the first row, or the last for End) among
    // `count` rows; -1 when the key is not a list key or the list is empty.
    Q_INVOKABLE static int target(int key, int modifiers, int current, int count, int rowsPerPage);
    // How many whole rows of that height a view of that height shows, at least one.
    Q_INVOKABLE static int rowsPerPage(qreal viewHeight, qreal rowHeight);

    // The row of a ListView or GridView the key moves its current row to, a page being what the view shows;
    // -1 when the key is not a list key or no row can be selected. `selectable` (a function of a row index),
    // when given, passes over rows that are no selection (headings): the move goes on to the next one that
    // is, or back to the nearest one short of it.
    Q_INVOKABLE static int targetIn(QObject *view, int key, int modifiers, const QJSValue &selectable = QJSValue());
    // Moves the view's current row as targetIn() says and brings it into view; false when the key is not the
    // list's, so it goes its usual way. For lists whose current row is their selection.
    Q_INVOKABLE static bool moveCurrent(QObject *view, int key, int modifiers, const QJSValue &selectable = QJSValue());

    // The row of a column of rows (a Repeater's, a sidebar's) the key moves the keyboard to: the shown items under
    // `column` whose property `marker` is true, top to bottom, from the one holding the keyboard (or else the one
    // whose `selected` is true), a page being `viewHeight` of rows as tall as the first. Null when the key is not a
    // list key or there are no rows.
    Q_INVOKABLE static QQuickItem *rowIn(QQuickItem *column, const QString &marker, int key, int modifiers, qreal viewHeight);
};

} // namespace quorvel
