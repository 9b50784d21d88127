#pragma once

#include "CaptureUploadQueueFixture.h"
#include "Mp4Boxes.h"

#include "CaptureSurfaces.h"
#include "MacVoiceRecorder.h"
#include "MeetingCaptureEngine.h"
#include "VoiceCaptureCoordinator.h"
#include "analytics/AnalyticsService.h"
#include "audio/InMemoryAudioInput.h"
#include "audio/InMemoryCaptureGraphHost.h"
#include "capture/RecordingConsentGate.h"
#include "dictation/DictationCoordinator.h"
#include "meetings/NotetakerSettingsStore.h"
#include "notifications/InMemoryUserNotificationCenter.h"
#include "onboarding/ModeUsageTracker.h"
#include "preferences/InMemoryPreferences.h"
#include "support/AsyncSettle.h"

#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <vector>

namespace quorvel::test {

// Records what the coordinator shows or sounds; the primer stays open while `holdPrimer` is set.
class RecordingCaptureSurfaces final : public CaptureSurfaces
{
public:
    void beep() override { ++beeps; }
    void showRecordingPanel() override { ++panelShows; panelVisible = true; }
    void hideRecordingPanel() override { ++panelHides; panelVisible = false; }
    void openCompanionPanel(MeetingCompanionSession *session) override { companionShownFor = session; ++companionOpens; }
    void closeCompanionPanel() override { companionShownFor = nullptr; ++companionCloses; }
    QCoro::Task<void> showSystemAudioPrimer() override
    {
        ++primers;
        std::shared_ptr<Settlement<bool>> held = holdPrimer;
        if (held)
            co_await Settlement<bool>::result(held);
    }
    void showNoSystemAudioAlert() override { ++noAudioAlerts; }

    int beeps = 0;
    int panelShows = 0;
    int panelHides = 0;
    bool panelVisible = false;
    int companionOpens = 0;
    int companionCloses = 0;
    MeetingCompanionSession *companionShownFor = nullptr;
    int primers = 0;
    int noAudioAlerts = 0;
    std::shared_ptr<Settlement<bool>> holdPrimer;
};

// A coordinator over the in-memory microphone and sound system, a private upload queue on the scripted
// backend, private preferences and notification centre, and recorded desktop surfaces; virtual time.
// The meeting consent is given and the primer already seen unless a test says otherwise.
class VoiceCaptureCoordinatorTest : public CaptureUploadQueueTest
{
protected:
    void SetUp() override
    {
        CaptureUploadQueueTest::SetUp();
        microphone.finishedBytes = Mp4Boxes::finishedRecording(1.0);
        recorder = std::make_unique<MacVoiceRecorder>(QStringLiteral("recordings"), 128000, *audioInput, clock,
                                                      pathTo(QStringLiteral("data")));
        engine = std::make_unique<MeetingCaptureEngine>(*graphHost, clock, pathTo(QStringLiteral("data")));
        preferences.setBool(RecordingConsentGate::acknowledgedKey, true);
        preferences.setBool(VoiceCaptureCoordinator::seenPrimerKey, true);
        coordinator = std::make_unique<VoiceCaptureCoordinator>(VoiceCaptureCoordinator::Collaborators{
            .recorder = *recorder,
            .meetingEngine = *engine,
            .queue = *queue,
            .clock = clock,
            .preferences = preferences,
            .notetaker = notetaker,
            .dictation = dictation,
            .consent = consent,
            .notifications = notificationCenter,
            .modes = modes,
            .analytics = analytics,
            .beginActivity =
                [this](QString why) {
                    activityReasons.append(why);
                    auto held = std::make_shared<int>(0);
                    activity = held;
                    return std::shared_ptr<void>(held);
                },
            .makeCompanionSession = makeCompanionSession(),
        });
        coordinator->setSurfaces(&surfaces);
    }

    void TearDown() override
    {
        coordinator.reset();
        engine.reset();
        recorder.reset();
        settle();
        CaptureUploadQueueTest::TearDown();
    }

