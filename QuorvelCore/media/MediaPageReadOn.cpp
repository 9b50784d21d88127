#include "media/MediaPageReadOn.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace quorvel {

QCoro::Task<MediaPageReadOn::Result> MediaPageReadOn::read(FetchPage fetch, MediaLibraryQuery query, QList<QUuid> held,
                                                           qint64 next, StillWanted stillWanted)
{
    QHash<QUuid, qsizetype> place;
    for (qsizetype i = 0; i < held.size(); ++i)
        place.insert(held.at(i), i);
    const qsizetype lastPlace = held.size() - 1;

    Result result;
    result.next = next;
    QSet<QUuid> taken;
    const auto take = [&](const MediaLibraryPage &page, qsizetype from) {
        for (qsizetype i = from; i < page.entries.size(); ++i) {
            const QUuid id = page.entries.at(i).id();
            if (place.contains(id) || taken.contains(id))
                continue;
            taken.insert(id);
            result.entries.append(page.entries.at(i));
        }
    };

    qint64 from = held.isEmpty() ? next : std::max<qint64>(0, next - overlap);
    // Where the row after the last one held stands, once an answer showed it: an answer from there is all new.
    std::optional<qint64> afterLast;
    // The latest place held that an answer reached: reading on must pass it, or the server repeats itself.
    qsizetype reached = -1;
    for (int reads = 0;; ++reads) {
        if (reads >= maxReads)
            throw std::runtime_error("the media list's rows held were not found within the reads allowed");
        const MediaLibraryPage page = co_await fetch(query, from);
        if (stillWanted && !stillWanted()) {
            result.stopped = true;
            co_return result;
        }
        const qsizetype answered = page.entries.size();
        result.next = from + answered;
        result.hasMore = answered > 0 && page.hasMore;
        // More rows than a page: the offset and limit were not taken. What came is kept once, and it is all.
        if (answered > MediaLibraryPage::pageSize) {
            take(page, 0);
            result.hasMore = false;
            co_return result;
        }
        // Nothing held, or right after the last row held: what is not held is new.
        if (held.isEmpty() || (afterLast && from == *afterLast)) {
            take(page, 0);
            break;
        }
        if (answered == 0) {
            if (from == 0)
                break;
            // The list is now shorter than where the last page ended: its end is read again from before.
            from = std::max<qint64>(0, from - (MediaLibraryPage::pageSize - 1));
            continue;
        }
        qsizetype lastHeld = -1;
        qsizetype lastHeldPlace = -1;
        for (qsizetype i = 0; i < answered; ++i) {
            const auto found = place.constFind(page.entries.at(i).id());
            if (found != place.constEnd() && *found > lastHeldPlace) {
                lastHeld = i;
                lastHeldPlace = *found;
            }
        }
        if (lastHeld < 0 && from == 0) {
            // Every row held is gone from the list: all of it is new.
            take(page, 0);
            break;
        }
        if (lastHeld < 0) {
            // No row held: more were deleted above than the overlap, and the rows after the last one held moved
            // up before this answer.
            from = std::max<qint64>(0, from - std::max<qint64>(1, answered - 1));
            continue;
        }
        if (lastHeld == answered - 1 && result.hasMore && lastHeldPlace > reached) {
            // It ends in a row held and more follow: the new rows come after it (the answer was no longer than
            // the overlap, or rows added above moved the rows held down past it). Read on after it.
            reached = lastHeldPlace;
            if (lastHeldPlace == lastPlace)
                afterLast = from + answered;
            from += answered;
            continue;
        }
        take(page, lastHeld + 1);
        break;
    }
    // Nothing new: the list ends here (a server that repeats itself would otherwise be asked again and again).
    if (result.entries.isEmpty())
        result.hasMore = false;
    co_return result;
}

} // namespace quorvel
