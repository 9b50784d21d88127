#pragma once

#include "ReadAloudEngine.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

class AudioPlayer;
class AudioPlayerFactory;
class Clock;
class ClockTimer;
template<typename Key, typename Value>
class AsyncSingleFlight;

// Reads units with the server's natural voice: each unit's MP3 is fetched once (the next two ahead of
// time), kept in a private folder for the text and played with pitch-keeping speed. UI thread only.
// The MP3s come from `OpenAISpeechService` through an `AsyncSingleFlight` cache, into a private 0700 folder under
// `$XDG_RUNTIME_DIR`, and play on `AudioPlayerFactory` players; progress is published every 0.2 s on `Clock`.
class NaturalSpeechEngine final : public ReadAloudEngine
{
public:
    static constexpr std::chrono::milliseconds progressInterval{200};

    struct Setup
    {
        // The whole unit's MP3 for a text and a voice.
        std::function<QCoro::Task<QByteArray>(QString text, QString voice)> synthesize;
        AudioPlayerFactory *players = nullptr;
        Clock *clock = nullptr;
        // Asked for every unit's request.
        std::function<QString()> voiceProvider;
        // Where the per-text folders go (the session's runtime folder in the app).
        QString scratchRoot;
    };

    explicit NaturalSpeechEngine(Setup setup);
    ~NaturalSpeechEngine() override;

    // Over the shared speech service and the GStreamer player, folders under $XDG_RUNTIME_DIR.
    static Setup appSetup(std::function<QString()> voiceProvider);
    // The app's root of the per-text folders: $XDG_RUNTIME_DIR, else the temporary folder.
    static QString appScratchRoot();
    // The name every per-text folder starts with.
    static inline const QString scratchPrefix = QStringLiteral("read-aloud-");
    // Removes folders an earlier run left in `root` (a crash skips the clean-up) that no live process holds:
    // each engine holds an `OwnerLock` in its folder, and the root is shared with this user's other processes.
    // Answers how many went; a start runs it (StartCleanups).
    static int removeLeftovers(const QString &root);

    // 0 mutes the following units.
    void setVolume(float volume) { m_volume = volume; }
    float volume() const { return m_volume; }
    // The folder of the current text; empty when none.
    QString scratchFolder() const;

    void prepare(const QStringList &units, std::optional<QString> languageCode) override;
    void play(int from, double speed) override;
    void pause() override;
    void resume(double speed) override;
    void setSpeed(double speed) override;
    void stop() override;

private:
    struct Scratch;
    using Cache = AsyncSingleFlight<int, QString>;

    void startUnit(int index, quint64 generation);
    std::function<QCoro::Task<QString>()> request(int index);
    QCoro::Task<> awaitAndPlay(int index, quint64 generation);
    void startPlayer(const QString &file, quint64 generation);
    QCoro::Task<> openThenPlay(QPointer<AudioPlayer> player, quint64 generation);
    QCoro::Task<> learnDuration(QPointer<AudioPlayer> player, quint64 generation);
    void reportProgress(quint64 generation);
    void unitEnded(quint64 generation);
    void tearDownPlayer();
    void ensureScratch();
    void dropScratch();

    Setup m_setup;
    QStringList m_units;
    std::unique_ptr<AudioPlayer> m_player;
    std::unique_ptr<ClockTimer> m_progressTimer;
    std::optional<double> m_duration;
    bool m_playerPlaying = false;
    // False once paused before the file was open.
    bool m_wantsToPlay = false;
    bool m_askingDuration = false;
    std::unique_ptr<Cache> m_cache;
    std::shared_ptr<Scratch> m_scratch;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    quint64 m_generation = 0;
    int m_index = 0;
    double m_speed = 1.0;
    float m_volume = 1.0f;
    // A pause came while the unit's audio was still being fetched: it waits for resume.
    bool m_holdAudio = false;
};

} // namespace quorvel
