#pragma once

#include "CaptureGraph.h"
#include "capture/CaptureSilenceRule.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

class CaptureGraphHost;
class Clock;
class PacedSignal;
class ClockTimer;
class DeviceListener;
class MeetingTapWriter;
template<typename Value>
class Settlement;

// Records a meeting into one mono file: what the computer plays (the other side of the call) and the
// microphone, through a capture graph. It keeps recording into the same file when devices change,
// rebuilding the graph after a debounce and retrying a failed rebuild every 3 s. The working file is
// "meeting_<ms since 1970>.m4a" under the working folder's "meetings", fragmented while it is written
// and finished in place at stop. Used from the UI thread only; the graph is built, checked and torn
// down on worker threads.
// A rebuild waits `rebuildDebounce`, or `stretchedRebuildDebounce` after three rebuilds in a minute (monotonic
// time). A lost sound server counts as a device change; after `serverLostAttempts` rebuilds without one the engine
// gives up (`gaveUp`), which the coordinator turns into a stop, a queued file and the reason in the panel. A
// rebuild leaves out a microphone that will not open; quitting finishes the file. Device callbacks only post to the
// UI thread, which re-checks the recording's session.
class MeetingCaptureEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(double recordingDuration READ recordingDuration NOTIFY recordingDurationChanged)
    Q_PROPERTY(float audioLevel READ audioLevel NOTIFY audioLevelChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool isReconnecting READ isReconnecting NOTIFY isReconnectingChanged)
    Q_PROPERTY(bool isSilent READ isSilent NOTIFY isSilentChanged)
    Q_PROPERTY(bool isWaitingForDisk READ isWaitingForDisk NOTIFY isWaitingForDiskChanged)

public:
    static constexpr int bitRate = 64000;
    static constexpr double fallbackSampleRate = 48000;
    static constexpr std::chrono::milliseconds durationInterval{250};
    static constexpr std::chrono::milliseconds levelInterval{50};
    static constexpr std::chrono::milliseconds rebuildDebounce{1000};
    static constexpr std::chrono::milliseconds stretchedRebuildDebounce{5000};
    static constexpr std::chrono::milliseconds rebuildRetryDelay{3000};
    static constexpr double silenceWarnAfter = 120;
    // Rebuilds that find no sound server before the recording ends with what it holds (about a minute).
    static constexpr int serverLostAttempts = 20;
    static inline const QString serverLostSentence = QStringLiteral(
        "The sound server stopped and didn't come back, so the recording ended. What was recorded is kept.");

    // `workingFolder` is the application's data folder ($XDG_DATA_HOME/Quorvel in the app);
    // `advertisedRateOverride` stands in for every device's nominal rate (diagnostics only).
    MeetingCaptureEngine(CaptureGraphHost &host, Clock &clock, QString workingFolder,
                         std::optional<double> advertisedRateOverride = std::nullopt, QObject *parent = nullptr);
    // A recording still running is ended as at termination: its file stays, finished.
    ~MeetingCaptureEngine() override;

    bool isRecording() const { return m_isRecording; }
    double recordingDuration() const { return m_recordingDuration; }
    float audioLevel() const { return m_audioLevel; }
    bool isPaused() const { return m_isPaused; }
    bool isReconnecting() const { return m_isReconnecting; }
    bool isSilent() const { return m_isSilent; }
    // The disk is full: the recording waits in memory for space (the panel says so).
    bool isWaitingForDisk() const { return m_isWaitingForDisk; }
    // The file being written; empty when none is.
    QString currentFile() const { return m_cafURL.value_or(QString()); }
    int graphRebuilds() const { return m_graphRebuilds; }
    // A graph rebuild is waiting for its debounce, running or retrying.
    bool isRebuilding() const { return m_rebuildTask != nullptr; }
    // The silence warning's state without a recording ("--demo-silence-warning").
    void showSilenceForDemo() { setSilent(true); }
    int keepAliveRestarts() const { return m_keepAliveRestarts; }
    // The running capture graph, whose `live` member also keeps the output alive; none between graphs.
    const std::optional<CaptureGraph> &graph() const { return m_graph; }

    // Returns once the recording runs (at once when one already does); throws EngineError.
    QCoro::Task<> start();
    // Ends the recording and answers the finished m4a's path; throws EngineError (notRecording).
    QCoro::Task<QString> stop();
    // Ends the recording and deletes its file; nothing when none runs.
    void cancel();
    Q_INVOKABLE void setPaused(bool paused);
    // Asks for a graph rebuild; `immediate` skips the debounce and the device-event check.
    void scheduleGraphRebuild(bool immediate);

