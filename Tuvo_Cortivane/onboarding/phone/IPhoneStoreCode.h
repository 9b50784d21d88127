#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <optional>

namespace quorvel {

// The phone app's store link (build setting TUVO_IPHONE_APP_STORE_URL) and its QR code for scanning.
namespace IPhoneStoreCode {

// Each QR point is drawn as this many pixels.
inline constexpr int pixelsPerPoint = 4;
inline constexpr int storeCodePoints = 72;

QUrl iPhoneAppStoreURL();

// The text's UTF-8 bytes as a QR code (error correction M), dark modules on light, `points` ×
// `pixelsPerPoint` pixels across with hard module edges; none when the text cannot be encoded or libqrencode
// (opened on the first code) is missing.
std::optional<QImage> makeQRCodeImage(const QString &text, int points);

// makeQRCodeImage of the store link at 72 points, made on first use and kept for the run.
const std::optional<QImage> &iPhoneAppQRImage();

} // namespace IPhoneStoreCode

} // namespace quorvel
