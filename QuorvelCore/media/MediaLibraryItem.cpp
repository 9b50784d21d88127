/*
 * Derives what the library shows of a note from its stored pictures, its link and an optional
 * preview. linkURL() and storedImagePaths() are the two roots: the platform and the YouTube
 * thumbnail start from the link, while the picture choices ask the stored paths before the
 * preview. Nothing derived is cached, so the values follow the entry and preview as they stand at
 * the call. fromRow builds an item from a backend row, and retain works on plain notes.
 */
#include "media/MediaLibraryItem.h"

#include "notes/JournalEntryDB.h"
#include "notes/NoteDisplay.h"
#include "support/TextRules.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QUrlQuery>

#include <algorithm>

namespace quorvel {

namespace {

bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isNull();
}

// Accepts exactly 11 characters from a-z, A-Z, 0-9, hyphen and underscore; letters of other
// scripts fail.
bool isYouTubeVideoId(QStringView id)
{
    if (id.size() != 11)
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
            || c == u'_';
    });
}

std::optional<QString> youTubeVideoId(const QUrl &link)
{
    // Skipping empty parts drops the leading slash: "/shorts/abc" gives "shorts" and "abc", so the
    // id is at index 1. On the short-link host the first segment is the id itself.
    const QStringList segments = link.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (link.host().toLower() == MediaPlatformHosts::youtubeShortLink)
        return segments.isEmpty() ? std::nullopt : std::optional<QString>(segments.first());
    if (segments.size() >= 2
        && (segments.first() == u"shorts" || segments.first() == u"embed" || segments.first() == u"live"))
        return segments.at(1);
    const QList<std::pair<QString, QString>> items = QUrlQuery(link).queryItems(QUrl::FullyDecoded);
    // The first "v" decides: an empty one ends the search without an id, even if another "v"
    // follows.
    for (const auto &[name, value] : items) {
        if (name == u"v")
            return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }
    return std::nullopt;
}

} // namespace

size_t qHash(const MediaImageResource &resource, size_t seed) noexcept
{
    // The 0 or 1 separates a stored path from an address. Hashing just the field its kind uses
    // agrees with operator==, since equal resources have equal kind, path and url.
    if (resource.kind == MediaImageResource::Kind::storage)
        return qHashMulti(seed, 0, resource.path);
    return qHashMulti(seed, 1, resource.url);
}

QStringList MediaLibraryItem::storedImagePaths() const
{
    return imagePaths(entry);
}

std::optional<QUrl> MediaLibraryItem::linkURL() const
{
    // The shared address is returned as it is; the scheme and host test applies to the
    // attachments, which are tried in order.
    if (std::optional<QUrl> shared = entry.sharedURL())
        return shared;
    for (const EntryLinkAttachment &attachment : entry.linkAttachments) {
        const QUrl url(attachment.url);
        if (url.isValid() && isWebLink(url))
            return url;
    }
    return std::nullopt;
}

bool MediaLibraryItem::hasMedia() const
{
    return !storedImagePaths().isEmpty() || linkURL().has_value();
}

MediaPlatform MediaLibraryItem::platform() const
{
    const std::optional<QUrl> link = linkURL();
    return link ? mediaPlatformFromURL(*link) : MediaPlatform::photos;
}

MediaKind MediaLibraryItem::kind() const
{
    if (preview) {
        if (std::optional<MediaKind> named = preview->kind())
            return *named;
    }
    if (const std::optional<QUrl> link = linkURL()) {
        const QString path = link->path(QUrl::FullyDecoded);
        switch (mediaPlatformFromURL(*link)) {
        case MediaPlatform::youtube:
            return MediaKind::video;
        case MediaPlatform::tiktok:
            // A TikTok link without "/video/" does not settle the kind, so the stored pictures
            // decide below, as they do for an Instagram path such as "/p/abc/".
            if (path.contains(u"/video/"))
                return MediaKind::video;
            break;
        case MediaPlatform::instagram:
            if (path.contains(u"/reel/") || path.contains(u"/reels/"))
                return MediaKind::video;
            break;
        case MediaPlatform::x:
        case MediaPlatform::facebook:
        case MediaPlatform::web:
        case MediaPlatform::photos:
            break;
        }
    }
    // Three stored pictures give a carousel, one gives an image, and none gives a link, even for a
    // note that has no link at all.
    const qsizetype stored = storedImagePaths().size();
    if (stored > 1)
        return MediaKind::carousel;
    return stored == 1 ? MediaKind::image : MediaKind::link;
}

