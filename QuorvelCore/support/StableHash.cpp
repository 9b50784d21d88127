/*
 * Hashes text to 64 bits and scales hashes to fractions from 0 up to, but not including, 1. UTF-16
 * is decoded and fed as UTF-8 bytes without building a byte array. Nothing is seeded per run, so a
 * changed constant or byte order would change the values callers get for the same text.
 */
#include "support/StableHash.h"

namespace quorvel::StableHash {

namespace {

constexpr quint64 offsetBasis = 0xcbf29ce484222325ULL;
constexpr quint64 prime = 0x100000001b3ULL;
constexpr quint64 goldenMix = 0x9E3779B97F4A7C15ULL;

inline quint64 mixByte(quint64 state, quint8 byte)
{
    // XOR comes before the multiplication, as FNV-1a asks; the unsigned product wraps modulo 2^64.
    return (state ^ byte) * prime;
}

// Feeds the UTF-8 form of the text byte by byte; a lone surrogate counts as U+FFFD, as Qt's own
// UTF-8 conversion writes it.
quint64 feed(quint64 state, QStringView text)
{
    const qsizetype size = text.size();
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t point = units[i];
        if (point < 0x80) {
            state = mixByte(state, quint8(point));
            continue;
        }
        if (QChar::isHighSurrogate(point) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            point = QChar::surrogateToUcs4(char16_t(point), units[i + 1]);
            // Skips the low half, which is already part of `point`.
            ++i;
        } else if (QChar::isSurrogate(point)) {
            point = 0xFFFD;
        }
        if (point < 0x800) {
            state = mixByte(state, quint8(0xC0 | (point >> 6)));
        } else if (point < 0x10000) {
            state = mixByte(state, quint8(0xE0 | (point >> 12)));
            state = mixByte(state, quint8(0x80 | ((point >> 6) & 0x3F)));
        } else {
            state = mixByte(state, quint8(0xF0 | (point >> 18)));
            state = mixByte(state, quint8(0x80 | ((point >> 12) & 0x3F)));
            state = mixByte(state, quint8(0x80 | ((point >> 6) & 0x3F)));
        }
        // Last byte of each multi-byte form: U+00E9 gives 0xC3 above and 0xA9 here.
        state = mixByte(state, quint8(0x80 | (point & 0x3F)));
    }
    return state;
}

} // namespace

quint64 hash(QStringView text)
{
    return feed(offsetBasis, text);
}

double unit(QStringView text, qint64 k)
{
    // A negative `k` converts modulo 2^64, so it is as valid as a positive one.
    return millionths(hash(text) ^ (quint64(k) * goldenMix));
}

double fraction(QStringView text)
{
    return double(hash(text) % 100'003ULL) / 100'003.0;
}

double millionths(quint64 bits)
{
    // The remainder is taken on the integer, since a double can't hold every 64-bit value exactly.
    return double(bits % 1'000'000ULL) / 1'000'000.0;
}

} // namespace quorvel::StableHash
