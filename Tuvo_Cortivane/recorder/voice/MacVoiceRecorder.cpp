/*
 * Records the microphone into an m4a file and reports running time, level and health meanwhile. A
 * start probes the microphone, waits for cancelled files to be deleted, opens the recorder on a
 * worker thread and then runs three timers. Stop and cancel both take the recorder away and end
 * the timers; the stop finishes and measures the file, the cancel deletes it. Counters of file
 * work and removals keep these steps in order, and the coroutines look at a guarded pointer after
 * a wait before they touch members.
 */
#include "MacVoiceRecorder.h"

#include "audio/AudioInput.h"
#include "capture/AudioContainerCheck.h"
#include "MicrophoneProbe.h"
#include "LivePace.h"
#include "support/Clock.h"
#include "support/ExitWork.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/OffThread.h"
#include "support/SignalWake.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <qcoro/qcorofuture.h>

#include <charconv>
#include <cmath>

namespace quorvel {

namespace {

// Built on first use. Worker threads log through it too, which is fine because C++ makes the setup
// of a local static thread-safe.
const Logger &log()
{
    static const Logger logger(QStringLiteral("MacVoiceRecorder"));
    return logger;
}

// The running recorder handed back from the background start, or what went wrong there.
struct StartedRecorder
{
    // One of the two is set: a recorder that is already recording, or the error to rethrow after
    // the worker has returned.
    std::shared_ptr<AudioRecorder> recorder;
    std::exception_ptr error;
};

// Runs on a worker and returns any exception as a value, so the waiting side can close its file
// work count before it rethrows.
StartedRecorder createAndRecord(AudioInput *input, QString path, AudioRecorderSettings settings)
{
    StartedRecorder started;
    try {
        std::shared_ptr<AudioRecorder> recorder = input->createRecorder(path, settings);
        // The handler captures nothing, so it does not depend on the MacVoiceRecorder that asked
        // for the start.
        recorder->setEncodeErrorHandler([](std::optional<QString> description) {
            log().warning(u"⚠️", QStringLiteral("MacVoiceRecorder encode error: ")
                                     + description.value_or(QStringLiteral("unknown")));
        });
        if (!recorder->record())
            throw RecorderError::startFailed();
        started.recorder = std::move(recorder);
    } catch (...) {
        started.error = std::current_exception();
    }
    return started;
}

// A file that cannot be finished is only logged here. stopRecording judges the result by the
// length it then reads from the file.
void finishInBackground(std::shared_ptr<AudioRecorder> recorder)
{
    try {
        recorder->stop();
    } catch (const std::exception &error) {
        log().warning(u"⚠️", QStringLiteral("MacVoiceRecorder couldn't finish the file: ") + QString::fromUtf8(error.what()));
    }
}

// Shortest text that reads back as the same number, with a decimal point ("0.0", "1.5").
QString plainDecimal(double value)
{
    char buffer[64];
    // to_chars writes no terminating zero, so the text is cut at the returned end.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = error == std::errc() ? QString::fromLatin1(buffer, int(end - buffer)) : QString::number(value);
    // A whole number gets its decimal point here: 2 becomes 2.0, while 0.5 and 1e-07 stay. The
    // letters n and i keep nan and inf from getting one.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

RecorderError RecorderError::permissionDenied()
{
    // There is no per-app microphone permission on a Linux desktop: the source could not be opened.
    return {RecorderErrorKind::permissionDenied,
            QStringLiteral("Microphone access denied. Check that a microphone is connected and that recording from "
                           "it is allowed in your system's sound settings.")};
}

RecorderError RecorderError::soundServerUnavailable()
{
    return {RecorderErrorKind::soundServerUnavailable,
            QStringLiteral("Couldn't reach the sound server. Check that PulseAudio or PipeWire is running.")};
}

MacVoiceRecorder::MacVoiceRecorder(QString subdirectory, int bitRate, AudioInput &input, Clock &clock,
                                   QString workingFolder, QObject *parent)
    : QObject(parent)
    , m_subdirectory(std::move(subdirectory))
    , m_bitRate(bitRate)
    , m_input(input)
    , m_clock(clock)
    , m_workingFolder(std::move(workingFolder))
    , m_levelSent(std::make_unique<PacedSignal>([this] { Q_EMIT audioLevelChanged(); }))
    , m_durationSent(std::make_unique<PacedSignal>([this] { Q_EMIT recordingDurationChanged(); }))
{
}

MacVoiceRecorder::~MacVoiceRecorder() = default;

QString MacVoiceRecorder::defaultWorkingFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("Quorvel"));
}

// Rounds to whole seconds before splitting, so 59.6 gives 1:00 rather than 0:60. Minutes are not
// turned into hours: 3725 gives 62:05.
QString MacVoiceRecorder::durationText(double seconds)
{
    const auto total = static_cast<long long>(std::round(seconds));
    return QString::asprintf("%lld:%02lld", total / 60, total % 60);
}

// A missing sound server is thrown as its own error, so that false is left for a microphone that
// cannot be used.
QCoro::Task<bool> MacVoiceRecorder::requestMicrophoneAccess()
{
    const MicrophoneProbeResult found = co_await probeMicrophone(&m_input);
    if (found == MicrophoneProbeResult::noSoundServer)
        throw RecorderError::soundServerUnavailable();
    co_return found == MicrophoneProbeResult::available;
}

// Callers that arrive during a start wait for it and get the same outcome, including its
// exception. A call while already recording returns without doing anything.
QCoro::Task<> MacVoiceRecorder::startRecording()
{
    QPointer<MacVoiceRecorder> self(this);
    if (m_starting) {
        // Another start is in flight: share its outcome rather than start a second recorder.
        co_await SignalWake(this, &MacVoiceRecorder::startSettled);
        if (self && m_startError)
            std::rethrow_exception(m_startError);
        co_return;
    }
    if (m_isRecording)
        co_return;

    // Set before the first wait, so that a second call sees the start in flight.
    m_starting = true;
    m_startError = nullptr;
    std::exception_ptr error;
    try {
        co_await runStart();
    } catch (...) {
        error = std::current_exception();
    }
    // The error is stored before startSettled is emitted, because the waiting callers read it when
    // that signal wakes them.
    if (self) {
        m_starting = false;
        m_startError = error;
        Q_EMIT startSettled();
    }
    if (error)
        std::rethrow_exception(error);
}

// Reports failure by throwing, and sets m_isRecording only at the end. Until then neither a stop
// nor a cancel finds a recording.
QCoro::Task<> MacVoiceRecorder::runStart()
{
    QPointer<MacVoiceRecorder> self(this);
    const bool allowed = co_await requestMicrophoneAccess();
    if (!self)
        co_return;
    if (!allowed)
        throw RecorderError::permissionDenied();

    // A cancelled take's file goes first: the new one may have its name.
    while (m_removals > 0) {
        // The signal also fires for other file work, so the loop counts the removals again after
        // each wake.
        const bool alive = co_await SignalWake(this, &MacVoiceRecorder::fileWorkChanged);
        if (!alive || !self)
            co_return;
    }

    const QString folder = QDir(m_workingFolder).filePath(m_subdirectory);
    const qint64 milliseconds = m_clock.now().toMSecsSinceEpoch();
    const QString path = QDir(folder).filePath(QStringLiteral("recording_%1.m4a").arg(milliseconds));
    m_currentURL = path;

    AudioRecorderSettings settings;
    settings.sampleRate = 44100;
    settings.channels = 1;
    settings.bitRate = m_bitRate;
    settings.holdRefusedAudio = m_holdRefusedAudio;
    // Making the folder, opening the sound server and the file can block: never on the UI thread.
    beginFileWork();
    // The worker gets copies and the address of the input, not this object, which may be destroyed
    // meanwhile. The input itself must outlive the worker.
    QFuture<StartedRecorder> future = QtConcurrent::run([input = &m_input, folder, path, settings] {
        if (!QDir().mkpath(folder)) {
            StartedRecorder failed;
            failed.error = std::make_exception_ptr(
                QuorvelError(QStringLiteral("Couldn't create the recordings folder ") + folder + QStringLiteral(".")));
            return failed;
        }
        return createAndRecord(input, path, settings);
    });
    StartedRecorder started = co_await resultInALaterTurn(std::move(future));
    // With the object gone nobody would own the new recorder, so it is stopped here.
    if (!self) {
        if (started.recorder)
            finishInBackground(started.recorder);
        co_return;
    }
    // Comes before the rethrow: a failed start that left the count raised would keep
    // fileWorkSettled waiting forever.
    endFileWork();
    if (started.error)
        std::rethrow_exception(started.error);

    // The new take begins here with everything reset, including the disk refusal and the held
    // audio, which a stop leaves in place for reading.
    m_recorder = std::move(started.recorder);
    setRecording(true);
    setPaused(false);
    m_durationTicks = 0;
    setDuration(0);
    setLevel(0);
    setStalled(false);
    setSilent(false);
    setDiskRefused(false);
    m_heldAudio.clear();
    m_silenceRule.reset();
    m_lastLivenessTime = 0;
    m_serverMissingAttempts = 0;
    startTimers();
}

// Elapsed time ticks every 100 ms, the level every 50 ms and liveness every 2 s. Old timers are
// dropped first, so a second call does not double the ticks.
void MacVoiceRecorder::startTimers()
{
    stopTimers();
    m_durationTimer = m_clock.repeating(std::chrono::milliseconds(100), [this] { durationTick(); });
    m_levelTimer = m_clock.repeating(std::chrono::milliseconds(50), [this] { levelTick(); });
    // The current position is the baseline, so the first liveness check measures only the time
    // since the timers started.
    m_lastLivenessTime = m_recorder ? m_recorder->currentTime() : 0;
    m_livenessTimer = m_clock.repeating(std::chrono::milliseconds(2000), [this] { livenessTick(); });
}

void MacVoiceRecorder::stopTimers()
{
    m_durationTimer.reset();
    m_levelTimer.reset();
    m_livenessTimer.reset();
}

// Counts timer ticks rather than recorded audio, so the time runs on through a stall but stands
// still in a pause. The disk is looked at even while paused.
void MacVoiceRecorder::durationTick()
{
    // Counted in whole ticks: adding 0.1 four hundred times would not give exactly 40 s.
    if (m_isRecording && !m_isPaused) {
        ++m_durationTicks;
        setDuration(double(m_durationTicks) / 10.0);
    }
    // m_diskRefused makes this happen once per take.
    if (m_recorder && !m_diskRefused && m_recorder->diskRefusedAudio())
        noticeDiskRefusal();
}

// There are two outcomes: with audio held in memory the take continues and only the flag changes,
// otherwise the recorder gives up.
void MacVoiceRecorder::noticeDiskRefusal()
{
    log().warning(u"⚠️", m_holdRefusedAudio ? QStringLiteral("the disk is full; the recording goes on in memory")
                                            : QStringLiteral("the disk is full; the recording stops"));
    setDiskRefused(true);
    if (!m_holdRefusedAudio)
        giveUp(diskFullSentence);
}

void MacVoiceRecorder::levelTick()
{
    if (!m_recorder || !m_isRecording || m_isPaused)
        return;
    m_recorder->updateMeters();
    const float decibels = m_recorder->averagePower(0);
    // Maps -55 dB and below to 0 and -10 dB and above to 0.6, with a straight line between: -32.5
    // dB gives 22.5 / 45 × 0.6 = 0.3.
    const float mapped = decibels < -10.0f ? (std::max(decibels, -55.0f) + 55.0f) / 45.0f * 0.6f : 0.6f;
    // Adding 0.4 of the last level smooths the display. A steady loud input gives 0.6, 0.84, 0.936
    // and so on towards 1, which is why the mapping stops at 0.6.
    setLevel(mapped + 0.4f * m_audioLevel);
    // Turns decibels back into a linear amplitude for the silence rule: -20 dB gives 0.1.
    const auto amplitude = float(std::pow(10.0, double(decibels) / 20.0));
    const bool silent = m_silenceRule.observe(amplitude, monotonicSeconds());
    // setSilent emits on each call, so it is called only when the answer changes.
    if (silent != m_isSilent)
        setSilent(silent);
}

// Compares how far the recorder's own position has moved since the last check. A stalled recorder
// is started again, and the take is given up only if the sound server stays away.
void MacVoiceRecorder::livenessTick()
{
    if (!m_isRecording || !m_recorder)
        return;
    if (m_isPaused) {
        // The baseline follows the position during a pause, so the check after resuming does not
        // count from an old one.
        m_lastLivenessTime = m_recorder->currentTime();
        return;
    }
    const double now = m_recorder->currentTime();
    const double advance = now - m_lastLivenessTime;
    // About 2 s of audio should arrive between checks. An advance of 1.9 s is healthy, while 0.3 s
    // is a stall even if the recorder says it is recording.
    if (m_recorder->isRecording() && advance >= 0.5) {
        m_lastLivenessTime = now;
        m_serverMissingAttempts = 0;
        if (m_captureStalled) {
            setStalled(false);
            log().info(u"✅", QStringLiteral("capture recovered"));
        }
        return;
    }
    setStalled(true);
    log().warning(u"⚠️", QStringLiteral("capture stall detected (advanced ") + plainDecimal(advance)
                            + QStringLiteral("s) — re-kicking recorder"));
    m_recorder->record();
    m_lastLivenessTime = m_recorder->currentTime();
    // Only attempts in a row with the server gone are counted. A stall with the server present
    // sets the count back to zero, and so does a recovery.
    if (!m_recorder->soundServerGone()) {
        m_serverMissingAttempts = 0;
        return;
    }
    if (++m_serverMissingAttempts >= serverLostAttempts)
        giveUpOnServer();
}

void MacVoiceRecorder::giveUpOnServer()
{
    log().warning(u"⚠️", QStringLiteral("the sound server is gone, giving up after ") + QString::number(m_serverMissingAttempts)
                            + QStringLiteral(" attempts"));
    // The running time stops at the audio the file holds: the stop then keeps the file instead of
    // refusing it for the minute the server was away.
    m_durationTicks = qint64(std::floor(m_recorder->currentTime() * 10.0));
    setDuration(double(m_durationTicks) / 10.0);
    giveUp(serverLostSentence);
}

// Only announces the end. The recorder and m_isRecording stay as they are, so whoever hears gaveUp
// can still call stopRecording and keep the file. With the timers gone no later tick can give up
// again.
void MacVoiceRecorder::giveUp(const QString &sentence)
{
    stopTimers();
    setLevel(0);
    Q_EMIT gaveUp(sentence);
}

double MacVoiceRecorder::monotonicSeconds() const
{
    return double(m_clock.monotonic().count()) / 1000.0;
}

// Returns the path of the finished file. It throws when nothing is being recorded, or when the
// file holds far less audio than was counted.
QCoro::Task<QString> MacVoiceRecorder::stopRecording()
{
    if (!m_recorder || m_currentURL.isEmpty())
        throw RecorderError::notRecording();
    QPointer<MacVoiceRecorder> self(this);
    // Copied before the waits, since a new start can replace the path and reset the duration while
    // this stop is still running.
    const QString path = m_currentURL;
    const double expected = m_recordingDuration;

    // Taken out of the member at once, so a second stop throws notRecording instead of finishing
    // the same file twice.
    std::shared_ptr<AudioRecorder> recorder = std::move(m_recorder);
    stopTimers();
    setRecording(false);
    setPaused(false);
    setLevel(0);
    setStalled(false);
    setSilent(false);

    // Finishing the file (encoder flush, rewrite) can take a moment on long recordings.
    beginFileWork();
    QFuture<void> finishing = QtConcurrent::run(finishInBackground, recorder);
    co_await finishing;
    // The file is already finished here, so its path is still returned when the object is gone.
    if (!self)
        co_return path;
    endFileWork();
    // The file is cut where the disk refused it: its length says nothing of the microphone.
    if (m_diskRefused) {
        // Taken while this local pointer still holds the recorder. Returning here skips the length
        // check.
        m_heldAudio = recorder->takeRecordingHeldInMemory();
        co_return path;
    }

    // Wait up to a second for the movie header that tells the file's real length. The file is read on a worker: a
    // disk that stalls holds only the stop.
    const auto measure = [path] { return AudioContainerCheck::containerDuration(path); };
    std::optional<double> measured;
    const Clock::Duration deadline = m_clock.monotonic() + std::chrono::milliseconds(1000);
    // Reads the length up to the deadline with 50 ms between tries, and leaves as soon as one is
    // found.
    while (m_clock.monotonic() < deadline) {
        measured = co_await runOffThread(measure);
        if (!self)
            co_return path;
        if (measured)
            break;
        co_await m_clock.sleep(std::chrono::milliseconds(50));
        if (!self)
            co_return path;
    }
    // One last read, as the header may have been written during the final sleep. If there is still
    // no length, the path is returned without an error.
    if (!measured)
        measured = co_await runOffThread(measure);

    if (measured && AudioContainerCheck::isCatastrophicallyShort(*measured, expected)) {
        throw RecorderError::recordingUnusable(
            QStringLiteral("The microphone stopped supplying audio during this recording — only ") + durationText(*measured)
            + QStringLiteral(" of ") + durationText(expected)
            + QStringLiteral(" was actually captured. The missing audio was never written and can't be recovered."));
    }
    co_return path;
}

// Needs a matching endFileWork on each path where the object survives; fileWorkSettled waits for
// the count to reach zero.
void MacVoiceRecorder::beginFileWork()
{
    ++m_fileWork;
}

// The count goes down before the signal, so those it wakes read the new value.
void MacVoiceRecorder::endFileWork()
{
    --m_fileWork;
    Q_EMIT fileWorkChanged();
}

// Loops because one piece of work can end while others go on. It also returns when the object is
// destroyed.
QCoro::Task<> MacVoiceRecorder::fileWorkSettled()
{
    const QPointer<MacVoiceRecorder> alive(this);
    while (alive && m_fileWork > 0)
        co_await SignalWake(this, &MacVoiceRecorder::fileWorkChanged);
}

QCoro::Task<> MacVoiceRecorder::removeCancelledTake(QString path)
{
    const QPointer<MacVoiceRecorder> alive(this);
    // The quit waits for it: a take left in the folder would be offered again as a recording at the next start.
    const ExitWork::Hold quitWaits = ExitWork::shared().hold(ExitWork::Kind::recording);
    // Both counts go up before the first wait, so a start made right after the cancel already sees
    // the removal.
    ++m_removals;
    beginFileWork();
    co_await runOffThread([path] { QFile::remove(path); });
    if (!alive)
        co_return;
    // Must come before endFileWork, whose signal wakes a waiting runStart. In the other order that
    // start could read the old count and wait for a signal that never comes.
    --m_removals;
    endFileWork();
}

void MacVoiceRecorder::cancelRecording()
{
    // A start in flight is not recording yet, so a cancel has no effect on it. The coordinator's
    // runStart cancels again once such a start returns.
    if (!m_isRecording)
        return;
    // Dropping the recorder ends the capture without finishing a file that is deleted anyway.
    m_recorder.reset();
    stopTimers();
    if (!m_currentURL.isEmpty())
        fireAndForget(removeCancelledTake(m_currentURL), QStringLiteral("MacVoiceRecorder.cancelRecording"));
    // The removal has its own copy of the path, so the member can be cleared while the deletion is
    // still going on.
    m_currentURL.clear();
    m_heldAudio.clear();
    setRecording(false);
    setPaused(false);
    m_durationTicks = 0;
    setDuration(0);
    setLevel(0);
    setSilent(false);
}

// Emits even when the value is unchanged, as the setters for pause, stall and silence do.
void MacVoiceRecorder::setRecording(bool value)
{
    m_isRecording = value;
    Q_EMIT isRecordingChanged();
}

void MacVoiceRecorder::setPaused(bool value)
{
    m_isPaused = value;
    Q_EMIT isPausedChanged();
}

// The value changes at once, but the signal goes through a PacedSignal, as the level's does,
// because both change many times a second.
void MacVoiceRecorder::setDuration(double value)
{
    m_recordingDuration = value;
    m_durationSent->changed();
}

void MacVoiceRecorder::setLevel(float value)
{
    m_audioLevel = value;
    m_levelSent->changed();
}

void MacVoiceRecorder::setStalled(bool value)
{
    m_captureStalled = value;
    Q_EMIT captureStalledChanged();
}

void MacVoiceRecorder::setSilent(bool value)
{
    m_isSilent = value;
    Q_EMIT isSilentChanged();
}

void MacVoiceRecorder::setDiskRefused(bool value)
{
    // Unlike the other setters this one stays quiet on an equal value, so the reset at each start
    // signals only after a refusal.
    if (m_diskRefused == value)
        return;
    m_diskRefused = value;
    Q_EMIT diskRefusedChanged();
}

} // namespace quorvel
