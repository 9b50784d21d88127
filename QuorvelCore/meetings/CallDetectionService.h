#pragma once

#include "audio/ActiveInputStreams.h"
#include "meetings/CallDetectionPolicy.h"

#include <QtCore/QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace QCoro {
template<typename T>
class Task;
}

namespace quorvel {

class Clock;
class ClockTimer;
class CallDetectionSettingsStore;

// Call detection for the whole run: every 3 s it reads which programs record a microphone, keeps the
// call programs the user lets it watch, runs the policy and hands its effects on.
class CallDetectionService
{
public:
    static constexpr std::chrono::milliseconds pollInterval{3000};

    // What the service reads and whom it tells. Without `clock` the service polls nothing.
    struct Environment
    {
        Clock *clock = nullptr;
        CallDetectionSettingsStore *settings = nullptr;
        // The programs recording a microphone now, read off the UI thread; empty on any failure.
        std::function<QCoro::Task<std::vector<InputStreamProgram>>()> readInputs;
        std::function<CallDetectionPolicy::Blockers()> blockers;
        std::function<void(const CallDetectionPolicy::Effect &)> carryOut;
    };

    CallDetectionService();
    explicit CallDetectionService(Environment environment);
    ~CallDetectionService();

    static CallDetectionService &shared();

    // Once; later calls do nothing.
    void start();
    bool hasStarted() const { return m_hasStarted; }

    // One sample and evaluation; a sample still being read makes this one a no-op.
    void poll();
    // Forget every call and cooldown (the machine goes to sleep or wakes).
    void reset() { m_policy.reset(); }

    // The user chose to record the call of `appKey`; nothing records before the consent gate passes.
    void recordChosen(const QString &appKey);
    // How that choice ended: when no recording started (consent declined, the capture refused), the
    // call's end must not ask to stop a recording that does not exist.
    void recordingOutcome(bool started);
    void dismissed(const QString &appKey);

    CallDetectionPolicy &policy() { return m_policy; }

    // The catalogue keys of the programs, one per program however many streams it has.
    static std::set<QString> callAppKeys(const std::vector<InputStreamProgram> &programs);

private:
    QCoro::Task<void> sampleAndEvaluate();

    Environment m_environment;
    CallDetectionPolicy m_policy;
    std::unique_ptr<ClockTimer> m_pollTimer;
    bool m_hasStarted = false;
    bool m_sampling = false;
};

} // namespace quorvel