    // Lets a fixture give meetings a companion session.
    virtual std::function<std::shared_ptr<MeetingCompanionSession>()> makeCompanionSession() { return {}; }

    // Lets worker threads finish and their answers reach the UI thread (an answer may start another).
    static void settle()
    {
        for (int round = 0; round < 20; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Settles and moves virtual time in 50 ms steps until the condition holds (or `limit` has passed).
    bool runUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        const QDateTime end = clock.now().addMSecs(limit.count());
        settle();
        while (!condition()) {
            if (clock.now() >= end)
                return false;
            clock.advance(std::chrono::milliseconds(50));
            settle();
        }
        return true;
    }

    // Moves virtual time by `duration` in steps, settling after each.
    void runFor(std::chrono::milliseconds duration, std::chrono::milliseconds step = std::chrono::milliseconds(50))
    {
        for (std::chrono::milliseconds passed{0}; passed < duration; passed += step) {
            clock.advance(step);
            settle();
        }
    }

    VoiceCaptureCoordinator::PhaseState phase() const { return coordinator->phaseState(); }

    // The captured-entry reports (a first-time event of kind "entry").
    QList<InMemoryAnalyticsService::Call> capturedEntries() const
    {
        QList<InMemoryAnalyticsService::Call> found;
        for (const InMemoryAnalyticsService::Call &call : analytics.calls())
            if (call.name == QStringLiteral("entry_captured"))
                found.append(call);
        return found;
    }
    bool activityHeld() const { return !activity.expired(); }

    // Starts a voice note and lets its recorder go live.
    void startLiveVoiceNote(std::optional<QUuid> project = std::nullopt, std::optional<QUuid> folder = std::nullopt)
    {
        coordinator->toggleVoiceNote(project, folder);
        ASSERT_TRUE(runUntil([this] { return coordinator->engineLive(); })) << "the recorder never went live";
    }

    // Starts a meeting (no context) and lets its engine go live.
    void startLiveMeeting(std::optional<MeetingCaptureContext> context = std::nullopt)
    {
        coordinator->startMeeting(std::move(context));
        settle();
        ASSERT_TRUE(coordinator->engineLive()) << "the meeting engine never went live";
    }

    // One second of both sides of the call at 48 kHz, in ten cycles.
    void deliverMeetingSecond()
    {
        const std::vector<float> voice(4800, 0.1f);
        const std::vector<float> call(4800, 0.2f);
        const CaptureBuffer buffers[2]{{voice.data(), qsizetype(voice.size() * sizeof(float)), 1},
                                       {call.data(), qsizetype(call.size() * sizeof(float)), 1}};
        for (int cycle = 0; cycle < 10; ++cycle)
            ASSERT_TRUE(soundSystem.deliver(buffers, {}));
    }

    // Stops the running capture and waits until it was queued or failed.
    void stopAndSettle()
    {
        coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
        ASSERT_TRUE(runUntil([this] { return phase() != VoiceCaptureCoordinator::PhaseState::uploading; }))
            << "the stop never ended";
    }

    InMemoryAudioInput microphone;
    InMemoryCaptureGraphHost soundSystem;
    // What the recorder and the engine record from; a fixture may point them elsewhere before SetUp.
    AudioInput *audioInput = &microphone;
    CaptureGraphHost *graphHost = &soundSystem;
    std::unique_ptr<MacVoiceRecorder> recorder;
    std::unique_ptr<MeetingCaptureEngine> engine;
    InMemoryPreferences preferences;
    NotetakerSettingsStore notetaker{preferences};
    DictationCoordinator dictation;
    RecordingConsentGate consent{preferences};
    InMemoryUserNotificationCenter notificationCenter{clock};
    ModeUsageTracker modes{preferences, false};
    InMemoryAnalyticsService analytics;
    RecordingCaptureSurfaces surfaces;
    QStringList activityReasons;
    std::weak_ptr<int> activity;
    std::unique_ptr<VoiceCaptureCoordinator> coordinator;
};

} // namespace quorvel::test
