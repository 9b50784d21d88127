#pragma once

#include <QtCore/QtGlobal>

#include <algorithm>

namespace quorvel {

// How many leading and trailing items two lists have in common (the tail never reaching into the head):
// what a list model keeps when a new list replaces its rows, changing only the rows between.
struct SharedEnds
{
    qsizetype head = 0;
    qsizetype tail = 0;
};

template<typename Before, typename After, typename Same>
SharedEnds sharedEnds(const Before &before, const After &after, Same same)
{
    SharedEnds ends;
    const qsizetype shorter = std::min<qsizetype>(before.size(), after.size());
    while (ends.head < shorter && same(before.at(ends.head), after.at(ends.head)))
        ++ends.head;
    while (ends.tail < shorter - ends.head
           && same(before.at(before.size() - 1 - ends.tail), after.at(after.size() - 1 - ends.tail)))
        ++ends.tail;
    return ends;
}

} // namespace quorvel
