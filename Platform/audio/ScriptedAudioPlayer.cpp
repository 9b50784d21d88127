/*
 * Plays nothing: commands just write public fields the test can read, and a held seek or length
 * request suspends its coroutine until the test emits the matching signal. The factory copies its
 * settings into each new player and remembers it through a guarded pointer, while the caller owns
 * the player.
 */
#include "audio/ScriptedAudioPlayer.h"

#include <QtCore/QCoreApplication>
#include <qcoro/qcorosignal.h>

namespace quorvel {

ScriptedAudioPlayer::ScriptedAudioPlayer(QUrl address, QObject *parent)
    : AudioPlayer(parent)
    , url(std::move(address))
{
}

void ScriptedAudioPlayer::play()
{
    playing = true;
    rate = defaultRate;
}

void ScriptedAudioPlayer::pause()
{
    playing = false;
    rate = 0.0f;
}

QCoro::Task<> ScriptedAudioPlayer::seek(double seconds)
{
    // Recorded before any wait, so a held seek already shows in seeks and currentTime().
    seeks.append(seconds);
    position = seconds;
    if (!holdSeeks)
        co_return;
    ++seeksWaiting;
    // The player may be destroyed while this coroutine is suspended; the counter is touched
    // afterwards only if it still lives.
    QPointer<ScriptedAudioPlayer> self(this);
    co_await qCoro(this, &ScriptedAudioPlayer::seeksReleased);
    if (self)
        --seeksWaiting;
}

QCoro::Task<std::optional<double>> ScriptedAudioPlayer::loadDuration()
{
    if (!holdDuration)
        co_return duration;
    durationWaiting = true;
    QPointer<ScriptedAudioPlayer> self(this);
    co_await qCoro(this, &ScriptedAudioPlayer::durationAnswered);
    if (!self)
        co_return std::nullopt;
    durationWaiting = false;
    co_return duration;
}

void ScriptedAudioPlayer::tick(double seconds)
{
    position = seconds;
    Q_EMIT ticked(seconds);
}

void ScriptedAudioPlayer::end()
{
    playing = false;
    Q_EMIT reachedEnd();
}

void ScriptedAudioPlayer::setStatus(Status value)
{
    currentStatus = value;
    Q_EMIT statusChanged(value);
}

void ScriptedAudioPlayer::releaseSeeks()
{
    Q_EMIT seeksReleased();
    QCoreApplication::processEvents();
}

void ScriptedAudioPlayer::answerDuration(std::optional<double> seconds)
{
    // Stored before the signal, because the resumed loadDuration() returns this field.
    duration = seconds;
    Q_EMIT durationAnswered();
    QCoreApplication::processEvents();
}

std::unique_ptr<AudioPlayer> ScriptedAudioPlayerFactory::create(const QUrl &url)
{
    auto player = std::make_unique<ScriptedAudioPlayer>(url);
    player->duration = duration;
    player->holdDuration = holdDuration;
    player->holdSeeks = holdSeeks;
    if (!failWith.isEmpty()) {
        // Written directly rather than through setStatus(), so no statusChanged is emitted for the
        // initial failure.
        player->currentStatus = AudioPlayer::Status::failed;
        player->failure = failWith;
    }
    players.append(player.get());
    return player;
}

ScriptedAudioPlayer *ScriptedAudioPlayerFactory::last() const
{
    // Dead players stay in the list as null entries: with three created and the third destroyed,
    // the second is returned.
    for (auto it = players.crbegin(); it != players.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

} // namespace quorvel
