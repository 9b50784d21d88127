#pragma once

#include "dictation/DictationInsertPlan.h"
#include "dictation/DictationService.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class Preferences;
class UuidSource;
struct DictationRecord;

// The microphone side of a dictation, as the coordinator uses it (the app's voice recorder).
class DictationRecorder
{
public:
    virtual ~DictationRecorder() = default;
    // Returns once audio is being written.
    virtual QCoro::Task<> startRecording() = 0;
    // The finished file.
    virtual QCoro::Task<QString> stopRecording() = 0;
    // Stops and deletes the current file.
    virtual void cancelRecording() = 0;
    virtual double recordingDuration() const = 0;
    // The file being written (or the last one); empty when there is none.
    virtual QString currentFile() const = 0;
    // After a stop on a full disk: the whole recording, which the file lacks; empty otherwise.
    virtual QByteArray takeRecordingHeldInMemory() { return {}; }
    // Whether a start failed because the microphone may not be used.
    virtual bool isPermissionDenied(std::exception_ptr error) const = 0;
};

// The one owner of a dictation: records, has the backend clean the words, and puts them at the cursor of
// the window that was in front at the press, or on the clipboard with the reason. Its phase is the one
// place where the rest of the app learns that a dictation runs. UI thread only; superseded work is
// recognised by generation counters after each await.
// A watch dictation comes in through `ingestRemote` (`DictationRemoteIngest.cpp`): each id once
// (`rememberRemoteID`), `RemoteDictationPlan::decide` over the front window, the session lock and the phase, one
// "⌚️ [ingest]" log line with the length and the window class, then the recent list only or the paste.
class DictationCoordinator final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    Q_PROPERTY(QString preview READ preview NOTIFY phaseChanged)
    Q_PROPERTY(bool partial READ partial NOTIFY phaseChanged)
    Q_PROPERTY(QString fallbackReason READ fallbackReasonText NOTIFY phaseChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY phaseChanged)
    Q_PROPERTY(QString listeningHint READ listeningHint NOTIFY phaseChanged)
    Q_PROPERTY(QString targetIconPath READ targetIconPath NOTIFY targetAppChanged)
    Q_PROPERTY(bool offersRetry READ offersRetry NOTIFY retainedFailureChanged)

