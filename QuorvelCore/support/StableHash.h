#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace quorvel {

// The one hash behind every jitter, angle and phase of the map: FNV-1a over the UTF-8 bytes, so a
// picture comes out the same on every run and machine. Texts are not normalised first.
namespace StableHash {

quint64 hash(QStringView text);
// (hash mod 1,000,000) / 1,000,000 of the hash XOR k × 0x9E3779B97F4A7C15 (wrapping); k = 0 leaves it as is.
double unit(QStringView text, qint64 k = 0);
// (hash mod 100,003) / 100,003.
double fraction(QStringView text);
// (bits mod 1,000,000) / 1,000,000: the form the layouts use on a hash mixed with their own constant.
double millionths(quint64 bits);

} // namespace StableHash

} // namespace quorvel