Q_SIGNALS:
    void isRecordingChanged();
    void recordingDurationChanged();
    void audioLevelChanged();
    void isPausedChanged();
    void isReconnectingChanged();
    void isSilentChanged();
    void isWaitingForDiskChanged();
    // The recording cannot go on (the sound server is gone for good); the owner should stop it and keep
    // the file. `sentence` is for the user.
    void gaveUp(const QString &sentence);

private:
    struct Started;
    struct EndedSession;
    struct RebuildTask;

    QCoro::Task<> runStart();
    std::optional<EndedSession> endSession();
    static QCoro::Task<> teardown(EndedSession ended);
    static QCoro::Task<QString> finishSession(EndedSession ended);
    static QCoro::Task<> discardSession(EndedSession ended);
    void terminate();

    void startTimers(std::shared_ptr<MeetingTapWriter> writer);
    void stopTimers();
    void durationTick(const MeetingTapWriter &writer);
    void levelTick(MeetingTapWriter &writer);

    void installGraph(CaptureGraph graph);
    std::optional<CaptureGraph> takeGraph();
    void installDefaultDeviceListeners();
    void removeDeviceListeners();
    static QCoro::Task<> checkDevicesAfterStart(QPointer<MeetingCaptureEngine> self, quint64 session, CaptureGraph built);
    std::chrono::milliseconds nextRebuildDebounce();
    static QCoro::Task<> runRebuild(QPointer<MeetingCaptureEngine> self, std::shared_ptr<RebuildTask> task,
                                    std::shared_ptr<RebuildTask> previous, bool immediate, quint64 session);
    static QCoro::Task<> rebuildGraph(QPointer<MeetingCaptureEngine> self, std::shared_ptr<RebuildTask> task,
                                      quint64 session, bool immediate);
    static QCoro::Task<bool> sleepUnlessCancelled(Clock &clock, std::shared_ptr<RebuildTask> task,
                                                  std::chrono::milliseconds duration);
    double monotonicSeconds() const;

    void setRecording(bool value);
    void setDuration(double value);
    void setLevel(float value);
    void setPausedFlag(bool value);
    void setReconnecting(bool value);
    void setSilent(bool value);
    void setWaitingForDisk(bool value);

    CaptureGraphHost &m_host;
    Clock &m_clock;
    QString m_workingFolder;

    bool m_isRecording = false;
    double m_recordingDuration = 0;
    float m_audioLevel = 0;
    // The level and the running time reach their displays at the live pace; the values above are always current.
    std::unique_ptr<PacedSignal> m_levelSent;
    std::unique_ptr<PacedSignal> m_durationSent;
    bool m_isPaused = false;
    bool m_isReconnecting = false;
    bool m_isSilent = false;
    bool m_isWaitingForDisk = false;

    int m_graphRebuilds = 0;
    int m_serverMissingAttempts = 0;
    int m_keepAliveRestarts = 0;
    std::shared_ptr<MeetingTapWriter> m_writer;
    std::optional<QString> m_cafURL;
    std::optional<CaptureGraph> m_graph;
    std::shared_ptr<RebuildTask> m_rebuildTask;
    quint64 m_rebuildRequest = 0;
    QList<double> m_recentRebuilds;
    quint64 m_session = 0;
    std::unique_ptr<ClockTimer> m_durationTimer;
    std::unique_ptr<ClockTimer> m_levelTimer;
    CaptureSilenceRule m_silenceRule{silenceWarnAfter};
    QMetaObject::Connection m_terminateObserver;
    std::unique_ptr<DeviceListener> m_defaultDeviceListener;
    QList<std::shared_ptr<DeviceListener>> m_aliveListeners;
    std::optional<double> m_advertisedRateOverride;
    // A start in flight; a second start waits for its outcome.
    std::shared_ptr<Settlement<bool>> m_starting;
};

} // namespace quorvel