public:
    enum class Phase { success, copiedFallback, error, idle, listening, transcribing, inserting };
    Q_ENUM(Phase)

    enum class Failure { server, notSignedIn, journalRecordingActive, micDenied, nothingHeard, network, savedForRetry };

    // The window that was in front at the press.
    struct TargetApp
    {
        qint32 pid = 0;
        // The window class (X11) standing in for a bundle identifier.
        std::optional<QString> bundleID;
        std::optional<QString> name;
        QString iconPath;
        // Takes the name and icon of `named` when it is this target's process and window class; whether they
        // changed.
        bool takeNameOf(const TargetApp &named);
        friend bool operator==(const TargetApp &, const TargetApp &) = default;
    };

    static constexpr double shortestRecordingSeconds = 0.7;
    static constexpr std::chrono::seconds autoStopAfter{300};
    static constexpr int previewLength = 60;
    static constexpr auto smartFormattingKey = u"dictationSmartFormatting";
    static constexpr auto retainedFileName = u"last-failed.m4a";
    static constexpr std::chrono::seconds retryOfferShownFor{20};

    // The last dictation whose transcription failed in a way a later attempt can mend; kept in memory
    // only, its recording as "last-failed.m4a" beside the dictation recordings (owner-only), or, when the
    // disk was full, in `audio` (the file then holds less).
    struct RetainedFailure
    {
        QString audioFile;
        QByteArray audio;
        qint64 durationMs = 0;
        std::optional<TargetApp> target;
        // A retry sends the first attempt's key again.
        QUuid dictationKey;
        // Who was signed in when it failed.
        std::optional<QUuid> owner;
        // Only its owner signing in again can make it retryable.
        bool awaitsSignIn = false;
    };

    // What the coordinator works with; every member may be left empty (then that step does nothing).
    struct Services
    {
        DictationRecorder *recorder = nullptr;
        std::function<QCoro::Task<DictationResult>(DictationService::Upload)> transcribe;
        std::function<QCoro::Task<>()> warmUp;
        // (text, target pid, keep on clipboard) → the outcome.
        std::function<QCoro::Task<DictationInsertOutcome>(QString, std::optional<qint32>, bool)> insert;
        std::function<bool()> isAuthenticated;
        // A voice note or meeting is recording or uploading.
        std::function<bool()> captureBusy;
        std::function<std::optional<TargetApp>()> frontmostApp;
        // Binds Escape to cancelDictation (true) or clears it (false).
        std::function<void(bool)> bindCancelKey;
        std::function<void()> presentHUD;
        std::function<void()> hideHUD;
        std::function<void()> playListeningSound;
        // (outcome, character count) of "dictation_completed".
        std::function<void(const QString &, int)> reportOutcome;
        // The capture mode "dictation" was used.
        std::function<void()> markUsed;
        // Keeps a finished dictation (recent list, local history) before any insertion.
        std::function<void(const DictationRecord &)> store;
        // Adds a watch dictation to the recent list only (it is not written to the local history).
        std::function<void(const DictationRecord &)> fileRecent;
        // Whether this login session is locked; false when that cannot be learnt.
        std::function<bool()> isScreenLocked;
        std::function<std::optional<QUuid>()> currentUserId;
        // Asks the backend whether the stored sign-in still names a user: true only when the session is
        // known to be gone (a network failure is not).
        std::function<QCoro::Task<bool>()> sessionIsMissing;
        // Where dictations are recorded; a retained recording of an earlier run is deleted from it.
        QString dictationFolder;
        Preferences *preferences = nullptr;
        Clock *clock = nullptr;
        UuidSource *uuids = nullptr;
    };

    explicit DictationCoordinator(QObject *parent = nullptr);
    ~DictationCoordinator() override;

    // The app's coordinator; it does nothing until configured at start-up.
    static DictationCoordinator &shared();
    void configure(Services services);

    Phase phase() const { return m_phase; }
    int phaseValue() const { return int(m_phase); }
    // Listening, transcribing or inserting: a recording may not start.
    static bool isBusy(Phase phase);

    // The payloads of the finished phases.
    const QString &preview() const { return m_preview; }
    bool partial() const { return m_partial; }
    std::optional<DictationFallbackReason> fallbackReason() const { return m_fallbackReason; }
    QString fallbackReasonText() const;
    std::optional<Failure> failure() const { return m_failure; }
    QString failureMessage() const;
    static QString messageFor(Failure failure, const QString &serverText = {});
    const std::optional<TargetApp> &targetApp() const { return m_targetApp; }
    QString targetIconPath() const { return m_targetApp ? m_targetApp->iconPath : QString(); }
    // The target's program as known now (the installed programs read since the press): its name and icon are
    // taken while the target is still that process's window of that class.
    void nameTargetApp(const TargetApp &named);
    // The caller's hint while listening, when one was given.
    QString listeningHint() const { return m_listeningHint.value_or(QString()); }
    const QUuid &currentDictationKey() const { return m_currentDictationKey; }
    // Seconds recorded so far by the dictation in progress (0 without a recorder).
    double recordingDuration() const { return m_services.recorder ? m_services.recorder->recordingDuration() : 0.0; }

    // The island shows dictation itself: no HUD, the rest unchanged.
    bool widgetIsHandlingDictationUI = false;
    // The first-run try-out: the text goes here instead of being pasted.
    std::function<void(const QString &)> trialSink;

    // The one entry point of a press: starts, stops (a recording under 0.7 s is discarded) or does nothing
    // while the words are on their way.
    void toggle(std::optional<QString> listeningHint = std::nullopt);
    // Escape: ends whatever runs, except an insertion.
    void cancel();
    // Sets the phase with no payload, ending timers and the Escape binding; idle hides the HUD.
    void setPhase(Phase phase);

    const std::optional<RetainedFailure> &retainedFailure() const { return m_retained; }
    // Replaces the retained dictation as it stands (the launch probe of account changes); its file is not touched.
    void installRetainedFailure(std::optional<RetainedFailure> failure);
    // The HUD's Retry: a retained dictation that does not wait for a sign-in and whose file is still there.
    bool offersRetry() const;
    // Sends the retained recording again (nothing without one, while it awaits sign-in, or while a
    // dictation runs).
    Q_INVOKABLE void retry();
    // Every signed-in user id (none when signed out): a retained dictation never crosses accounts.
    void accountChanged(std::optional<QUuid> userId);
    // "Your last dictation is saved." for 20 s, unless a dictation runs.
    void offerRetry();

    // How many watch dictation ids are remembered; the oldest is forgotten first.
    static constexpr qsizetype rememberedRemoteIds = 200;
    // A dictation made on the watch: typed into the front window, only filed in the recent list, or dropped
    // (empty). Each id is handled once.
    void ingestRemote(const DictationRecord &record);
    // Marks a watch dictation id as handled; true when it was not handled before.
    bool rememberRemoteID(const QUuid &id);
    bool isScreenLocked() const;
    const QList<QUuid> &handledRemoteOrder() const { return m_handledRemoteOrder; }

