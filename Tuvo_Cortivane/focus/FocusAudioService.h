#pragma once

#include "FocusMusicMode.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class AudioPlayer;
class AudioPlayerFactory;

// Plays one focus loop at a time, endlessly. A new loop is started before the old one stops, and the old one
// stays audible until the new one has opened: a loop that cannot start leaves the one that played.
class FocusAudioService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentModeName READ currentModeName NOTIFY currentModeChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(float volume READ volume WRITE setVolume NOTIFY volumeChanged)

public:
    // The file of a loop by its resource name; nothing when it is not installed.
    using LoopLocator = std::function<std::optional<QString>(const QString &resourceName)>;

    FocusAudioService(AudioPlayerFactory &players, LoopLocator locateLoop, QObject *parent = nullptr);
    ~FocusAudioService() override;

    // Over GStreamer and the installed loops.
    static FocusAudioService &shared();
    static FocusAudioService *create(QQmlEngine *, QJSEngine *);
    // "<data location>/quorvel/sounds/<name>.wav", or beside the program in "../share/quorvel/sounds".
    static std::optional<QString> locateInstalledLoop(const QString &resourceName);

    FocusMusicMode currentMode() const { return m_mode; }
    QString currentModeName() const { return focusMusicModeRawValue(m_mode); }
    bool isPlaying() const { return m_playing; }
    float volume() const { return m_volume; }
    // Clamped to 0…1; applies to the loop at once and to every later one.
    void setVolume(float volume);

    // Switches to a loop from its beginning; `off` stops. The loop already playing goes on untouched.
    void play(FocusMusicMode mode);
    void stop();
    // Only a playing loop pauses; it keeps its place.
    void pause();
    // Continues the paused loop, or starts it again from its file when its player is gone.
    void resume();

Q_SIGNALS:
    void currentModeChanged();
    void isPlayingChanged();
    void volumeChanged();

private:
    struct Loop
    {
        std::unique_ptr<AudioPlayer> player;
        FocusMusicMode mode = FocusMusicMode::off;
        QString resourceName;
    };

    void watch(AudioPlayer *player);
    void playerFailed(AudioPlayer *player);
    static void discard(Loop &loop);
    void setMode(FocusMusicMode mode);
    void setPlaying(bool playing);

    AudioPlayerFactory &m_players;
    LoopLocator m_locateLoop;
    Loop m_loop;
    // The loop that played before a switch, audible until the new one has opened.
    Loop m_outgoing;
    FocusMusicMode m_mode = FocusMusicMode::off;
    bool m_playing = false;
    float m_volume = 0.7f;
};

} // namespace quorvel
