/*
 * Produces the audio files and capture records that probe sections feed to the store and the
 * queue, along with small predicates for judging the results. Finished and still-open recordings
 * share one tone generator, which hands chunks to either the AAC writer or the meeting writer; the
 * unfinalized file is put together byte by byte instead. Records are made separately from files
 * and carry no audio name, so a section has to bring the two together through the store. The two
 * user ids are fixed at their first use and stay the same for the whole process.
 */
#include "UploadQueueProbeRecordings.h"

#include "UploadQueueProbeFixtures.h"

#include "MeetingTapWriter.h"
#include "audio/AacFileWriter.h"
#include "capture/LeftoverRecording.h"
#include "capture/PendingCaptureStore.h"
#include "meetings/EntryMetadataSeed.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

namespace {

void makeParentFolder(const QString &path)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        throw PendingCaptureStoreError(u"Couldn't create the folder of a probe recording."_s);
}

// Hands `frames` of the tone to `write` in chunks, frame numbers running on from chunk to chunk.
template<typename Write>
void writeTone(qint64 frames, int sampleRate, Write &&write)
{
    // One buffer serves each chunk, so write must be done with the samples before it returns. One
    // second at 44,100 Hz makes nine chunks of 4,800 frames and a last one of 900.
    std::vector<float> chunk(static_cast<size_t>(chunkFrames));
    for (qint64 written = 0; written < frames;) {
        const qint64 length = std::min<qint64>(chunkFrames, frames - written);
        // Counting from written keeps the sine continuous across chunks; restarting at 0 would
        // make it jump at each boundary.
        for (qint64 i = 0; i < length; ++i)
            chunk[size_t(i)] = toneSample(written + i, sampleRate);
        write(chunk.data(), length);
        written += length;
    }
}

// Fractions of a frame are cut off, and a zero, negative or NaN length gives 0 frames, for which
// writeTone never calls its writer.
qint64 framesFor(double seconds, int sampleRate)
{
    const double frames = seconds * sampleRate;
    return frames > 0 ? qint64(frames) : 0;
}

QString uniqueName(const QString &prefix, const QString &suffix)
{
    return prefix + upperText(QUuid::createUuid()) + suffix;
}

} // namespace

QUuid userA()
{
    static const QUuid id = QUuid::createUuid();
    return id;
}

QUuid userB()
{
    static const QUuid id = QUuid::createUuid();
    return id;
}

FixtureFormat fixtureFormat(bool fortyFourKilohertz)
{
    return fortyFourKilohertz ? FixtureFormat{44100, 128000} : FixtureFormat{48000, 64000};
}

float toneSample(qint64 n, int sampleRate)
{
    // The product is computed in double and narrowed only at the end, so the phase stays accurate
    // for large n. At 48 kHz a period is about 109 frames, which puts frame 27 close to the first
    // peak of 0.3.
    const float sine = float(std::sin(2 * std::numbers::pi * toneFrequency * double(n) / sampleRate));
    return toneAmplitude * sine;
}

QString writeFixtureAudio(const QString &path, bool fortyFourKilohertz, double seconds)
{
    makeParentFolder(path);
    // The result is ignored because there is usually no earlier file to remove.
    QFile::remove(path);
    const FixtureFormat format = fixtureFormat(fortyFourKilohertz);
    AacFileWriter writer(path, AudioRecorderSettings{format.sampleRate, 1, format.bitRate});
    writeTone(framesFor(seconds, format.sampleRate), format.sampleRate,
              [&writer](const float *samples, qint64 count) { writer.write(samples, count); });
    // The file has to be finished before its path is handed out, or a reader could meet an
    // incomplete m4a.
    writer.finish();
    return path;
}

QString writeVoiceRecording(const QString &folder)
{
    // The prefix carries the subfolder, which writeFixtureAudio then creates as the parent of the
    // file.
    const QString path = QDir(folder).filePath(uniqueName(u"recordings/"_s, u".m4a"_s));
    return writeFixtureAudio(path, false, 1.0);
}

QString writeUnfinalizedM4A(const QString &path)
{
    makeParentFolder(path);
    QByteArray bytes;
    // Box sizes are big-endian and include their own 8-byte header. 0x18 is 24 = 4 + 8 + 4 + 8 for
    // ftyp, and 0xEA68 is 60,008 = 8 + 60,000 for mdat. A change to the payload must change the
    // second size too.
    bytes.append(QByteArray::fromHex("00000018"));
    bytes.append("ftypM4A ");
    bytes.append(QByteArray::fromHex("00000000"));
    bytes.append("M4A isom");
    bytes.append(QByteArray::fromHex("0000EA68"));
    bytes.append("mdat");
    bytes.append(QByteArray(60000, '\0'));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw PendingCaptureStoreError(u"Couldn't write an unfinished probe recording: %1"_s.arg(file.errorString()));
    return path;
}

