/*
 * Walks the boxes of an MPEG-4 recording, on disk or in memory, to tell whether it was completed
 * and how many seconds it holds. The public functions wrap a path or a byte array in a ByteSource
 * and hand it, with the total size, to a reader: walk gives the verdict, recordingLength the
 * duration, and unfinishedFragmented tells whether the length rests on fragments alone. Each read
 * names its own offset and no reader keeps state between calls, so they can run in any order. The
 * assessment at the end uses just the numbers its caller passes in.
 */
#include "capture/AudioContainerCheck.h"

#include <QtCore/QFile>

#include <algorithm>
#include <functional>

namespace quorvel::AudioContainerCheck {

namespace {

// Bounds walk and each findBox call, so a file made of thousands of tiny boxes ends in a negative
// result instead of a very long scan.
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
        // QFile seeks with a signed offset, so a larger unsigned value is refused before the cast
        // could turn it negative.
        if (offset > quint64(std::numeric_limits<qint64>::max()) || !m_file.seek(qint64(offset)))
            return std::nullopt;
        QByteArray bytes = m_file.read(length);
        // An array without data can also mean the end of the file, so the device's error state
        // decides whether the read failed.
        if (bytes.isNull() && m_file.error() != QFileDevice::NoError)
            return std::nullopt;
        return bytes;
    }

private:
    // Not owned: the file must be open and outlive this source.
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
        // Reading past the end gives an empty array, which callers catch by its size. The check
        // also keeps the narrowing cast below in range, and mid() shortens a read that crosses the
        // end.
        if (offset >= quint64(m_bytes.size()))
            return QByteArray();
        return m_bytes.mid(qsizetype(offset), qsizetype(length));
    }

private:
    // Refers to the caller's array without copying it, so the array must outlive this source.
    const QByteArray &m_bytes;
};

// Reads four bytes, most significant first; the caller must have checked that at + 3 is inside the
// array. The cast to quint8 comes before widening because a signed char of 0xFF would otherwise
// fill the upper bits. The bytes 00 00 01 10 give 272.
quint32 be32(const QByteArray &b, int at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8)
        | quint32(quint8(b[at + 3]));
}

quint64 be64(const QByteArray &b, int at)
{
    return (quint64(be32(b, at)) << 32) | be32(b, at + 4);
}

// Tells a plausible box type from stray data: bytes 4 to 7 must be printable ASCII, space
// included. A stretch of zero bytes fails here. The header must hold at least 8 bytes.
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

// Hops over top-level boxes by their sizes until it meets "moov". With "ftyp" of 32 bytes and
// "mdat" of 1000, the movie box is looked for at offset 1032; if it is 500 bytes long, the verdict
// is ok once the file has at least 1532 bytes.
Verdict walk(ByteSource &source, quint64 fileSize)
{
    if (fileSize == 0)
        return Verdict::empty;
    const auto first = source.read(0, 8);
    if (!first || first->size() < 8 || first->mid(4, 4) != QByteArrayLiteral("ftyp"))
        return Verdict::notMP4;

    quint64 offset = 0;
    for (int walked = 0;; ++walked) {
        // This is also the exit when the boxes run out without a movie box. The test for fewer
        // than 8 bytes comes first because the unsigned subtraction would wrap.
        if (walked >= maxBoxes || fileSize < 8 || offset > fileSize - 8)
            return Verdict::unfinalized;
        // Sixteen bytes cover the long header form too. Near the end of the file fewer may come
        // back, so just 8 are required until the long form is seen.
        const auto header = source.read(offset, 16);
        if (!header || header->size() < 8 || !printableType(*header))
            return Verdict::unfinalized;
        const bool isMovie = header->mid(4, 4) == QByteArrayLiteral("moov");
        quint64 size = be32(*header, 0);
        // A size of 1 means that the real size is the 64-bit number after the type. It counts its
        // own 16-byte header, so a smaller value is malformed.
        if (size == 1) {
            if (header->size() < 16)
                return Verdict::unfinalized;
            size = be64(*header, 8);
            if (size < 16)
                return Verdict::unfinalized;
        } else if (size == 0) {
            // A size of 0 means that the box runs to the end of the file, so no movie box can
            // follow it.
            return isMovie ? Verdict::ok : Verdict::unfinalized;
        } else if (size < 8) {
            return Verdict::unfinalized;
        }
        const auto end = endOf(offset, size);
        // The walk stops at the movie box, so whatever follows it has no effect on the verdict.
        if (isMovie)
            return end && *end <= fileSize ? Verdict::ok : Verdict::unfinalized;
        if (!end || *end > fileSize)
            return Verdict::unfinalized;
        offset = *end;
    }
}

