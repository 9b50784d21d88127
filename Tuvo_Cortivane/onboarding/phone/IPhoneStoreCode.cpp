/*
 * Turns text into a scannable QR image through the libqrencode functions opened at run time, and
 * keeps one such image for the store link. The encoder's module grid is first painted at one pixel
 * per module, then enlarged to the requested size.
 */
#include "IPhoneStoreCode.h"

#include "QrencodeLibrary.h"

#include "support/Logger.h"

#include <memory>

namespace quorvel::IPhoneStoreCode {

namespace {

// One light module round the code so a scanner finds its edge on any background behind it.
constexpr int kBorderModules = 1;

} // namespace

QUrl iPhoneAppStoreURL()
{
    static const QUrl url(QStringLiteral(TUVO_IPHONE_APP_STORE_URL), QUrl::StrictMode);
    return url;
}

std::optional<QImage> makeQRCodeImage(const QString &text, int points)
{
    if (points <= 0)
        return std::nullopt;
    const OpenedFunctions<qrencode::Functions> &library = qrencode::opened();
    const qrencode::Functions *qr = library.whole();
    if (!qr) {
        Logger(QStringLiteral("Onboarding")).warning(u"⚠️", QStringLiteral("No QR code can be drawn: ") + library.problem);
        return std::nullopt;
    }
    const QByteArray bytes = text.toUtf8();
    // Freed by the library's own function on every return path.
    const std::unique_ptr<QRcode, decltype(qr->QRcode_free)> code(
        qr->QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                              QR_ECLEVEL_M),
        qr->QRcode_free);
    if (!code)
        return std::nullopt;

    // A code 25 modules wide gives a 27-pixel matrix, with the code starting at pixel 1.
    const int modules = code->width + 2 * kBorderModules;
    QImage matrix(modules, modules, QImage::Format_Grayscale8);
    if (matrix.isNull())
        return std::nullopt;
    matrix.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        uchar *line = matrix.scanLine(y + kBorderModules);
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit tells dark from light; the other bits describe the module's
            // role.
            if (code->data[y * code->width + x] & 1)
                line[x + kBorderModules] = 0;
        }
    }
    const int pixels = points * pixelsPerPoint;
    // Nearest-neighbour scaling keeps edges hard: 72 points become 288 pixels, with no grey
    // between modules.
    QImage scaled = matrix.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (scaled.isNull())
        return std::nullopt;
    scaled.setDevicePixelRatio(pixelsPerPoint);
    return scaled;
}

const std::optional<QImage> &iPhoneAppQRImage()
{
    // A failed attempt is kept too, so it is not retried during the run.
    static const std::optional<QImage> image =
        makeQRCodeImage(iPhoneAppStoreURL().toString(QUrl::FullyEncoded), storeCodePoints);
    return image;
}

} // namespace quorvel::IPhoneStoreCode
