#pragma once

#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace quorvel {

enum class MediaKind { video, image, carousel, link };

QString toString(MediaKind kind);
// Exact, case-sensitive: "Video" gives nothing.
std::optional<MediaKind> parseMediaKind(QStringView text);
QList<MediaKind> allMediaKinds();

template<>
struct JsonValueCoding<MediaKind> : TextEnumJsonCoding<MediaKind, parseMediaKind, toString>
{
};

enum class MediaPlatform { youtube, instagram, tiktok, x, facebook, web, photos };

QString toString(MediaPlatform platform);
std::optional<MediaPlatform> parseMediaPlatform(QStringView text);
QString displayName(MediaPlatform platform);

template<>
struct JsonValueCoding<MediaPlatform> : TextEnumJsonCoding<MediaPlatform, parseMediaPlatform, toString>
{
};

// The host names that tell platforms apart, and where the video site keeps its thumbnails.
struct MediaPlatformHosts
{
    static inline const QString youtube = QStringLiteral("youtube.com");
    static inline const QString youtubeShortLink = QStringLiteral("youtu.be");
    static inline const QString youtubeThumbnails = QStringLiteral("i.ytimg.com");
    static inline const QString instagram = QStringLiteral("instagram.com");
    static inline const QString tiktok = QStringLiteral("tiktok.com");
    static inline const QString x = QStringLiteral("x.com");
    static inline const QString twitter = QStringLiteral("twitter.com");
    static inline const QString facebook = QStringLiteral("facebook.com");
    static inline const QString facebookShortVideoLink = QStringLiteral("fb.watch");
};

// The platform of an address, decided by its host alone (a host or any subdomain of it); `web` for
// every other host, the empty one included. Never `photos`.
MediaPlatform mediaPlatformFromURL(const QUrl &url);

// What the backend found out about a note's link; kept in the row's metadata under
// "media_preview". Every field can be absent; only kind, thumbnail, images, count and title are
// interpreted, the rest is carried for the screens.
struct MediaPreview
{
    std::optional<QString> sourceURLString;
    std::optional<QString> platformName;
    std::optional<QString> kindName;
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> thumbnailURLString;
    std::optional<QString> thumbnailPath;
    std::optional<QStringList> imageURLStrings;
    std::optional<double> durationSeconds;
    std::optional<qint64> imageCount;
    std::optional<QString> status;
    std::optional<QString> fetchedAt;

    // `kindName` as a kind; nothing when absent or unknown.
    std::optional<MediaKind> kind() const;
    std::optional<QUrl> thumbnailURL() const;
    // The image addresses that pass `safeRemoteURL`, in order; the others are dropped silently.
    QList<QUrl> imageURLs() const;

    // Addresses from the backend are only loaded over https, from a named host, without user info.
    static std::optional<QUrl> safeRemoteURL(const std::optional<QString> &text);

    Json toJson(const JsonOptions &options = {}) const;
    // A value of the wrong type fails the whole preview; missing and null keys read as absent.
    static MediaPreview fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const MediaPreview &, const MediaPreview &) = default;
};

} // namespace quorvel
