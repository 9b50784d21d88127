#pragma once

#include "capture/LeftoverRecording.h"
#include "capture/PendingCapture.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// The upload-queue probe's recordings and capture records, made as the recorders and the capture
// coordinator of this app make them.
namespace UploadQueueProbe {

struct Account;

// Made once per run at random: account A signs in to every section and owns its captures; B is the second.
QUuid userA();
QUuid userB();

// The fixture tone: 0.3 × sin(2π·440·n/rate), written in chunks of 4,800 frames.
inline constexpr double toneFrequency = 440;
inline constexpr float toneAmplitude = 0.3f;
inline constexpr qsizetype chunkFrames = 4800;

struct FixtureFormat
{
    int sampleRate;
    int bitRate;
};
// Mono AAC: 48 kHz at 64 kbit/s, or 44.1 kHz at 128 kbit/s.
FixtureFormat fixtureFormat(bool fortyFourKilohertz);
// The tone's frame `n` at `sampleRate`.
float toneSample(qint64 n, int sampleRate);

// Writes `seconds` of the tone through the recorders' own AAC writer as a finished m4a file, replacing any
// file there and making missing folders. Throws the folder's or the encoder's error. Answers `path`.
QString writeFixtureAudio(const QString &path, bool fortyFourKilohertz, double seconds);
// A one-second 48 kHz recording under "<folder>/recordings/<UPPER-UUID>.m4a".
QString writeVoiceRecording(const QString &folder);
// An m4a whose writer stopped before finishing it: ftyp and a 60,000-byte mdat, no moov (60,032 bytes).
QString writeUnfinalizedM4A(const QString &path);
// Copies a meeting file while the meeting writer still has it open (what a crash leaves), then closes and
// removes the live file. Throws when the target exists already.
QString writeLiveCopy(const QString &path, double seconds);

// A waiting voice note of one second, its audio not taken in yet.
PendingCapture makeVoiceCapture(const QDateTime &recordedAt, std::optional<QUuid> owner);
// A waiting one-second meeting of account A with a local meeting's metadata.
PendingCapture makeMeetingCapture(const QDateTime &recordedAt);

// The first capture recorded less than a second from the time in the leftover's name.
std::optional<PendingCapture> captureMatchingLeftover(const QString &path, const QList<PendingCapture> &captures);
// Whether a leftover of the list has the file name of `path`.
bool anyLeftoverNamedAs(const QList<LeftoverRecording> &leftovers, const QString &path);
bool ownedByAAndWaiting(const PendingCapture &capture);
// A backend upload hook: when the upload of `capture` begins, the account switches to B.
std::function<void(const QUuid &)> switchAccountToB(const PendingCapture &capture, std::shared_ptr<Account> account);
// Gives the file or folder rwxr-xr-x again; throws when it cannot.
void restoreWritable(const QString &path);
bool allContained(const QList<QUuid> &ids, const QSet<QUuid> &in);

} // namespace UploadQueueProbe

} // namespace quorvel
