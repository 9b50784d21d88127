/*
 * Connects the microphone samples, the policy and the card. A repeating timer calls poll(), which
 * starts sampleAndEvaluate(); that turns programs into catalogue keys, gathers the blockers and
 * passes each policy effect to carryOut(). The user's answers come back through recordChosen(),
 * dismissed() and disableApp(), which update the policy. Hooks in the environment may be unset,
 * and most are tested before use.
 */
#include "meetings/CallDetectionService.h"

#include "analytics/CallDetectionAnalytics.h"
#include "meetings/CallAppPrograms.h"
#include "meetings/CallAppRegistry.h"
#include "meetings/CallDetectionSettingsStore.h"
#include "meetings/DetectedCallCoordinator.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

#include <utility>

namespace quorvel {

namespace {

// Lives in the consent action: when the gate drops the action unrun (declined, replaced, reset), the last
// copy goes and says so.
class StartWatch
{
public:
    explicit StartWatch(std::function<void()> notStarted)
        : m_notStarted(std::move(notStarted))
    {
    }
    // Runs when the last shared owner goes, so a dropped action reports once however often it was
    // copied.
    ~StartWatch()
    {
        if (!m_ran && m_notStarted)
            m_notStarted();
    }
    StartWatch(const StartWatch &) = delete;
    StartWatch &operator=(const StartWatch &) = delete;