Q_SIGNALS:
    void phaseChanged();
    void retainedFailureChanged();
    void targetAppChanged();

private:
    struct Outcome
    {
        Phase phase = Phase::idle;
        QString preview;
        bool partial = false;
        std::optional<DictationFallbackReason> reason;
        std::optional<Failure> failure;
        QString serverText;
    };

    void startListening();
    void stopAndTranscribe();
    QCoro::Task<> runStart(std::shared_ptr<QCoro::Task<>> previous, quint64 generation);
    QCoro::Task<> runStop(qint64 durationMs, quint64 generation);
    // `audio`: the recording itself when the disk could not take it all; else it is read from `file`.
    QCoro::Task<> runTranscription(QString file, QByteArray audio, qint64 durationMs, QUuid key, quint64 generation,
                                   bool isRetry);
    void retain(const QString &file, const QByteArray &audio, qint64 durationMs, const QUuid &key, bool isRetry,
                bool awaitsSignIn);
    bool retainedAudioExists() const;
    void discardRetained();
    // False (and the retained dictation dropped) when its recording is gone.
    bool retainedFileExists();
    QCoro::Task<> checkSessionAfterRefusal();
    QCoro::Task<> insertRemote(QString text, std::optional<qint32> targetPid);
    void finish(Outcome outcome, std::optional<std::chrono::milliseconds> shownFor = std::nullopt);
    void assignPhase(const Outcome &outcome);
    void bindCancelKey(bool bound);
    void armAutoStop();
    static Outcome errorOutcome(Failure failure, QString serverText = {});
    static Outcome successOutcome(const QString &text, bool partial);
    void report(const Outcome &outcome);

    Services m_services;
    Phase m_phase = Phase::idle;
    QString m_preview;
    bool m_partial = false;
    std::optional<DictationFallbackReason> m_fallbackReason;
    std::optional<Failure> m_failure;
    QString m_serverText;
    std::optional<TargetApp> m_targetApp;
    std::optional<QString> m_listeningHint;
    QUuid m_currentDictationKey;
    quint64 m_startGeneration = 0;
    // Moves on at every stop and at a cancel: a stop or transcription that finds it moved ends silently.
    quint64 m_transcribeGeneration = 0;
    std::shared_ptr<QCoro::Task<>> m_startTask;
    std::unique_ptr<ClockTimer> m_autoStop;
    std::unique_ptr<ClockTimer> m_autoDismiss;
    std::optional<RetainedFailure> m_retained;
    QSet<QUuid> m_handledRemoteIDs;
    QList<QUuid> m_handledRemoteOrder;
};

} // namespace quorvel
