/*
 * Speaks a list of text units in order, each from an MP3 file made out of the speech service's
 * reply. play() and resume() lead to startUnit, which awaits the unit's file and asks for the next
 * ones ahead through m_cache, keyed by unit index; startPlayer and openThenPlay then sound it, and
 * unitEnded moves on to the next. m_generation rises whenever playback is started anew or stopped,
 * so callbacks and coroutines carrying an older number do nothing. m_alive tells suspended
 * coroutines that the engine itself is gone.
 */
#include "NaturalSpeechEngine.h"

#include "ai/OpenAISpeechService.h"
#include "audio/AudioPlayer.h"
#include "audio/GStreamerAudioPlayer.h"
#include "support/AsyncSingleFlight.h"
#include "support/CancellationError.h"
#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/FileWriteError.h"
#include "support/Logger.h"
#include "support/OwnerLock.h"
#include "support/QuorvelError.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {


const Logger &naturalEngineLog()
{
    static const Logger log(QStringLiteral("ReadAloud"));
    return log;
}

} // namespace

// One text's folder, private to the user. `alive` goes false when the text is dropped, so a request still
// under way does not make the folder again.
struct NaturalSpeechEngine::Scratch
{
    QString path;
    bool alive = true;
    // Held while the folder is in use: the scratch root is shared with this user's other processes.
    OwnerLock held;

    // May be called again and again: it makes the folder only when missing and takes the lock only
    // when not yet held. request() calls it once more before writing, which gives an earlier
    // failure a second chance.
    bool make()
    {
        if (!alive)
            return false;
        // mkdir makes a single level, so the scratch root has to exist already. The permissions
        // are given at creation, which leaves no moment when others could read the folder.
        if (!QDir(path).exists() && !QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        if (!held.isHeld())
            held = OwnerLock::forFolder(path);
        return held.isHeld();
    }
};

NaturalSpeechEngine::NaturalSpeechEngine(Setup setup)
    : m_setup(std::move(setup))
    , m_cache(std::make_unique<Cache>())
{
}

// The flag falls first: coroutines still waiting hold their own reference to it and check it
// before they touch a member.
NaturalSpeechEngine::~NaturalSpeechEngine()
{
    *m_alive = false;
    tearDownPlayer();
    if (m_cache)
        m_cache->cancelAll();
    dropScratch();
}

NaturalSpeechEngine::Setup NaturalSpeechEngine::appSetup(std::function<QString()> voiceProvider)
{
    // Setup holds just a pointer to the factory, so it is static to outlive the engines that use
    // it.
    static GStreamerAudioPlayerFactory players;
    Setup setup;
    setup.synthesize = [](QString text, QString voice) -> QCoro::Task<QByteArray> {
        return OpenAISpeechService::shared().synthesize(std::move(text), std::move(voice),
                                                        OpenAISpeechService::readingInstructions());
    };
    setup.players = &players;
    setup.clock = &Clock::system();
    setup.voiceProvider = std::move(voiceProvider);
    setup.scratchRoot = appScratchRoot();
    return setup;
}

QString NaturalSpeechEngine::appScratchRoot()
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return root.isEmpty() ? QDir::tempPath() : root;
}

int NaturalSpeechEngine::removeLeftovers(const QString &root)
{
    // Goes by the lock that Scratch::make takes: a folder in use by another process is held and
    // stays.
    const int removed = OwnerLock::removeUnheldFolders(root, {scratchPrefix});
    if (removed > 0)
        naturalEngineLog().info(u"🧹", QStringLiteral("removed %1 leftover speech folders").arg(removed));
    return removed;
}

QString NaturalSpeechEngine::scratchFolder() const
{
    return m_scratch ? m_scratch->path : QString();
}

// stop() comes first, so the old text's requests and folder are gone before the new units arrive.
// The cache is replaced because its keys are bare indexes: the old text's unit 0 would otherwise
// answer for the new one's.
void NaturalSpeechEngine::prepare(const QStringList &units, std::optional<QString>)
{
    stop();
    m_units = units;
    m_cache = std::make_unique<Cache>();
    ensureScratch();
}

