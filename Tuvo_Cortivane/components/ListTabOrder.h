#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace quorvel {

// Tab and Backtab between a ListView's rows in the rows' order. The list makes rows as it scrolls, some only
// a frame later, and appends the ones it remakes to its content, so the window's focus chain reaches a row's
// neighbour late or in the wrong place; stepping through the list's current row always finds it.
class ListTabOrder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Focuses the row before or after `row` (at `index`); past either end, the first item outside the list
    // in the window's order. False when there is nothing to go to, so the key takes its usual way.
    Q_INVOKABLE bool step(QQuickItem *list, QQuickItem *row, int index, bool forward) const;
};

} // namespace quorvel
