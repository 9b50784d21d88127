#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <algorithm>
#include <numeric>
#include <vector>

namespace quorvel {

// A text in canonical (NFC) form, marked when it needs no more than a UTF-16 comparison.
struct CanonicalSortKey
{
    QString text;
    bool plain = false;
};

CanonicalSortKey canonicalSortKey(const QString &text);
int compareSortKeys(const CanonicalSortKey &a, const CanonicalSortKey &b);

// Stable sort by a text key in canonical string order; each key is composed once, not per comparison.
template<typename T, typename KeyOf>
void sortCanonically(QList<T> &items, KeyOf keyOf)
{
    std::vector<CanonicalSortKey> keys;
    keys.reserve(size_t(items.size()));
    for (const T &item : items)
        keys.push_back(canonicalSortKey(keyOf(item)));
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype x, qsizetype y) { return compareSortKeys(keys[size_t(x)], keys[size_t(y)]) < 0; });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (qsizetype index : order)
        sorted.append(std::move(items[index]));
    items = std::move(sorted);
}

} // namespace quorvel
