#pragma once

#include <QtCore/QList>

#include <algorithm>

namespace quorvel {

// Undoing an optimistic change whose write failed: only the change itself is undone, and only where it
// still stands. What changed meanwhile (another write of the user's that the backend took, a load, another
// device) is kept; a list or record copied before the request is never put back whole.

// Puts `removed` back at `place` (or the end, when the list is shorter now) unless the list holds an
// element that `same` takes for it again. True when it was put back.
template <typename T, typename Same>
bool putBackRemoved(QList<T> &list, const T &removed, qsizetype place, Same same)
{
    if (std::any_of(list.cbegin(), list.cend(), [&](const T &element) { return same(element, removed); }))
        return false;
    list.insert(std::clamp<qsizetype>(place, 0, list.size()), removed);
    return true;
}

// Gives `field` back its value from before the change while it still holds the value the change gave it.
template <typename V>
bool revertIfUnchanged(V &field, const V &changedTo, const V &before)
{
    if (!(field == changedTo))
        return false;
    field = before;
    return true;
}

// Each listed field that the change set (it differs between `before` and `changedTo`) goes back in
// `current` where nothing changed it since; every other field keeps what `current` holds.
template <typename R, typename... V>
void revertOwnFields(R &current, const R &before, const R &changedTo, V R::*...fields)
{
    ((before.*fields == changedTo.*fields ? false : revertIfUnchanged(current.*fields, changedTo.*fields, before.*fields)),
     ...);
}

} // namespace quorvel
