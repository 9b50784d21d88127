/*
 * Fakes and sample data for the media library tests. The fetch functions record each request, and
 * a page request waits at its gate until the test calls answer or fail. The builders derive ids,
 * titles and picture paths from an index, so the same index gives the same entry on every page.
 */
#pragma once

#include "Gate.h"

#include "media/MediaLibraryViewModel.h"

#include <QtCore/QList>

#include <memory>
#include <stdexcept>

namespace quorvel::test {

// A page or preview fetch held until the test answers or fails it.
struct HeldPageFetch
{
    MediaLibraryQuery query;
    qint64 offset = 0;
    Gate gate;
    // Still empty when the gate opens means that the fetch failed.
    std::optional<MediaLibraryPage> page;

    void answer(MediaLibraryPage reply)
    {
        // Stored before the gate opens, so the waiting coroutine finds it however soon it resumes.
        page = std::move(reply);
        gate.release();
    }
    void fail() { gate.release(); }
};

// Takes the pointer by value: the coroutine keeps the call alive while it waits, after the
// caller's own copy is gone.
inline QCoro::Task<MediaLibraryPage> awaitHeldPage(std::shared_ptr<HeldPageFetch> call)
{
    co_await call->gate;
    if (!call->page)
        throw std::runtime_error("page failed");
    co_return *call->page;
}

// Records every fetch the library asks for; pages wait for the test, previews never answer.
struct FakeMediaFetcher
{
    QList<std::shared_ptr<HeldPageFetch>> pages;
    QList<QPair<QUuid, bool>> previews;

    MediaLibraryViewModel::FetchPage fetchPage()
    {
        return [this](MediaLibraryQuery query, qint64 offset) {
            auto call = std::make_shared<HeldPageFetch>();
            call->query = std::move(query);
            call->offset = offset;
            pages.append(call);
            return awaitHeldPage(call);
        };
    }
    MediaLibraryViewModel::FetchPreview fetchPreview()
    {
        return [this](QUuid id, bool refresh) -> QCoro::Task<MediaPreview> {
            previews.append({id, refresh});
            // Nothing else can reach this gate, so the coroutine stays here.
            co_await Gate();
            co_return MediaPreview();
        };
    }
};

// Writes the index as eight hex digits at the front: 10 gives 0000000a and 900 gives 00000384.
inline QUuid mediaNoteId(int index)
{
    return QUuid(QStringLiteral("%1-0000-4000-8000-000000000001").arg(index, 8, 16, QLatin1Char('0')));
}

// A note with saved media: a link (or none), a preview of the given kind with `images` pictures.
inline MediaLibraryItem mediaItem(int index, const QString &link = {}, const QString &kind = QStringLiteral("image"),
                                  int images = 1, const QString &title = {})
{
    MediaLibraryItem result;
    result.entry.id = mediaNoteId(index);
    result.entry.userId = QStringLiteral("USER-A");
    result.entry.title = title.isEmpty() ? QStringLiteral("Saved item %1").arg(index) : title;
    if (!link.isEmpty())
        result.entry.linkAttachments = {EntryLinkAttachment{link, {}, {}}};
    MediaPreview preview;
    preview.kindName = kind;
    preview.title = result.entry.title;
    QStringList urls;
    for (int i = 0; i < images; ++i)
        urls.append(QStringLiteral("https://img.example/%1/%2.png").arg(index).arg(i));
    preview.imageURLStrings = urls;
    preview.imageCount = images;
    preview.fetchedAt = QStringLiteral("2026-01-05T09:00:00Z");
    result.preview = preview;
    return result;
}

// Holds items first to first + count - 1; a count of 0 gives an empty page.
inline MediaLibraryPage mediaPage(int first, int count, bool hasMore)
{
    MediaLibraryPage result;
    for (int i = first; i < first + count; ++i)
        result.entries.append(mediaItem(i));
    result.hasMore = hasMore;
    return result;
}

} // namespace quorvel::test
