/*
 * Filters lists down to items whose key is new, through one template that the public functions
 * call with their own key.
 */
#include "dodormap/DodorMapUniqueness.h"

namespace quorvel {

namespace {

template<typename T, typename Key>
QList<T> firstOfEachKey(const QList<T> &items, QSet<QString> &seen, Key key)
{
    // Tests and records in one step: the set grows only for a new key.
    const auto isNew = [&](const T &item) {
        const qsizetype before = seen.size();
        seen.insert(key(item));
        return seen.size() != before;
    };
    qsizetype index = 0;
    while (index < items.size() && isNew(items[index]))
        ++index;
    // Usually nothing repeats: hand back the shared list instead of copying every item.
    if (index == items.size())
        return items;
    // The item at index is a repeat, so the copy ends before it and the loop resumes after it.
    // Keys a, b, a, c stop at 2, keep a and b, then append c.
    QList<T> kept = items.first(index);
    for (++index; index < items.size(); ++index)
        if (isNew(items[index]))
            kept.append(items[index]);
    return kept;
}

} // namespace

QList<BoardTheme> uniqueThemes(const QList<BoardTheme> &themes, QSet<QString> &seen)
{
    return firstOfEachKey(themes, seen, [](const BoardTheme &theme) { return theme.id; });
}

QList<BoardEntry> uniqueEntries(const QList<BoardEntry> &entries, QSet<QString> &seen)
{
    return firstOfEachKey(entries, seen, [](const BoardEntry &entry) { return entry.id; });
}

QList<HomeBoardProject> uniqueProjects(const QList<HomeBoardProject> &rows, QSet<QString> &seen)
{
    return firstOfEachKey(rows, seen, [](const HomeBoardProject &row) { return row.id(); });
}

} // namespace quorvel
