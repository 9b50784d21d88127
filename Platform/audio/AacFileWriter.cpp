/*
 * Encodes float samples to AAC and stores them as MPEG-4 through a chain of small buffers. write()
 * gathers samples in `pending`, encodePending() cuts them into encoder frames, and encode() passes
 * the packets to the muxer. The muxer's bytes come back through take() into `held`, from where
 * flushHeld() moves them to the file. BoxBoundaries watches the same bytes, so that finish() knows
 * where a file that ran out of space can be cut. finish() drains the encoder and the muxer, closes
 * the file and copies its packets into a plain file that takes its place.
 */
#include "audio/AacFileWriter.h"

#include "audio/FfmpegSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <optional>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

using namespace ffmpeg;

namespace {

// The M4A flavour of the MPEG-4 muxer ("M4A " brand).
const char *const muxerName = "ipod";

// `code` is in FFmpeg's numbering, so an errno has to go through AVERROR() first, as the
// constructor does after open().
[[noreturn]] void fail(AudioErrorKind kind, const QString &what, int code)
{
    throw AudioError(kind, what + QStringLiteral(" (") + errorText(code) + QStringLiteral(")"));
}

// Copies the packets of a fragmented file into a plain one at `target`.
bool rewritePlain(const QString &source, const QString &target)
{
    // A false return can leave a partial file at `target`; finish() removes it.
    AVFormatContext *rawInput = nullptr;
    if (av().avformat_open_input(&rawInput, fileUrl(source).constData(), nullptr, nullptr) < 0)
        return false;
    std::unique_ptr<AVFormatContext, InputCloser> input(rawInput);
    if (av().avformat_find_stream_info(input.get(), nullptr) < 0)
        return false;
    const int index = av().av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return false;
    AVStream *inStream = input->streams[index];

    AVFormatContext *rawOutput = nullptr;
    if (av().avformat_alloc_output_context2(&rawOutput, nullptr, muxerName, nullptr) < 0)
        return false;
    std::unique_ptr<AVFormatContext, OutputCloser> output(rawOutput);
    AVStream *outStream = av().avformat_new_stream(output.get(), nullptr);
    if (!outStream || av().avcodec_parameters_copy(outStream->codecpar, inStream->codecpar) < 0)
        return false;
    // The copied tag belongs to the source container. Zero lets the output muxer choose the tag it
    // needs.
    outStream->codecpar->codec_tag = 0;
    // This is a wish: avformat_write_header() may pick another time base, which is why each packet
    // is rescaled to the stream's actual one below.
    outStream->time_base = inStream->time_base;
    if (av().avio_open(&output->pb, fileUrl(target).constData(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (av().avformat_write_header(output.get(), nullptr) < 0)
        return false;

    // Packets are copied as they are, without decoding, so the rewrite costs no audio quality.
    std::unique_ptr<AVPacket, PacketFreer> packet(av().av_packet_alloc());
    while (av().av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            av().av_packet_rescale_ts(packet.get(), inStream->time_base, outStream->time_base);
            packet->stream_index = 0;
            // The byte position in the source file means nothing in the new one; -1 marks it as
            // unknown.
            packet->pos = -1;
            if (av().av_interleaved_write_frame(output.get(), packet.get()) < 0) {
                av().av_packet_unref(packet.get());
                return false;
            }
        }
        av().av_packet_unref(packet.get());
    }
    // Without fragments the muxer writes the movie box with the sample index here, so the target
    // is unreadable until this succeeds.
    if (av().av_write_trailer(output.get()) < 0)
        return false;
    av().avio_flush(output->pb);
    return true;
}

void syncToDisk(const QString &path)
{
    // ReadWrite keeps the content; WriteOnly alone would truncate the file that is about to be
    // synced.
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        ::fsync(file.handle());
}

} // namespace

namespace {

// Where the file can be cut without leaving half a box: after the movie box, and where each fragment or
// the closing index begins. Follows the top-level boxes of the byte stream as it goes by.
class BoxBoundaries
{
public:
    // The chunks may end anywhere, even inside a box header, so the position, the next box's
    // offset and the header bytes read so far carry over from call to call.
    void observe(const uint8_t *data, qint64 size)
    {
        const qint64 start = m_position;
        m_position += size;
        for (qint64 offset = 0; offset < size;) {
            if (start + offset < m_nextBox) {
                // Skips the box's body. With a 24-byte box at 0 and chunks of 16 bytes, the first
                // chunk reads 8 header bytes and skips to its end; the second starts at 16 and
                // skips min(16, 24 - 16) = 8 bytes to the next header.
                offset = std::min(size, m_nextBox - start);
                continue;
            }
            m_header.push_back(data[offset++]);
            // A 32-bit size of 1 means that the real size follows the type as a 64-bit number, so
            // the header is then read on to 16 bytes.
            const qint64 size32 = m_header.size() >= 8 ? qint64(readBig(0, 4)) : -1;
            if (m_header.size() == 8 && size32 != 1)
                boxFound(size32);
            else if (m_header.size() == 16)
                boxFound(qint64(readBig(8, 8)));
        }
    }

    // The last safe place to cut at or before `length`.
    qint64 cutAtOrBefore(qint64 length) const
    {
        // The points are in rising order, so the first one past `length` ends the search: with
        // points 700, 5000 and 9000 and a length of 8000 the cut is 5000. With no point in reach
        // it is 0, which empties the file.
        qint64 cut = 0;
        for (const qint64 point : m_safe) {
            if (point > length)
                break;
            cut = point;
        }
        return cut;
    }

private:
    quint64 readBig(int from, int count) const
    {
        // Box fields are big-endian: the bytes 00 00 01 2C give 300.
        quint64 value = 0;
        for (int i = from; i < from + count; ++i)
            value = (value << 8) | m_header[size_t(i)];
        return value;
    }

    void boxFound(qint64 size)
    {
        const std::string type(m_header.begin() + 4, m_header.begin() + 8);
        // A fragment's `moof` is followed by its media data, so its start is a cut point and its
        // end is not. When a `moof` directly follows the `moov`, the same offset is stored twice,
        // which the search tolerates.
        if (type == "moof" || type == "mfra")
            m_safe.push_back(m_nextBox);
        // Size 0 means that the box runs to the end of the file, so no further header is looked
        // for. Sizes below 8 count as 8, the header already read, which keeps the next box ahead
        // of this one.
        m_nextBox = size == 0 ? std::numeric_limits<qint64>::max() : m_nextBox + std::max<qint64>(size, 8);
        if (type == "moov")
            m_safe.push_back(m_nextBox);
        m_header.clear();
    }

    // Offsets count from the first byte of the stream: m_position is how much observe() has been
    // given, m_nextBox where the next header starts. m_header holds the unfinished header, m_safe
    // the cut points.
    qint64 m_position = 0;
    qint64 m_nextBox = 0;
    std::vector<uint8_t> m_header;
    std::vector<qint64> m_safe;
};

} // namespace

// The byte channel keeps a pointer to this object for take(), so it must stay at one address while
// `io` exists.
struct AacFileWriter::Private
{
    ~Private()
    {
        // The muxer's closer would take our byte channel for a file it opened.
        if (output && io) {
            // This flush still calls take(), which uses `boxes`, `held` and `fd`; the descriptor
            // is therefore closed last.
            av().avio_flush(io);
            output->pb = nullptr;
        }
        output.reset();
        if (io) {
            // FFmpeg may have replaced the buffer it was given, so the current one is freed
            // through `io`, and before `io` itself.
            av().av_freep(&io->buffer);
            av().avio_context_free(&io);
        }
        if (fd >= 0)
            ::close(fd);
    }

    // Takes the muxer's bytes: to the file when they fit, else into `held` until there is space.
    static int take(void *opaque, uint8_t *data, int size)
    {
        auto *self = static_cast<Private *>(opaque);
        // The boundaries are taken from every byte the muxer emits, on disk or not, so their
        // offsets match positions in the file once the held bytes follow.
        self->boxes.observe(data, size);
        // New bytes queue behind older ones even when the disk has room, since writing them
        // directly would break the order of the stream.
        self->held.insert(self->held.end(), data, data + size);
        // A full disk is reported to the muxer as success, because the byte channel remembers an
        // error and would stop passing bytes on. Other failures are reported as errors.
        if (!self->flushHeld() && self->hardError != 0)
            return AVERROR(self->hardError);
        return size;
    }

    // True when nothing waits any more.
    bool flushHeld()
    {
        while (!held.empty()) {
            // A short write is normal: with 32768 bytes held and 20000 written, 12768 stay and the
            // loop tries again, until the disk takes everything or refuses.
            const qint64 written = diskWrite(fd, reinterpret_cast<const char *>(held.data()), qint64(held.size()));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                // EFBIG: a file-size limit refuses the file further growth as a full disk does.
                if (errno != ENOSPC && errno != EDQUOT && errno != EFBIG)
                    hardError = errno;
                else
                    refused = true;
                return false;
            }
            // A count of zero sets no errno and trying again at once could spin, so it is treated
            // as a full disk.
            if (written == 0) {
                refused = true;
                return false;
            }
            held.erase(held.begin(), held.begin() + written);
            onDisk += written;
        }
        return true;
    }

    // What reached the file so far (reading needs no space; the file is opened for reading too).
    std::optional<QByteArray> readWritten() const
    {
        QByteArray bytes(qsizetype(onDisk), Qt::Uninitialized);
        qint64 done = 0;
        while (done < onDisk) {
            // pread() leaves the file offset alone, so later writes would still go to the end.
            const ssize_t got = ::pread(fd, bytes.data() + done, size_t(onDisk - done), off_t(done));
            if (got < 0 && errno == EINTR)
                continue;
            // An end of file before `onDisk` bytes also gives nothing, as the rest of the buffer
            // would be uninitialized.
            if (got <= 0)
                return std::nullopt;
            done += got;
        }
        return bytes;
    }

    QString path;
    int fd = -1;
    DiskWrite diskWrite;
    qint64 heldLimit = 0;
    // Muxed bytes the file has not taken yet, in stream order. The first `onDisk` bytes of the
    // file followed by these are everything the muxer has handed over.
    std::vector<uint8_t> held;
    qint64 onDisk = 0;
    // The errno of a write that failed for another reason than lack of space; 0 while there was
    // none.
    int hardError = 0;
    // Set at the first write the disk refused; read from other threads.
    std::atomic<bool> refused{false};
    bool holdRefusedAudio = false;
    // Filled by finish() when the file had to be cut and holdRefusedAudio is set.
    QByteArray wholeRecording;
    BoxBoundaries boxes;
    AVIOContext *io = nullptr;
    std::unique_ptr<AVFormatContext, OutputCloser> output;
    std::unique_ptr<AVCodecContext, CodecFreer> encoder;
    std::unique_ptr<AVFrame, FrameFreer> frame;
    std::unique_ptr<AVPacket, PacketFreer> packet;
    // Owned by `output`, like all streams of a format context.
    AVStream *stream = nullptr;
    // Samples that do not fill an encoder frame yet.
    std::vector<float> pending;
    // Counted in samples, which is the encoder's time base of 1/sampleRate.
    int64_t nextPts = 0;
    bool finished = false;

    // A null `input` tells the encoder that no more frames come, and it then hands out the packets
    // it kept back. One call can yield no packet or several.
    void encode(AVFrame *input)
    {
        int result = av().avcodec_send_frame(encoder.get(), input);
        if (result < 0)
            fail(AudioErrorKind::encoderFailed, QStringLiteral("The audio encoder refused a frame"), result);
        while ((result = av().avcodec_receive_packet(encoder.get(), packet.get())) >= 0) {
            // The muxer may have changed the stream's time base when it wrote the header.
            av().av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // av_write_frame() leaves the packet with the caller, so it is released before the
            // result is looked at, on failure too.
            result = av().av_write_frame(output.get(), packet.get());
            av().av_packet_unref(packet.get());
            if (result < 0)
                fail(AudioErrorKind::fileFailed, QStringLiteral("The recording file could not be written"), result);
        }
        // EAGAIN means the encoder wants another frame and EOF that it is drained; both are the
        // normal way out of the loop.
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
            fail(AudioErrorKind::encoderFailed, QStringLiteral("The audio encoder failed"), result);
    }

    // `count` must not exceed the samples pending or the encoder's frame size, for which the
    // frame's buffer was allocated.
    void encodePending(qsizetype count)
    {
        // The encoder may still hold a reference to the previous frame's buffer; this gives the
        // frame a buffer of its own in that case.
        if (av().av_frame_make_writable(frame.get()) < 0)
            throw AudioError(AudioErrorKind::encoderFailed, QStringLiteral("No memory for an audio frame"));
        frame->nb_samples = int(count);
        std::memcpy(frame->data[0], pending.data(), size_t(count) * sizeof(float));
        // With frames of 1024, two full ones and a last one of 300 samples start at 0, 1024 and
        // 2048, and nextPts ends at 2348.
        frame->pts = nextPts;
        nextPts += count;
        // The samples leave `pending` before the encoder runs, so an exception from encode() does
        // not get them encoded twice.
        pending.erase(pending.begin(), pending.begin() + count);
        encode(frame.get());
    }
};

AacFileWriter::AacFileWriter(const QString &path, const AudioRecorderSettings &settings, DiskWrite diskWrite,
                             qint64 heldBytesLimit)
    : d(std::make_unique<Private>())
{
    d->path = path;
    d->heldLimit = heldBytesLimit;
    d->holdRefusedAudio = settings.holdRefusedAudio;
    d->diskWrite = diskWrite ? std::move(diskWrite)
                             : DiskWrite([](int fd, const char *data, qint64 size) { return qint64(::write(fd, data, size_t(size))); });
    if (settings.channels != 1)
        throw AudioError(AudioErrorKind::encoderFailed, QStringLiteral("Only mono recordings are supported"));

    AVFormatContext *rawOutput = nullptr;
    int result = av().avformat_alloc_output_context2(&rawOutput, nullptr, muxerName, nullptr);
    if (result < 0)
        fail(AudioErrorKind::encoderFailed, QStringLiteral("The MPEG-4 writer is not available"), result);
    d->output.reset(rawOutput);

    const AVCodec *codec = av().avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        throw AudioError(AudioErrorKind::encoderFailed, QStringLiteral("No AAC encoder is available"));
    d->encoder.reset(av().avcodec_alloc_context3(codec));
    AVCodecContext *encoder = d->encoder.get();
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = settings.sampleRate;
    av().av_channel_layout_default(&encoder->ch_layout, 1);
    encoder->bit_rate = settings.bitRate;
    encoder->time_base = AVRational{1, settings.sampleRate};
    // MPEG-4 keeps the codec's setup data in the file header, not in the packets. The flag has to
    // be set before the encoder is opened.
    if (d->output->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    result = av().avcodec_open2(encoder, codec, nullptr);
    if (result < 0)
        fail(AudioErrorKind::encoderFailed, QStringLiteral("The AAC encoder could not be opened"), result);

    // The parameters are copied after avcodec_open2(), which is what fills in the setup data.
    d->stream = av().avformat_new_stream(d->output.get(), nullptr);
    if (!d->stream || av().avcodec_parameters_from_context(d->stream->codecpar, encoder) < 0)
        throw AudioError(AudioErrorKind::encoderFailed, QStringLiteral("The audio track could not be made"));
    d->stream->time_base = encoder->time_base;

    // Opened after the encoder is set up, so a missing encoder throws before O_TRUNC can empty an
    // existing file.
    d->fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (d->fd < 0)
        fail(AudioErrorKind::fileFailed, QStringLiteral("The recording file could not be created"), AVERROR(errno));
    // Our own byte channel, so that a full disk holds bytes back instead of ending the file for good.
    constexpr int ioBufferSize = 32 * 1024;
    auto *ioBuffer = static_cast<unsigned char *>(av().av_malloc(ioBufferSize));
    // No seek callback is given: the muxer can only append, which `held` and BoxBoundaries rely
    // on.
    d->io = ioBuffer ? av().avio_alloc_context(ioBuffer, ioBufferSize, 1, d.get(), nullptr, &Private::take, nullptr) : nullptr;
    if (!d->io) {
        av().av_free(ioBuffer);
        throw AudioError(AudioErrorKind::encoderFailed, QStringLiteral("No memory for the recording file"));
    }
    d->output->pb = d->io;
    d->output->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Every packet reaches the file at once; fragments of about a second keep a killed recording readable.
    d->output->flush_packets = 1;
    AVDictionary *options = nullptr;
    // An empty movie box goes out first, and each fragment's data offsets count from its own
    // `moof`. The fragment duration is in microseconds, so 1000000 is one second.
    av().av_dict_set(&options, "movflags", "empty_moov+default_base_moof", 0);
    av().av_dict_set(&options, "frag_duration", "1000000", 0);
    result = av().avformat_write_header(d->output.get(), &options);
    av().av_dict_free(&options);
    if (result < 0)
        fail(AudioErrorKind::fileFailed, QStringLiteral("The recording file could not be started"), result);
    // Brings the movie box to the file, or into `held`, before any audio arrives.
    av().avio_flush(d->output->pb);

    d->frame.reset(av().av_frame_alloc());
    d->packet.reset(av().av_packet_alloc());
    d->frame->format = encoder->sample_fmt;
    d->frame->sample_rate = encoder->sample_rate;
    // The encoder sets frame_size when it is opened; the buffer below gets this capacity.
    d->frame->nb_samples = encoder->frame_size;
    av().av_channel_layout_copy(&d->frame->ch_layout, &encoder->ch_layout);
    if (av().av_frame_get_buffer(d->frame.get(), 0) < 0)
        throw AudioError(AudioErrorKind::encoderFailed, QStringLiteral("No memory for an audio frame"));
}

AacFileWriter::~AacFileWriter() = default;

void AacFileWriter::write(const float *samples, qsizetype count)
{
    if (d->finished || count <= 0)
        return;
    // Held bytes are retried on every call, even when the new samples fill no frame. The exception
    // comes before the samples are stored, and nextPts does not advance for them, so after a drop
    // the audio continues without a gap in its timestamps.
    if (!d->flushHeld() && qint64(d->held.size()) > d->heldLimit)
        throw AudioError(AudioErrorKind::fileFailed,
                         QStringLiteral("The disk is full: audio is dropped until there is space"));
    d->pending.insert(d->pending.end(), samples, samples + count);
    const qsizetype frameSize = d->encoder->frame_size;
    // With frames of 1024, 2500 pending samples give two frames and leave 452 for the next call or
    // for finish().
    while (qsizetype(d->pending.size()) >= frameSize)
        d->encodePending(frameSize);
}

void AacFileWriter::finish()
{
    if (d->finished)
        return;
    // Set before the work, so after an exception a second finish() does nothing and write()
    // ignores further samples.
    d->finished = true;
    // The encoder takes a frame shorter than its frame size only as the last one, which is why the
    // rest waits until here.
    if (!d->pending.empty())
        d->encodePending(qsizetype(d->pending.size()));
    d->encode(nullptr);
    const int result = av().av_write_trailer(d->output.get());
    // Pushes the trailer out of FFmpeg's buffer into take(); `held` and `boxes` are complete only
    // after that.
    av().avio_flush(d->io);
    if (result < 0)
        fail(AudioErrorKind::fileFailed, QStringLiteral("The recording file could not be finished"), result);
    std::optional<QString> cutShort;
    if (!d->flushHeld()) {
        if (d->holdRefusedAudio) {
            // The bytes are read back before the truncation below removes some of them, and while
            // `held` still has the rest.
            if (const std::optional<QByteArray> written = d->readWritten()) {
                const QByteArray waiting(reinterpret_cast<const char *>(d->held.data()), qsizetype(d->held.size()));
                d->wholeRecording = *written + waiting;
            }
        }
        // The disk never had room again: the file ends after its last whole fragment and stays readable.
        const qint64 cut = d->boxes.cutAtOrBefore(d->onDisk);
        // The message is kept and thrown at the very end, so a cut file still gets its plain
        // rewrite.
        cutShort = ::ftruncate(d->fd, cut) == 0
                       ? QStringLiteral("The disk is full: the recording ends where there was space")
                       : QStringLiteral("The disk is full and the recording file could not be closed");
        // These bytes can no longer reach the file, and isWaitingForSpace() has to answer false
        // from now on.
        d->held.clear();
    }
    ::fsync(d->fd);
    ::close(std::exchange(d->fd, -1));

    const QFileInfo info(d->path);
    // The temporary file lies in the same directory because rename() cannot cross file systems:
    // "talk.m4a" is rewritten as ".talk.m4a.part".
    const QString plain = info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".part"));
    bool replaced = false;
    if (rewritePlain(d->path, plain)) {
        // The data is synced before the rename, so after a power cut the final name does not stand
        // for content that was still unwritten.
        syncToDisk(plain);
        // rename() replaces the fragmented file in one step, so a crash leaves one or the other whole.
        replaced = std::rename(QFile::encodeName(plain).constData(), QFile::encodeName(d->path).constData()) == 0;
    }
    if (!replaced)
        QFile::remove(plain);
    if (cutShort)
        throw AudioError(AudioErrorKind::fileFailed, *cutShort);
}

bool AacFileWriter::isWaitingForSpace() const
{
    // `held` has no lock, so this must be called on the thread that writes.
    return !d->held.empty();
}

bool AacFileWriter::diskRefusedAudio() const
{
    // The flag is not cleared when the disk accepts bytes again: it tells about the whole
    // recording, not the present state.
    return d->refused.load();
}

QByteArray AacFileWriter::takeWholeRecording()
{
    return std::exchange(d->wholeRecording, QByteArray());
}

} // namespace quorvel
