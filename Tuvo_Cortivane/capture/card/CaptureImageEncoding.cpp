#include "CaptureImageEncoding.h"

#include "HeifLibrary.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>


#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvel::CaptureImageEncoding {

namespace {

QSize sizeWithinMaxSide(const QSize &size, int maxPixelSize)
{
    const int longer = std::max(size.width(), size.height());
    if (longer <= maxPixelSize)
        return size;
    const double scale = double(maxPixelSize) / double(longer);
    return QSize(std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
}

QImage limitedToMaxSide(QImage image, int maxPixelSize)
{
    if (image.isNull() || std::max(image.width(), image.height()) <= maxPixelSize)
        return image;
    return image.scaled(sizeWithinMaxSide(image.size(), maxPixelSize), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// libheif's primary image, with its rotation and mirroring applied (libheif's default).
std::optional<QImage> decodeHeif(const QByteArray &bytes, int maxPixelSize)
{
    const heif::Functions *lib = heif::functions();
    if (!lib)
        return std::nullopt;
    std::unique_ptr<heif_context, decltype(lib->heif_context_free)> context(lib->heif_context_alloc(), lib->heif_context_free);
    if (!context)
        return std::nullopt;
    if (lib->heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *rawHandle = nullptr;
    if (lib->heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok || !rawHandle)
        return std::nullopt;
    std::unique_ptr<heif_image_handle, decltype(lib->heif_image_handle_release)> handle(rawHandle, lib->heif_image_handle_release);
    heif_image *rawImage = nullptr;
    if (lib->heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
            != heif_error_Ok
        || !rawImage)
        return std::nullopt;
    std::unique_ptr<heif_image, decltype(lib->heif_image_release)> image(rawImage, lib->heif_image_release);
    int stride = 0;
    const uint8_t *plane = lib->heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = lib->heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = lib->heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0)
        return std::nullopt;
    // The copy owns its pixels; the libheif image goes with this scope.
    QImage decoded = QImage(plane, width, height, stride, QImage::Format_RGBA8888).copy();
    if (decoded.isNull())
        return std::nullopt;
    return limitedToMaxSide(std::move(decoded), maxPixelSize);
}

// The first frame, upright, decoded at the bounded size where the format allows it.
std::optional<QImage> decodeWithReader(QIODevice *device, int maxPixelSize)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;
    // The scaled size is in the stored image's space, as the size is, and applies before the orientation.
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty()) {
        const QSize target = sizeWithinMaxSide(stored, maxPixelSize);
        if (target != stored) {
            reader.setScaledSize(target);
            // Downscaling hides the difference: JPEG decodes with the fast transform at a lower quality hint.
            reader.setQuality(49);
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // A reader that ignored the scaled size.
    return limitedToMaxSide(std::move(image), maxPixelSize);
}

std::optional<QImage> decodeImageBytes(const QByteArray &bytes, int maxPixelSize)
{
    if (bytes.isEmpty() || maxPixelSize <= 0)
        return std::nullopt;
    if (looksLikeHeif(bytes))
        return decodeHeif(bytes, maxPixelSize);
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodeWithReader(&buffer, maxPixelSize);
}

// Only the pixels go out: an image made over the decoded pixels carries no text chunks, comments, colour
// profile or resolution. Transparent pixels are laid on white (JPEG has no alpha).
std::optional<QByteArray> encodeJpeg(const QImage &decoded, double quality)
{
    QImage flattened;
    if (decoded.hasAlphaChannel()) {
        flattened = QImage(decoded.size(), QImage::Format_RGB32);
        if (flattened.isNull())
            return std::nullopt;
        flattened.fill(Qt::white);
        QPainter painter(&flattened);
        painter.drawImage(0, 0, decoded);
    }
    const QImage &source = decoded.hasAlphaChannel() ? flattened : decoded;
    // Shares the pixels (no copy) and nothing else.
    const QImage plain(source.constBits(), source.width(), source.height(), source.bytesPerLine(), source.format());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (plain.isNull() || !buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(int(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0)));
    if (!writer.write(plain) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace

bool looksLikeHeif(const QByteArray &head)
{
    const heif::Functions *lib = heif::functions();
    if (head.size() < 12 || !lib)
        return false;
    return lib->heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(std::min<qsizetype>(head.size(), 64)))
           != heif_filetype_no;
}

std::optional<QByteArray> jpegData(const QString &filePath, int maxPixelSize, double quality)
{
    QFile file(filePath);
    if (maxPixelSize <= 0 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QImage> image;
    if (looksLikeHeif(file.peek(64)))
        image = decodeHeif(file.readAll(), maxPixelSize);
    else
        image = decodeWithReader(&file, maxPixelSize);
    if (!image)
        return std::nullopt;
    return encodeJpeg(*image, quality);
}

std::optional<QByteArray> jpegData(const QByteArray &bytes, int maxPixelSize, double quality)
{
    const std::optional<QImage> image = decodeImageBytes(bytes, maxPixelSize);
    if (!image)
        return std::nullopt;
    return encodeJpeg(*image, quality);
}

std::optional<QImage> thumbnail(const QByteArray &bytes, int maxPixelSize)
{
    return decodeImageBytes(bytes, maxPixelSize);
}

} // namespace quorvel::CaptureImageEncoding
