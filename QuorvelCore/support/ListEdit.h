#pragma once

#include <QtCore/QList>

namespace quorvel {

// What the user changed in a list another device may change too: the elements added and the elements
// removed. A write applies these to the list as the backend holds it then, so an element added elsewhere
// meanwhile stays; the whole list read earlier is never written back.
template <typename T>
struct ListEdit
{
    QList<T> added;
    QList<T> removed;

    bool isEmpty() const { return added.isEmpty() && removed.isEmpty(); }
    friend bool operator==(const ListEdit &, const ListEdit &) = default;

    // The elements `after` has that `before` lacks, and the other way round (exact equality).
    static ListEdit between(const QList<T> &before, const QList<T> &after)
    {
        ListEdit edit;
        for (const T &element : after)
            if (!before.contains(element) && !edit.added.contains(element))
                edit.added.append(element);
        for (const T &element : before)
            if (!after.contains(element) && !edit.removed.contains(element))
                edit.removed.append(element);
        return edit;
    }

    // `current` without every removed element, then each added one not there yet at its end.
    QList<T> appliedTo(QList<T> current) const
    {
        for (const T &element : removed)
            current.removeAll(element);
        for (const T &element : added)
            if (!current.contains(element))
                current.append(element);
        return current;
    }

    // A later choice of one element: it is added (on) or removed (off), whatever was chosen of it before.
    void set(const T &element, bool on)
    {
        added.removeAll(element);
        removed.removeAll(element);
        (on ? added : removed).append(element);
    }
};

} // namespace quorvel
