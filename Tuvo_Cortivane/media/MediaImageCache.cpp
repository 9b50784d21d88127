/*
 * Keeps a hash of entries and a list of keys in step, each entry holding its own list position, so
 * a hit or an eviction needs no search through the list.
 */
#include "MediaImageCache.h"

namespace quorvel {

MediaImageCache::MediaImageCache(qint64 maxCost, int maxCount)
    : m_maxCost(maxCost)
    , m_maxCount(maxCount)
{
}

std::optional<QImage> MediaImageCache::object(const QString &key)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return std::nullopt;
    m_uses.splice(m_uses.begin(), m_uses, found->use);
    return found->image;
}

void MediaImageCache::insert(const QString &key, const QImage &image, qint64 cost)
{
    remove(key);
    if (cost > m_maxCost || m_maxCount <= 0)
        return;
    // With a cost limit of 100 and 90 held, an entry of cost 20 drops the oldest ones until 80 or
    // less remain.
    while (!m_uses.empty() && (m_totalCost + cost > m_maxCost || count() >= m_maxCount))
        remove(m_uses.back());
    m_uses.push_front(key);
    m_entries.insert(key, Entry{image, cost, m_uses.begin()});
    m_totalCost += cost;
}

void MediaImageCache::remove(const QString &key)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return;
    m_totalCost -= found->cost;
    // The key may be this very list node, passed in by the eviction loop, so it is not read after
    // this.
    m_uses.erase(found->use);
    m_entries.erase(found);
}

void MediaImageCache::clear()
{
    m_entries.clear();
    m_uses.clear();
    m_totalCost = 0;
}

} // namespace quorvel
