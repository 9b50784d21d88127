#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// What the list keys do in every list of the app (the notes list, the sidebar, Actions, the palette's hits):
// ↑/↓ one row, Page Up/Down a page of rows, Home/End to the ends, clamped at the ends. A key with Ctrl,
// Alt or Meta held is none of them, so the page's own shortcuts keep it.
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
};

} // namespace quorvel
