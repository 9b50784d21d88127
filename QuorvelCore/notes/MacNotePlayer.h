#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AudioPlayer;
class AudioPlayerFactory;
class Clock;
class ClockTimer;

// Emits changed() once for every change of the signed-in account after it was made.
class AccountChangeSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

// The audio of one note page: the note's recording or its audio summary, one at a time. Turns the
// stored location into a playable address through the resolver, builds a platform player for it and
// publishes position, length, speed and play state. Addresses are resolved again once they are
// 3000 s old; late results of an abandoned load are dropped by a generation check after every await;
// a change of the signed-in account drops everything. Lives on the user-interface thread; each
// property notifies only when its value really changes. The steps of a load: resolve, platform player,
// length, exact seeks (the last one asked wins), then play while playing is wanted and the page shows.
// The 3000 s renewal runs on the injected Clock, and again at the next play or seek. The account change
// comes from an AccountChangeSource (by default the shared gateway's currentUserIdChanged) and unloads and
// hides the player.
class MacNotePlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY sourceChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(float rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)

public:
    // What to play. Equal when path and kind are equal and the known durations are both absent or equal.
    struct Source
    {
        enum class Kind { recording, audioSummary };

        QString path;
        Kind kind = Kind::recording;
        std::optional<double> knownDuration;

        friend bool operator==(const Source &, const Source &) = default;
    };

    using Resolver = std::function<QCoro::Task<QUrl>(QString path)>;

    struct Collaborators
    {
        Resolver resolveURL;
        Clock *clock = nullptr;
        AudioPlayerFactory *players = nullptr;
        // None: the shared gateway's signed-in user, each later change of its id.
        AccountChangeSource *accountChanges = nullptr;
        // Every platform player is muted (launched with "--probe-note-page-clicks").
        bool mutePlayers = launchedForClickProbe();
    };

    static constexpr std::array<float, 4> rateSteps{1.0f, 1.25f, 1.5f, 2.0f};
    static constexpr double endMargin = 0.25;
    static constexpr int refreshAfterSeconds = 3000;

    // The app's: addresses from the shared gateway's recordings bucket, the system clock, GStreamer players
    // and the shared gateway's account changes.
    static Collaborators appCollaborators();

    explicit MacNotePlayer(Collaborators collaborators, QObject *parent = nullptr);
    ~MacNotePlayer() override;

    static bool launchedForClickProbe();

    const std::optional<Source> &source() const { return m_source; }
    bool hasSource() const { return m_source.has_value(); }
    bool isPlaying() const { return m_isPlaying; }
    bool isLoading() const { return m_isLoading; }
    bool failed() const { return m_failed; }
    double elapsed() const { return m_elapsed; }
    double duration() const { return m_duration; }
    float rate() const { return m_rate; }
    bool isPresented() const { return m_isPresented; }
    void setPresented(bool value);

    // Opens a source and wants playback; `at` is a start in seconds. The open source is not reloaded:
    // it seeks to `at` (when given) and plays.
    void setSource(const Source &source, std::optional<double> at = std::nullopt);
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void seek(double seconds);
    Q_INVOKABLE void cycleRate();
    Q_INVOKABLE void unload();

    // The platform player of the current address (for tests and diagnostics); null when none.
    AudioPlayer *platformPlayer() const { return m_player.get(); }

Q_SIGNALS:
    void sourceChanged();
    void isPlayingChanged();
    void isLoadingChanged();
    void failedChanged();
    void elapsedChanged();
    void durationChanged();
    void rateChanged();
    void isPresentedChanged();

private:
    void load();
    // `self` keeps the check for the model's end; `source` and `generation` are copies (the caller's may change).
    QCoro::Task<> performLoad(QPointer<MacNotePlayer> self, Source source, QUuid generation);
    void finishLoad(const QUuid &generation);
    void fail();
    void teardownPlayer();
    bool isCurrent(const QUuid &generation) const { return m_generation == generation; }
    bool addressIsStale() const;
    void handleTick(double seconds, const QUuid &generation);
    void handleEnd(const QUuid &generation);
    void handleFailedStatus(const AudioPlayer *player, const QUuid &generation);
    void handleRefreshTimer();
    void handleAccountChange();

    void setSourceValue(std::optional<Source> value);
    void setPlaying(bool value);
    void setLoading(bool value);
    void setFailed(bool value);
    void setElapsed(double value);
    void setDuration(double value);

    Collaborators m_collaborators;
    std::unique_ptr<AudioPlayer> m_player;
    std::unique_ptr<ClockTimer> m_refreshTimer;
    std::optional<QDateTime> m_resolvedAt;
    QUuid m_generation;
    std::optional<QUuid> m_loadTask;
    bool m_wantsPlayback = false;
    std::optional<double> m_pendingSeek;

    std::optional<Source> m_source;
    bool m_isPlaying = false;
    bool m_isLoading = false;
    bool m_failed = false;
    double m_elapsed = 0;
    double m_duration = 0;
    float m_rate = 1.0f;
    bool m_isPresented = false;
};

} // namespace quorvel
