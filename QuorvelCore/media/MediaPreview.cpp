/*
 * Turns preview data between JSON and typed fields, and classifies links by host. A preview keeps
 * the backend's raw text; the enum and address forms are worked out on each call, so an unknown
 * kind or a refused address is still written back by toJson as it came. The toString functions
 * hold the spellings and the parse functions search through them, so text and enum cannot drift
 * apart. Every image or thumbnail address handed out passes safeRemoteURL.
 */
#include "media/MediaPreview.h"

namespace quorvel {

namespace {

// The dot put before the domain keeps lookalikes out: "m.youtube.com" ends with ".youtube.com" and
// matches, while "notyoutube.com" does not. The comparison is exact, so the caller passes the host
// in lower case.
bool isHostOrSubdomain(const QString &host, const QString &domain)
{
    return host == domain || host.endsWith(u'.' + domain);
}

} // namespace

QString toString(MediaKind kind)
{
    switch (kind) {
    case MediaKind::video:
        return QStringLiteral("video");
    case MediaKind::image:
        return QStringLiteral("image");
    case MediaKind::carousel:
        return QStringLiteral("carousel");
    case MediaKind::link:
        return QStringLiteral("link");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind lacks its text.
    return {};
}

// parseMediaKind tries only the kinds in this list: one left out could be written by toString but
// not read back.
QList<MediaKind> allMediaKinds()
{
    return {MediaKind::video, MediaKind::image, MediaKind::carousel, MediaKind::link};
}

std::optional<MediaKind> parseMediaKind(QStringView text)
{
    // Compares with toString's own output, so a changed spelling changes reading and writing
    // together.
    for (MediaKind kind : allMediaKinds()) {
        if (text == toString(kind))
            return kind;
    }
    return std::nullopt;
}

QString toString(MediaPlatform platform)
{
    switch (platform) {
    case MediaPlatform::youtube:
        return QStringLiteral("youtube");
    case MediaPlatform::instagram:
        return QStringLiteral("instagram");
    case MediaPlatform::tiktok:
        return QStringLiteral("tiktok");
    case MediaPlatform::x:
        return QStringLiteral("x");
    case MediaPlatform::facebook:
        return QStringLiteral("facebook");
    case MediaPlatform::web:
        return QStringLiteral("web");
    case MediaPlatform::photos:
        return QStringLiteral("photos");
    }
    return {};
}

std::optional<MediaPlatform> parseMediaPlatform(QStringView text)
{
    // A new platform must be added to this list as well as to both switches, or its text reads as
    // unknown.
    for (MediaPlatform platform : {MediaPlatform::youtube, MediaPlatform::instagram, MediaPlatform::tiktok,
                                   MediaPlatform::x, MediaPlatform::facebook, MediaPlatform::web,
                                   MediaPlatform::photos}) {
        if (text == toString(platform))
            return platform;
    }
    return std::nullopt;
}

// For screens only: parseMediaPlatform does not take these names, since "YouTube" is not
// "youtube".
QString displayName(MediaPlatform platform)
{
    switch (platform) {
    case MediaPlatform::youtube:
        return QStringLiteral("YouTube");
    case MediaPlatform::instagram:
        return QStringLiteral("Instagram");
    case MediaPlatform::tiktok:
        return QStringLiteral("TikTok");
    case MediaPlatform::x:
        return QStringLiteral("X");
    case MediaPlatform::facebook:
        return QStringLiteral("Facebook");
    case MediaPlatform::web:
        return QStringLiteral("Web");
    case MediaPlatform::photos:
        return QStringLiteral("Photos");
    }
    return {};
}

MediaPlatform mediaPlatformFromURL(const QUrl &url)
{
    const QString host = url.host().toLower();
    if (isHostOrSubdomain(host, MediaPlatformHosts::youtube) || host == MediaPlatformHosts::youtubeShortLink)
        return MediaPlatform::youtube;
    if (isHostOrSubdomain(host, MediaPlatformHosts::instagram))
        return MediaPlatform::instagram;
    if (isHostOrSubdomain(host, MediaPlatformHosts::tiktok))
        return MediaPlatform::tiktok;
    // Both of the platform's domains give the same value, so old and new links are grouped
    // together.
    if (isHostOrSubdomain(host, MediaPlatformHosts::x) || isHostOrSubdomain(host, MediaPlatformHosts::twitter))
        return MediaPlatform::x;
    if (isHostOrSubdomain(host, MediaPlatformHosts::facebook) || host == MediaPlatformHosts::facebookShortVideoLink)
        return MediaPlatform::facebook;
    return MediaPlatform::web;
}

std::optional<MediaKind> MediaPreview::kind() const
{
    // Absent and unknown text both give nothing here; kindName itself tells the two apart.
    return kindName ? parseMediaKind(*kindName) : std::nullopt;
}

std::optional<QUrl> MediaPreview::thumbnailURL() const
{
    return safeRemoteURL(thumbnailURLString);
}

QList<QUrl> MediaPreview::imageURLs() const
{
    QList<QUrl> urls;
    if (!imageURLStrings)
        return urls;
    for (const QString &text : *imageURLStrings) {
        // A refused address leaves no gap, so positions can shift: of three texts with a plain
        // http one in the middle, two addresses come back and the third text is at index 1. Don't
        // pair the result with imageURLStrings by index.
        if (std::optional<QUrl> url = safeRemoteURL(text))
            urls.append(*url);
    }
    return urls;
}

std::optional<QUrl> MediaPreview::safeRemoteURL(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Strict mode makes a malformed address invalid, where the default tolerant mode would try to
    // repair it.
    const QUrl url(*text, QUrl::StrictMode);
    // A relative address such as "images/a.jpg" has no scheme or host of its own to check.
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    if (url.scheme().toLower() != u"https")
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    if (!url.userName().isEmpty() || !url.password().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

// Writes the stored texts, not the results of kind() or imageURLs(). The keys must stay the same
// as in fromJson, or a preview loses fields on its way through the row's metadata.
Json MediaPreview::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.setOptional("source_url", sourceURLString);
    writer.setOptional("platform", platformName);
    writer.setOptional("kind", kindName);
    writer.setOptional("title", title);
    writer.setOptional("author", author);
    writer.setOptional("status", status);
    writer.setOptional("thumbnail_url", thumbnailURLString);
    writer.setOptional("thumbnail_path", thumbnailPath);
    writer.setOptional("image_urls", imageURLStrings);
    writer.setOptional("duration_seconds", durationSeconds);
    writer.setOptional("image_count", imageCount);
    writer.setOptional("fetched_at", fetchedAt);
    return writer.take();
}

MediaPreview MediaPreview::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    MediaPreview preview;
    preview.sourceURLString = reader.optional<QString>("source_url");
    preview.platformName = reader.optional<QString>("platform");
    // Read as plain text, not as MediaKind, so a kind this build doesn't know leaves the rest of
    // the preview readable.
    preview.kindName = reader.optional<QString>("kind");
    preview.title = reader.optional<QString>("title");
    preview.author = reader.optional<QString>("author");
    preview.status = reader.optional<QString>("status");
    preview.thumbnailURLString = reader.optional<QString>("thumbnail_url");
    preview.thumbnailPath = reader.optional<QString>("thumbnail_path");
    preview.imageURLStrings = reader.optional<QStringList>("image_urls");
    preview.durationSeconds = reader.optional<double>("duration_seconds");
    preview.imageCount = reader.optional<qint64>("image_count");
    preview.fetchedAt = reader.optional<QString>("fetched_at");
    return preview;
}

} // namespace quorvel
