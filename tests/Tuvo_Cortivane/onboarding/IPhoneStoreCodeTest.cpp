/*
 * Checks the QR image of the store link at three levels: its size and pure black and white pixels,
 * its modules against a matrix encoded here with libqrencode, and the link as read by zbarimg
 * where installed. The last test covers input that yields no image.
 */
#include "onboarding/phone/IPhoneStoreCode.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <qrencode.h>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

using namespace IPhoneStoreCode;

TEST(IPhoneStoreCodeTest, StoreCodeIs72PointsAt4PixelsWithHardModuleEdges)
{
    ASSERT_TRUE(iPhoneAppStoreURL().isValid());
    EXPECT_EQ(iPhoneAppStoreURL().scheme(), QStringLiteral("https"));
    const std::optional<QImage> &image = iPhoneAppQRImage();
    ASSERT_TRUE(image.has_value());
    // 72 points at 4 pixels each make 288; the device pixel ratio of 4 brings the logical size
    // back to 72.
    EXPECT_EQ(image->size(), QSize(288, 288));
    EXPECT_EQ(image->deviceIndependentSize(), QSizeF(72, 72));
    EXPECT_EQ(&iPhoneAppQRImage(), &image) << "made once for the run";
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            const int gray = qGray(image->pixel(x, y));
            ASSERT_TRUE(gray == 0 || gray == 255) << "a blended pixel at " << x << "," << y;
        }
    }
}

// Reads the modules back from the image's pixels and compares them with the encoder's own matrix of the
// link; zbarimg, when this computer has it, reads the link itself.
TEST(IPhoneStoreCodeTest, TheStoreCodeDecodesBackToTheLink)
{
    const QByteArray link = iPhoneAppStoreURL().toString(QUrl::FullyEncoded).toUtf8();
    // Version 0 lets the library pick the smallest that fits. The bytes and correction level must
    // equal those behind the image, or the matrices differ.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(link.size()), reinterpret_cast<const unsigned char *>(link.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    ASSERT_TRUE(code);
    const QImage image = *iPhoneAppQRImage();
    // One light module on each side of the code.
    const int modules = code->width + 2;
    // Can be fractional: a code 29 wide gives 288 / 31, about 9.29, and module 1 is sampled at
    // int(1.5 * 9.29) = 13. Sampling centres keeps clear of rounded edges.
    const double modulePixels = double(image.width()) / modules;
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            const bool inside = x > 0 && y > 0 && x <= code->width && y <= code->width;
            // Only the lowest bit of a libqrencode byte means dark; the others describe the
            // module's role.
            const bool dark = inside && (code->data[(y - 1) * code->width + (x - 1)] & 1);
            const QPoint centre(int((x + 0.5) * modulePixels), int((y + 0.5) * modulePixels));
            ASSERT_EQ(qGray(image.pixel(centre)) == 0, dark) << "module " << x << "," << y;
        }
    }

    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // Without the tool the test ends here, resting on the module comparison above.
    if (zbar.isEmpty())
        return;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    // A wider light margin than the sidebar needs, as scanners of files expect.
    QImage framed(image.width() + 64, image.height() + 64, QImage::Format_Grayscale8);
    framed.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            framed.setPixel(x + 32, y + 32, image.pixel(x, y));
    ASSERT_TRUE(framed.save(path));
    QProcess process;
    process.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), path});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), link);
}

TEST(IPhoneStoreCodeTest, TextTooLongForACodeGivesNoImage)
{
    // Even at the lowest correction level a QR code holds at most 2953 bytes.
    EXPECT_FALSE(makeQRCodeImage(QString(4000, QLatin1Char('x')), 72).has_value());
    EXPECT_FALSE(makeQRCodeImage(QStringLiteral("x"), 0).has_value());
    const auto small = makeQRCodeImage(QStringLiteral("ä"), 10);
    ASSERT_TRUE(small.has_value());
    // 10 points at 4 pixels each.
    EXPECT_EQ(small->width(), 40);
}

} // namespace
} // namespace quorvel
