#pragma once

#include "capture/CaptureSilenceRule.h"
#include "support/QuorvelError.h"
#include "support/RecordingDiskNotice.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <utility>

namespace quorvel {

class AudioInput;
class AudioRecorder;
class Clock;
class PacedSignal;
class ClockTimer;

enum class RecorderErrorKind { recordingUnusable, permissionDenied, soundServerUnavailable, startFailed, notRecording };

// The recorder's errors; what() is the sentence shown to the user.
class RecorderError : public KindedError<RecorderErrorKind>
{
public:
    using KindedError::KindedError;
    static RecorderError recordingUnusable(QString reason) { return {RecorderErrorKind::recordingUnusable, std::move(reason)}; }
    static RecorderError permissionDenied();
    static RecorderError soundServerUnavailable();
    static RecorderError startFailed() { return {RecorderErrorKind::startFailed, QStringLiteral("Couldn't start recording.")}; }
    static RecorderError notRecording() { return {RecorderErrorKind::notRecording, QStringLiteral("Not currently recording.")}; }
};

// Records the microphone into "recording_<ms since 1970>.m4a" files (AAC, 44.1 kHz mono) under the
// working folder's `subdirectory`, and publishes running time, input level, silence and stalls.
// A watchdog re-kicks a capture that stops advancing, and gives up once the sound server has stayed
// away for about a minute; a stop refuses a file holding far less audio than the time the recording
// ran. The first tick after the disk refuses audio publishes `diskRefused`; then the recording gives up
// with `diskFullSentence` (what reached the file is kept), or, when it holds refused audio, runs on in
// memory and hands the whole recording over after the stop. Used from the UI thread only.
// Duration, level and watchdog tick on the injected `Clock`: the running time counts whole 0.1 s ticks (400 ticks
// are exactly 40 s), the watchdog re-kicks a stalled capture every 2 s (the Pulse recorder reconnects to a
// restarted server into the same file) and gives up (`gaveUp`) after `serverLostAttempts` re-kicks without a sound
// server; the running time then becomes what the file holds and the coordinator stops, queues the file and shows
// the reason. The silence rule runs on `Clock::monotonic()`. The recorder is made and finished, its folder made, its
// finished file measured and a cancelled take removed, on a worker (QtConcurrent); `fileWorkSettled` waits for what
// makes, finishes or removes a file, so an owner can wait for it before the folder goes, and the quit waits for a
// removal.
class MacVoiceRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(double recordingDuration READ recordingDuration NOTIFY recordingDurationChanged)
    Q_PROPERTY(float audioLevel READ audioLevel NOTIFY audioLevelChanged)
    Q_PROPERTY(bool captureStalled READ captureStalled NOTIFY captureStalledChanged)
    Q_PROPERTY(bool isSilent READ isSilent NOTIFY isSilentChanged)
    Q_PROPERTY(bool diskRefused READ diskRefused NOTIFY diskRefusedChanged)

public:
    // Re-kicks (one every 2 s) that find no sound server before the recording gives up.
    static constexpr int serverLostAttempts = 30;
    // The app's voice notes; launch recovery tells a record-less voice note from a meeting by it, so it
    // stays above RecordingRecoveryRules::voiceNoteBitRateBoundary (meetings are written below it).
    static constexpr int voiceNoteBitRate = 128000;
    static inline const QString serverLostSentence = QStringLiteral(
        "The sound server stopped and didn't come back, so the recording ended. What was recorded is kept.");
    static inline const QString diskFullSentence = RecordingDiskNotice::sentence(RecordingDiskNotice::Refusal::audioCut);

    // `workingFolder` is the application's data folder ($XDG_DATA_HOME/Quorvel in the app).
    MacVoiceRecorder(QString subdirectory, int bitRate, AudioInput &input, Clock &clock, QString workingFolder,
                     QObject *parent = nullptr);
    ~MacVoiceRecorder() override;

    static QString defaultWorkingFolder();
    // "%d:%02d" of whole minutes and seconds, rounded half away from zero (75.4 → "1:15").
    static QString durationText(double seconds);

