/*
 * Runs the queue's rescan several times over the same capture folders while a shared environment
 * object changes what the queue believes about running captures and other copies of the app. The
 * first passes use one fixed later time, so the environment alone decides whether the quit-saved
 * meeting is taken. The last two use the current time and brand-new files to test the after-error
 * pass. Fixtures are removed between passes, because each expected count depends on which files
 * are still lying there.
 */
#include "UploadQueueProbeSections.h"

#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"

#include "capture/PendingCaptureStore.h"
#include "support/Clock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

namespace {

using Result = CaptureUploadQueue::RescanResult;

// Throws instead of carrying on, since a fixture left behind would change the counts of the next
// rescan.
void removeFixture(const QString &path)
{
    if (!QFile::remove(path))
        throw PendingCaptureStoreError(u"Couldn't remove a probe recording."_s);
}

// Both halves matter: the origin says the capture was found, the status that it waits for the user
// instead of being sent.
bool recoveredAndAwaiting(const PendingCapture &capture)
{
    return capture.origin == PendingCapture::Origin::recovered
        && capture.status == PendingCapture::Status::awaitingConfirmation();
}

} // namespace

QCoro::Task<> sectionK(QString folder, Log *log, Clock *clock)
{
    log->say(u"— K: rescans — once the freshness window has passed, and after a failed stop (I4)"_s);
    const QDir root(folder);
    const QString meetings = root.filePath(u"meetings"_s);
    const QString recordings = root.filePath(u"recordings"_s);
    PendingCaptureStore store(root.filePath(u"pending"_s));
    auto env = std::make_shared<Env>();
    ProbeBackend backend(*clock);
    // The queue and this section share env, so a change made below is what the next rescan sees.
    const std::unique_ptr<ProbeQueue> probe =
        makeQueue(store, backend, std::make_shared<Account>(Account{userA()}), *clock, {}, env);
    CaptureUploadQueue &queue = probe->queue();

    const QDateTime now = clock->now();
    // Milliseconds for the file names, starting 900 s ago: at 1,000,000 s this gives 999,100,000.
    // The offsets of 10,000, 20,000 and 30,000 added later keep the names 10 s apart.
    const qint64 base = (now.toSecsSinceEpoch() - 900) * 1000;
    const auto meeting = [&meetings](qint64 at) { return QDir(meetings).filePath(u"meeting_%1.caf"_s.arg(at)); };

    const QString quitMeeting = writeFixtureAudio(meeting(base), false, 2.0);
    // The name says 15 minutes old and the modification date 30 s; the file must count as fresh,
    // so the date is what decides.
    setModificationDate(quitMeeting, now.addSecs(-30));
    const QString liveMeeting = writeFixtureAudio(meeting(base + 10000), false, 2.0);
    // Ten minutes without a write, as a paused meeting would look, so age gives this file no
    // protection.
    setModificationDate(liveMeeting, now.addSecs(-600));

    // The scan lists files without taking them, which leaves the meeting in place for the rescans.
    const QList<LeftoverRecording> atLaunch = queue.scanLeftovers({meetings, recordings}, {}, false, now);
    log->check(!anyLeftoverNamedAs(atLaunch, quitMeeting),
               u"at launch, the meeting a quit saved 30 s earlier is too fresh to take"_s);

    // At this time the quit-saved meeting is 30 + 125 = 155 s old and no longer fresh.
    const QDateTime later = now.addSecs(125);
    // Looks at the disk anew on each call: the file must still be there and the store must hold no
    // record.
    const auto untouched = [&] { return QFileInfo::exists(quitMeeting) && PendingCaptureStore(store.directory()).all().isEmpty(); };
    env->captureFiles = CaptureUploadQueue::CaptureFilesState::finishing();
    const Result finishing = co_await queue.rescan(false, later);
    log->check(finishing == Result::deferredStopFinishing() && untouched(),
               u"while a stop is finalizing, the rescan waits and touches nothing"_s);

    env->captureFiles = CaptureUploadQueue::CaptureFilesState::none();
    env->otherInstance = true;
    const Result another = co_await queue.rescan(false, later);
    log->check(another == Result::skippedAnotherInstance() && untouched(),
               u"while another copy of the app runs, the rescan touches nothing"_s);

    env->otherInstance = false;
    // Same time and same flag as in the two refused passes, so the changed environment is what
    // lets this one run. The live file is named here because its age alone would have it taken.
    env->captureFiles = CaptureUploadQueue::CaptureFilesState::recording({liveMeeting});
    const Result second = co_await queue.rescan(false, later);
    // A count of 2 would mean the live meeting had been taken too.
    log->check(second == Result::ran(1, 0),
               u"two minutes on, the second pass finds the quit-saved meeting (%1)"_s.arg(second.description()));
    const QList<PendingCapture> afterSecond = PendingCaptureStore(store.directory()).all();
    const auto meetingRecord = std::find_if(afterSecond.cbegin(), afterSecond.cend(), [](const PendingCapture &capture) {
        return capture.kind == PendingCapture::Kind::meeting;
    });
    // The source was a .caf file, so an .m4a name in the record shows that the audio was converted
    // and not just moved.
    log->check(!QFileInfo::exists(quitMeeting) && meetingRecord != afterSecond.cend() && recoveredAndAwaiting(*meetingRecord)
                   && meetingRecord->audioFileName.endsWith(u".m4a"_s),
               u"…remuxed and listed as a recovered meeting in this session, not the next"_s);
    log->check(QFileInfo::exists(liveMeeting) && afterSecond.size() == 1,
               u"the live capture's own file is left alone, however old it looks (a paused meeting)"_s);

    // The next environments no longer name this file as live, and it is old enough to be taken,
    // which would upset the counts 0 and 1 below.
    removeFixture(liveMeeting);
    // Written with the same flag as the meetings, so the voice-note kind checked at the end has to
    // come from the folder or the name, not from the audio.
    const QString freshVoice =
        writeFixtureAudio(QDir(recordings).filePath(u"recording_%1.m4a"_s.arg(base + 20000)), false, 2.0);
    const QString freshMeeting = writeFixtureAudio(meeting(base + 30000), false, 2.0);

    // A capture is on but names no file, which differs from none(): the queue can't tell whether a
    // fresh file belongs to it.
    env->captureFiles = CaptureUploadQueue::CaptureFilesState::recording({});
    const Result starting = co_await queue.rescan(true, clock->now());
    log->check(starting == Result::ran(0, 0) && QFileInfo::exists(freshVoice) && QFileInfo::exists(freshMeeting),
               u"while a capture is starting, even an after-error rescan takes no fresh file — the new one may not be reported yet"_s);

    // Leaves the voice recording as the one file to find, hence the count of 1.
    removeFixture(freshMeeting);
    env->captureFiles = CaptureUploadQueue::CaptureFilesState::none();
    // Still the after-error flag; what has changed is that no capture is running, so freshness no
    // longer holds the file back.
    const Result failedStop = co_await queue.rescan(true, clock->now());
    log->check(failedStop == Result::ran(1, 0) && !QFileInfo::exists(freshVoice),
               u"after a failed stop, the rescan takes the seconds-old file at once (%1)"_s.arg(failedStop.description()));
    const QList<PendingCapture> afterFailedStop = PendingCaptureStore(store.directory()).all();
    log->check(std::any_of(afterFailedStop.cbegin(), afterFailedStop.cend(),
                           [](const PendingCapture &capture) {
                               return capture.kind == PendingCapture::Kind::voiceNote && recoveredAndAwaiting(capture);
                           }),
               u"…listed as a recovered voice note"_s);
}

} // namespace quorvel::UploadQueueProbe
