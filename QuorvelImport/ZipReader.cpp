/*
 * Reads a ZIP archive in two stages. The constructor finds the end record in the file's tail,
 * follows it to the central directory and keeps one ZipEntry for each record there. Extraction
 * opens the file again, seeks to the entry's local header and streams the member through a sink in
 * chunks of at most 64 KiB. Method and sizes are taken from the directory entry, and the decoded
 * byte count has to equal the size declared there. An entry only makes sense with the archive it
 * was listed from.
 */
#include "ZipReader.h"

#include "support/FileReadError.h"
#include "support/FileWriteError.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>

#include <zlib.h>

#include <algorithm>
#include <functional>

namespace quorvel {

namespace {

constexpr qint64 endRecordSize = 22;
// The end record may be followed by a comment whose length is a 16-bit number, so the last 65535 +
// 22 = 65557 bytes are enough to find it.
constexpr qint64 longestTail = 65535 + endRecordSize;
constexpr qint64 chunkSize = 65536;
// Bounds the buffer the constructor reads the directory into.
constexpr quint64 largestDirectory = 32u * 1024u * 1024u;

quint16 zipU16(const char *at)
{
    // ZIP numbers are little-endian and may sit at any address, so they are put together byte by
    // byte. Unsigned bytes matter: a plain char above 0x7F could be sign-extended and spoil the
    // higher bits.
    const auto *bytes = reinterpret_cast<const uchar *>(at);
    return quint16(bytes[0] | (bytes[1] << 8));
}

quint32 zipU32(const char *at)
{
    const auto *bytes = reinterpret_cast<const uchar *>(at);
    return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) | (quint32(bytes[3]) << 24);
}

[[noreturn]] void zipCorrupt()
{
    throw ZipError(ZipErrorKind::corrupt);
}

using ZipSink = std::function<void(const char *data, qsizetype size)>;

// Raw DEFLATE from the archive's current position; refuses output beyond `limit` before it is handed on.
quint64 inflateMember(QFile &archive, quint64 compressedSize, quint64 limit, ZipErrorKind overflow, const ZipSink &sink)
{
    QByteArray input(chunkSize, Qt::Uninitialized);
    QByteArray output(chunkSize, Qt::Uninitialized);
    z_stream stream{};
    // Negative window bits tell zlib to expect bare DEFLATE data; ZIP members carry no zlib header
    // or checksum trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        zipCorrupt();
    // Frees zlib's state on every way out, including an exception thrown by the sink.
    const auto release = qScopeGuard([&stream] { inflateEnd(&stream); });

    quint64 remaining = compressedSize;
    quint64 total = 0;
    for (;;) {
        // New input is read only once zlib has used up the old, and never past the member's end:
        // 100000 compressed bytes are read as at most 65536 and then the rest, not running into
        // the next record.
        if (stream.avail_in == 0 && remaining > 0) {
            const qint64 read = archive.read(input.data(), qint64(std::min<quint64>(remaining, chunkSize)));
            if (read <= 0)
                zipCorrupt();
            remaining -= quint64(read);
            stream.next_in = reinterpret_cast<Bytef *>(input.data());
            stream.avail_in = uInt(read);
        }
        stream.next_out = reinterpret_cast<Bytef *>(output.data());
        stream.avail_out = uInt(chunkSize);
        const int status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = chunkSize - qsizetype(stream.avail_out);
        if (produced > 0) {
            total += quint64(produced);
            // The chunk is counted before it is handed on, so the sink never receives a byte
            // beyond the limit.
            if (total > limit)
                throw ZipError(overflow);
            sink(output.constData(), produced);
        }
        if (status == Z_STREAM_END)
            return total;
        // Z_BUF_ERROR only says that no progress was possible with the present buffers. The next
        // round refills them, and the check below ends the loop once no input is left.
        if (status != Z_OK && status != Z_BUF_ERROR)
            zipCorrupt();
        if (produced == 0 && remaining == 0 && stream.avail_in == 0)
            zipCorrupt(); // the stream ends before its end marker
    }
}

// Stored members need no decoding. A size of 0 returns at once without calling the sink.
quint64 copyStored(QFile &archive, quint64 size, quint64 limit, ZipErrorKind overflow, const ZipSink &sink)
{
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    quint64 total = 0;
    while (total < size) {
        const qint64 read = archive.read(buffer.data(), qint64(std::min<quint64>(size - total, chunkSize)));
        if (read <= 0)
            zipCorrupt();
        total += quint64(read);
        if (total > limit)
            throw ZipError(overflow);
        sink(buffer.constData(), read);
    }
    return total;
}

void copyMember(const QString &archivePath, const ZipEntry &entry, quint64 limit, ZipErrorKind overflow,
                const ZipSink &sink)
{
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        throw FileReadError();
    if (!archive.seek(qint64(entry.localHeaderOffset)))
        zipCorrupt();
    const QByteArray header = archive.read(30);
    if (header.size() < 30 || zipU32(header.constData()) != 0x04034B50)
        zipCorrupt();
    // Name and extra field lengths are read from the local header because its extra field may
    // differ in length from the directory's. With a header at 100, an 8-byte name and 28 extra
    // bytes, the data starts at 100 + 30 + 8 + 28 = 166.
    const quint64 dataStart = entry.localHeaderOffset + 30 + zipU16(header.constData() + 26)
                              + zipU16(header.constData() + 28);
    if (!archive.seek(qint64(dataStart)))
        zipCorrupt();
    quint64 written = 0;
    switch (entry.method) {
    case 8: written = inflateMember(archive, entry.compressedSize, limit, overflow, sink); break;
    case 0: written = copyStored(archive, entry.compressedSize, limit, overflow, sink); break;
    default: throw ZipError(ZipErrorKind::unsupportedMethod, entry.method);
    }
    // Going over the limit has already thrown by now; this also catches data that ends short of
    // the declared size.
    if (written != entry.uncompressedSize)
        zipCorrupt();
}

} // namespace

