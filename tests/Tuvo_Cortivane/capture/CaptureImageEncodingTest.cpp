// Photos re-encoded for a capture: upright within the size, first frame only, no metadata, HEIC through
// libheif, and nothing (no error) for what is not an image.
#include "capture/card/CaptureImageEncoding.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>

#include <gtest/gtest.h>

namespace {

using namespace quorvel;

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

void appendBig16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

void appendBig32(QByteArray &bytes, quint32 value)
{
    appendBig16(bytes, quint16(value >> 16));
    appendBig16(bytes, quint16(value & 0xFFFF));
}

void appendEntry(QByteArray &bytes, quint16 tag, quint16 type, quint32 count, quint32 value)
{
    appendBig16(bytes, tag);
    appendBig16(bytes, type);
    appendBig32(bytes, count);
    appendBig32(bytes, value);
}

// An EXIF block as a camera writes it: orientation 6 (stored sideways, turn 90° clockwise to view) and a
// GPS directory holding a latitude.
QByteArray exifSegment()
{
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8);
    // IFD0 at 8: two entries, then the next-directory offset.
    appendBig16(tiff, 2);
    appendEntry(tiff, 0x0112, 3, 1, 6u << 16); // Orientation, SHORT, left-justified
    const quint32 gpsOffset = 8 + 2 + 2 * 12 + 4;
    appendEntry(tiff, 0x8825, 4, 1, gpsOffset); // GPS directory
    appendBig32(tiff, 0);
    // GPS directory: latitude reference "N" and the latitude 51° 30' 26".
    appendBig16(tiff, 2);
    appendEntry(tiff, 0x0001, 2, 2, quint32('N') << 24);
    const quint32 rationals = gpsOffset + 2 + 2 * 12 + 4;
    appendEntry(tiff, 0x0002, 5, 3, rationals);
    appendBig32(tiff, 0);
    for (quint32 part : {51u, 30u, 26u}) {
        appendBig32(tiff, part);
        appendBig32(tiff, 1);
    }
    QByteArray segment("\xFF\xE1", 2);
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    appendBig16(segment, quint16(payload.size() + 2));
    return segment + payload;
}

