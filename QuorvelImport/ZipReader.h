#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <exception>

namespace quorvel {

// One central-directory record of an archive.
struct ZipEntry
{
    QString path;
    quint16 method = 0;
    quint64 compressedSize = 0;
    quint64 uncompressedSize = 0;
    quint64 localHeaderOffset = 0;

    friend bool operator==(const ZipEntry &, const ZipEntry &) = default;
};

enum class ZipErrorKind { unsupportedMethod, notAZip, corrupt, zip64Unsupported, tooLarge };

// A format problem or a size limit; it has no sentence for the user (callers that show one map it).
class ZipError : public std::exception
{
public:
    explicit ZipError(ZipErrorKind kind, quint16 method = 0)
        : m_kind(kind)
        , m_method(method)
    {
    }

    ZipErrorKind kind() const noexcept { return m_kind; }
    // The refused compression method of unsupportedMethod.
    quint16 method() const noexcept { return m_method; }
    const char *what() const noexcept override { return "ZIP archive error"; }

    friend bool operator==(const ZipError &a, const ZipError &b)
    {
        return a.m_kind == b.m_kind && a.m_method == b.m_method;
    }

private:
    ZipErrorKind m_kind;
    quint16 m_method;
};

// Reads single-volume archives without zip64 whose members are stored or DEFLATE-compressed. The
// directory is read once at construction; every extraction opens the archive again. Nothing is ever
// written into the archive.
class ZipReader
{
public:
    // Throws ZipError, or FileReadError when the file cannot be opened.
    explicit ZipReader(QString filePath);

    const QList<ZipEntry> &entries() const { return m_entries; }
    const QString &filePath() const { return m_filePath; }

    // The first member (never a folder) whose last path component equals `name`, both lower-cased.
    const ZipEntry *entryNamed(const QString &name) const;
    // Writes the member to `destinationPath` (FileWriteError on a full disk); a failure leaves no file.
    // tooLarge, before anything is written, when the declared size exceeds `maximumBytes`: a hostile
    // archive cannot fill the disk.
    void extract(const ZipEntry &entry, const QString &destinationPath, qint64 maximumBytes) const;
    // The member's bytes, inflated in memory and never beyond its declared size: tooLarge when the
    // declared size exceeds `maximumBytes` or the data inflates past it.
    QByteArray readData(const ZipEntry &entry, qint64 maximumBytes) const;

private:
    QList<ZipEntry> m_entries;
    QString m_filePath;
};

} // namespace quorvel
