#pragma once

#include "CaptureUploadQueue.h"
#include "MacVoiceRecorder.h"
#include "MeetingCaptureEngine.h"
#include "meetings/EntryMetadataSeed.h"
#include "support/RecordingDiskNotice.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class AnalyticsService;
class CaptureSurfaces;
class Clock;
class DictationCoordinator;
class MeetingCompanionSession;
class ModeUsageTracker;
class NotetakerSettingsStore;
class Preferences;
class RecordingConsentGate;
class UserNotificationCenter;
template<typename Value>
class Settlement;

// The one owner of recording: every start, stop and discard of a voice note or a meeting goes through
// it. It holds the capture state all capture views observe, refuses a start while another capture or a
// dictation is busy, holds back sleep and idle while recording, shows the recording panel and the
// meeting companion, checks every finished file and hands it to the upload queue. Meetings get a length
// limit with a warning, a one-time primer and a watchdog for missing system audio. UI thread only.
// Its parts by concern: CaptureStart.cpp (toggles, the dictation-busy rule, starts chained through a
// Settlement per start and a generation, so a late or stale start ends its engine; start failures,
// cancelCapture); CaptureStop.cpp (both stop paths: the file checked with AudioContainerCheck and measured
// with AudioFileReader::duration on a worker, the PendingCapture filled and enqueued, a rescan after an
// engine-stop or enqueue failure); CaptureCompanion.cpp (the meeting's MeetingCompanionSession: opened,
// finished into the record with its id, seed and first picture, discarded with the meeting);
// MeetingSafeguards.cpp (the primer "hasSeenSystemAudioPrimer"; the system-audio watchdog: 0.5 s ticks,
// 90 s, or 5 s once "hasCapturedSystemAudioOnce", paused and rebuild time not counted; the limit watch over
// MeetingRecordingLimit: the warning "notetaker.recording-limit" through the notification centre 120 s
// before, the stop at the limit; the stop note and its 6 s clear; both watches end with their meeting);
// AppVoiceCaptureCoordinator.cpp (shared(): the recorder and engine over PulseAudio, the app's queue, the
// standard preferences, the app's notification centre, logind's "sleep:idle" inhibitor while recording).
// QML gets the C++-owned shared() through create(), so every engine sees one coordinator.
// It tells `RecordingDiskNotice` of the voice recorder's cut audio, of a meeting waiting in memory and of a record
// the full disk refused at the stop (`PendingCaptureStoreError::refusedByDisk`; the audio stays in the recordings
// folder for the rescan), and names the full disk rather than "empty" for a file the disk cut to nothing.
class VoiceCaptureCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(PhaseState phase READ phaseState NOTIFY phaseChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY phaseChanged)
    Q_PROPERTY(bool isMeeting READ isMeeting NOTIFY captureKindChanged)
    Q_PROPERTY(QString meetingTitle READ meetingTitle NOTIFY captureKindChanged)
    Q_PROPERTY(QString lastStopNote READ lastStopNoteText NOTIFY lastStopNoteChanged)
    Q_PROPERTY(double recordingDuration READ recordingDuration NOTIFY recordingDurationChanged)
    Q_PROPERTY(float audioLevel READ audioLevel NOTIFY audioLevelChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool isSilent READ isSilent NOTIFY isSilentChanged)
    Q_PROPERTY(bool isWaitingForDisk READ isWaitingForDisk NOTIFY isWaitingForDiskChanged)
    Q_PROPERTY(QString diskFullSentence READ diskFullSentence NOTIFY diskFullSentenceChanged)
    Q_PROPERTY(quorvel::MacVoiceRecorder *recorder READ recorder CONSTANT)
    Q_PROPERTY(quorvel::MeetingCaptureEngine *meetingEngine READ meetingEngine CONSTANT)
    Q_PROPERTY(bool widgetIsHandlingRecordingUI READ widgetIsHandlingRecordingUI WRITE setWidgetIsHandlingRecordingUI
                   NOTIFY widgetIsHandlingRecordingUIChanged)
    Q_PROPERTY(bool inlineWindowIsHandlingRecordingUI READ inlineWindowIsHandlingRecordingUI WRITE
                   setInlineWindowIsHandlingRecordingUI NOTIFY inlineWindowIsHandlingRecordingUIChanged)