    bool isRecording() const { return m_isRecording; }
    bool isPaused() const { return m_isPaused; }
    double recordingDuration() const { return m_recordingDuration; }
    float audioLevel() const { return m_audioLevel; }
    bool captureStalled() const { return m_captureStalled; }
    bool isSilent() const { return m_isSilent; }
    // The disk refused some of the current (or last) recording's audio.
    bool diskRefused() const { return m_diskRefused; }
    // A full disk does not end the recording: its audio is held in memory to the end (dictations, whose
    // length is bounded).
    void holdAudioWhenDiskRefuses() { m_holdRefusedAudio = true; }
    // After a stop on a full disk: the whole recording, which the returned file lacks; empty otherwise.
    QByteArray takeRecordingHeldInMemory() { return std::exchange(m_heldAudio, QByteArray()); }
    const QString &subdirectory() const { return m_subdirectory; }
    int bitRate() const { return m_bitRate; }
    // The current file; keeps the last file after a stop.
    const QString &currentURL() const { return m_currentURL; }

    // Whether the default capture source can be opened (Linux has no permission prompt); throws
    // RecorderError (soundServerUnavailable) when no sound server answers.
    QCoro::Task<bool> requestMicrophoneAccess();
    // Returns once audio is being written; throws RecorderError, AudioError or a folder error.
    QCoro::Task<> startRecording();
    // The finished file's path; throws RecorderError (notRecording, recordingUnusable).
    QCoro::Task<QString> stopRecording();
    // Stops and deletes the current file (on a worker, before any next start); nothing when not recording.
    void cancelRecording();
    // Ends once no worker makes, finishes or removes a file of this recorder (or the recorder is gone).
    QCoro::Task<> fileWorkSettled();
    // The silence warning's state without a recording ("--demo-silence-warning").
    void showSilenceForDemo() { setSilent(true); }

Q_SIGNALS:
    void isRecordingChanged();
    void isPausedChanged();
    void recordingDurationChanged();
    void audioLevelChanged();
    void captureStalledChanged();
    void isSilentChanged();
    void diskRefusedChanged();
    void startSettled();
    // A worker's file work ended.
    void fileWorkChanged();
    // The capture cannot go on (the sound server is gone for good); the owner should stop the recording
    // and keep the file. `sentence` is for the user.
    void gaveUp(const QString &sentence);

private:
    QCoro::Task<> runStart();
    // Removes a cancelled take's file on a worker; a start waits until it is gone.
    QCoro::Task<> removeCancelledTake(QString path);
    void beginFileWork();
    void endFileWork();
    void startTimers();
    void stopTimers();
    void durationTick();
    void levelTick();
    void livenessTick();
    void giveUpOnServer();
    void noticeDiskRefusal();
    void giveUp(const QString &sentence);
    double monotonicSeconds() const;
    void setRecording(bool value);
    void setPaused(bool value);
    void setDuration(double value);
    void setLevel(float value);
    void setStalled(bool value);
    void setSilent(bool value);
    void setDiskRefused(bool value);

    QString m_subdirectory;
    int m_bitRate;
    AudioInput &m_input;
    Clock &m_clock;
    QString m_workingFolder;

    bool m_isRecording = false;
    bool m_isPaused = false;
    double m_recordingDuration = 0;
    qint64 m_durationTicks = 0;
    float m_audioLevel = 0;
    // The level and the running time reach their displays at the live pace; the values above are always current.
    std::unique_ptr<PacedSignal> m_levelSent;
    std::unique_ptr<PacedSignal> m_durationSent;
    bool m_captureStalled = false;
    bool m_isSilent = false;
    bool m_diskRefused = false;
    bool m_holdRefusedAudio = false;
    QByteArray m_heldAudio;

    std::shared_ptr<AudioRecorder> m_recorder;
    // A start in flight (from before the microphone check until the recorder runs or fails).
    bool m_starting = false;
    // Cancelled takes being removed, and all work on workers that touches the folder (removals included).
    int m_removals = 0;
    int m_fileWork = 0;
    std::exception_ptr m_startError;
    std::unique_ptr<ClockTimer> m_durationTimer;
    std::unique_ptr<ClockTimer> m_levelTimer;
    std::unique_ptr<ClockTimer> m_livenessTimer;
    CaptureSilenceRule m_silenceRule{30};
    double m_lastLivenessTime = 0;
    int m_serverMissingAttempts = 0;
    QString m_currentURL;
};

} // namespace quorvel
