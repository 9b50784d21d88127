#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <optional>

namespace quorvel::test {

// Hand-built MPEG-4 boxes for container tests.
namespace Mp4Boxes {

inline QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray be64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A box with a 32-bit size covering header and payload.
inline QByteArray box(const QByteArray &type, const QByteArray &payload = {})
{
    return be32(quint32(8 + payload.size())) + type + payload;
}

// A box with a 64-bit size (size field 1); `declaredSize` overrides the true total when given.
inline QByteArray largeBox(const QByteArray &type, const QByteArray &payload, std::optional<quint64> declaredSize = {})
{
    const quint64 size = declaredSize.value_or(quint64(16 + payload.size()));
    return be32(1) + type + be64(size) + payload;
}

// A box whose size field says 0: it runs to the end of the file.
inline QByteArray openBox(const QByteArray &type, const QByteArray &payload = {})
{
    return be32(0) + type + payload;
}

inline QByteArray ftyp()
{
    return box("ftyp", QByteArray("M4A ") + be32(0) + QByteArray("M4A mp42isom"));
}

// A movie header of version 0 (32-bit fields) or 1 (64-bit duration).
inline QByteArray mvhd(quint32 timescale, quint64 duration, int version = 0)
{
    QByteArray payload;
    payload += char(version);
    payload += QByteArray(3, '\0'); // flags
    if (version == 1) {
        payload += be64(0) + be64(0); // creation, modification
        payload += be32(timescale) + be64(duration);
    } else {
        payload += be32(0) + be32(0);
        payload += be32(timescale) + be32(quint32(duration));
    }
    payload += QByteArray(80, '\0'); // rate, volume, matrix, next track
    return box("mvhd", payload);
}

// ftyp, mdat, moov(mvhd): a finished recording of `seconds` (timescale 1000).
inline QByteArray finishedRecording(double seconds)
{
    return ftyp() + box("mdat", QByteArray(64, '\x11')) + box("moov", mvhd(1000, quint64(seconds * 1000)));
}

} // namespace Mp4Boxes

} // namespace quorvel::test