public:
    enum class PhaseState { idle, recording, uploading, error };
    Q_ENUM(PhaseState)

    // Two error phases are equal when their messages are.
    struct Phase
    {
        PhaseState state = PhaseState::idle;
        QString message; // error only

        static Phase idle() { return {}; }
        static Phase recording() { return {PhaseState::recording, {}}; }
        static Phase uploading() { return {PhaseState::uploading, {}}; }
        static Phase error(QString message) { return {PhaseState::error, std::move(message)}; }
        bool operator==(const Phase &) const = default;
    };

    // A voice note, or a meeting with the calendar context it was started with (none from a hot key).
    struct CaptureKind
    {
        bool meeting = false;
        std::optional<MeetingCaptureContext> context;

        static CaptureKind voiceNote() { return {}; }
        static CaptureKind meetingWith(std::optional<MeetingCaptureContext> context) { return {true, std::move(context)}; }
        bool operator==(const CaptureKind &) const = default;
    };

    static inline const QString activityReason = QStringLiteral("Tuvo Cortivane recording in progress");
    static inline const QString voicePlaceholder = QStringLiteral("🎤 Processing voice note...");
    static inline const QString meetingPlaceholder = QStringLiteral("🎙️ Processing meeting recording…");
    static inline const QString seenPrimerKey = QStringLiteral("hasSeenSystemAudioPrimer");
    static inline const QString capturedSystemAudioKey = QStringLiteral("hasCapturedSystemAudioOnce");
    static constexpr std::chrono::milliseconds limitTick{1000};
    static constexpr std::chrono::milliseconds watchdogTick{500};
    static constexpr double firstSystemAudioWaitSeconds = 90;
    static constexpr double laterSystemAudioWaitSeconds = 5;
    static constexpr std::chrono::milliseconds stopNoteLifetime{6000};
    // How often a failed capture's cause (the sound server, the microphone) is asked again while its row shows.
    static constexpr std::chrono::milliseconds errorCauseRecheck{5000};
    enum class ErrorCause { soundServer, microphone, other };

    struct Collaborators
    {
        MacVoiceRecorder &recorder;
        MeetingCaptureEngine &meetingEngine;
        // Its onUploaded and captureFiles hooks are set to this coordinator's.
        CaptureUploadQueue &queue;
        Clock &clock;
        // "hasSeenSystemAudioPrimer", "hasCapturedSystemAudioOnce"
        Preferences &preferences;
        NotetakerSettingsStore &notetaker;
        DictationCoordinator &dictation;
        RecordingConsentGate &consent;
        UserNotificationCenter &notifications;
        ModeUsageTracker &modes;
        AnalyticsService &analytics;
        // Holds back sleep and idle while the returned handle lives (none: nothing is held).
        std::function<std::shared_ptr<void>(QString)> beginActivity = {};
        // A new companion session for a meeting (none: meetings run without one).
        std::function<std::shared_ptr<MeetingCompanionSession>()> makeCompanionSession = {};
        // Where what the disk refused of a capture is told (none: the app's shared one).
        RecordingDiskNotice *diskNotice = nullptr;
    };

    explicit VoiceCaptureCoordinator(Collaborators collaborators, QObject *parent = nullptr);
    ~VoiceCaptureCoordinator() override;

    // The app's coordinator over the default sound devices, the app's upload queue and the standard
    // preferences; built on first use on the main thread (before the queue starts), never released.
    static VoiceCaptureCoordinator &shared();
    static VoiceCaptureCoordinator *create(QQmlEngine *, QJSEngine *);

    // What shows or sounds on the desktop; a silent stand-in until one is set. Not owned.
    void setSurfaces(CaptureSurfaces *surfaces);
    CaptureSurfaces &surfaces() const;

    const Phase &phase() const { return m_phase; }
    // Any assignment that changes the value runs the stop note's rules.
    void setPhase(Phase phase);
    PhaseState phaseState() const { return m_phase.state; }
    QString errorMessage() const { return m_phase.message; }
    const CaptureKind &captureKind() const { return m_captureKind; }
    bool isMeeting() const { return m_captureKind.meeting; }
    QString meetingTitle() const;
    const std::optional<QUuid> &lastVoiceNoteEntryId() const { return m_lastVoiceNoteEntryId; }
    const std::optional<QString> &lastStopNote() const { return m_lastStopNote; }
    QString lastStopNoteText() const { return m_lastStopNote.value_or(QString()); }
    bool engineLive() const { return m_engineLive; }
    bool holdsActivity() const { return m_activityToken != nullptr; }
    MeetingCompanionSession *companionSession() const { return m_companionSession.get(); }

    // Taken from the recorder for a voice note, from the meeting engine for a meeting.
    double recordingDuration() const;
    float audioLevel() const;
    bool isPaused() const;
    bool isSilent() const;
    // A meeting waits in memory for space on a full disk.
    bool isWaitingForDisk() const { return m_captureKind.meeting && m_meetingEngine.isWaitingForDisk(); }
    // What the disk refused of this capture, in the sentence every view of it shows; empty when nothing.
    QString diskFullSentence() const { return m_diskNotice.sentenceFor(RecordingDiskNotice::Recording::capture); }
    RecordingDiskNotice &diskNotice() const { return m_diskNotice; }
    MacVoiceRecorder *recorder() const { return &m_recorder; }
    MeetingCaptureEngine *meetingEngine() const { return &m_meetingEngine; }

    bool widgetIsHandlingRecordingUI() const { return m_widgetIsHandlingRecordingUI; }
    void setWidgetIsHandlingRecordingUI(bool handling);
    bool inlineWindowIsHandlingRecordingUI() const { return m_inlineWindowIsHandlingRecordingUI; }
    void setInlineWindowIsHandlingRecordingUI(bool handling);

    // Either hot key: stops a running capture of either kind; otherwise starts a voice note (true) or a
    // meeting behind the recording-consent gate (false).
    Q_INVOKABLE void toggleCapture(bool voiceNote);
    Q_INVOKABLE void toggleVoiceNote() { toggleVoiceNote(std::nullopt, std::nullopt); }
    // Stops a running capture (discards it when its engine is not live yet), ignores while uploading,
    // else starts a voice note filed under the project and folder (a folder needs its project).
    void toggleVoiceNote(std::optional<QUuid> projectId, std::optional<QUuid> themeId);
    // Beeps while anything records or uploads.
    // False when it refused at once: a capture is busy (it beeps) or a dictation runs.
    bool startMeeting(std::optional<MeetingCaptureContext> context);
    Q_INVOKABLE void startMeeting() { startMeeting(std::nullopt); }
    // Discards the running capture (or leaves an error) without queueing anything.
    Q_INVOKABLE void cancelCapture();
    // For a diagnostic's own meeting starts: while set, the user's one-time marks stay as they were. The
    // system-audio primer is passed over without marking it seen, and audio arriving does not mark system audio
    // as captured once, so the user's first meeting still shows the primer and keeps its long first wait.
    void setDiagnosticStarts(bool diagnostic) { m_diagnosticStarts = diagnostic; }
    // Shows the running meeting's companion window (again); nothing outside a meeting.
    Q_INVOKABLE void showCompanion();
    // Closes the companion panel and discards the companion's uploads.
    Q_INVOKABLE void closeCompanion();

    // What the upload queue must leave alone in its rescans.
    CaptureUploadQueue::CaptureFilesState captureFilesState() const;
    // The queue's hook once a capture's note reached the backend.
    void onUploaded(const PendingCapture &capture);

    // Demonstration states behind launch switches, each run once at start-up when its switch is given.
    void demoCompanionPanel();
    void demoSilenceWarning();
    // Shows the stop note of an automatic stop at `limitSeconds`.
    void limitReachedStop(double limitSeconds);
    // "--demo-companion-panel", "--demo-silence-warning", "--demo-stop-note" among `arguments`.
    void runDemoSwitches(const QStringList &arguments);

