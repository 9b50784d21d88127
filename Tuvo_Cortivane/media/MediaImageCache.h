#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <list>
#include <optional>

namespace quorvel {

// Decoded pictures by key, least recently used dropped first once either the total cost or the number
// of entries passes its limit. Touched from the UI thread only.
class MediaImageCache
{
public:
    MediaImageCache(qint64 maxCost, int maxCount);

    std::optional<QImage> object(const QString &key);
    // An entry dearer than the whole limit is not kept.
    void insert(const QString &key, const QImage &image, qint64 cost);
    bool contains(const QString &key) const { return m_entries.contains(key); }
    int count() const { return int(m_entries.size()); }
    qint64 totalCost() const { return m_totalCost; }
    void clear();

private:
    struct Entry
    {
        QImage image;
        qint64 cost = 0;
        std::list<QString>::iterator use;
    };
    void remove(const QString &key);

    qint64 m_maxCost;
    int m_maxCount;
    qint64 m_totalCost = 0;
    QHash<QString, Entry> m_entries;
    // Most recently used at the front.
    std::list<QString> m_uses;
};

} // namespace quorvel