void NaturalSpeechEngine::ensureScratch()
{
    if (m_scratch)
        return;
    m_scratch = std::make_shared<Scratch>();
    m_scratch->path = QDir(m_setup.scratchRoot)
                          .filePath(scratchPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // A failure here shows as the failure of the first unit written.
    m_scratch->make();
}

void NaturalSpeechEngine::dropScratch()
{
    if (!m_scratch)
        return;
    // Set before the folder is removed. Request lambdas share this object, so it can outlive the
    // reset below, and a reply that comes in later finds the flag down and writes nothing.
    m_scratch->alive = false;
    QDir(m_scratch->path).removeRecursively();
    m_scratch.reset();
}

void NaturalSpeechEngine::play(int from, double speed)
{
    // An index out of range is ignored and leaves whatever is playing untouched.
    if (from < 0 || from >= m_units.size())
        return;
    ++m_generation;
    m_speed = speed;
    m_holdAudio = false;
    tearDownPlayer();
    startUnit(from, m_generation);
}

// Covers three moments. A sounding player is paused; one still opening its file is kept from
// starting by m_wantsToPlay, which openThenPlay checks; and while the unit is still being fetched
// there is no player, so m_holdAudio stops awaitAndPlay before it makes one.
void NaturalSpeechEngine::pause()
{
    if (m_player) {
        m_player->pause();
        m_playerPlaying = false;
        m_wantsToPlay = false;
    } else if (m_index >= 0 && m_index < m_units.size()) {
        m_holdAudio = true;
    }
}

void NaturalSpeechEngine::resume(double speed)
{
    m_speed = speed;
    m_holdAudio = false;
    if (m_player) {
        m_wantsToPlay = true;
        m_player->setDefaultRate(float(speed));
        m_player->play();
        m_playerPlaying = true;
        return;
    }
    if (m_index < 0 || m_index >= m_units.size())
        return;
    // An awaitAndPlay still waiting for this unit turns stale here; otherwise both it and the new
    // one could start a player.
    ++m_generation;
    tearDownPlayer();
    startUnit(m_index, m_generation);
}

// The default rate is what the next play() uses. The current rate is changed only while sound is
// running.
void NaturalSpeechEngine::setSpeed(double speed)
{
    m_speed = speed;
    if (m_player)
        m_player->setDefaultRate(float(speed));
    if (m_player && m_playerPlaying)
        m_player->setRate(float(speed));
}

// m_units and m_index stay, so a later resume() starts the same unit again, in a new scratch
// folder.
void NaturalSpeechEngine::stop()
{
    ++m_generation;
    m_holdAudio = false;
    tearDownPlayer();
    if (m_cache)
        m_cache->cancelAll();
    dropScratch();
}

void NaturalSpeechEngine::startUnit(int index, quint64 generation)
{
    m_index = index;
    // Has to come before request(), which captures the current m_scratch.
    ensureScratch();
    if (onUnitChange)
        onUnitChange(index);
    if (onBuffering)
        onBuffering(true);
    // QCoro tasks run at once up to their first suspension, so the current unit is asked for
    // before those ahead. Dropping the task object does not stop the coroutine.
    [[maybe_unused]] auto detached = awaitAndPlay(index, generation);
    // Fetches up to two units ahead so that playback need not wait between them. With 5 units,
    // index 0 asks for 1 and 2, and index 3 asks only for 4.
    for (int ahead = index + 1; ahead <= index + 2 && ahead < m_units.size(); ++ahead)
        m_cache->start(ahead, request(ahead));
}

std::function<QCoro::Task<QString>()> NaturalSpeechEngine::request(int index)
{
    // Everything the request needs is taken now: a later voice change or text does not reach it.
    auto synthesize = m_setup.synthesize;
    const QString text = m_units.value(index);
    const QString voice = m_setup.voiceProvider ? m_setup.voiceProvider() : OpenAISpeechService::defaultVoiceID;
    std::shared_ptr<Scratch> scratch = m_scratch;
    return [synthesize, text, voice, scratch, index]() -> QCoro::Task<QString> {
        const QByteArray audio = co_await synthesize(text, voice);
        // The text may have been dropped while the service was working. That counts as a
        // cancellation, which awaitAndPlay passes over without reporting a failure.
        if (!scratch || !scratch->alive)
            throw CancellationError();
        if (!scratch->make())
            throw FileWriteError();
        const QString file = QDir(scratch->path).filePath(QStringLiteral("unit-%1.mp3").arg(index));
        QFile out(file);
        // A short write, as on a full disk, is a failure too, so a cut-off file is not returned
        // for playing.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(audio) != audio.size())
            throw FileWriteError();
        co_return file;
    };
}

QCoro::Task<> NaturalSpeechEngine::awaitAndPlay(int index, quint64 generation)
{
    // A copy of the shared pointer, because `this` may be gone after the await. That is also why
    // the checks below test *alive before m_generation, which is a member.
    std::shared_ptr<bool> alive = m_alive;
    QString file;
    std::exception_ptr failure;
    try {
        file = co_await m_cache->run(index, request(index));
    } catch (const CancellationError &) {
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!*alive || m_generation != generation)
            co_return;
        if (onBuffering)
            onBuffering(false);
        if (onFailure)
            onFailure(failureDescription(failure));
        co_return;
    }
    if (!*alive || m_generation != generation)
        co_return;
    if (onBuffering)
        onBuffering(false);
    if (m_holdAudio)
        co_return; // resume starts the unit again from the kept file
    startPlayer(file, generation);
}