    void ran() { m_ran = true; }

private:
    std::function<void()> m_notStarted;
    bool m_ran = false;
};

} // namespace

CallDetectionService::CallDetectionService(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
}

// Defined here because the header only forward-declares the types held by unique_ptr, and
// destroying them needs their full definitions.
CallDetectionService::~CallDetectionService() = default;

DetectedCallCoordinator &CallDetectionService::coordinator()
{
    // The card is built on first use, so a run without a prompt may never create it.
    if (!m_coordinator)
        m_coordinator = std::make_unique<DetectedCallCoordinator>(*this);
    return *m_coordinator;
}

void CallDetectionService::start()
{
    if (m_hasStarted)
        return;
    m_hasStarted = true;
    if (m_environment.arguments.contains(demoArgument)) {
        // Nothing else of call detection runs in a demonstration.
        m_demonstration = true;
        coordinator().showPrompt(CallAppRegistry::all().front().key(), std::nullopt);
        return;
    }
    if (m_environment.clock)
        m_pollTimer = m_environment.clock->repeating(pollInterval, [this] { poll(); });
    if (m_environment.observe)
        m_environment.observe(*this);
    // Applies the phase the capture already has, since a hook set up just now may report only
    // later changes.
    capturePhaseChanged(capturePhase());
}

void CallDetectionService::poll()
{
    // m_sampling keeps samples from overlapping. The clock is tested here because
    // sampleAndEvaluate() uses it unchecked.
    if (m_sampling || !m_environment.readInputs || !m_environment.clock)
        return;
    // Switched off: no sample and no step, so a card already up stays until the user answers it.
    if (m_environment.settings && !m_environment.settings->enabled())
        return;
    fireAndForget(sampleAndEvaluate(), QStringLiteral("call detection poll"));
}

QCoro::Task<void> CallDetectionService::sampleAndEvaluate()
{
    QPointer<CallDetectionService> self(this);
    m_sampling = true;
    const std::vector<InputStreamProgram> programs = co_await m_environment.readInputs();
    // The service may be destroyed while the read is suspended, so this test must come before any
    // member is touched.
    if (!self)
        co_return;
    m_sampling = false;
    std::set<QString> keys = callAppKeys(programs);
    if (m_environment.settings)
        keys = m_environment.settings->settings().filter(keys);
    // Blockers and phase are read after the await, so they describe the moment of evaluation.
    // Without a blockers hook `authenticated` stays false and the policy offers nothing.
    // captureBusy is overwritten from the phase whatever the hook returned.
    CallDetectionPolicy::Blockers blockers = m_environment.blockers ? m_environment.blockers() : CallDetectionPolicy::Blockers{};
    const CapturePhase phase = capturePhase();
    blockers.captureBusy = phase == CapturePhase::recording || phase == CapturePhase::uploading;
    const auto effects = m_policy.evaluate(keys, blockers, m_environment.clock->now());
    for (const auto &effect : effects)
        carryOut(effect);
}

void CallDetectionService::carryOut(const CallDetectionPolicy::Effect &effect)
{
    using Kind = CallDetectionPolicy::Effect::Kind;
    DetectedCallCoordinator &card = coordinator();
    switch (effect.kind) {
    case Kind::showPrompt: {
        const auto imminent = m_environment.imminentMeeting ? m_environment.imminentMeeting() : std::nullopt;
        card.showPrompt(effect.appKey, correlatedMeeting(effect.appKey, imminent));
        if (m_environment.analytics)
            MacAnalytics::callDetectionPromptShown(*m_environment.analytics, effect.appKey);
        return;
    }
    case Kind::hidePrompt:
        // The call-ended card stays: only the offer goes.
        if (card.flavor() == DetectedCallCoordinator::Flavor::prompt)
            card.hide();
        return;
    case Kind::showCallEndedPrompt:
        if (m_environment.stopWhenCallEnds && m_environment.stopWhenCallEnds())
            stopRecordingForEndedCall();
        else
            card.showCallEnded();
        return;
    }
}

std::optional<CalendarMeetingPreview> CallDetectionService::correlatedMeeting(const QString &appKey,
                                                                             const std::optional<CalendarMeetingPreview> &imminent)
{
    if (!imminent)
        return std::nullopt;
    const auto row = CallAppRegistry::descriptor(appKey);
    // A Zoom call with an imminent Teams meeting gets no meeting; a Chrome call gets it whatever
    // its platform. A key missing from the catalogue gets none.
    if (!row || !(row->isBrowser() || row->platform() == imminent->platform))
        return std::nullopt;
    return imminent;
}

void CallDetectionService::reset()
{
    m_policy.reset();
    // Tests the pointer and does not call coordinator(), which would build a card just to hide it.
    if (m_coordinator)
        m_coordinator->hide();
}

void CallDetectionService::capturePhaseChanged(CapturePhase phase)
{
    // Uploading keeps the watch; only idle and error end it.
    if (phase == CapturePhase::idle || phase == CapturePhase::error)
        m_policy.clearEndTracking();
}

CallDetectionService::CapturePhase CallDetectionService::capturePhase() const
{
    return m_environment.capturePhase ? m_environment.capturePhase() : CapturePhase::idle;
}

void CallDetectionService::recordChosen(const QString &appKey, const MeetingCaptureContext &context)
{
    // The watch is set before the consent gate runs, so a gate that refuses or starts at once
    // finds it in place and its outcome can clear it.
    m_policy.recorded(appKey, m_environment.clock ? m_environment.clock->now() : QDateTime());
    if (m_environment.analytics)
        MacAnalytics::callDetectionPromptAccepted(*m_environment.analytics, appKey);
    const quint64 attempt = ++m_recordAttempt;
    QPointer<CallDetectionService> self(this);
    // Shared because std::function needs a copyable action and StartWatch cannot be copied.
    auto watch = std::make_shared<StartWatch>([self, attempt] {
        if (self)
            self->recordingDidNotStart(attempt);
    });
    auto start = [self, watch, context, attempt] {
        // Marked first, so that from here on a failure is reported by the code below and not a
        // second time by the destructor.
        watch->ran();
        if (!self)
            return;
        const bool accepted = self->m_environment.startMeeting && self->m_environment.startMeeting(context);
        if (!accepted)
            self->recordingDidNotStart(attempt);
    };
    if (m_environment.requireConsent)
        m_environment.requireConsent(std::move(start));
    else
        start();
}

void CallDetectionService::recordingDidNotStart(quint64 attempt)
{
    // If press 2 replaces press 1 at the gate, the report for attempt 1 arrives when the counter
    // is 2 and leaves the newer watch alone.
    if (attempt == m_recordAttempt)
        m_policy.clearEndTracking();
}

void CallDetectionService::dismissed(const QString &appKey)
{
    m_policy.dismissed(appKey, m_environment.clock ? m_environment.clock->now() : QDateTime());
}

void CallDetectionService::disableApp(const QString &appKey)
{
    // Answers the current episode at once, whereas the setting takes effect through the filter on
    // later samples.
    dismissed(appKey);
    if (m_environment.settings)
        m_environment.settings->disableApp(appKey);
}

void CallDetectionService::stopRecordingForEndedCall()
{
    // The action is a toggle, so it is called in the recording phase only.
    if (capturePhase() == CapturePhase::recording && m_environment.toggleCapture)
        m_environment.toggleCapture();
}

void CallDetectionService::beep()
{
    if (m_environment.beep)
        m_environment.beep();
}

std::set<QString> CallDetectionService::callAppKeys(const std::vector<InputStreamProgram> &programs)
{
    std::set<QString> keys;
    for (const auto &program : programs) {
        // Programs without a catalogue row are skipped. Chrome and Chromium recording together
        // give the single key com.google.Chrome.
        if (const auto row = CallAppRegistry::matchProgram(program.appId, program.binary))
            keys.insert(row->key());
    }
    return keys;
}

} // namespace quorvel