// A wide photo, red on its left third, stored sideways with its EXIF block right after the start marker.
QByteArray sidewaysPhotoWithLocation()
{
    QImage stored(3000, 1000, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < 1000; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    const QByteArray jpeg = encoded(stored, "jpeg");
    return jpeg.left(2) + exifSegment() + jpeg.mid(2);
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool isBlue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

QImage decoded(const QByteArray &jpeg)
{
    return QImage::fromData(jpeg, "JPEG");
}

// Two 1×1 frames: red, then blue.
QByteArray twoFrameGif()
{
    QByteArray gif("GIF89a", 6);
    gif.append("\x01\x00\x01\x00", 4);     // 1×1
    gif.append("\x80\x00\x00", 3);         // a global table of two colours
    gif.append("\xFF\x00\x00\x00\x00\xFF", 6); // red, blue
    const auto frame = [&gif](char code) {
        gif.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8); // 0.1 s per frame
        gif.append("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        gif.append("\x02\x02", 2);
        gif.append(code);
        gif.append("\x01\x00", 2);
    };
    frame('\x44'); // clear, index 0, end
    frame('\x4C'); // clear, index 1, end
    gif.append('\x3B');
    return gif;
}

TEST(CaptureImageEncodingTest, ASidewaysPhotoComesOutUprightWithinTheSizeAndWithoutItsLocation)
{
    const QByteArray source = sidewaysPhotoWithLocation();
    ASSERT_TRUE(source.contains("Exif"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("IMG_0042.JPG"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(source);
    file.close();

    for (const std::optional<QByteArray> &jpeg :
         {CaptureImageEncoding::jpegData(path, 2048, 0.8), CaptureImageEncoding::jpegData(source, 2048, 0.8)}) {
        ASSERT_TRUE(jpeg);
        const QImage image = decoded(*jpeg);
        ASSERT_FALSE(image.isNull());
        // 3000×1000 stored sideways is 1000×3000 upright, then scaled to 2048 on the longer side.
        EXPECT_EQ(image.size(), QSize(683, 2048));
        // The stored left edge (red) is the top once turned clockwise.
        EXPECT_TRUE(isRed(image.pixel(341, 100))) << std::hex << image.pixel(341, 100);
        EXPECT_TRUE(isBlue(image.pixel(341, 1900))) << std::hex << image.pixel(341, 1900);
        EXPECT_FALSE(jpeg->contains("Exif"));
        EXPECT_FALSE(jpeg->contains(QByteArray("\xFF\xE1", 2)));
        // No comment or text block travels either.
        EXPECT_TRUE(decoded(*jpeg).text().isEmpty());
    }
}

TEST(CaptureImageEncodingTest, AMultiFrameImageGivesItsFirstFrame)
{
    const std::optional<QByteArray> jpeg = CaptureImageEncoding::jpegData(twoFrameGif(), 2048, 0.8);
    ASSERT_TRUE(jpeg);
    const QImage image = decoded(*jpeg);
    ASSERT_EQ(image.size(), QSize(1, 1));
    EXPECT_TRUE(isRed(image.pixel(0, 0))) << std::hex << image.pixel(0, 0);
}

TEST(CaptureImageEncodingTest, AHeicPhotoDecodesThroughLibheif)
{
    const QString path = QStringLiteral(TUVO_TEST_DATA_DIR "/capture/halves.heic");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(CaptureImageEncoding::looksLikeHeif(bytes));

    for (const std::optional<QByteArray> &jpeg :
         {CaptureImageEncoding::jpegData(path, 2048, 0.8), CaptureImageEncoding::jpegData(bytes, 32, 0.8)}) {
        ASSERT_TRUE(jpeg);
        const QImage image = decoded(*jpeg);
        ASSERT_FALSE(image.isNull());
        // 64×48, red on the left half and blue on the right.
        EXPECT_NEAR(double(image.width()) / image.height(), 64.0 / 48.0, 0.05);
        EXPECT_TRUE(isRed(image.pixel(image.width() / 5, image.height() / 2)));
        EXPECT_TRUE(isBlue(image.pixel(image.width() * 4 / 5, image.height() / 2)));
    }
    EXPECT_EQ(decoded(*CaptureImageEncoding::jpegData(bytes, 32, 0.8)).size(), QSize(32, 24));
}

TEST(CaptureImageEncodingTest, WhatIsNotAnImageGivesNothing)
{
    QTemporaryDir folder;
    const QString textPath = folder.filePath(QStringLiteral("notes.jpg"));
    QFile text(textPath);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture, whatever the name says\n");
    text.close();
    const QByteArray png = encoded(QImage(QSize(40, 40), QImage::Format_RGB32), "png");

    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty bytes", {}},
        {"plain text", "hello"},
        {"a JPEG start marker alone", QByteArray("\xFF\xD8\xFF\xE0", 4)},
        {"half a PNG", png.left(png.size() / 3)},
        {"a HEIF header with no image", QByteArray("\x00\x00\x00\x18" "ftypheic\x00\x00\x00\x00" "mif1heic", 24)},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(CaptureImageEncoding::jpegData(c.bytes, 2048, 0.8)) << c.what;
        EXPECT_FALSE(CaptureImageEncoding::thumbnail(c.bytes, 72)) << c.what;
    }
    EXPECT_FALSE(CaptureImageEncoding::jpegData(textPath, 2048, 0.8));
    EXPECT_FALSE(CaptureImageEncoding::jpegData(folder.filePath(QStringLiteral("missing.png")), 2048, 0.8));
}

TEST(CaptureImageEncodingTest, TheThumbnailOfTheEncodedPhotoFitsSeventyTwoPixels)
{
    const std::optional<QByteArray> jpeg = CaptureImageEncoding::jpegData(sidewaysPhotoWithLocation(), 2048, 0.8);
    ASSERT_TRUE(jpeg);
    const std::optional<QImage> thumbnail = CaptureImageEncoding::thumbnail(*jpeg, 72);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(std::max(thumbnail->width(), thumbnail->height()), 72);
    EXPECT_EQ(thumbnail->height(), 72);
    // A small picture is never enlarged.
    const std::optional<QImage> small = CaptureImageEncoding::thumbnail(encoded(QImage(QSize(30, 20), QImage::Format_RGB32), "png"), 72);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(30, 20));
}

} // namespace
