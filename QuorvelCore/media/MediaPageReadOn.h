#pragma once

#include "media/MediaLibraryService.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

// How the media list reads its next page. Its procedure takes only an offset, and a delete on another device
// between two pages moves every later row up: a page asked at the count of rows held would skip as many rows.
// So the next page is asked from `overlap` rows before where the last one ended; the last row held that the
// answer holds shows where the new rows begin (inserts above only move it down). When the answer holds no row
// held (more rows were deleted above than the overlap), the read steps back and asks again; when it holds only
// rows held and ends in the last of them, it reads on after it. An answer longer than a page comes from a server
// that did not take the offset: its rows are kept once and the list ends there. A read that finds nothing new
// ends the list, so a list shown to its end never asks again by itself; one that needs more than `maxReads`
// requests fails.
class MediaPageReadOn
{
public:
    static constexpr qint64 overlap = 10;
    static constexpr int maxReads = 24;

    using FetchPage = std::function<QCoro::Task<MediaLibraryPage>(MediaLibraryQuery, qint64)>;
    // Whether the read is still wanted after an answer; false: it stops with what it has.
    using StillWanted = std::function<bool()>;

    struct Result
    {
        // The rows not held yet, in page order, each once.
        QList<MediaLibraryItem> entries;
        // Where the next unread row stands on the server (the next page is asked from before it).
        qint64 next = 0;
        bool hasMore = false;
        bool stopped = false;
    };

    // The page after `held` (the ids of the rows shown, in list order), whose last page ended at `next`. With
    // nothing held: the first page, from `next`.
    // Parameters by value: the read outlives its caller's frame.
    static QCoro::Task<Result> read(FetchPage fetch, MediaLibraryQuery query, QList<QUuid> held, qint64 next,
                                    StillWanted stillWanted = {});
};

} // namespace quorvel
