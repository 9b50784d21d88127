#pragma once

#include "UploadQueueProbe.h"
#include "UploadQueueProbeFixtures.h"

#include "VoiceCaptureCoordinator.h"
#include "capture/PendingCaptureUploader.h"
#include "onboarding/KeyCoachState.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;

namespace UploadQueueProbe {

// The resumable uploader: a first attempt whose insert fails offline, then a second one from a fresh store
// over the same folder, as after a relaunch.
QCoro::Task<> sectionA(QString folder, Log *log, Clock *clock);
// The queue signed in as A: the first attempt inside enqueue, unlisted first attempts, no Delete or Retry
// while uploading, the offline row text, the back-off, Retry now, one upload at a time in order.
QCoro::Task<> sectionB(QString folder, Log *log, Clock *clock);
// Launch recovery over the files a crash or an interrupted recording leaves in the capture folders, then
// the user's Upload and Delete of what it recovered.
QCoro::Task<> sectionC(QString folder, Log *log, Clock *clock);
// The network trigger: the first satisfied report after the triggers are installed ends the back-off and
// sends at once. Skipped when the source reads offline.
QCoro::Task<> sectionD(QString folder, Log *log, Clock *clock, NetworkSource network);
// Account ownership: another account's captures invisible and untouchable, signed-out captures
// ownerless until a Retry claims them, the owner checked before every backend step.
QCoro::Task<> sectionE(QString folder, Log *log, Clock *clock);
// Delete: the server entry first when something may be there, the local copy whatever the server says.
QCoro::Task<> sectionF(QString folder, Log *log, Clock *clock);
// What the demo-backend section reads of the app itself: whether it was launched in the pending-captures
// demo mode, its one upload queue (made on first use) and the account signed in to the gateway.
struct AppQueueSource
{
    bool demoMode = false;
    std::function<CaptureUploadQueue &()> queue;
    std::function<std::optional<QUuid>()> signedInUser;

    // This process's launch arguments, the app's shared queue and the shared gateway.
    static AppQueueSource system();
};
// The demo backend sends nothing and a Retry through it only re-schedules; in demo mode the same holds for
// the app's own queue, whose store must then be a temporary one (else nothing is added to it).
QCoro::Task<> sectionG(QString folder, Log *log, Clock *clock, AppQueueSource app);
// A note deleted on another device while its capture waited after a refused transcription: a Retry sends
// audio and row again before the transcription; a delivered capture whose audio is gone just goes.
QCoro::Task<> sectionI(QString folder, Log *log, Clock *clock);
// A failed attempt whose record write fails too: the back-off is held in memory until a Retry.
QCoro::Task<> sectionJ(QString folder, Log *log, Clock *clock);
// Rescans in one run while the capture environment changes: a stop finishing, another copy, a live
// capture's own file, a capture starting, a failed stop.
QCoro::Task<> sectionK(QString folder, Log *log, Clock *clock);
// Audio in the store folder without a record: which files are taken, and the records they get back.
QCoro::Task<> sectionL(QString folder, Log *log, Clock *clock);
// Another copy of the app running: only what the user starts in this copy is sent; the network trigger
// neither sends nor clears a back-off. Its network check is skipped when the source reads offline.
QCoro::Task<> sectionM(QString folder, Log *log, Clock *clock, NetworkSource network);
// The capture origin, time zone and capture time every row insert carries.
QCoro::Task<> sectionN(QString folder, Log *log, Clock *clock);

// Whether the insert's metadata, stamped as the backend stamps a row, says `origin`, the current time
// zone and a capture time (with or without fractional seconds) less than a second from `capturedAt`.
bool rowStampMatches(const std::optional<PendingCaptureInsert> &insert, const QString &origin, const QDateTime &capturedAt);

// The first-run quick-note beat: the key coach's stages for the coordinator's publications after a stop.

// One publication of the capture coordinator: its new phase, or the id of the note a stopped recording became.
struct Publish
{
    enum class Case { phase, noteId };
    Case kind = Case::phase;
    VoiceCaptureCoordinator::Phase phase;
    QUuid noteId;

    static Publish of(VoiceCaptureCoordinator::Phase phase) { return {Case::phase, std::move(phase), {}}; }
    static Publish note(QUuid id) { return {Case::noteId, {}, id}; }
};
// What a stop publishes: recording, uploading, the note's id, idle.
QList<Publish> newOrderPublications(const QUuid &noteId);
// The order that once let the coach fall back: recording, idle, then the note's id.
QList<Publish> oldOrderPublications(const QUuid &noteId);

// The stages the quick-note coach shows while the publications arrive: the first publication's stage, then
// each change once.
QList<KeyCoachStage> coachStages(const QList<Publish> &publications);
// The first-run quick-note beat replayed through the real reducers: the new order reaches delivered without
// falling back, the old order does fall back (so the first check can fail).
void sectionH(Log &log);

// `["reacting", "working", "delivered"]`: the case names alone, quoted, in brackets.
QString stageNames(const QList<KeyCoachStage> &stages);
// Appends the stage unless it equals the last one listed (case and payload).
void appendIfChanged(QList<KeyCoachStage> &stages, const KeyCoachStage &stage);
// The header and the two check lines of the beat, given the stages of the new and of the old order.
void reportCoachBeat(Log &log, const QList<KeyCoachStage> &newOrder, const QList<KeyCoachStage> &oldOrder);

} // namespace UploadQueueProbe

} // namespace quorvel
