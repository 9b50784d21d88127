/*
 * Runs a dictation as a state machine: a press starts the recorder, a second press or the
 * automatic stop ends it, and the audio is transcribed, recorded and inserted at the target taken
 * at the press. Each stage is a coroutine that, after waiting, checks that the object still lives
 * and, where a cancel can overtake it, that its generation or phase still holds. Results become an
 * Outcome that assignPhase publishes and a timer later returns to idle. A transcription failure
 * worth repeating leaves one retained recording, which retry sends through the same transcription
 * path.
 */
#include "dictation/DictationCoordinator.h"

#include "dictation/DictationError.h"
#include "dictation/DictationRecord.h"
#include "dictation/RetainedDictation.h"

#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/UuidSource.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <cmath>

namespace quorvel {

using namespace std::chrono_literals;

namespace {

// An empty path stands for no recording. The result of the removal is ignored, so a file that is
// already gone is no error.
void removeFile(const QString &path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace

DictationCoordinator::DictationCoordinator(QObject *parent)
    : QObject(parent)
    , m_currentDictationKey(QUuid::createUuid())
{
}

DictationCoordinator::~DictationCoordinator() = default;

DictationCoordinator &DictationCoordinator::shared()
{
    // Created on first use and never deleted, so it takes no part in the destruction of static
    // objects at exit.
    static auto *coordinator = new DictationCoordinator;
    return *coordinator;
}

void DictationCoordinator::configure(Services services)
{
    // Belongs before the first dictation: the removal below goes by file name alone and does not
    // ask whether m_retained is using that file.
    m_services = std::move(services);
    // A retained dictation lives in memory only: the file of an earlier run has nothing left to retry.
    if (!m_services.dictationFolder.isEmpty())
        QFile::remove(QDir(m_services.dictationFolder).filePath(QString::fromUtf16(retainedFileName)));
}

bool DictationCoordinator::isBusy(Phase phase)
{
    switch (phase) {
    case Phase::listening:
    case Phase::transcribing:
    case Phase::inserting: return true;
    case Phase::success:
    case Phase::copiedFallback:
    case Phase::error:
    case Phase::idle: return false;
    }
    return false;
}

QString DictationCoordinator::messageFor(Failure failure, const QString &serverText)
{
    switch (failure) {
    case Failure::server: return serverText;
    case Failure::notSignedIn: return QStringLiteral("Sign in to Tuvo Cortivane to dictate.");
    case Failure::journalRecordingActive: return QStringLiteral("Finish your voice entry first.");
    case Failure::micDenied: return QStringLiteral("Microphone access denied — enable it in your sound settings.");
    case Failure::nothingHeard: return QStringLiteral("Didn't catch anything.");
    case Failure::network: return QStringLiteral("Couldn't reach the transcription service.");
    case Failure::savedForRetry: return QStringLiteral("Your last dictation is saved.");
    }
    return serverText;
}

// A match needs both process id and window class, since a process id can be reused. A second call
// with the same name and icon returns false, so nameTargetApp emits no needless signal.
bool DictationCoordinator::TargetApp::takeNameOf(const TargetApp &named)
{
    if (named.pid != pid || named.bundleID != bundleID || (named.name == name && named.iconPath == iconPath))
        return false;
    name = named.name;
    iconPath = named.iconPath;
    return true;
}

void DictationCoordinator::nameTargetApp(const TargetApp &named)
{
    if (m_targetApp && m_targetApp->takeNameOf(named))
        Q_EMIT targetAppChanged();
}

QString DictationCoordinator::failureMessage() const
{
    return m_failure ? messageFor(*m_failure, m_serverText) : QString();
}

QString DictationCoordinator::fallbackReasonText() const
{
    return m_fallbackReason ? fallbackReasonName(*m_fallbackReason) : QString();
}

void DictationCoordinator::toggle(std::optional<QString> listeningHint)
{
    switch (m_phase) {
    case Phase::listening:
        // The comparison is strict: 0.5 s is thrown away as a slip, exactly 0.7 s is transcribed.
        if (m_services.recorder && m_services.recorder->recordingDuration() < shortestRecordingSeconds)
            cancel();
        else
            stopAndTranscribe();
        return;
    case Phase::transcribing:
    case Phase::inserting: return;
    case Phase::idle:
    case Phase::success:
    case Phase::copiedFallback:
    case Phase::error:
        m_listeningHint = std::move(listeningHint);
        startListening();
        return;
    }
}

// Refuses the press with an error outcome before anything is recorded, and otherwise sets up key,
// target, phase and cancel key before the recorder is asked to start.
void DictationCoordinator::startListening()
{
    m_autoDismiss.reset();
    if (!m_services.recorder || !m_services.clock)
        return;
    if (!m_services.isAuthenticated || !m_services.isAuthenticated()) {
        finish(errorOutcome(Failure::notSignedIn));
        return;
    }
    if (m_services.captureBusy && m_services.captureBusy()) {
        finish(errorOutcome(Failure::journalRecordingActive));
        return;
    }
    // Drawn only once the checks have passed, so a refused press leaves the previous key in place.
    m_currentDictationKey = m_services.uuids ? m_services.uuids->next() : QUuid::createUuid();
    if (m_services.warmUp)
        fireAndForget(m_services.warmUp(), QStringLiteral("dictation warm-up"));
    // Taken at the press, so a focus change while speaking does not move the words.
    m_targetApp = m_services.frontmostApp ? m_services.frontmostApp() : std::nullopt;
    Q_EMIT targetAppChanged();
    const quint64 generation = ++m_startGeneration;
    // Has to come before runStart: a QCoro task begins running inside the call, and runStart
    // treats any phase but listening as a start that was overtaken.
    assignPhase(Outcome{Phase::listening});
    bindCancelKey(true);
    if (!widgetIsHandlingDictationUI && m_services.presentHUD)
        m_services.presentHUD();
    // The earlier start is handed to the new one, which awaits it first. Quick presses therefore
    // form a chain and reach the recorder one after another.
    auto previous = std::move(m_startTask);
    m_startTask = std::make_shared<QCoro::Task<>>(runStart(std::move(previous), generation));
}

QCoro::Task<> DictationCoordinator::runStart(std::shared_ptr<QCoro::Task<>> previous, quint64 generation)
{
    QPointer<DictationCoordinator> self(this);
    // Two recorder starts never run at once.
    if (previous)
        co_await std::move(*previous);
    if (!self)
        co_return;
    DictationRecorder *recorder = m_services.recorder;
    // Kept rather than handled in the catch, so that the check for an overtaken start comes first
    // and the recorder can examine the exception itself.
    std::exception_ptr failure;
    try {
        co_await recorder->startRecording();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Both tests are needed. A cancel leaves the generation alone but changes the phase; a cancel
    // followed by a new press brings back listening, but with generation 2 where this start holds
    // 1.
    const bool current = generation == m_startGeneration && m_phase == Phase::listening;
    if (!failure) {
        if (!current) {
            // A later press, a cancel or a stop came first.
            recorder->cancelRecording();
            co_return;
        }
        // Sound and automatic stop wait for a successful start, so the 300 seconds do not include
        // the time the recorder took to open.
        if (m_services.playListeningSound)
            m_services.playListeningSound();
        armAutoStop();
        co_return;
    }
    // The failure of an overtaken start is dropped, because the phase now belongs to whatever
    // overtook it.
    if (!current)
        co_return;
    bindCancelKey(false);
    if (recorder->isPermissionDenied(failure)) {
        finish(errorOutcome(Failure::micDenied));
        co_return;
    }
    try {
        // Rethrown only to reach the message; an exception not derived from std::exception has
        // none and gets the fixed text.
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        finish(errorOutcome(Failure::server, QString::fromUtf8(error.what())));
    } catch (...) {
        finish(errorOutcome(Failure::server, QStringLiteral("Couldn't start recording.")));
    }
}

void DictationCoordinator::armAutoStop()
{
    // The phase is tested again when the timer fires, so a timer outliving its recording does
    // nothing.
    m_autoStop = m_services.clock->singleShot(autoStopAfter, [this] {
        if (m_phase == Phase::listening)
            stopAndTranscribe();
    });
}

void DictationCoordinator::stopAndTranscribe()
{
    // The automatic stop may be what calls us.
    if (m_autoStop)
        m_autoStop->stop();
    // Read before the stop is requested and cut to whole milliseconds: 2.3456 s becomes 2345.
    const auto durationMs = qint64(std::trunc(m_services.recorder->recordingDuration() * 1000));
    assignPhase(Outcome{Phase::transcribing});
    // The new generation goes along with the coroutine. The phase is already transcribing, so a
    // press during the stop is ignored by toggle.
    fireAndForget(runStop(durationMs, ++m_transcribeGeneration), QStringLiteral("dictation stop"));
}

QCoro::Task<> DictationCoordinator::runStop(qint64 durationMs, quint64 generation)
{
    QPointer<DictationCoordinator> self(this);
    DictationRecorder *recorder = m_services.recorder;
    QString file;
    std::optional<QString> failure;
    try {
        file = co_await recorder->stopRecording();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // A full disk cut the file short: the words go from memory.
    QByteArray heldAudio = failure ? QByteArray() : recorder->takeRecordingHeldInMemory();
    if (!self)
        co_return;
    // When the stop itself failed, `file` is still empty, so the path to delete comes from the
    // recorder instead.
    if (generation != m_transcribeGeneration) {
        // Cancelled while the recorder stopped: nothing may be sent.
        removeFile(failure ? recorder->currentFile() : file);
        co_return;
    }
    if (failure) {
        removeFile(recorder->currentFile());
        finish(errorOutcome(Failure::server, *failure));
        co_return;
    }
    // m_currentDictationKey is still this dictation's key: a new press is possible only after a
    // cancel, and that would have failed the generation check above.
    co_await runTranscription(file, std::move(heldAudio), durationMs, m_currentDictationKey, generation, false);
}

// Serves both a fresh recording and a retry. The parameters are taken by value because the
// coroutine outlives its caller's variables. Every path that is not cancelled ends in finish, with
// the recording either deleted or held by m_retained.
QCoro::Task<> DictationCoordinator::runTranscription(QString file, QByteArray audio, qint64 durationMs, QUuid key,
                                                   quint64 generation, bool isRetry)
{
    QPointer<DictationCoordinator> self(this);
    // Formatting is on unless the preference says otherwise; a missing preferences object and an
    // unset value both count as true.
    const bool smartFormatting = m_services.preferences
        ? m_services.preferences->boolValue(QString::fromUtf16(smartFormattingKey)).value_or(true)
        : true;
    DictationService::Upload upload{.audioFile = file,
                                    .audio = audio,
                                    .durationMs = durationMs,
                                    .appBundleId = m_targetApp ? m_targetApp->bundleID : std::nullopt,
                                    .appName = m_targetApp ? m_targetApp->name : std::nullopt,
                                    .smartFormatting = smartFormatting,
                                    .source = std::nullopt,
                                    .dictationKey = key};
    std::optional<DictationResult> result;
    std::exception_ptr failure;
    try {
        // Thrown inside the try, so a missing transcriber takes the same path as an unreachable
        // network.
        if (!m_services.transcribe)
            throw DictationError::network();
        // The upload is given away here, but it holds its own copies; `file` and `audio` remain
        // usable for retain below.
        result = co_await m_services.transcribe(std::move(upload));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_transcribeGeneration)
        co_return; // cancelled: the cancel already removed the recording and went idle
    if (failure) {
        bindCancelKey(false);
        const DictationError error = DictationService::errorFrom(failure);
        // A failure a later attempt can mend keeps the words for a retry.
        const RetainedDictation::Keep keep = RetainedDictation::keep(error);
        if (keep == RetainedDictation::Keep::nothing) {
            // On a retry the file belongs to m_retained, so an error not worth keeping a recording
            // for leaves the retained one as it was. Any other recording is deleted.
            if (!m_retained || m_retained->audioFile != file)
                removeFile(file);
        } else {
            // Done before finish, so that whoever reacts to the error phase already finds the
            // retry state up to date. The session check started below also relies on the sign-in
            // flag set here.
            retain(file, audio, durationMs, key, isRetry, keep == RetainedDictation::Keep::untilSignedIn);
        }
        const auto shownFor = std::chrono::milliseconds(10s);
        switch (error.kind()) {
        case DictationErrorKind::network: finish(errorOutcome(Failure::network), shownFor); break;
        case DictationErrorKind::notAuthenticated:
            finish(errorOutcome(Failure::notSignedIn), shownFor);
            fireAndForget(checkSessionAfterRefusal(), QStringLiteral("dictation session check"));
            break;
        case DictationErrorKind::server:
        case DictationErrorKind::fileTooLarge:
        case DictationErrorKind::other:
            // The generic text replaces an empty message, except for a file that is too large,
            // where what() is shown even if message() is empty.
            finish(errorOutcome(Failure::server, error.message().isEmpty() && error.kind() != DictationErrorKind::fileTooLarge
                                                     ? QStringLiteral("Transcription failed.")
                                                     : QString::fromUtf8(error.what())),
                   shownFor);
            break;
        }
        co_return;
    }
    removeFile(file);
    // Any dictation that gets through ends a retained one.
    if (m_retained) {
        // After a successful retry both names are the same and the file is already deleted; after
        // a fresh dictation the older retained file has to go separately.
        if (m_retained->audioFile != file)
            removeFile(m_retained->audioFile);
        m_retained.reset();
        Q_EMIT retainedFailureChanged();
    }
    const QString text = result->text;
    // Recording and retained dictation are gone by now, so an empty result leaves nothing to
    // retry.
    if (text.isEmpty()) {
        bindCancelKey(false);
        finish(errorOutcome(Failure::nothingHeard));
        co_return;
    }
    DictationRecord record;
    // The server's id is preferred. The argument of value_or is evaluated even then, so the UUID
    // source moves on by one for each record.
    record.id = result->dictationId.value_or(m_services.uuids ? m_services.uuids->next() : QUuid::createUuid());
    record.rawText = result->rawText;
    record.cleanedText = text;
    record.language = result->language;
    record.durationSeconds = double(durationMs) / 1000.0;
    if (m_targetApp) {
        record.appBundleId = m_targetApp->bundleID;
        record.appName = m_targetApp->name;
    }
    record.createdAt = m_services.clock->now();
    // Stored before the insertion, so the words are on record even if the paste fails.
    if (m_services.store)
        m_services.store(record);
    // Released before inserting because cancel ignores that phase; a key left bound would be taken
    // from the user to no effect.
    bindCancelKey(false);
    if (trialSink) {
        // The try-out skips the inserting phase but still ends as a success, with the usual report
        // and use mark.
        trialSink(text);
        finish(successOutcome(text, result->contentLossSuspected));
        co_return;
    }
    assignPhase(Outcome{Phase::inserting});
    std::optional<qint32> targetPid;
    if (m_targetApp)
        targetPid = m_targetApp->pid;
    // This outcome stands when no insert function is set, and the dictation then ends in
    // copiedFallback with this reason.
    DictationInsertOutcome inserted = DictationInsertOutcome::copyOnly(DictationFallbackReason::noAccessibility);
    if (m_services.insert)
        inserted = co_await m_services.insert(text, targetPid, false);
    // No generation check is needed here, since neither cancel nor toggle interrupts an insertion.
    if (!self)
        co_return;
    if (inserted.isPaste()) {
        finish(successOutcome(text, result->contentLossSuspected));
    } else {
        Outcome copied{Phase::copiedFallback};
        copied.reason = inserted.copyOnlyReason;
        finish(copied);
    }
}

DictationCoordinator::Outcome DictationCoordinator::errorOutcome(Failure failure, QString serverText)
{
    Outcome outcome{Phase::error};
    outcome.failure = failure;
    outcome.serverText = std::move(serverText);
    return outcome;
}

DictationCoordinator::Outcome DictationCoordinator::successOutcome(const QString &text, bool partial)
{
    Outcome outcome{Phase::success};
    // Counts UTF-16 units: a text of 200 gives its first 60, a shorter one is taken whole.
    outcome.preview = text.left(previewLength);
    outcome.partial = partial;
    return outcome;
}

// Replaces phase and payload together, so fields the outcome leaves empty clear the old ones, such
// as a failure message on the way to idle. The signal comes after all assignments, so listeners
// never see a mixed state. Two refused presses in a row with the same failure signal only once.
void DictationCoordinator::assignPhase(const Outcome &outcome)
{
    const bool changed = outcome.phase != m_phase || outcome.preview != m_preview || outcome.partial != m_partial
        || outcome.reason != m_fallbackReason || outcome.failure != m_failure || outcome.serverText != m_serverText;
    m_phase = outcome.phase;
    m_preview = outcome.preview;
    m_partial = outcome.partial;
    m_fallbackReason = outcome.reason;
    m_failure = outcome.failure;
    m_serverText = outcome.serverText;
    if (changed)
        Q_EMIT phaseChanged();
}

void DictationCoordinator::report(const Outcome &outcome)
{
    if (!m_services.reportOutcome)
        return;
    switch (outcome.phase) {
    case Phase::error: m_services.reportOutcome(QStringLiteral("error"), 0); return;
    case Phase::copiedFallback:
        // A copiedFallback outcome must carry its reason; reading an empty optional here would be
        // undefined behaviour.
        m_services.reportOutcome(QStringLiteral("copied_") + fallbackReasonName(*outcome.reason), 0);
        return;
    case Phase::success:
        m_services.reportOutcome(outcome.partial ? QStringLiteral("inserted_partial") : QStringLiteral("inserted"),
                                 int(outcome.preview.size()));
        return;
    case Phase::idle:
    case Phase::listening:
    case Phase::transcribing:
    case Phase::inserting: return;
    }
}

// Publishes the outcome, shows and reports it, then sets the timer that leads back to idle. A
// given `shownFor` overrides the time for the phase, as the 10 s for transcription failures do
// over the usual 6 s.
void DictationCoordinator::finish(Outcome outcome, std::optional<std::chrono::milliseconds> shownFor)
{
    assignPhase(outcome);
    if (!widgetIsHandlingDictationUI && m_services.presentHUD)
        m_services.presentHUD();
    report(outcome);
    if (outcome.phase == Phase::success && m_services.markUsed)
        m_services.markUsed();
    std::chrono::milliseconds time = 2s;
    switch (outcome.phase) {
    case Phase::success: time = outcome.partial ? 6000ms : 1200ms; break;
    case Phase::copiedFallback: time = 4s; break;
    case Phase::error: time = 6s; break;
    case Phase::idle:
    case Phase::listening:
    case Phase::transcribing:
    case Phase::inserting: break;
    }
    if (shownFor)
        time = *shownFor;
    // The old timer goes first, so an earlier message cannot end this one too soon. Without a
    // clock the outcome stays until the next press or cancel.
    m_autoDismiss.reset();
    if (m_services.clock)
        m_autoDismiss = m_services.clock->singleShot(time, [this] { setPhase(Phase::idle); });
}

void DictationCoordinator::setPhase(Phase phase)
{
    // This destroys the timer, so setPhase must not be called from the automatic stop's own
    // callback; that callback goes through stopAndTranscribe, which merely stops it.
    m_autoStop.reset();
    // The dismissal timer may be what calls us: stop it, but let it finish running.
    if (m_autoDismiss)
        m_autoDismiss->stop();
    bindCancelKey(false);
    assignPhase(Outcome{phase});
    if (phase == Phase::idle) {
        m_targetApp.reset();
        Q_EMIT targetAppChanged();
        m_listeningHint.reset();
        if (m_services.hideHUD)
            m_services.hideHUD();
    }
}

// Finished phases are simply dismissed, a recording is discarded, and a transcription is abandoned
// by making its generation outdated.
void DictationCoordinator::cancel()
{
    switch (m_phase) {
    case Phase::idle:
    case Phase::success:
    case Phase::copiedFallback:
    case Phase::error: setPhase(Phase::idle); return;
    case Phase::listening:
        if (m_services.recorder)
            m_services.recorder->cancelRecording();
        setPhase(Phase::idle);
        return;
    case Phase::transcribing:
        // The request itself is not stopped. If it was started with generation 4, this makes it 5,
        // and its answer is dropped when it arrives. Without this step the cancelled words would
        // still be inserted.
        ++m_transcribeGeneration;
        // A cancelled retry keeps its recording: only a fresh recording is thrown away.
        if (m_services.recorder && (!m_retained || m_retained->audioFile != m_services.recorder->currentFile()))
            removeFile(m_services.recorder->currentFile());
        setPhase(Phase::idle);
        return;
    case Phase::inserting: return;
    }
}

void DictationCoordinator::bindCancelKey(bool bound)
{
    if (m_services.bindCancelKey)
        m_services.bindCancelKey(bound);
}

// Keeps a single failed dictation: the recording moves to the fixed name and m_retained is
// replaced. Must run while m_targetApp is still set, since the target is saved for the retry.
void DictationCoordinator::retain(const QString &file, const QByteArray &audio, qint64 durationMs, const QUuid &key,
                                  bool isRetry, bool awaitsSignIn)
{
    if (file.isEmpty())
        return; // no recording, nothing to keep
    const QString destination = QFileInfo(file).dir().filePath(QString::fromUtf16(retainedFileName));
    // A retry keeps the first owner. Otherwise a recording made by one user could pass to whoever
    // is signed in when the retry fails.
    std::optional<QUuid> owner;
    if (isRetry && m_retained && m_retained->owner)
        owner = m_retained->owner;
    else if (m_services.currentUserId)
        owner = m_services.currentUserId();
    QString kept = file;
    // A retry of the retained file is never moved onto itself.
    if (QFileInfo(file).absoluteFilePath() != QFileInfo(destination).absoluteFilePath()) {
        // QFile::rename does not overwrite, so the older recording is removed first. If the rename
        // still fails, `kept` stays at the original path and the dictation can be retried from
        // there.
        QFile::remove(destination);
        if (QFile::rename(file, destination))
            kept = destination;
    }
    // The user's own words: readable by the user alone.
    QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!audio.isEmpty())
        Logger(QStringLiteral("DictationCoordinator"))
            .warning(u"⚠️",
                     QStringLiteral("the disk is full: the failed dictation is kept in memory only, until the app quits"));
    m_retained = RetainedFailure{.audioFile = kept,
                                 .audio = audio,
                                 .durationMs = durationMs,
                                 .target = m_targetApp,
                                 .dictationKey = key,
                                 .owner = owner,
                                 .awaitsSignIn = awaitsSignIn};
    Q_EMIT retainedFailureChanged();
}

void DictationCoordinator::discardRetained()
{
    if (!m_retained)
        return;
    removeFile(m_retained->audioFile);
    m_retained.reset();
    Q_EMIT retainedFailureChanged();
}

// Not a plain query: it drops the entry and signals when nothing is left to send. Callers must not
// use m_retained after it returns false.
bool DictationCoordinator::retainedFileExists()
{
    if (!m_retained)
        return false;
    if (retainedAudioExists())
        return true;
    // Nothing left to send: offering it would fail the same way every time.
    m_retained.reset();
    Q_EMIT retainedFailureChanged();
    return false;
}

// Read as a property, so it only looks and leaves dropping a lost recording to retainedFileExists.
bool DictationCoordinator::offersRetry() const
{
    return m_retained && RetainedDictation::offersRetry(m_retained->awaitsSignIn) && retainedAudioExists();
}

bool DictationCoordinator::retainedAudioExists() const
{
    // Audio in memory is enough by itself, because the file is then incomplete and its absence
    // does not matter.
    return m_retained && (!m_retained->audio.isEmpty() || QFile::exists(m_retained->audioFile));
}

void DictationCoordinator::retry()
{
    if (!m_retained || m_retained->awaitsSignIn || isBusy(m_phase))
        return;
    if (!retainedFileExists())
        return;
    // Without this the timer of the error on show would still fire: with a retry 8 s into a 10 s
    // message, the phase would fall to idle 2 s later, in the middle of the transcription.
    m_autoDismiss.reset();
    // The words go to the window of the first attempt, not to the one in front when Retry is
    // pressed.
    m_targetApp = m_retained->target;
    Q_EMIT targetAppChanged();
    assignPhase(Outcome{Phase::transcribing});
    if (!widgetIsHandlingDictationUI && m_services.presentHUD)
        m_services.presentHUD();
    const RetainedFailure retained = *m_retained;
    // The stored key is passed on rather than m_currentDictationKey, which may belong to a later
    // press by now.
    fireAndForget(runTranscription(retained.audioFile, retained.audio, retained.durationMs, retained.dictationKey,
                                   ++m_transcribeGeneration, true),
                  QStringLiteral("dictation retry"));
}

void DictationCoordinator::installRetainedFailure(std::optional<RetainedFailure> failure)
{
    m_retained = std::move(failure);
    Q_EMIT retainedFailureChanged();
}

void DictationCoordinator::accountChanged(std::optional<QUuid> userId)
{
    if (!m_retained)
        return;
    // The decision depends on the owner, the new user and whether a sign-in is awaited; without a
    // retained dictation an account change has no effect here.
    switch (RetainedDictation::accountChange(m_retained->owner, userId, m_retained->awaitsSignIn)) {
    case RetainedDictation::AccountChange::keep: return;
    case RetainedDictation::AccountChange::discard: discardRetained(); return;
    case RetainedDictation::AccountChange::offerRetry:
        if (!retainedFileExists())
            return;
        // Cleared before the signal, so offersRetry is evaluated with the new value when listeners
        // read it again.
        m_retained->awaitsSignIn = false;
        Q_EMIT retainedFailureChanged();
        offerRetry();
        return;
    }
}

void DictationCoordinator::offerRetry()
{
    if (isBusy(m_phase))
        return;
    // Set directly and not through finish, so this reminder is not reported as another failed
    // dictation and stays for its own 20 s.
    assignPhase(errorOutcome(Failure::savedForRetry));
    if (!widgetIsHandlingDictationUI && m_services.presentHUD)
        m_services.presentHUD();
    m_autoDismiss.reset();
    if (m_services.clock)
        m_autoDismiss = m_services.clock->singleShot(retryOfferShownFor, [this] { setPhase(Phase::idle); });
}

// Runs after a refused transcription to tell a lost session from a passing refusal. If the session
// is gone, the flag stays set and the dictation waits for accountChanged.
QCoro::Task<> DictationCoordinator::checkSessionAfterRefusal()
{
    if (!m_services.sessionIsMissing)
        co_return;
    QPointer<DictationCoordinator> self(this);
    // The retained dictation may be discarded or replaced during this wait, which is why it is
    // looked up afresh afterwards and not remembered from before.
    const bool missing = co_await m_services.sessionIsMissing();
    if (!self || missing)
        co_return;
    // The sign-in still holds (or could not be asked): the refusal was passing, so Retry is offered now.
    if (m_retained && m_retained->awaitsSignIn && retainedFileExists()) {
        m_retained->awaitsSignIn = false;
        Q_EMIT retainedFailureChanged();
    }
}

} // namespace quorvel