QString writeLiveCopy(const QString &path, double seconds)
{
    makeParentFolder(path);
    const QString live = QDir(QFileInfo(path).absolutePath()).filePath(uniqueName(u"live-"_s, u".m4a"_s));
    const FixtureFormat format = fixtureFormat(false);
    {
        // The inner block ends the writer's life before the live file is removed below.
        MeetingTapWriter writer(live, format.bitRate, format.sampleRate);
        const quint64 graph = writer.beginGraph(0, format.sampleRate);
        writeTone(framesFor(seconds, format.sampleRate), format.sampleRate,
                  [&writer, graph](const float *samples, qint64 count) {
                      // The size is in bytes: a full chunk of 4,800 floats is 19,200. The buffer
                      // only points into writeTone's chunk, so it is valid for this call alone.
                      const CaptureBuffer buffer{samples, qsizetype(count * qint64(sizeof(float))), 1};
                      writer.handleInput(std::span<const CaptureBuffer>(&buffer, 1), CaptureTimestamp{}, graph);
                  });
        // The writer is still open: the copy holds the bytes as they stood before it finished the file.
        if (!QFile::copy(live, path))
            throw PendingCaptureStoreError(u"Couldn't copy a live probe recording."_s);
    }
    QFile::remove(live);
    return path;
}

// The length of 1.0 matches what writeVoiceRecording writes. Each call draws a new id, so two
// captures with the same date remain distinct records.
PendingCapture makeVoiceCapture(const QDateTime &recordedAt, std::optional<QUuid> owner)
{
    return PendingCapture(QUuid::createUuid(), PendingCapture::Kind::voiceNote, QString(), 1.0, recordedAt,
                          std::nullopt, std::nullopt, u"🎤 Processing voice note..."_s, std::nullopt, std::nullopt,
                          PendingCapture::Origin::uploadFailed, PendingCapture::Status::waiting(), owner);
}

PendingCapture makeMeetingCapture(const QDateTime &recordedAt)
{
    PendingCapture capture = makeVoiceCapture(recordedAt, userA());
    capture.kind = PendingCapture::Kind::meeting;
    capture.placeholderContent = u"🎙️ Processing meeting recording…"_s;
    // The seed is given the same one-second length that the record took over from
    // makeVoiceCapture.
    capture.metadata = MeetingCaptureContext{}.metadataSeed(1.0).anyJSON();
    return capture;
}

std::optional<PendingCapture> captureMatchingLeftover(const QString &path, const QList<PendingCapture> &captures)
{
    const std::optional<QDateTime> named = LeftoverRecordingScan::recordedAt(QFileInfo(path).fileName());
    if (!named)
        return std::nullopt;
    // The first match in list order wins, not the nearest in time. A difference of 999 ms either
    // way matches, 1,000 ms does not, and a name without a readable time matches nothing.
    for (const PendingCapture &capture : captures)
        if (std::abs(capture.recordedAt.msecsTo(*named)) < 1000)
            return capture;
    return std::nullopt;
}

bool anyLeftoverNamedAs(const QList<LeftoverRecording> &leftovers, const QString &path)
{
    // Folders are ignored, so a leftover of the same name elsewhere also counts.
    const QString name = QFileInfo(path).fileName();
    return std::any_of(leftovers.cbegin(), leftovers.cend(), [&name](const LeftoverRecording &leftover) {
        return QFileInfo(leftover.url.toLocalFile()).fileName() == name;
    });
}

bool ownedByAAndWaiting(const PendingCapture &capture)
{
    return capture.userId == userA() && capture.status.isWaiting();
}

std::function<void(const QUuid &)> switchAccountToB(const PendingCapture &capture, std::shared_ptr<Account> account)
{
    // The hook copies the id and shares the account, so it may outlive the capture it was made
    // from. Uploads of other captures leave the account alone.
    return [id = capture.id, account = std::move(account)](const QUuid &uploading) {
        if (uploading == id)
            account->id = userB();
    };
}

void restoreWritable(const QString &path)
{
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                         | QFileDevice::ExeOther))
        throw PendingCaptureStoreError(u"Couldn't make a probe folder writable again."_s);
}

bool allContained(const QList<QUuid> &ids, const QSet<QUuid> &in)
{
    // An empty list gives true, so a caller that expects ids must check for them separately.
    return std::all_of(ids.cbegin(), ids.cend(), [&in](const QUuid &id) { return in.contains(id); });
}

} // namespace quorvel::UploadQueueProbe