void NaturalSpeechEngine::startPlayer(const QString &file, quint64 generation)
{
    if (!m_setup.players)
        return;
    m_player = m_setup.players->create(QUrl::fromLocalFile(file));
    m_duration.reset();
    m_wantsToPlay = true;
    m_player->setMuted(m_volume <= 0.0f);
    // The player is the connection's context as well, so the lambdas cannot run after it has been
    // deleted.
    QObject::connect(m_player.get(), &AudioPlayer::reachedEnd, m_player.get(),
                     [this, generation] { unitEnded(generation); });
    const auto playerFailed = [this, generation] {
        if (generation != m_generation)
            return;
        tearDownPlayer();
        if (onFailure)
            onFailure(QStringLiteral("The voice's audio could not be played."));
    };
    QObject::connect(m_player.get(), &AudioPlayer::statusChanged, m_player.get(),
                     [playerFailed](AudioPlayer::Status status) {
                         if (status == AudioPlayer::Status::failed)
                             playerFailed();
                     });
    // A player that could not be made (GStreamer or its elements missing) failed before anything listened.
    if (m_player->status() == AudioPlayer::Status::failed) {
        playerFailed();
        return;
    }
    [[maybe_unused]] auto detached = openThenPlay(QPointer<AudioPlayer>(m_player.get()), generation);
}

// The speed is applied from the first sample only once the file is open, so the length comes first.
QCoro::Task<> NaturalSpeechEngine::openThenPlay(QPointer<AudioPlayer> player, quint64 generation)
{
    std::shared_ptr<bool> alive = m_alive;
    const std::optional<double> duration = co_await player->loadDuration();
    // While the file was opening, the engine may have been destroyed, the player deleted or
    // replaced, or the run ended. The order matters: *alive guards the members read after it.
    if (!*alive || !player || player != m_player.get() || generation != m_generation)
        co_return;
    m_duration = duration;
    if (m_setup.clock)
        m_progressTimer = m_setup.clock->repeating(progressInterval, [this, generation] { reportProgress(generation); });
    // pause() came during the opening. The player is left ready, and resume() finds it and plays.
    if (!m_wantsToPlay)
        co_return;
    m_player->setDefaultRate(float(m_speed));
    m_player->play();
    m_playerPlaying = true;
}

QCoro::Task<> NaturalSpeechEngine::learnDuration(QPointer<AudioPlayer> player, quint64 generation)
{
    std::shared_ptr<bool> alive = m_alive;
    // Progress ticks keep coming while the length is unknown; the flag lets one question run at a
    // time. An empty answer leaves m_duration unset, so a later tick asks again.
    m_askingDuration = true;
    const std::optional<double> duration = co_await player->loadDuration();
    if (!*alive)
        co_return;
    m_askingDuration = false;
    if (player && player == m_player.get() && generation == m_generation)
        m_duration = duration;
}

void NaturalSpeechEngine::reportProgress(quint64 generation)
{
    if (generation != m_generation || !m_player)
        return;
    if (!m_duration) {
        // A bare MP3 stream tells its length only once some of it has been read.
        if (!m_askingDuration)
            [[maybe_unused]] auto detached = learnDuration(QPointer<AudioPlayer>(m_player.get()), generation);
        return;
    }
    const double duration = *m_duration;
    const double position = m_player->currentTime();
    // Written as !(duration > 0) so that NaN is turned away together with zero and negative
    // lengths.
    if (!(duration > 0) || !std::isfinite(duration) || !std::isfinite(position))
        return;
    // 3 s into a unit of 12 s reports 0.25. A position slightly past the end, such as 12.1 s, is
    // held at 1.0.
    if (onUnitProgress)
        onUnitProgress(std::clamp(position / duration, 0.0, 1.0));
}

void NaturalSpeechEngine::unitEnded(quint64 generation)
{
    if (generation != m_generation)
        return;
    m_playerPlaying = false;
    if (m_progressTimer)
        m_progressTimer->stop();
    if (onUnitProgress)
        onUnitProgress(1.0);
    // Checked a second time because the progress callback may have called stop() or play(), which
    // raise the generation.
    if (generation != m_generation)
        return;
    if (m_index + 1 < m_units.size()) {
        // The player that sent this signal goes later: this runs inside its emit.
        if (m_player)
            m_player.release()->deleteLater();
        // The player is already released, so this just clears the timer, the length and the flags.
        // The generation stays the same, as the next unit belongs to the same run.
        tearDownPlayer();
        startUnit(m_index + 1, generation);
    } else if (onFinish) {
        onFinish();
    }
}

// Safe to call with no player. Signals are cut first, so pausing cannot call back into the engine,
// and deletion is deferred because this may run inside one of the player's own signals, as when it
// reports a failure.
void NaturalSpeechEngine::tearDownPlayer()
{
    m_progressTimer.reset();
    m_askingDuration = false;
    m_duration.reset();
    m_playerPlaying = false;
    if (!m_player)
        return;
    QObject::disconnect(m_player.get(), nullptr, nullptr, nullptr);
    m_player->pause();
    m_player.release()->deleteLater();
}

} // namespace quorvel