std::optional<QUrl> MediaLibraryItem::youTubeThumbnailURL() const
{
    const std::optional<QUrl> link = linkURL();
    if (!link || mediaPlatformFromURL(*link) != MediaPlatform::youtube)
        return std::nullopt;
    const std::optional<QString> id = youTubeVideoId(*link);
    // The id can be arbitrary text from the path or query, so its form is checked before it
    // becomes part of the thumbnail path.
    if (!id || !isYouTubeVideoId(*id))
        return std::nullopt;
    QUrl thumbnail;
    thumbnail.setScheme(QStringLiteral("https"));
    thumbnail.setHost(MediaPlatformHosts::youtubeThumbnails);
    thumbnail.setPath(QStringLiteral("/vi/") + *id + QStringLiteral("/hqdefault.jpg"));
    return thumbnail;
}

// Tries the first stored picture, the preview's stored thumbnail, the preview's thumbnail address,
// the YouTube thumbnail, then the preview's first image. An empty stored thumbnail path counts as
// missing and passes to the next source.
std::optional<MediaImageResource> MediaLibraryItem::thumbnailResource() const
{
    const QStringList stored = storedImagePaths();
    if (!stored.isEmpty())
        return MediaImageResource::storage(stored.first());
    if (preview && preview->thumbnailPath && !preview->thumbnailPath->isEmpty())
        return MediaImageResource::storage(*preview->thumbnailPath);
    if (preview) {
        if (std::optional<QUrl> url = preview->thumbnailURL())
            return MediaImageResource::remote(*url);
    }
    if (std::optional<QUrl> url = youTubeThumbnailURL())
        return MediaImageResource::remote(*url);
    if (preview) {
        const QList<QUrl> images = preview->imageURLs();
        if (!images.isEmpty())
            return MediaImageResource::remote(images.first());
    }
    return std::nullopt;
}

QList<MediaImageResource> MediaLibraryItem::imageResources() const
{
    QList<MediaImageResource> resources;
    const QStringList stored = storedImagePaths();
    // Stored pictures are never mixed with preview pictures: one stored path is enough to leave
    // the preview's images out.
    if (!stored.isEmpty()) {
        for (const QString &path : stored)
            resources.append(MediaImageResource::storage(path));
        return resources;
    }
    if (preview && kind() != MediaKind::video) {
        const QList<QUrl> images = preview->imageURLs();
        if (!images.isEmpty()) {
            for (const QUrl &url : images)
                resources.append(MediaImageResource::remote(url));
            return resources;
        }
    }
    if (std::optional<MediaImageResource> thumbnail = thumbnailResource())
        resources.append(*thumbnail);
    return resources;
}

qint64 MediaLibraryItem::imageCount() const
{
    qint64 previewCount = 0;
    // A count stated by the preview wins over the length of its address list. With 2 stored
    // pictures and a stated count of 5 the result is 5.
    if (preview)
        previewCount = preview->imageCount ? *preview->imageCount : qint64(preview->imageURLs().size());
    return std::max(qint64(storedImagePaths().size()), previewCount);
}

QString MediaLibraryItem::title() const
{
    // A title of blanks alone counts as missing, so the note's own display title is used.
    if (preview && preview->title) {
        QString trimmed = trimmedWhitespaceAndNewlines(*preview->title);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return displayTitle(entry);
}

MediaLibraryItem MediaLibraryItem::fromRow(const Json &row, const Clock &clock, UuidSource &uuids)
{
    // The note is read outside the try below, so its decoding errors reach the caller.
    const JournalEntryDB noteRow = JournalEntryDB::read(row, clock, uuids);
    MediaLibraryItem item{JournalEntry::initFromRow(noteRow, clock, uuids), std::nullopt};
    const auto metadata = row.find("metadata");
    if (metadata == row.end() || !metadata->is_object())
        return item;
    const auto stored = metadata->find("media_preview");
    if (stored == metadata->end() || !stored->is_object())
        return item;
    try {
        item.preview = MediaPreview::fromJson(*stored);
    } catch (const JsonDecodingError &) {
        // An unreadable preview only costs the item its preview.
    }
    return item;
}

namespace MediaDetailRetention {

QList<JournalEntry> retain(const QList<JournalEntry> &loaded, const QList<JournalEntry> &pool,
                           const std::optional<QUuid> &openEntryId)
{
    if (!openEntryId)
        return loaded;
    const auto hasOpenId = [&openEntryId](const JournalEntry &entry) { return entry.id == *openEntryId; };
    // A list that already holds the open note is returned in its own order, without sorting.
    if (std::any_of(loaded.cbegin(), loaded.cend(), hasOpenId))
        return loaded;
    const auto kept = std::find_if(pool.cbegin(), pool.cend(), hasOpenId);
    if (kept == pool.cend())
        return loaded;
    QList<JournalEntry> result = loaded;
    result.append(*kept);
    // The kept note is appended and the whole list sorted, so it lands by its time: notes at 9:00
    // and 5:00 with an open one at 7:00 give 9:00, 7:00, 5:00.
    std::stable_sort(result.begin(), result.end(),
                     [](const JournalEntry &a, const JournalEntry &b) { return a.timestamp > b.timestamp; });
    return result;
}

} // namespace MediaDetailRetention

} // namespace quorvel
