#include "capture/AudioContainerCheck.h"

#include <QtCore/QFile>

#include <functional>

namespace quorvel::AudioContainerCheck {

namespace {

constexpr int maxBoxes = 4096;

// Random access to the bytes being judged: a file or a buffer. A failed or short read returns fewer
// bytes; a failed read returns nullopt.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual std::optional<QByteArray> read(quint64 offset, qint64 length) = 0;
};

class FileSource final : public ByteSource
{
public:
    explicit FileSource(QFile &file)
        : m_file(file)
    {
    }
    std::optional<QByteArray> read(quint64 offset, qint64 length) override
    {
        if (offset > quint64(std::numeric_limits<qint64>::max()) || !m_file.seek(qint64(offset)))
            return std::nullopt;
        QByteArray bytes = m_file.read(length);
        if (bytes.isNull() && m_file.error() != QFileDevice::NoError)
            return std::nullopt;
        return bytes;
    }

private:
    QFile &m_file;
};

class BufferSource final : public ByteSource
{
public:
    explicit BufferSource(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    std::optional<QByteArray> read(quint64 offset, qint64 length) override
    {
        if (offset >= quint64(m_bytes.size()))
            return QByteArray();
        return m_bytes.mid(qsizetype(offset), qsizetype(length));
    }

private:
    const QByteArray &m_bytes;
};

quint32 be32(const QByteArray &b, int at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8)
        | quint32(quint8(b[at + 3]));
}

quint64 be64(const QByteArray &b, int at)
{
    return (quint64(be32(b, at)) << 32) | be32(b, at + 4);
}

bool printableType(const QByteArray &header)
{
    for (int i = 4; i < 8; ++i) {
        const auto c = quint8(header[i]);
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

// offset + size without wrapping; nullopt when it would not fit 64 bits.
std::optional<quint64> endOf(quint64 offset, quint64 size)
{
    if (size > std::numeric_limits<quint64>::max() - offset)
        return std::nullopt;
    return offset + size;
}

Verdict walk(ByteSource &source, quint64 fileSize)
{
    if (fileSize == 0)
        return Verdict::empty;
    const auto first = source.read(0, 8);
    if (!first || first->size() < 8 || first->mid(4, 4) != QByteArrayLiteral("ftyp"))
        return Verdict::notMP4;

    quint64 offset = 0;
    for (int walked = 0;; ++walked) {
        if (walked >= maxBoxes || fileSize < 8 || offset > fileSize - 8)
            return Verdict::unfinalized;
        const auto header = source.read(offset, 16);
        if (!header || header->size() < 8 || !printableType(*header))
            return Verdict::unfinalized;
        const bool isMovie = header->mid(4, 4) == QByteArrayLiteral("moov");
        quint64 size = be32(*header, 0);
        if (size == 1) {
            if (header->size() < 16)
                return Verdict::unfinalized;
            size = be64(*header, 8);
            if (size < 16)
                return Verdict::unfinalized;
        } else if (size == 0) {
            return isMovie ? Verdict::ok : Verdict::unfinalized;
        } else if (size < 8) {
            return Verdict::unfinalized;
        }
        const auto end = endOf(offset, size);
        if (isMovie)
            return end && *end <= fileSize ? Verdict::ok : Verdict::unfinalized;
        if (!end || *end > fileSize)
            return Verdict::unfinalized;
        offset = *end;
    }
}

struct FoundBox
{
    quint64 payloadStart;
    quint64 end;
};

std::optional<FoundBox> findBox(ByteSource &source, const QByteArray &type, quint64 start, quint64 end)
{
    quint64 offset = start;
    for (int looked = 0;; ++looked) {
        if (looked >= maxBoxes || offset > end || end - offset < 8)
            return std::nullopt;
        const auto header = source.read(offset, 16);
        if (!header || header->size() < 8 || !printableType(*header))
            return std::nullopt;
        quint64 size = be32(*header, 0);
        quint64 headerLength = 8;
        if (size == 1) {
            if (header->size() < 16)
                return std::nullopt;
            size = be64(*header, 8);
            if (size < 16)
                return std::nullopt;
            headerLength = 16;
        } else if (size == 0) {
            size = end - offset;
        } else if (size < 8) {
            return std::nullopt;
        }
        const auto boxEnd = endOf(offset, size);
        if (!boxEnd || *boxEnd > end)
            return std::nullopt;
        if (header->mid(4, 4) == type)
            return FoundBox{offset + headerLength, *boxEnd};
        offset = *boxEnd;
    }
}

std::optional<double> movieLength(ByteSource &source, quint64 fileSize)
{
    const auto movie = findBox(source, QByteArrayLiteral("moov"), 0, fileSize);
    if (!movie)
        return std::nullopt;
    const auto header = findBox(source, QByteArrayLiteral("mvhd"), movie->payloadStart, movie->end);
    if (!header)
        return std::nullopt;
    const qint64 available = qint64(std::min<quint64>(32, header->end - header->payloadStart));
    const auto payload = source.read(header->payloadStart, available);
    if (!payload || payload->size() < 20)
        return std::nullopt;
    quint64 timescale = 0;
    quint64 duration = 0;
    if (quint8((*payload)[0]) == 1) {
        if (payload->size() < 32)
            return std::nullopt;
        timescale = be32(*payload, 20);
        duration = be64(*payload, 24);
    } else {
        timescale = be32(*payload, 12);
        duration = be32(*payload, 16);
    }
    if (timescale == 0)
        return std::nullopt;
    return double(duration) / double(timescale);
}

// Opens the file, learns its size and runs the reader; the file is closed on every path.
template<typename Result>
std::optional<Result> withFile(const QString &path, const std::function<Result(ByteSource &, quint64)> &reader)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size < 0 || !file.seek(0))
        return std::nullopt;
    FileSource source(file);
    return reader(source, quint64(size));
}

} // namespace

QString userMessage(Verdict verdict)
{
    switch (verdict) {
    case Verdict::ok:
        return {};
    case Verdict::empty:
        return QStringLiteral("This recording is empty — no audio was captured.");
    case Verdict::notMP4:
        return QStringLiteral("This file isn't a readable audio recording, so it has no audio to transcribe.");
    case Verdict::unfinalized:
        return QStringLiteral(
            "This recording didn't finish saving, so it contains no audio to transcribe. It can't be recovered.");
    }
    return {};
}

Verdict inspectFile(const QString &path)
{
    return withFile<Verdict>(path, walk).value_or(Verdict::empty);
}

Verdict inspect(const QByteArray &bytes)
{
    BufferSource source(bytes);
    return walk(source, quint64(bytes.size()));
}

std::optional<double> containerDuration(const QString &path)
{
    return withFile<std::optional<double>>(path, movieLength).value_or(std::nullopt);
}

std::optional<double> containerDuration(const QByteArray &bytes)
{
    BufferSource source(bytes);
    return movieLength(source, quint64(bytes.size()));
}

bool isCatastrophicallyShort(double containerSeconds, double timerSeconds)
{
    return timerSeconds >= 30 && containerSeconds < timerSeconds / 2;
}

CaptureAssessment assess(std::optional<double> containerSeconds, double timerSeconds)
{
    if (!containerSeconds || *containerSeconds < 3.0)
        return CaptureAssessment::unusable();
    if (isCatastrophicallyShort(*containerSeconds, timerSeconds))
        return CaptureAssessment::partial(*containerSeconds, timerSeconds);
    return CaptureAssessment::ok();
}

} // namespace quorvel::AudioContainerCheck