// Absolute offsets of a box's content, with end one past its last byte. The accepted sizes cover
// at least the header, so end - payloadStart can't wrap.
struct FoundBox
{
    quint64 payloadStart;
    quint64 end;
};

// Finds the first box of a type among the siblings between start and end, without descending into
// them. Callers reach nested boxes by passing a found box's payloadStart and end as the next
// range. A malformed box ahead of the match ends the search. A 40-byte box at 100 with a short
// header gives payloadStart 108 and end 140.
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
            // Here an open-ended box fills the rest of the enclosing range, not the rest of the
            // file.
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

// Divides the movie header's duration by its timescale: 90500 ticks at 1000 per second give 90.5.
// A declared duration of zero comes back as 0.0, which is distinct from nullopt for a header that
// is absent or unreadable.
std::optional<double> movieLength(ByteSource &source, quint64 fileSize)
{
    const auto movie = findBox(source, QByteArrayLiteral("moov"), 0, fileSize);
    if (!movie)
        return std::nullopt;
    const auto header = findBox(source, QByteArrayLiteral("mvhd"), movie->payloadStart, movie->end);
    if (!header)
        return std::nullopt;
    // The longer header layout needs 32 bytes, up to the end of its 64-bit duration; the shorter
    // one needs 20.
    const qint64 available = qint64(std::min<quint64>(32, header->end - header->payloadStart));
    const auto payload = source.read(header->payloadStart, available);
    if (!payload || payload->size() < 20)
        return std::nullopt;
    quint64 timescale = 0;
    quint64 duration = 0;
    // Version 1 stores its two dates in 64 bits each, which moves the timescale from byte 12 to 20
    // and the duration from 16 to 24.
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

// A fragmented file (written while recording) declares no length in its movie header: its length is
// the samples of its fragments. Only fragments whose media data is wholly on disk count.
constexpr int maxFragmentBoxes = 1 << 20;

// Returns the payload, or its first limit bytes, and treats a shorter read as a failure. The box
// itself may be smaller than the limit, so callers still check the size before reading fields.
std::optional<QByteArray> boxPayload(ByteSource &source, const FoundBox &box, quint64 limit = 1 << 20)
{
    const quint64 length = std::min<quint64>(box.end - box.payloadStart, limit);
    const auto bytes = source.read(box.payloadStart, qint64(length));
    if (!bytes || quint64(bytes->size()) < length)
        return std::nullopt;
    return bytes;
}

// The first track's media timescale ("moov/trak/mdia/mdhd") and the movie's default sample duration
// ("moov/mvex/trex"), when present.
struct FragmentDefaults
{
    quint64 timescale = 0;
    // Stays zero without a "trex" box; a fragment's own header can replace it.
    quint64 sampleDuration = 0;
};

std::optional<FragmentDefaults> fragmentDefaults(ByteSource &source, const FoundBox &movie)
{
    FragmentDefaults defaults;
    const auto track = findBox(source, QByteArrayLiteral("trak"), movie.payloadStart, movie.end);
    // Each search stays inside the box found before it, and a missing level passes nullopt down to
    // the check on mdhd.
    const auto media = track ? findBox(source, QByteArrayLiteral("mdia"), track->payloadStart, track->end) : std::nullopt;
    const auto header = media ? findBox(source, QByteArrayLiteral("mdhd"), media->payloadStart, media->end) : std::nullopt;
    const auto mdhd = header ? boxPayload(source, *header, 32) : std::nullopt;
    if (!mdhd || mdhd->size() < 16)
        return std::nullopt;
    const bool wide = quint8((*mdhd)[0]) == 1;
    if (wide && mdhd->size() < 24)
        return std::nullopt;
    defaults.timescale = be32(*mdhd, wide ? 20 : 12);
    if (defaults.timescale == 0)
        return std::nullopt;
    const auto extends = findBox(source, QByteArrayLiteral("mvex"), movie.payloadStart, movie.end);
    const auto trex = extends ? findBox(source, QByteArrayLiteral("trex"), extends->payloadStart, extends->end) : std::nullopt;
    if (const auto payload = trex ? boxPayload(source, *trex, 24) : std::nullopt; payload && payload->size() >= 16)
        defaults.sampleDuration = be32(*payload, 12);
    return defaults;
}

// The ticks of one track fragment ("traf": "tfhd" and its "trun" boxes).
std::optional<quint64> trackFragmentTicks(ByteSource &source, const FoundBox &fragment, quint64 sampleDuration)
{
    // A sample's duration comes from the run itself if it lists durations, else from "tfhd", else
    // from the movie's default passed in.
    const auto tfhdBox = findBox(source, QByteArrayLiteral("tfhd"), fragment.payloadStart, fragment.end);
    const auto tfhd = tfhdBox ? boxPayload(source, *tfhdBox, 64) : std::nullopt;
    if (!tfhd || tfhd->size() < 8)
        return std::nullopt;
    const quint32 headerFlags = be32(*tfhd, 0) & 0xFFFFFF;
    // Optional fields follow the flags and track id in flag order, so each one present shifts the
    // next. With flags 0x0A the default duration is at byte 12.
    int at = 8;
    if (headerFlags & 0x01)
        at += 8; // base data offset
    if (headerFlags & 0x02)
        at += 4; // sample description index
    if (headerFlags & 0x08) {
        if (tfhd->size() < at + 4)
            return std::nullopt;
        sampleDuration = be32(*tfhd, at);
    }

    quint64 ticks = 0;
    quint64 offset = fragment.payloadStart;
    // Resuming at the end of the last run adds up several "trun" boxes in one fragment.
    while (const auto run = findBox(source, QByteArrayLiteral("trun"), offset, fragment.end)) {
        offset = run->end;
        const auto trun = boxPayload(source, *run, run->end - run->payloadStart);
        if (!trun || trun->size() < 8)
            return std::nullopt;
        const quint32 flags = be32(*trun, 0) & 0xFFFFFF;
        const quint64 count = be32(*trun, 4);
        int entry = 8 + ((flags & 0x01) ? 4 : 0) + ((flags & 0x04) ? 4 : 0);
        if (!(flags & 0x100)) {
            // Without listed durations the samples share one: 43 samples of 1024 ticks add 44032.
            ticks += count * sampleDuration;
            continue;
        }
        // The duration comes first in an entry, so entry points straight at it. With flags 0x301
        // the table starts at byte 12 with 8 bytes per sample, and 10 samples need 92 bytes.
        const int stride = 4 + ((flags & 0x200) ? 4 : 0) + ((flags & 0x400) ? 4 : 0) + ((flags & 0x800) ? 4 : 0);
        // Checked once in 64 bits before the loop, so a huge count can neither overflow nor lead
        // to reads past the payload.
        if (quint64(trun->size()) < quint64(entry) + count * quint64(stride))
            return std::nullopt;
        for (quint64 i = 0; i < count; ++i, entry += stride)
            ticks += be32(*trun, entry);
    }
    return ticks;
}

// Adds up the fragments after the movie box. At 48000 ticks per second, two whole fragments of
// 48000 ticks and a third with cut-off media data give 2.0 seconds. A break keeps the total so
// far; nullopt means that no fragment was met or the timescale is unknown.
std::optional<double> fragmentedLength(ByteSource &source, quint64 fileSize)
{
    const auto movie = findBox(source, QByteArrayLiteral("moov"), 0, fileSize);
    if (!movie)
        return std::nullopt;
    const std::optional<FragmentDefaults> defaults = fragmentDefaults(source, *movie);
    if (!defaults)
        return std::nullopt;

    quint64 total = 0;
    std::optional<quint64> waiting; // a complete "moof" whose "mdat" has not been seen yet
    bool fragmented = false;
    quint64 offset = movie->end;
    for (int walked = 0; walked < maxFragmentBoxes && offset <= fileSize && fileSize - offset >= 8; ++walked) {
        const auto header = source.read(offset, 16);
        if (!header || header->size() < 8 || !printableType(*header))
            break;
        quint64 size = be32(*header, 0);
        quint64 headerLength = 8;
        if (size == 1) {
            if (header->size() < 16 || (size = be64(*header, 8)) < 16)
                break;
            headerLength = 16;
        } else if (size == 0) {
            size = fileSize - offset;
        } else if (size < 8) {
            break;
        }
        const auto end = endOf(offset, size);
        if (!end || *end > fileSize)
            break; // cut off while being written
        const QByteArray type = header->mid(4, 4);
        const FoundBox box{offset + headerLength, *end};
        if (type == QByteArrayLiteral("moof")) {
            // Set before the fragment is parsed, so a file whose first fragment can't be read
            // still counts as fragmented, with a length of 0.
            fragmented = true;
            // One audio track: its first track fragment.
            const auto traf = findBox(source, QByteArrayLiteral("traf"), box.payloadStart, box.end);
            const std::optional<quint64> ticks =
                traf ? trackFragmentTicks(source, *traf, defaults->sampleDuration) : std::nullopt;
            if (!ticks)
                break;
            // Replaces any earlier value, so a "moof" followed by another one without media data
            // adds nothing.
            waiting = *ticks;
        } else if (type == QByteArrayLiteral("mdat") && waiting) {
            total += *waiting;
            // Keeps a second "mdat" from counting the same ticks again.
            waiting.reset();
        }
        offset = *end;
    }
    if (!fragmented)
        return std::nullopt;
    return double(total) / double(defaults->timescale);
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
    // The size is taken once, so a file that is still growing is judged by its length at that
    // moment.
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
    // A file that can't be opened gets the same verdict as an empty one.
    return withFile<Verdict>(path, walk).value_or(Verdict::empty);
}

Verdict inspect(const QByteArray &bytes)
{
    BufferSource source(bytes);
    return walk(source, quint64(bytes.size()));
}

namespace {

// The movie header's length; a movie that declares none is measured by its fragments.
std::optional<double> recordingLength(ByteSource &source, quint64 fileSize)
{
    const std::optional<double> declared = movieLength(source, fileSize);
    if (declared && *declared > 0)
        return declared;
    if (const std::optional<double> fragments = fragmentedLength(source, fileSize))
        return fragments;
    // Without fragments the header's answer stands: zero, or nullopt if it gave none.
    return declared;
}

// A fragmented file with no complete media data counts too, because its measured length is 0
// rather than nullopt.
bool unfinishedFragmented(ByteSource &source, quint64 fileSize)
{
    const std::optional<double> declared = movieLength(source, fileSize);
    return !(declared && *declared > 0) && fragmentedLength(source, fileSize).has_value();
}

} // namespace

bool isUnfinishedFragmented(const QString &path)
{
    return withFile<bool>(path, unfinishedFragmented).value_or(false);
}

bool isUnfinishedFragmented(const QByteArray &bytes)
{
    BufferSource source(bytes);
    return unfinishedFragmented(source, quint64(bytes.size()));
}

std::optional<double> containerDuration(const QString &path)
{
    // The result is an optional inside an optional; value_or merges a failed open with an unknown
    // length.
    return withFile<std::optional<double>>(path, recordingLength).value_or(std::nullopt);
}

std::optional<double> containerDuration(const QByteArray &bytes)
{
    BufferSource source(bytes);
    return recordingLength(source, quint64(bytes.size()));
}

bool isCatastrophicallyShort(double containerSeconds, double timerSeconds)
{
    // For a timer of 60 seconds, 29 is too short and 30 is not; a timer below 30 never counts.
    return timerSeconds >= 30 && containerSeconds < timerSeconds / 2;
}

CaptureAssessment assess(std::optional<double> containerSeconds, double timerSeconds)
{
    // Tested first, so 2.5 of 60 seconds is unusable rather than partial; 10 of 60 is partial and
    // 40 of 60 is ok.
    if (!containerSeconds || *containerSeconds < 3.0)
        return CaptureAssessment::unusable();
    if (isCatastrophicallyShort(*containerSeconds, timerSeconds))
        return CaptureAssessment::partial(*containerSeconds, timerSeconds);
    return CaptureAssessment::ok();
}

} // namespace quorvel::AudioContainerCheck
