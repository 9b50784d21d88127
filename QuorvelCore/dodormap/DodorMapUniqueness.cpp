#include "dodormap/DodorMapUniqueness.h"

namespace quorvel {

namespace {

template<typename T, typename Key>
QList<T> firstOfEachKey(const QList<T> &items, QSet<QString> &seen, Key key)
{
    QList<T> kept;
    kept.reserve(items.size());
    for (const T &item : items) {
        const qsizetype before = seen.size();
        seen.insert(key(item));
        if (seen.size() != before)
            kept.append(item);
    }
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
