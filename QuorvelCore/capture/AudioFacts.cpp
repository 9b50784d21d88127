/*
 * Measures a recording file and decides, from such facts and from times passed in, what launch
 * recovery does with it. The rules keep no state, take the current time as an argument and change
 * no files; path normalisation is the one step among them that consults the file system.
 */
#include "capture/AudioFacts.h"

#include "audio/AudioFileReader.h"
#include "capture/AudioContainerCheck.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cmath>

namespace quorvel {

AudioFacts AudioFacts::measure(const QString &path)
{
    AudioFacts facts;
    const QFileInfo info(path);
    // A missing file leaves the size absent, since a size of zero would make isUnderASecond true.
    if (info.exists())
        facts.byteSize = info.size();
    const AudioFileMeasure measured = AudioFileReader::measure(path);
    facts.decodableSeconds = measured.decodableSeconds;
    facts.payloadBytes = measured.payloadBytes;
    facts.packets = measured.packets;
    // The app's recorders write fragments and index them only when they finish: a file they left
    // fragmented was cut off while being written, however much of it the reader can decode.
    if (measured.packets && AudioContainerCheck::isUnfinishedFragmented(path))
        facts.packets = 0;
    return facts;
}

bool AudioFacts::isUnderASecond() const
{
    if (byteSize && *byteSize == 0)
        return true;
    // An unknown length is not evidence of a short one, so absent and NaN values give false.
    if (!decodableSeconds || std::isnan(*decodableSeconds) || *decodableSeconds >= 1.0)
        return false;
    return !isCutOffWhileWriting();
}

namespace RecordingRecoveryRules {

QString normalisedPath(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The canonical path is empty for a file that doesn't exist, hence the fallback to the cleaned
    // path.
    const QString resolved = QFileInfo(clean).canonicalFilePath();
    return resolved.isEmpty() ? clean : resolved;
}

bool isSettled(const std::optional<QDateTime> &modified, const QDateTime &now)
{
    if (!modified || !modified->isValid())
        return false;
    // 119 seconds is too fresh and 120 is settled; a modification time in the future gives a
    // negative difference and is not settled.
    return modified->msecsTo(now) >= freshnessWindowSeconds * 1000;
}

bool isLeftoverCandidate(const QString &path, const QSet<QString> &excludedNormalised, bool takeFresh,
                         const std::optional<QDateTime> &modified, const QDateTime &now)
{
    const bool inUse = excludedNormalised.contains(normalisedPath(path));
    // A file in use is refused even when the pass takes fresh files.
    if (takeFresh || inUse)
        return !inUse;
    return isSettled(modified, now);
}

bool isRecordlessCandidate(const QString &fileName, const QSet<QString> &recordAudioNames, bool recordFileBesideIt,
                           bool takeFresh, const std::optional<QDateTime> &modified, const QDateTime &now)
{
    const QFileInfo info(fileName);
    const QString extension = info.suffix().toLower();
    if (extension != u"m4a" && extension != u"caf")
        return false;
    if (!parseUuidText(info.completeBaseName()))
        return false;
    if (recordAudioNames.contains(fileName) || recordFileBesideIt)
        return false;
    return takeFresh || isSettled(modified, now);
}

bool isVoiceNoteBitRate(const AudioFacts &facts)
{
    if (!facts.payloadBytes || !facts.decodableSeconds || *facts.decodableSeconds <= 0)
        return false;
    // Bytes become bits per second: 1,200,000 bytes over 100 seconds give 96000, which just
    // reaches the boundary.
    return double(*facts.payloadBytes) * 8.0 / *facts.decodableSeconds >= voiceNoteBitRateBoundary;
}

bool isLeftAlone(bool playable, const QDateTime &recordedAt, const QDateTime &now)
{
    // Exactly 14 days is still within the limit.
    return !playable && recordedAt.msecsTo(now) > unplayableAgeLimitSeconds * 1000;
}

PartialRewriteAction settlePartialRewrite(bool recordingExists, bool recordingPlayable, bool partialPlayable)
{
    // Comes first because without a recording the partial copy is recovered whether or not it
    // plays.
    if (!recordingExists)
        return PartialRewriteAction::recoverPartial;
    if (recordingPlayable)
        return PartialRewriteAction::removePartial;
    return partialPlayable ? PartialRewriteAction::replaceRecording : PartialRewriteAction::leave;
}

} // namespace RecordingRecoveryRules

} // namespace quorvel
