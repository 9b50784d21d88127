/*
 * Sends three captures of different origin through the queue and reads back the inserts the
 * backend received. Each insert carries metadata, origin and recording time apart, so the helpers
 * first merge them into the row's metadata and then compare the texts in it. The voice note and
 * the meeting take the usual way through enqueue. The third starts as a bare file in the store
 * folder, is adopted, and goes out after an explicit upload call.
 */
#include "UploadQueueProbeSections.h"

#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"

#include "capture/CaptureMetadata.h"
#include "capture/PendingCaptureStore.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QTimeZone>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

namespace {

// Gives the first insert with this id; if nothing was sent the result is empty and the check fails
// instead of reading another capture's row.
std::optional<PendingCaptureInsert> insertOf(const ProbeBackend &backend, const QUuid &id)
{
    for (const PendingCaptureInsert &insert : backend.insertsSeen)
        if (insert.entryId == id)
            return insert;
    return std::nullopt;
}

// Uses the system time zone, as currentTimeZoneId() does, so the two agree on whichever computer
// this runs.
std::optional<Json> stamped(const PendingCaptureInsert &insert)
{
    return CaptureMetadata::merged(insert.metadata, insert.captureOrigin, insert.recordedAt, QTimeZone::systemTimeZone());
}

QString currentTimeZoneId()
{
    return QString::fromUtf8(QTimeZone::systemTimeZone().id());
}

// The margin allows for a time written without its fraction: 12:00:05.999 stored as 12:00:05 is
// 999 ms off and passes, 1000 ms fails. An invalid date never matches.
bool isWithinASecond(const QDateTime &a, const QDateTime &b)
{
    return a.isValid() && b.isValid() && std::abs(a.msecsTo(b)) < 1000;
}

// A missing key and a value that isn't text give the same empty result.
std::optional<QString> textMember(const Json &object, const char *key)
{
    const auto member = object.find(key);
    if (member == object.end() || !member->is_string())
        return std::nullopt;
    return QString::fromStdString(member->get<std::string>());
}

} // namespace

// Turns each missing or unreadable part into false, so a caller can pass an insert that was never
// found.
bool rowStampMatches(const std::optional<PendingCaptureInsert> &insert, const QString &origin, const QDateTime &capturedAt)
{
    if (!insert)
        return false;
    const std::optional<Json> metadata = stamped(*insert);
    if (!metadata || !metadata->is_object())
        return false;
    // An empty optional is unequal to any string, so a missing key fails here without a test of
    // its own.
    if (textMember(*metadata, CaptureMetadata::originKey) != origin)
        return false;
    if (textMember(*metadata, CaptureMetadata::timeZoneKey) != currentTimeZoneId())
        return false;
    const std::optional<QString> written = textMember(*metadata, CaptureMetadata::capturedAtKey);
    if (!written)
        return false;
    // The form with a fraction is tried first, then the plain one.
    std::optional<QDateTime> read = DateCoding::parseInternetDateTimeWithFraction(*written);
    if (!read)
        read = DateCoding::parseInternetDateTime(*written);
    return read && isWithinASecond(*read, capturedAt);
}

QCoro::Task<> sectionN(QString folder, Log *log, Clock *clock)
{
    log->say(u"— N: capture_origin, tz and captured_at on every insert (Core's CaptureMetadata)"_s);
    PendingCaptureStore store(QDir(folder).filePath(u"pending"_s));
    ProbeBackend backend(*clock);
    const std::unique_ptr<ProbeQueue> probe = makeQueue(store, backend, std::make_shared<Account>(Account{userA()}), *clock);
    CaptureUploadQueue &queue = probe->queue();

    // Recorded 90 minutes ago, so an upload time sent by mistake would be off by 5400 s, far
    // outside the one second allowed.
    const PendingCapture voice = makeVoiceCapture(clock->now().addSecs(-5400), userA());
    co_await queue.enqueue(writeVoiceRecording(folder), voice);
    co_await waitUntilIdle(&queue, idleLimit, clock);
    const std::optional<PendingCaptureInsert> voiceInsert = insertOf(backend, voice.id);
    // Looks at the insert's own fields; the next check looks at the text they become in the row.
    log->check(voiceInsert && voiceInsert->captureOrigin == CaptureOrigin::mic
                   && isWithinASecond(voiceInsert->recordedAt, voice.recordedAt),
               u"a voice note stopped on this computer is sent as mic, at its own recording time, not the upload's"_s);
    log->check(rowStampMatches(voiceInsert, u"mic"_s, voice.recordedAt),
               u"…so its row says capture_origin mic, tz %1, captured_at then"_s.arg(currentTimeZoneId()));

    const PendingCapture meeting = makeMeetingCapture(clock->now().addSecs(-600));
    // The audio is a voice recording here too; what the check reads is the metadata, the origin
    // and the time.
    co_await queue.enqueue(writeVoiceRecording(folder), meeting);
    co_await waitUntilIdle(&queue, idleLimit, clock);
    const std::optional<PendingCaptureInsert> meetingInsert = insertOf(backend, meeting.id);
    // Both must hold together: a stamp that replaced the metadata would lose the seed, and one
    // that gave way to it would lose the origin.
    log->check(meetingInsert && hasLocalCaptureMode(stamped(*meetingInsert))
                   && rowStampMatches(meetingInsert, u"mic"_s, meeting.recordedAt),
               u"a meeting keeps its local-meeting seed, with the stamp beside it"_s);

    // Used as the file name below and again to find the insert, since the adopted capture keeps
    // this id.
    const QUuid recordless = QUuid::createUuid();
    const QString path = writeFixtureAudio(QDir(store.directory()).filePath(lowerText(recordless) + u".m4a"_s), true, 2.0);
    // Aged by ten minutes, because a fresh file would be left for a later pass and there would be
    // nothing to upload.
    setModificationDate(path, clock->now().addSecs(-600));
    co_await queue.adoptRecordlessFiles(queue.recordlessStoreFiles(clock->now(), false), clock->now());
    // Adoption leaves the capture waiting for confirmation; this call stands for the user's Upload
    // and sets it going.
    queue.uploadRecovered(recordless);
    co_await queue.store().settled();
    co_await waitUntilIdle(&queue, idleLimit, clock);
    const std::optional<PendingCaptureInsert> recoveredInsert = insertOf(backend, recordless);
    log->check(recoveredInsert && recoveredInsert->captureOrigin == CaptureOrigin::imported,
               u"a recovered recording the user uploads is sent as imported, never as a front door"_s);
}

} // namespace quorvel::UploadQueueProbe
