/*
 * Assembles a ZIP archive in memory from members queued by chained calls. build() lays out each
 * local header with its data, collects the matching directory entries along the way, then appends
 * the directory and the end record. Numbers pass through le16 and le32, since the format is
 * little-endian. Declared values are written as given and not compared with the data.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>

#include <zlib.h>

#include <optional>

namespace quorvel::test {

// Writes small archives by hand, so a test can declare sizes, methods and counts that a real ZIP tool
// would never write.
class ZipArchiveBuilder
{
public:
    // Filled by position in the calls below, so the order of the fields matters.
    struct Member
    {
        QByteArray name;
        QByteArray data;       // what is stored (already compressed for method 8)
        quint16 method = 0;
        quint32 uncompressedSize = 0;
    };

    static QByteArray deflated(const QByteArray &plain)
    {
        z_stream stream{};
        // Negative window bits give a raw deflate stream without the zlib header and trailer, as
        // ZIP members require.
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound is an upper limit for this stream's settings, so one call with Z_FINISH can
        // complete the output without a loop.
        QByteArray out(int(deflateBound(&stream, uLong(plain.size()))), Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
        stream.avail_in = uInt(plain.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        ::deflate(&stream, Z_FINISH);
        out.truncate(qsizetype(stream.total_out));
        deflateEnd(&stream);
        return out;
    }

    ZipArchiveBuilder &stored(QByteArray name, QByteArray data, std::optional<quint32> declared = {})
    {
        // Read before the move: inside the braces below, data would already have been emptied into
        // the member.
        const auto size = quint32(data.size());
        members.append({std::move(name), std::move(data), 0, declared.value_or(size)});
        return *this;
    }
    ZipArchiveBuilder &deflate(QByteArray name, const QByteArray &plain, std::optional<quint32> declared = {})
    {
        members.append({std::move(name), deflated(plain), 8, declared.value_or(quint32(plain.size()))});
        return *this;
    }
    // Stores the bytes untouched under any method number and declares their own length as the
    // uncompressed size.
    ZipArchiveBuilder &withMethod(QByteArray name, QByteArray data, quint16 method)
    {
        const auto size = quint32(data.size());
        members.append({std::move(name), std::move(data), method, size});
        return *this;
    }

    // The archive; `countOverride` replaces the end record's entry count.
    QByteArray build(std::optional<quint16> countOverride = {}, QByteArray comment = {}) const
    {
        QByteArray archive;
        QByteArray directory;
        for (const Member &member : members) {
            // Taken before the header is appended, so it points at the header's first byte. A
            // local header is 30 bytes plus the name: after a first member "a" with 3 bytes of
            // data, the second starts at 34.
            const auto offset = quint32(archive.size());
            archive += le32(0x04034B50) + le16(20) + le16(0) + le16(member.method) + le32(0) + le32(0)
                       + le32(quint32(member.data.size())) + le32(member.uncompressedSize)
                       + le16(quint16(member.name.size())) + le16(0) + member.name + member.data;
            directory += le32(0x02014B50) + le16(20) + le16(20) + le16(0) + le16(member.method) + le32(0) + le32(0)
                         + le32(quint32(member.data.size())) + le32(member.uncompressedSize)
                         + le16(quint16(member.name.size())) + le16(0) + le16(0) + le16(0) + le16(0) + le32(0)
                         + le32(offset) + member.name;
        }
        const auto directoryOffset = quint32(archive.size());
        archive += directory;
        // An override changes this number alone; the directory still lists each member, with its
        // true size and offset.
        const quint16 count = countOverride.value_or(quint16(members.size()));
        archive += endRecord(count, quint32(directory.size()), directoryOffset, comment);
        return archive;
    }

    static QByteArray endRecord(quint16 count, quint32 directorySize, quint32 directoryOffset, QByteArray comment = {})
    {
        // The count appears twice, as entries on this disk and entries in total, which agree for a
        // single-disk archive.
        return le32(0x06054B50) + le16(0) + le16(0) + le16(count) + le16(count) + le32(directorySize)
               + le32(directoryOffset) + le16(quint16(comment.size())) + comment;
    }

    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    static QByteArray le16(quint16 value)
    {
        QByteArray bytes(2, Qt::Uninitialized);
        bytes[0] = char(value & 0xFF);
        bytes[1] = char(value >> 8);
        return bytes;
    }
    // Low half first: 0x04034B50 becomes the bytes 50 4B 03 04, which begin with "PK".
    static QByteArray le32(quint32 value) { return le16(quint16(value & 0xFFFF)) + le16(quint16(value >> 16)); }

    QList<Member> members;
};

} // namespace quorvel::test