ZipReader::ZipReader(QString filePath)
    : m_filePath(std::move(filePath))
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw FileReadError();
    const qint64 size = file.size();
    if (size < endRecordSize)
        throw ZipError(ZipErrorKind::notAZip);
    const qint64 tailLength = std::min(size, longestTail);
    if (!file.seek(size - tailLength))
        zipCorrupt();
    const QByteArray tail = file.read(tailLength);
    qint64 found = -1;
    // Searches backwards, so the signature nearest the end of the file wins. Starting 22 bytes
    // before the end keeps the fixed-size record inside the buffer.
    for (qint64 at = tail.size() - endRecordSize; at >= 0; --at) {
        if (zipU32(tail.constData() + at) == 0x06054B50) {
            found = at;
            break;
        }
    }
    if (found < 0)
        throw ZipError(ZipErrorKind::notAZip);
    const char *end = tail.constData() + found;
    const quint16 count = zipU16(end + 10);
    const quint64 directorySize = zipU32(end + 12);
    const quint64 directoryOffset = zipU32(end + 16);
    // These all-ones values mark fields whose real value is kept in zip64 records, so they must
    // not be used as an offset or a count.
    if (directoryOffset == 0xFFFFFFFFu || count == 0xFFFF)
        throw ZipError(ZipErrorKind::zip64Unsupported);
    // Checked before the directory is read, so a false size cannot ask for a huge buffer. The sums
    // are 64-bit and cannot wrap.
    if (directoryOffset + directorySize > quint64(size) || directorySize > (quint64(count) + 1) * 65536u
        || directorySize > largestDirectory)
        zipCorrupt();
    if (!file.seek(qint64(directoryOffset)))
        zipCorrupt();
    const QByteArray directory = file.read(qint64(directorySize));
    quint64 at = 0;
    for (quint16 index = 0; index < count; ++index) {
        // The 46 fixed bytes must be there before the name length can be read from them; the name
        // is then checked on its own. This also stops a previous record whose lengths led past the
        // end.
        if (at + 46 > quint64(directory.size()))
            zipCorrupt();
        const char *record = directory.constData() + at;
        if (zipU32(record) != 0x02014B50)
            zipCorrupt();
        const quint16 nameLength = zipU16(record + 28);
        if (at + 46 + nameLength > quint64(directory.size()))
            zipCorrupt();
        ZipEntry entry;
        entry.path = QString::fromUtf8(record + 46, nameLength);
        entry.method = zipU16(record + 10);
        entry.compressedSize = zipU32(record + 20);
        entry.uncompressedSize = zipU32(record + 24);
        entry.localHeaderOffset = zipU32(record + 42);
        m_entries.append(std::move(entry));
        // Skips the fixed part, the name, the extra field and the comment: 46 + 9 + 24 + 0 moves
        // on by 79 bytes.
        at += 46 + quint64(nameLength) + zipU16(record + 30) + zipU16(record + 32);
    }
}

// The pointer refers to an element of m_entries, so it is valid only as long as this reader; null
// means no match. "Chat/Notes.TXT" is found as "notes.txt".
const ZipEntry *ZipReader::entryNamed(const QString &name) const
{
    const QString wanted = name.toLower();
    for (const ZipEntry &entry : m_entries) {
        // A folder's record ends in a slash, so its last component is empty: a folder named like the
        // member is never taken for it.
        const QString last = entry.path.mid(entry.path.lastIndexOf(u'/') + 1);
        if (last.toLower() == wanted)
            return &entry;
    }
    return nullptr;
}

void ZipReader::extract(const ZipEntry &entry, const QString &destinationPath, qint64 maximumBytes) const
{
    // The negative test comes first, since the cast would turn -1 into an enormous limit. Refusing
    // before the open also leaves a file already at the destination untouched.
    if (maximumBytes < 0 || quint64(maximumBytes) < entry.uncompressedSize)
        throw ZipError(ZipErrorKind::tooLarge);
    QFile destination(destinationPath);
    if (!destination.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileWriteError();
    try {
        copyMember(m_filePath, entry, entry.uncompressedSize, ZipErrorKind::corrupt,
                   [&destination](const char *data, qsizetype size) {
                       if (destination.write(data, size) != size)
                           throw FileWriteError();
                   });
        // The last bytes sit in the file's buffer until now: a full disk shows only here.
        if (!destination.flush())
            throw FileWriteError();
        destination.close();
        // close() returns nothing, so its failure can only be read from error().
        if (destination.error() != QFileDevice::NoError)
            throw FileWriteError();
    } catch (...) {
        // Covers archive and write errors alike. The open has already truncated the destination,
        // so removing it loses nothing more, and the same exception goes on to the caller.
        destination.close();
        destination.remove();
        throw;
    }
}

QByteArray ZipReader::readData(const ZipEntry &entry, qint64 maximumBytes) const
{
    if (maximumBytes < 0 || quint64(maximumBytes) < entry.uncompressedSize)
        throw ZipError(ZipErrorKind::tooLarge);
    QByteArray bytes;
    bytes.reserve(qsizetype(entry.uncompressedSize));
    // The declared size is the limit here too, but excess output is reported as tooLarge, where
    // extract() calls it corrupt.
    copyMember(m_filePath, entry, entry.uncompressedSize, ZipErrorKind::tooLarge,
               [&bytes](const char *data, qsizetype size) { bytes.append(data, size); });
    return bytes;
}

} // namespace quorvel
