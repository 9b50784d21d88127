/*
 * Plays one note recording at a time and keeps the observable state of its player: source,
 * position, length and flags. Calls from outside mostly record what is wanted; a coroutine
 * resolves the address, builds a platform player, seeks and then acts on the latest wish. Each
 * load gets a fresh generation id, and code resuming after a wait or a player signal compares its
 * own id with the current one, so leftovers of an earlier source change nothing. Since addresses
 * go stale, the same load path also replaces the player of a source that is already open.
 */
#include "notes/MacNotePlayer.h"

#include "audio/AudioPlayer.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>

namespace quorvel {

MacNotePlayer::MacNotePlayer(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_generation(QUuid::createUuid())
{
    Q_ASSERT(m_collaborators.clock && m_collaborators.players && m_collaborators.resolveURL);
    // An injected source of account changes replaces the shared service, which is then not touched
    // here at all.
    if (m_collaborators.accountChanges)
        connect(m_collaborators.accountChanges, &AccountChangeSource::changed, this, &MacNotePlayer::handleAccountChange);
    else
        connect(&SupabaseService::shared(), &SupabaseService::currentUserIdChanged, this,
                &MacNotePlayer::handleAccountChange);
}

MacNotePlayer::~MacNotePlayer()
{
    // Continuations still suspended find the model gone through their QPointer.
    teardownPlayer();
}

bool MacNotePlayer::launchedForClickProbe()
{
    // The instance is tested first because arguments() needs an existing application object.
    return QCoreApplication::instance()
        && QCoreApplication::arguments().contains(QStringLiteral("--probe-note-page-clicks"));
}

// Does not pause by itself, but a load that finishes while this is false leaves its player paused.
void MacNotePlayer::setPresented(bool value)
{
    if (m_isPresented == value)
        return;
    m_isPresented = value;
    Q_EMIT isPresentedChanged();
}

void MacNotePlayer::setSource(const Source &source, std::optional<double> at)
{
    setPresented(true);
    // Choosing the open source again keeps its player and just moves and resumes it. A different
    // one must go through unload() before the new values are set, as unload() clears source,
    // position and the wish to play.
    if (m_source == source) {
        if (at)
            seek(*at);
        play();
        return;
    }
    unload();
    setSourceValue(source);
    setDuration(source.knownDuration.value_or(0));
    // A missing, negative or NaN start becomes 0, since a NaN fails the comparison too.
    setElapsed(at && *at >= 0 ? *at : 0);
    m_pendingSeek = m_elapsed;
    m_wantsPlayback = true;
    load();
}

void MacNotePlayer::play()
{
    m_wantsPlayback = true;
    // The wish is already recorded, and the running load acts on it in its last step; a pause() in
    // the meantime takes it back.
    if (m_isLoading)
        return;
    // At or within endMargin of the end there is nothing left to hear, so playing starts over. An
    // unknown length is 0 and skips this.
    if (m_duration > 0 && m_elapsed >= m_duration - endMargin)
        seek(0);
    if (m_player && !m_failed && !addressIsStale()) {
        m_player->play();
        setPlaying(true);
        return;
    }
    load();
}

void MacNotePlayer::pause()
{
    m_wantsPlayback = false;
    if (m_player)
        m_player->pause();
    setPlaying(false);
}

void MacNotePlayer::seek(double seconds)
{
    if (m_duration > 0)
        seconds = std::min(seconds, m_duration);
    // Written as a negated comparison so that NaN is caught along with negative values.
    if (!(seconds >= 0))
        seconds = 0;
    setElapsed(seconds);
    // Without a ready player the position has to be remembered, and performLoad picks it up; a
    // later call overwrites an earlier one, so the last position counts.
    if (m_isLoading || !m_player || m_failed)
        m_pendingSeek = seconds;
    if (m_player)
        fireAndForget(m_player->seek(seconds), QStringLiteral("MacNotePlayer seek"));
    if (addressIsStale())
        load();
}

void MacNotePlayer::cycleRate()
{
    const auto *step = std::find(rateSteps.begin(), rateSteps.end(), m_rate);
    // The modulo wraps from the last step to the first. A rate not in the list has no next step
    // and goes to 1.25.
    const float next = step == rateSteps.end() ? 1.25f : rateSteps[std::size_t(step - rateSteps.begin() + 1) % rateSteps.size()];
    if (m_rate != next) {
        m_rate = next;
        Q_EMIT rateChanged();
    }
    // unload() leaves m_rate alone and performLoad gives it to each new player, so the choice
    // carries over to the next note.
    if (m_player) {
        m_player->setDefaultRate(m_rate);
        if (m_isPlaying)
            m_player->setRate(m_rate);
    }
}

void MacNotePlayer::unload()
{
    // Renewing the id makes a suspended load stale. Such a load can no longer clear m_loadTask
    // through finishLoad, so the marker is reset here; otherwise the next load() would return at
    // once.
    m_generation = QUuid::createUuid();
    m_loadTask.reset();
    m_refreshTimer.reset();
    m_resolvedAt.reset();
    m_pendingSeek.reset();
    m_wantsPlayback = false;
    teardownPlayer();
    setSourceValue(std::nullopt);
    setPlaying(false);
    setLoading(false);
    setFailed(false);
    setElapsed(0);
    setDuration(0);
}

void MacNotePlayer::teardownPlayer()
{
    if (!m_player)
        return;
    // Disconnected before pausing, so nothing the old player emits while it is stopped reaches
    // this object.
    m_player->disconnect(this);
    m_player->pause();
    m_player.reset();
}

// Without a resolved address nothing is stale. The limit itself already counts as stale, and
// widening to qint64 before multiplying keeps the milliseconds from overflowing.
bool MacNotePlayer::addressIsStale() const
{
    return m_resolvedAt && m_resolvedAt->msecsTo(m_collaborators.clock->now()) >= qint64(refreshAfterSeconds) * 1000;
}

void MacNotePlayer::load()
{
    // One load at a time: a second request during a load is dropped, since the running one reads
    // the pending seek and the play wish as it goes.
    if (m_loadTask || !m_source)
        return;
    setLoading(true);
    setFailed(false);
    m_generation = QUuid::createUuid();
    const QUuid generation = m_generation;
    // Set before the coroutine starts, because it runs at once up to its first wait and could
    // already finish; setting the marker afterwards would leave it standing and block later loads.
    m_loadTask = generation;
    fireAndForget(performLoad(this, *m_source, generation), QStringLiteral("MacNotePlayer load"));
}

// The arguments are taken by value so they outlive the waits. After each wait `self` is tested
// before any member is used, then the generation before `player` is used, because unload() may
// have released that player.
QCoro::Task<> MacNotePlayer::performLoad(QPointer<MacNotePlayer> self, Source source, QUuid generation)
{
    // 1. The playable address.
    QUrl url;
    bool resolved = true;
    try {
        QCoro::Task<QUrl> resolving = m_collaborators.resolveURL(source.path);
        url = co_await std::move(resolving);
    } catch (...) {
        // Only a flag is set, as this object may be gone by now; the failure is handled after the
        // check of `self`.
        resolved = false;
    }
    if (!self)
        co_return;
    if (!resolved) {
        if (isCurrent(generation) && m_source == source)
            fail();
        finishLoad(generation);
        co_return;
    }
    if (!isCurrent(generation) || m_source != source) {
        finishLoad(generation);
        co_return;
    }

    // 2. A new platform player, resuming where the old one stood.
    double resume = m_elapsed;
    // An explicitly requested position beats the old player's: with 30 pending and the old player
    // at 12, the new one starts at 30. The old player kept running while the address was resolved,
    // so its own time is preferred to m_elapsed.
    if (m_pendingSeek)
        resume = *m_pendingSeek;
    else if (m_player && std::isfinite(m_player->currentTime()))
        resume = m_player->currentTime();
    teardownPlayer();
    m_player = m_collaborators.players->create(url);
    AudioPlayer *player = m_player.get();
    player->setDefaultRate(m_rate);
    if (m_collaborators.mutePlayers)
        player->setMuted(true);
    m_resolvedAt = m_collaborators.clock->now();
    connect(player, &AudioPlayer::ticked, this, [this, generation](double seconds) { handleTick(seconds, generation); });
    connect(player, &AudioPlayer::reachedEnd, this, [this, generation] { handleEnd(generation); });
    connect(player, &AudioPlayer::statusChanged, this, [this, player, generation](AudioPlayer::Status status) {
        if (status == AudioPlayer::Status::failed)
            handleFailedStatus(player, generation);
    });
    // The player may have failed before the signal was connected, and that change would go
    // unnoticed.
    if (player->status() == AudioPlayer::Status::failed)
        handleFailedStatus(player, generation);

    // 3. The length, when the address tells a usable one.
    QCoro::Task<std::optional<double>> measuring = player->loadDuration();
    const std::optional<double> length = co_await std::move(measuring);
    if (!self)
        co_return;
    // An unusable length leaves the known duration from the source in place.
    if (length && std::isfinite(*length) && *length > 0 && isCurrent(generation))
        setDuration(*length);
    if (!isCurrent(generation) || m_source != source) {
        finishLoad(generation);
        co_return;
    }
    if (player->status() == AudioPlayer::Status::failed) {
        fail();
        finishLoad(generation);
        co_return;
    }

    // 4. Exact seeks; the last position asked for while loading wins.
    std::optional<double> target = m_pendingSeek ? m_pendingSeek : std::optional<double>(resume);
    // m_isLoading makes seek() store its position, so requests made during the wait show up here.
    // If 40 and then 55 are asked for while seeking to 10, the next pass goes straight to 55.
    while (target) {
        m_pendingSeek.reset();
        setElapsed(*target);
        QCoro::Task<> seeking = player->seek(*target);
        co_await std::move(seeking);
        if (!self)
            co_return;
        if (!isCurrent(generation)) {
            finishLoad(generation);
            co_return;
        }
        target = std::exchange(m_pendingSeek, std::nullopt);
    }
    if (m_failed || player->status() == AudioPlayer::Status::failed) {
        fail();
        finishLoad(generation);
        co_return;
    }

    // 5. Play only while wanted and shown; refresh the address before it expires.
    if (m_wantsPlayback && m_isPresented) {
        player->play();
        setPlaying(true);
    } else {
        player->pause();
        setPlaying(false);
    }
    m_refreshTimer = m_collaborators.clock->singleShot(std::chrono::seconds(refreshAfterSeconds),
                                                       [guard = QPointer<MacNotePlayer>(this)] {
                                                           if (guard)
                                                               guard->handleRefreshTimer();
                                                       });
    finishLoad(generation);
}

void MacNotePlayer::finishLoad(const QUuid &generation)
{
    // A superseded load must not clear the marker and loading flag that belong to its successor.
    if (!isCurrent(generation))
        return;
    m_loadTask.reset();
    setLoading(false);
}

// Source and play wish are kept, and the next play() sees m_failed and loads again instead of
// using this player.
void MacNotePlayer::fail()
{
    if (m_player)
        m_player->pause();
    setLoading(false);
    setPlaying(false);
    setFailed(true);
}

void MacNotePlayer::handleTick(double seconds, const QUuid &generation)
{
    // Ticks during a load are ignored so they do not overwrite the position being sought.
    if (isCurrent(generation) && !m_isLoading && std::isfinite(seconds))
        setElapsed(seconds);
}

void MacNotePlayer::handleEnd(const QUuid &generation)
{
    if (!isCurrent(generation))
        return;
    m_wantsPlayback = false;
    setPlaying(false);
    // Placing the position at the full length lets the next play() see the end and rewind.
    setElapsed(m_duration);
}

void MacNotePlayer::handleFailedStatus(const AudioPlayer *player, const QUuid &generation)
{
    if (isCurrent(generation) && m_player.get() == player)
        fail();
}

void MacNotePlayer::handleRefreshTimer()
{
    // A paused note is not reloaded in the background; play() or seek() notices the stale address
    // when it is next used.
    if (m_wantsPlayback)
        load();
}

void MacNotePlayer::handleAccountChange()
{
    unload();
    setPresented(false);
}

// Like the setters below, stores the value before emitting, so a handler reads the new one, and
// stays silent when nothing changed.
void MacNotePlayer::setSourceValue(std::optional<Source> value)
{
    if (m_source == value)
        return;
    m_source = std::move(value);
    Q_EMIT sourceChanged();
}

void MacNotePlayer::setPlaying(bool value)
{
    if (m_isPlaying == value)
        return;
    m_isPlaying = value;
    Q_EMIT isPlayingChanged();
}

void MacNotePlayer::setLoading(bool value)
{
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    Q_EMIT isLoadingChanged();
}

void MacNotePlayer::setFailed(bool value)
{
    if (m_failed == value)
        return;
    m_failed = value;
    Q_EMIT failedChanged();
}

void MacNotePlayer::setElapsed(double value)
{
    if (m_elapsed == value)
        return;
    m_elapsed = value;
    Q_EMIT elapsedChanged();
}

void MacNotePlayer::setDuration(double value)
{
    if (m_duration == value)
        return;
    m_duration = value;
    Q_EMIT durationChanged();
}

} // namespace quorvel
