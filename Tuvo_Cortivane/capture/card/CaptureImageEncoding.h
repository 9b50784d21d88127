#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>

namespace quorvel::CaptureImageEncoding {

// The longest side, in pixels, of a photo sent with a capture.
inline constexpr int defaultMaxPixelSize = 2048;
inline constexpr double defaultQuality = 0.8;
// The longest side of an attachment chip's thumbnail.
inline constexpr int thumbnailPixelSize = 72;

// An upright JPEG of the first frame, at most `maxPixelSize` on its longer side, decoded straight to
// that size, with none of the source's metadata (camera data, location). Nothing when the file or the
// bytes hold no decodable image. Pure; runs on any thread.
std::optional<QByteArray> jpegData(const QString &filePath, int maxPixelSize, double quality);
std::optional<QByteArray> jpegData(const QByteArray &bytes, int maxPixelSize, double quality);

// The first frame, upright, at most `maxPixelSize` on its longer side; nothing when it cannot be decoded.
std::optional<QImage> thumbnail(const QByteArray &bytes, int maxPixelSize);

// Whether the bytes start like a HEIF/HEIC container (decoded through libheif).
bool looksLikeHeif(const QByteArray &head);

} // namespace quorvel::CaptureImageEncoding
