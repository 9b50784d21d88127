#pragma once

// The lists mode of the control walk: every list shown in a window, found from its item tree, is walked as a user
// walks it with the keyboard. A list is an item view (ListView, GridView) or a column of a Repeater's rows,
// whose rows take a click; the rows of every Repeater under one scrolling view (or one column, when none scrolls)
// are one list, so a sidebar of sections with headings is one list. A list whose component declares
// `listKeysExempt: true` (a read-only display) is passed over.
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

class QQuickItem;
class QQuickWindow;

namespace walk {

struct FoundList
{
    QPointer<QQuickItem> list;
    // The Repeater rows of a column; empty for an item view, whose rows are its delegates.
    QList<QPointer<QQuickItem>> rows;
    QString place;
};

// Every list of choosable rows shown in the window, each named by its place in the tree.
QList<FoundList> listsIn(QQuickWindow *window);

// Walks one list, its keys first (a click or Return may close it): Tab reaches it and leaves it; Home, Down,
// Up, Page Down and End move its current row, which shows whole and is drawn as current the moment the keys
// move it (enough of its pixels 3:1 apart from how they were: a ring or a fill, not a faint tint); in a grid Right and Left move one cell and Down one row in the same column; each control of the current
// row shows and Tab reaches it; in a popup with a search field, Down and Up in the field move the row and Return
// picks it; in an open combo box's list, Down and Up move its row and Return takes it; elsewhere a click on a row
// leaves the keyboard in the list and Return activates the row. With `seenToo`, the current row's mark also
// stands 3:1 apart from how the row is otherwise (from the pixels), and Return never acts on a row the list does
// not draw as current. The faults found, in words; empty when the list keeps all of it.
QStringList walkList(QQuickWindow *window, FoundList &found, bool seenToo = false);
// The keys of that walk alone: Tab reaches the list, and the list keys move its current row, drawn as current,
// and a grid's cells.
QStringList walkListKeys(QQuickWindow *window, FoundList &found);

} // namespace walk
