/*
 * Judges system audio by running a real capture and waiting for recorded time to appear. request()
 * creates the folder and the engine and starts run(), which polls; finish() tears both down,
 * stores a success and publishes the state. A generation number ties them together: each start and
 * each discard raises it, so a run left over from an earlier probe stops without changing the
 * state.
 */
#include "SystemAudioProbe.h"

#include "MeetingCaptureEngine.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace quorvel {

SystemAudioProbe::SystemAudioProbe(Services services, std::optional<QString> demoState, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    if (demoState == QStringLiteral("asking") || demoState == QStringLiteral("granted") || demoState == QStringLiteral("notYet")) {
        m_state = *demoState == QStringLiteral("asking") ? State::asking
            : *demoState == QStringLiteral("granted")    ? State::granted
                                                         : State::notYet;
        m_frozen = true;
        return;
    }
    // Only a stored true counts as granted. A failed probe stores nothing, so it leaves no trace
    // for the next start.
    m_state = m_services.preferences.boolValue(capturedOnceKey) == true ? State::granted : State::unknown;
}

SystemAudioProbe::~SystemAudioProbe()
{
    discardEngine();
}

void SystemAudioProbe::request()
{
    if (m_frozen || m_state == State::asking)
        return;
    if (m_services.captureBusy && m_services.captureBusy())
        return;
    m_folder = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tuvo-system-audio-XXXXXX"));
    // A folder that could not be created and a missing engine factory end alike, in notYet, from
    // which request() may be tried again.
    if (!m_folder->isValid() || !m_services.makeEngine) {
        m_folder.reset();
        setState(State::notYet);
        return;
    }
    m_engine = m_services.makeEngine(m_folder->path());
    // Engine and state are set before run() is called, because a QCoro task starts at once and
    // uses the engine in its first step.
    setState(State::asking);
    fireAndForget(run(QPointer(this), ++m_generation, m_folder), QStringLiteral("system audio probe"));
}

QCoro::Task<> SystemAudioProbe::run(QPointer<SystemAudioProbe> self, quint64 generation, std::shared_ptr<QTemporaryDir> folder)
{
    // Checked after each wait, since the probe may have been destroyed, ended or restarted
    // meanwhile. For example, the first run holds 1, its end raises the number to 2 and a new
    // request to 3, so the first run stops.
    const auto current = [&] { return self && self->m_generation == generation && self->m_engine; };
    try {
        co_await self->m_engine->start();
    } catch (const std::exception &error) {
        folder.reset();
        if (!current())
            co_return;
        Logger(QStringLiteral("FirstRun")).info(u"🔇", QStringLiteral("The system-audio probe could not start: %1")
                                                          .arg(QString::fromUtf8(error.what())));
        self->finish(false);
        co_return;
    }
    // The start's worker is done with the folder: from here the probe's own hold decides when it goes.
    folder.reset();
    // Released or cancelled while the capture started.
    if (!current())
        co_return;
    Clock &clock = self->m_services.clock;
    // 8000 ms in steps of 250 ms gives at most 32 checks, the first after 250 ms.
    for (auto waited = std::chrono::milliseconds(0); waited < giveUpAfter; waited += checkInterval) {
        co_await clock.sleep(checkInterval);
        if (!current())
            co_return;
        if (self->m_engine->recordingDuration() > 0) {
            self->finish(true);
            co_return;
        }
    }
    if (current())
        self->finish(false);
}

void SystemAudioProbe::finish(bool success)
{
    // Done before the state changes, so a stateChanged listener already finds isProbing() false.
    discardEngine();
    if (success)
        m_services.preferences.setBool(capturedOnceKey, true);
    setState(success ? State::granted : State::notYet);
}

void SystemAudioProbe::discardEngine()
{
    ++m_generation;
    if (m_engine) {
        // Never saved as a note: cancel deletes the file; the folder goes with it.
        m_engine->cancel();
        m_engine.reset();
    }
    m_folder.reset();
}

void SystemAudioProbe::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

} // namespace quorvel
