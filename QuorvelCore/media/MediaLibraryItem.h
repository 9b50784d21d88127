#pragma once

#include "media/MediaPreview.h"
#include "notes/JournalEntry.h"
#include "support/Clock.h"
#include "support/Json.h"
#include "support/UuidSource.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// A picture either in the backend's file storage (a path) or on the web (an address).
struct MediaImageResource
{
    enum class Kind { storage, remote };

    Kind kind = Kind::storage;
    QString path;
    QUrl url;

    static MediaImageResource storage(QString path) { return {Kind::storage, std::move(path), {}}; }
    static MediaImageResource remote(QUrl url) { return {Kind::remote, {}, std::move(url)}; }

    friend bool operator==(const MediaImageResource &, const MediaImageResource &) = default;
};

size_t qHash(const MediaImageResource &resource, size_t seed = 0) noexcept;

// One entry of the media library: a note with the media preview its row carries. Identified by the
// note's id. Every derived value degrades to a fallback; none fails.
struct MediaLibraryItem
{
    JournalEntry entry;
    std::optional<MediaPreview> preview;

    QUuid id() const { return entry.id; }

    // The note's shared address, else its first http(s) link attachment.
    std::optional<QUrl> linkURL() const;
    bool hasMedia() const;
    // The link's platform; `photos` without a link.
    MediaPlatform platform() const;
    // The preview's kind when it names a known one, else a video link rule, else the stored images.
    MediaKind kind() const;
    std::optional<QUrl> youTubeThumbnailURL() const;
    std::optional<MediaImageResource> thumbnailResource() const;
    // What the detail view pages through; a video shows its thumbnail, never the preview's images.
    QList<MediaImageResource> imageResources() const;
    qint64 imageCount() const;
    QString title() const;
    QStringList storedImagePaths() const;

    // A library page row: a note row whose "metadata" may carry "media_preview". A bad note row fails
    // the item; a missing or unreadable preview only leaves it out.
    static MediaLibraryItem fromRow(const Json &row, const Clock &clock = Clock::system(),
                                    UuidSource &uuids = UuidSource::system());
};

// Keeps the note whose detail is open in a reloaded list.
namespace MediaDetailRetention {

// The loaded list, plus the open note taken from `pool` when the reload lost it (then sorted newest
// first, stable for equal times).
QList<JournalEntry> retain(const QList<JournalEntry> &loaded, const QList<JournalEntry> &pool,
                           const std::optional<QUuid> &openEntryId);

} // namespace MediaDetailRetention

} // namespace quorvel
