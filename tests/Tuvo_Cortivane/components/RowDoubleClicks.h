#pragma once

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <chrono>
#include <functional>

class QQuickItem;
class QQuickWindow;

namespace quorvel::test {

class ManualClock;

// Every list of rows a window shows, read from its item tree: each Repeater and each list or grid view with two
// rows or more. `firstRowAction` is the control of the first of its rows that acts at once when clicked (its name,
// text or accessible name says delete, remove, revoke, dismiss or hide, decline, approve, accept, undo or done), or
// null when no row has one; the pointer is brought onto each row in turn, as a control may show only under it.
struct RowList
{
    QString where;
    QPointer<QQuickItem> list;

    QQuickItem *firstRowAction(QQuickWindow &window) const;
    // What takes a press in the first of its rows that has such a thing inside the window; null when none has.
    QQuickItem *firstRowTaker(QQuickWindow &window) const;
};
QList<RowList> rowListsIn(QQuickWindow &window);

// The records a view's lists show, by id, each with what its store holds of it now.
using Records = std::function<QMap<QString, QString>()>;
// How many records differ between two reads: changed, gone or come.
int changedBetween(const QMap<QString, QString> &before, const QMap<QString, QString> &after);

// Two clicks on `control` where it stands, the second `apart` later on `clock`, with the window drawing what the
// first one changed before the second comes, as a user's double click meets it.
void doubleClick(QQuickWindow &window, QQuickItem &control, ManualClock &clock, std::chrono::milliseconds apart);
// Lets queued work and deferred deletions run and the window draw a frame.
void settleWithFrame(QQuickWindow &window);

} // namespace quorvel::test
