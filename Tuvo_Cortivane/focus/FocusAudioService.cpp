/*
 * Plays one looping sound per focus mode and keeps mode, playing state and volume for QML.
 * Starting a mode finds its file, builds a player and makes it the current loop; the former loop
 * may live on as the outgoing one until the new player reports that it is ready. If the new one
 * fails instead, the outgoing loop takes its place again. Pausing keeps the current player and
 * mode so that resume can continue, while stop drops both loops and turns the mode off.
 */
#include "FocusAudioService.h"

#include "audio/GStreamerAudioPlayer.h"
#include "support/Logger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtQml/QJSEngine>

#include <algorithm>

namespace quorvel {

namespace {

const Logger &audioLog()
{
    static const Logger log(QStringLiteral("FocusAudio"));
    return log;
}

} // namespace

FocusAudioService::FocusAudioService(AudioPlayerFactory &players, LoopLocator locateLoop, QObject *parent)
    : QObject(parent)
    , m_players(players)
    , m_locateLoop(std::move(locateLoop))
{
}

FocusAudioService::~FocusAudioService()
{
    discard(m_outgoing);
    discard(m_loop);
}

FocusAudioService &FocusAudioService::shared()
{
    static GStreamerAudioPlayerFactory players;
    static FocusAudioService *instance = new FocusAudioService(players, &FocusAudioService::locateInstalledLoop);
    return *instance;
}

FocusAudioService *FocusAudioService::create(QQmlEngine *, QJSEngine *)
{
    FocusAudioService *instance = &shared();
    // QML must not own the shared instance, or the engine could delete an object that C++ callers
    // still reach through shared().
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

std::optional<QString> FocusAudioService::locateInstalledLoop(const QString &resourceName)
{
    // A resource named rain is looked up as quorvel/sounds/rain.wav under the data locations, then
    // under ../share next to the program's directory.
    const QString relative = QStringLiteral("quorvel/sounds/") + resourceName + QStringLiteral(".wav");
    const QString installed = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
    if (!installed.isEmpty())
        return installed;
    // The build tree and a prefix that is not among the data locations keep the loops beside the program.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/") + relative);
    if (QFileInfo(beside).isFile())
        return QDir::cleanPath(beside);
    return std::nullopt;
}

void FocusAudioService::setVolume(float volume)
{
    // A request of 1.4 becomes 1; asking for it again changes nothing and sends no signal.
    const float clamped = std::clamp(volume, 0.0f, 1.0f);
    if (clamped == m_volume)
        return;
    m_volume = clamped;
    // Both loops can be audible during a switch, so both follow the volume.
    for (Loop *loop : {&m_loop, &m_outgoing}) {
        if (loop->player)
            loop->player->setVolume(m_volume);
    }
    Q_EMIT volumeChanged();
}

void FocusAudioService::play(FocusMusicMode mode)
{
    if (mode == FocusMusicMode::off) {
        stop();
        return;
    }
    // A paused loop does not count here: calling play with its mode builds a new player and starts
    // over, unlike resume.
    if (mode == m_mode && m_playing)
        return;
    // Off has returned above; the dereference relies on every other mode having a resource name.
    const QString name = *focusMusicModeResourceName(mode);
    const std::optional<QString> file = m_locateLoop ? m_locateLoop(name) : std::nullopt;
    // Leaves before any state changes, so whatever was playing goes on with its mode intact.
    if (!file) {
        audioLog().warning(QString(), QStringLiteral("missing WAV file: ") + name);
        return;
    }
    std::unique_ptr<AudioPlayer> player = m_players.create(QUrl::fromLocalFile(*file));
    if (!player || player->status() == AudioPlayer::Status::failed) {
        const QString why = player ? player->failureText() : QStringLiteral("no player could be built");
        audioLog().warning(QString(), QStringLiteral("play failed for %1: %2").arg(name, why));
        return;
    }
    player->setLooping(true);
    player->setVolume(m_volume);
    player->play();
    watch(player.get());

    // The previous loop stops only now; while the new one is still opening it stays audible.
    discard(m_outgoing);
    // Status is read directly because a player that is ready by now may send no further change. At
    // most one loop is outgoing: switching from A to B and, while B still opens, on to C drops A
    // and makes B the outgoing one.
    if (m_playing && player->status() != AudioPlayer::Status::readyToPlay)
        m_outgoing = std::move(m_loop);
    else
        discard(m_loop);
    m_loop = Loop{std::move(player), mode, name};
    setMode(mode);
    setPlaying(true);
}

void FocusAudioService::watch(AudioPlayer *player)
{
    connect(player, &AudioPlayer::statusChanged, this, [this, player](AudioPlayer::Status status) {
        // Ignores a player that has become the outgoing loop, whose late status must not end or
        // replace the current one.
        if (player != m_loop.player.get())
            return;
        if (status == AudioPlayer::Status::readyToPlay)
            discard(m_outgoing);
        else if (status == AudioPlayer::Status::failed)
            playerFailed(player);
    });
}

// Handles the current loop failing after it was started. If A was playing and B fails, A becomes
// current again, the mode returns to A and the playing state stays true. With no outgoing loop the
// mode is kept and just the playing state falls. The log line comes first, since discarding clears
// the name it needs.
void FocusAudioService::playerFailed(AudioPlayer *player)
{
    // The player reports a file it cannot open after play() returned: the same failure as one refused at once.
    audioLog().warning(QString(), QStringLiteral("play failed for %1: %2").arg(m_loop.resourceName, player->failureText()));
    discard(m_loop);
    if (m_outgoing.player) {
        m_loop = std::move(m_outgoing);
        m_outgoing = Loop{};
        setMode(m_loop.mode);
        return;
    }
    // Waiting for a rebuild: the next resume tries the file again.
    setPlaying(false);
}

void FocusAudioService::stop()
{
    discard(m_outgoing);
    discard(m_loop);
    setPlaying(false);
    setMode(FocusMusicMode::off);
}

void FocusAudioService::pause()
{
    if (!m_playing)
        return;
    // An outgoing loop would go on sounding through the pause, so it is dropped and resume
    // continues with the current one.
    discard(m_outgoing);
    if (m_loop.player)
        m_loop.player->pause();
    setPlaying(false);
}

void FocusAudioService::resume()
{
    if (m_mode == FocusMusicMode::off || m_playing)
        return;
    // A player that has not failed is continued as it is; otherwise the file is looked up and
    // opened anew. That call to play gets past its same-mode check because m_playing is false
    // here.
    if (m_loop.player && m_loop.player->status() != AudioPlayer::Status::failed) {
        m_loop.player->play();
        setPlaying(true);
        return;
    }
    discard(m_loop);
    play(m_mode);
}

// Lets go of a player in a fixed order: disconnecting keeps late status changes from reaching this
// service, and pausing silences it now, as the deletion waits for the event loop. The slot is left
// empty for reuse, and an empty one is accepted.
void FocusAudioService::discard(Loop &loop)
{
    if (!loop.player)
        return;
    AudioPlayer *player = loop.player.release();
    player->disconnect();
    player->pause();
    // It may be the sender of the signal being handled.
    player->deleteLater();
    loop = Loop{};
}

void FocusAudioService::setMode(FocusMusicMode mode)
{
    if (mode == m_mode)
        return;
    // Stored before the signal, so a handler that reads the mode sees the new one.
    m_mode = mode;
    Q_EMIT currentModeChanged();
}

void FocusAudioService::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT isPlayingChanged();
}

} // namespace quorvel