Q_SIGNALS:
    void phaseChanged();
    void captureKindChanged();
    void lastVoiceNoteEntryIdChanged();
    void lastStopNoteChanged();
    void recordingDurationChanged();
    void audioLevelChanged();
    void isPausedChanged();
    void isSilentChanged();
    void isWaitingForDiskChanged();
    void diskFullSentenceChanged();
    void widgetIsHandlingRecordingUIChanged();
    void inlineWindowIsHandlingRecordingUIChanged();

private:
    // Start paths.
    bool dictationBusy();
    void startVoiceNote();
    static QCoro::Task<> beginMeeting(QPointer<VoiceCaptureCoordinator> self, std::optional<MeetingCaptureContext> context);
    // Waits for the start before it, then starts the engine; a stale or cancelled start ends its engine.
    static QCoro::Task<> runStart(QPointer<VoiceCaptureCoordinator> self, std::shared_ptr<Settlement<bool>> previous,
                                  std::shared_ptr<Settlement<bool>> done, quint64 generation, bool meeting);
    void chainStart(bool meeting);
    void handleStartFailure(std::exception_ptr error);
    // The error's user sentence.
    static QString describe(std::exception_ptr error);
    void beginActivity();
    void endActivity();
    void setCaptureKind(CaptureKind kind);

    // Stop paths.
    static QCoro::Task<> stopCapture(QPointer<VoiceCaptureCoordinator> self);
    // The meeting engine or the voice recorder cannot go on: the recording is stopped and queued, and
    // the panel says why.
    static QCoro::Task<> stopAfterCaptureGaveUp(QPointer<VoiceCaptureCoordinator> self, QString sentence);
    static QCoro::Task<> stopVoiceNote(QPointer<VoiceCaptureCoordinator> self);
    static QCoro::Task<> stopMeeting(QPointer<VoiceCaptureCoordinator> self, std::optional<MeetingCaptureContext> context);
    struct CheckedFile
    {
        QString path;
        std::optional<double> duration; // none when the file's audio cannot be measured
    };
    // Awaits the engine's stop, ends the activity and checks the file; none once an error phase is set.
    static QCoro::Task<std::optional<CheckedFile>> finishAndCheck(QPointer<VoiceCaptureCoordinator> self,
                                                                  QCoro::Task<QString> stopping, bool rescanOnStopFailure);
    // The disk refused the running capture's audio (the recorder cut it, or a meeting waits in memory).
    void noticeDiskRefusal();
    // False (and the error phase, and a rescan) when the queue could not take the file.
    static QCoro::Task<bool> enqueueOrRescan(QPointer<VoiceCaptureCoordinator> self, QString file, PendingCapture capture);

    // Panel and companion.
    struct CompanionOutcome
    {
        QUuid id;
        EntryMetadataSeed seed;
        std::optional<QString> firstImagePath;
    };
    void showRecordingPanel();
    void handOverRecordingUI();
    void hideRecordingPanel();
    void dismissCompanion();
    static QCoro::Task<CompanionOutcome> finishCompanion(std::shared_ptr<MeetingCompanionSession> session,
                                                         MeetingCaptureContext context, double durationSeconds);
    static QCoro::Task<> discardCompanion(std::shared_ptr<MeetingCompanionSession> session);

    // Meeting safeguards.
    QCoro::Task<> showSystemAudioPrimer();
    void startMeetingWatches(quint64 generation);
    bool stillRecordingMeeting(quint64 generation) const;
    static QCoro::Task<> watchSystemAudio(QPointer<VoiceCaptureCoordinator> self, quint64 generation);
    static QCoro::Task<> watchMeetingLimit(QPointer<VoiceCaptureCoordinator> self, quint64 generation);
    static QCoro::Task<> postLimitWarning(QPointer<VoiceCaptureCoordinator> self, double limitSeconds);
    void phaseDidChange();
    // CaptureErrorCause.cpp: a start that failed on the sound server or the microphone is asked again until it
    // answers, and the error then goes.
    void watchErrorCause(std::exception_ptr error);
    static QCoro::Task<> recheckErrorCause(QPointer<VoiceCaptureCoordinator> self, ErrorCause cause, quint64 generation);
    void scheduleStopNoteClear();
    void clearStopNote();
    void setLastStopNote(std::optional<QString> note);

    MacVoiceRecorder &m_recorder;
    MeetingCaptureEngine &m_meetingEngine;
    CaptureUploadQueue &m_queue;
    Clock &m_clock;
    Preferences &m_preferences;
    NotetakerSettingsStore &m_notetaker;
    DictationCoordinator &m_dictation;
    RecordingConsentGate &m_consent;
    UserNotificationCenter &m_notifications;
    ModeUsageTracker &m_modes;
    AnalyticsService &m_analytics;
    std::function<std::shared_ptr<void>(QString)> m_beginActivity;
    std::function<std::shared_ptr<MeetingCompanionSession>()> m_makeCompanionSession;
    RecordingDiskNotice &m_diskNotice;
    CaptureSurfaces *m_surfaces = nullptr;

    Phase m_phase;
    CaptureKind m_captureKind;
    std::optional<QUuid> m_lastVoiceNoteEntryId;
    std::optional<QString> m_lastStopNote;
    std::unique_ptr<ClockTimer> m_lastStopNoteClear;
    std::unique_ptr<ClockTimer> m_errorCauseWatch;
    bool m_checkingErrorCause = false;
    std::shared_ptr<MeetingCompanionSession> m_companionSession;
    bool m_companionPanelOpen = false;
    // The start in flight (or the last one); a newer start waits for it before calling its engine.
    std::shared_ptr<Settlement<bool>> m_startTask;
    quint64 m_startGeneration = 0;
    bool m_diagnosticStarts = false;
    bool m_engineLive = false;
    std::shared_ptr<void> m_activityToken;
    bool m_widgetIsHandlingRecordingUI = false;
    bool m_inlineWindowIsHandlingRecordingUI = false;
    std::optional<QUuid> m_pendingProjectId;
    std::optional<QUuid> m_pendingThemeId;
    std::optional<QUuid> m_pendingVoiceEntryId;
    std::optional<QDateTime> m_captureStartedAt;
};

} // namespace quorvel
