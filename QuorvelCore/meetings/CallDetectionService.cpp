#include "meetings/CallDetectionService.h"

#include "meetings/CallAppPrograms.h"
#include "meetings/CallDetectionSettingsStore.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <qcoro/qcorotask.h>

#include <utility>

namespace quorvel {

CallDetectionService::CallDetectionService() = default;

CallDetectionService::CallDetectionService(Environment environment)
    : m_environment(std::move(environment))
{
}

CallDetectionService::~CallDetectionService() = default;

CallDetectionService &CallDetectionService::shared()
{
    static CallDetectionService *const instance = new CallDetectionService;
    return *instance;
}

void CallDetectionService::start()
{
    if (m_hasStarted)
        return;
    m_hasStarted = true;
    if (m_environment.clock)
        m_pollTimer = m_environment.clock->repeating(pollInterval, [this] { poll(); });
}

void CallDetectionService::poll()
{
    if (m_sampling || !m_environment.readInputs || !m_environment.clock)
        return;
    fireAndForget(sampleAndEvaluate(), QStringLiteral("call detection poll"));
}

QCoro::Task<void> CallDetectionService::sampleAndEvaluate()
{
    m_sampling = true;
    const std::vector<InputStreamProgram> programs = co_await m_environment.readInputs();
    m_sampling = false;
    std::set<QString> keys = callAppKeys(programs);
    if (m_environment.settings)
        keys = m_environment.settings->settings().filter(keys);
    const auto blockers = m_environment.blockers ? m_environment.blockers() : CallDetectionPolicy::Blockers{};
    const auto effects = m_policy.evaluate(keys, blockers, m_environment.clock->now());
    if (m_environment.carryOut) {
        for (const auto &effect : effects)
            m_environment.carryOut(effect);
    }
}

void CallDetectionService::recordChosen(const QString &appKey)
{
    m_policy.recorded(appKey, m_environment.clock ? m_environment.clock->now() : QDateTime());
}

void CallDetectionService::recordingOutcome(bool started)
{
    if (!started)
        m_policy.clearEndTracking();
}

void CallDetectionService::dismissed(const QString &appKey)
{
    m_policy.dismissed(appKey, m_environment.clock ? m_environment.clock->now() : QDateTime());
}

std::set<QString> CallDetectionService::callAppKeys(const std::vector<InputStreamProgram> &programs)
{
    std::set<QString> keys;
    for (const auto &program : programs) {
        if (const auto row = CallAppRegistry::matchProgram(program.appId, program.binary))
            keys.insert(row->key());
    }
    return keys;
}

} // namespace quorvel
