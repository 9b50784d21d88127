/*
 * Runs the whole detection service in virtual time: scripted audio input streams are polled every
 * 3 s, turned into app keys and passed to the policy, whose effects show or hide a card. The
 * card's buttons go back through the service to the capture, consent and analytics hooks of its
 * environment. A fixture supplies those hooks and keeps their state in plain members, which a test
 * changes between clock advances. The service must be started before it polls.
 */
#include "ManualClock.h"

#include "analytics/AnalyticsService.h"
#include "meetings/CallDetectionService.h"
#include "meetings/CallDetectionSettingsStore.h"
#include "meetings/DetectedCallCoordinator.h"
#include "preferences/InMemoryPreferences.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <vector>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;
using Flavor = DetectedCallCoordinator::Flavor;
using Phase = CallDetectionService::CapturePhase;

const QString zoomKey = QStringLiteral("us.zoom.xos");
const QString teamsKey = QStringLiteral("com.microsoft.teams2");
const QString chromeKey = QStringLiteral("com.google.Chrome");

// The first member is the app id, empty here, so these streams are recognised by their binary name
// alone.
const InputStreamProgram zoomStream{{}, QStringLiteral("zoom")};
const InputStreamProgram teamsStream{{}, QStringLiteral("teams-for-linux")};
const InputStreamProgram chromeStream{{}, QStringLiteral("chrome")};

// The default title has spaces and a line break around it so that a test can see them trimmed.
CalendarMeetingPreview meeting(MeetingPlatform platform, QString title = QStringLiteral("  Weekly sync\n"))
{
    CalendarMeetingPreview preview;
    preview.id = QStringLiteral("m1");
    preview.title = std::move(title);
    preview.start = QStringLiteral("2026-03-02T10:00:00Z");
    preview.meetingURL = QStringLiteral("https://zoom.us/j/1");
    preview.platform = platform;
    return preview;
}

// The panel as the coordinator sees it: how often it was shown and closed.
struct CountingPanel final : DetectedCallPanel
{
    // The counters belong to the test, not the panel, because the coordinator owns the panel and
    // may destroy it before the counts are read.
    int *shows;
    int *closes;
    CountingPanel(int *s, int *c) : shows(s), closes(c) {}
    void show() override { ++*shows; }
    void close() override { ++*closes; }
};

// The service over a scripted stream list in virtual time, a scripted capture and consent gate.
struct Fixture
{
    explicit Fixture(QStringList arguments = {})
        : service(environment(std::move(arguments)))
    {
        service.coordinator().setPanelFactory([this](DetectedCallCoordinator &) {
            return std::make_unique<CountingPanel>(&panelShows, &panelCloses);
        });
    }

    CallDetectionService::Environment environment(QStringList arguments)
    {
        return {
            .clock = &clock,
            .settings = &settings,
            // A copy: the task would move a member it returns.
            .readInputs = [this]() -> QCoro::Task<std::vector<InputStreamProgram>> {
                co_return std::vector<InputStreamProgram>(streams);
            },
            .blockers = [this] { return blockers; },
            .capturePhase = [this] { return phase; },
            .startMeeting = [this](MeetingCaptureContext context) {
                // Noted before the refusal check, so started also lists captures that were
                // refused.
                started.push_back(context);
                if (captureRefuses)
                    return false;
                phase = Phase::recording;
                // Reports the change while the service is still inside its own call to
                // startMeeting, so the service has to cope with being entered again.
                service.capturePhaseChanged(phase);
                return true;
            },
            .toggleCapture = [this] {
                ++toggles;
                // Goes straight to uploading, as when a recording is stopped; nothing here ever
                // starts a capture by toggling.
                phase = Phase::uploading;
                service.capturePhaseChanged(phase);
            },
            .beep = [this] { ++beeps; },
            .requireConsent = [this](std::function<void()> action) {
                // With consent given the action runs at once, inside the call. Otherwise it is
                // parked, and parking a second one destroys the first.
                if (consentGiven)
                    action();
                else
                    pendingConsent = std::move(action);
            },
            .imminentMeeting = [this] { return imminent; },
            .stopWhenCallEnds = [this] { return stopWhenCallEnds; },
            .analytics = &analytics,
            .arguments = std::move(arguments),
        };
    }

    // Streams changed by a test are noticed at the next 3 s poll, not at the moment they are set.
    void runFor(std::chrono::seconds span) { clock.advance(span); }
    DetectedCallCoordinator &card() { return service.coordinator(); }
    std::optional<Flavor> flavor() { return card().flavor(); }
    // Gives the app property of each event with this name, so comparing the list checks both the
    // count and the apps.
    QStringList events(const QString &name) const
    {
        QStringList apps;
        for (const auto &call : analytics.tracked(name))
            apps.append(call.properties.value(QStringLiteral("app")).toString());
        return apps;
    }

    ManualClock clock;
    InMemoryPreferences preferences;
    CallDetectionSettingsStore settings{preferences};
    InMemoryAnalyticsService analytics;
    std::vector<InputStreamProgram> streams;
    CallDetectionPolicy::Blockers blockers{false, false, false, true};
    Phase phase = Phase::idle;
    std::optional<CalendarMeetingPreview> imminent;
    bool stopWhenCallEnds = false;
    bool consentGiven = true;
    bool captureRefuses = false;
    // Empty means that no consent is waiting. Resetting it destroys the action unrun, which is how
    // a test declines.
    std::optional<std::function<void()>> pendingConsent;
    std::vector<MeetingCaptureContext> started;
    int toggles = 0;
    int beeps = 0;
    int panelShows = 0;
    int panelCloses = 0;
    // Declared last, so everything its hooks reach is built before it and destroyed after it.
    CallDetectionService service;
};

TEST(CallDetectionServiceTest, MapsStreamsToOneKeyPerProgramAndDropsOthers)
{
    // The two Zoom streams collapse into one key, Slack is found by app id without a binary, and
    // arecord has no row and disappears.
    EXPECT_EQ(CallDetectionService::callAppKeys({zoomStream, zoomStream, {QStringLiteral("com.slack.Slack"), {}},
                                                 {{}, QStringLiteral("arecord")}}),
              (std::set<QString>{QStringLiteral("com.tinyspeck.slackmacgap"), zoomKey}));
}

TEST(CallDetectionServiceTest, PollsEveryThreeSecondsPromptsAfterTheDwellAndReportsIt)
{
    Fixture f;
    f.service.start();
    // A second start must change nothing: the prompt still comes at 12 s, is shown once and is
    // reported once.
    f.service.start();
    f.streams = {zoomStream};
    f.runFor(11s); // first seen at 3 s, the dwell is met at 12 s
    EXPECT_FALSE(f.flavor());
    f.runFor(1s);
    EXPECT_EQ(f.flavor(), Flavor::prompt);
    EXPECT_EQ(f.card().appKey(), zoomKey);
    EXPECT_EQ(f.panelShows, 1);
    EXPECT_EQ(f.events(QStringLiteral("call_detection_prompt_shown")), QStringList{zoomKey});

    // The program falls silent: the offer goes 30 s after the first silent poll.
    f.streams.clear();
    // The first silent poll is at 15 s, so at 42 s the silence has lasted 27 s; the poll at 45 s
    // makes it 30 s and closes the card.
    f.runFor(30s);
    EXPECT_EQ(f.flavor(), Flavor::prompt);
    f.runFor(3s);
    EXPECT_FALSE(f.flavor());
    EXPECT_EQ(f.panelCloses, 1);
    EXPECT_EQ(f.card().appKey(), zoomKey) << "the key outlives the card";
}

TEST(CallDetectionServiceTest, WhatTheUserSwitchedOffNeverReachesThePolicy)
{
    // A program turned off, a browser with browsers off: never prompted.
    Fixture off;
    off.settings.disableApp(zoomKey);
    off.settings.setBrowsersEnabled(false);
    off.service.start();
    off.streams = {zoomStream, chromeStream};
    off.runFor(60s);
    EXPECT_FALSE(off.flavor());

    // Detection off: polls do nothing, so a card already up stays even after its program went silent.
    Fixture f;
    f.service.start();
    f.streams = {zoomStream};
    f.runFor(12s);
    ASSERT_EQ(f.flavor(), Flavor::prompt);
    // Passing the policy an empty set would hide the card after 30 s of silence. It stays for 120
    // s because the policy is not asked at all.
    f.settings.setEnabled(false);
    f.streams.clear();
    f.runFor(120s);
    EXPECT_EQ(f.flavor(), Flavor::prompt);
}

TEST(CallDetectionServiceTest, ThePromptCarriesTheImminentMeetingOnlyWhenItCanBeThisCall)
{
    struct Case
    {
        const char *name;
        InputStreamProgram stream;
        std::optional<MeetingPlatform> imminent;
        bool correlated;
    };
    // A browser can host a call on any platform, so any imminent meeting fits it. A program with
    // its own platform fits only a meeting on that platform.
    const std::vector<Case> cases{
        {"browser, any meeting", chromeStream, MeetingPlatform::googleMeet, true},
        {"teams, teams meeting", teamsStream, MeetingPlatform::teams, true},
        {"teams, zoom meeting", teamsStream, MeetingPlatform::zoom, false},
        {"no imminent meeting", zoomStream, std::nullopt, false},
    };
    for (const Case &c : cases) {
        Fixture f;
        if (c.imminent)
            f.imminent = meeting(*c.imminent);
        f.service.start();
        f.streams = {c.stream};
        f.runFor(12s);
        // The prompt appears in every case; a meeting that does not fit is left out and does not
        // hold the prompt back.
        ASSERT_EQ(f.flavor(), Flavor::prompt) << c.name;
        EXPECT_EQ(f.card().correlatedMeeting().has_value(), c.correlated) << c.name;
    }
}

TEST(CallDetectionServiceTest, RecordStartsAMeetingCaptureWithTheMeetingOrTheProgramsPlatform)
{
    Fixture f;
    f.imminent = meeting(MeetingPlatform::googleMeet);
    f.service.start();
    f.streams = {chromeStream};
    f.runFor(12s);
    f.card().record();
    ASSERT_EQ(f.started.size(), 1u);
    EXPECT_EQ(f.started[0], MeetingCaptureContext::fromCalendarMeeting(*f.imminent));
    // The meeting's title has its surrounding spaces and line break removed on the way into the
    // context.
    EXPECT_EQ(f.started[0].title, QStringLiteral("Weekly sync"));
    EXPECT_FALSE(f.flavor());
    EXPECT_EQ(f.service.policy().endTrackingAppKey(), chromeKey);
    EXPECT_EQ(f.events(QStringLiteral("call_detection_prompt_accepted")), QStringList{chromeKey});

    Fixture plain;
    plain.service.start();
    // Puts the card up directly, without polling, so the policy has no episode for this program.
    plain.card().showPrompt(chromeKey, std::nullopt);
    plain.card().record();
    ASSERT_EQ(plain.started.size(), 1u);
    // Without a meeting the context holds just the platform from the program's table row, and its
    // other members stay empty.
    EXPECT_EQ(plain.started[0], (MeetingCaptureContext{std::nullopt, std::nullopt, MeetingPlatform::browser, std::nullopt}));
}

TEST(CallDetectionServiceTest, RecordWhileACaptureIsBusyOnlyBeeps)
{
    for (const Phase busy : {Phase::recording, Phase::uploading}) {
        Fixture f;
        f.service.start();
        f.card().showPrompt(zoomKey, std::nullopt);
        // The phase is set without telling the service, so record() has to ask for the current
        // phase when it is pressed.
        f.phase = busy;
        f.card().record();
        EXPECT_EQ(f.beeps, 1);
        EXPECT_EQ(f.flavor(), Flavor::prompt) << "the card stays";
        EXPECT_TRUE(f.started.empty());
        EXPECT_FALSE(f.service.policy().endTrackingAppKey()) << "the policy is not told";
        EXPECT_TRUE(f.events(QStringLiteral("call_detection_prompt_accepted")).isEmpty());
    }
}

TEST(CallDetectionServiceTest, TheEndedCallAsksOnceOrStopsByItselfAndTheOfferNeverHidesThatCard)
{
    Fixture f;
    f.service.start();
    f.streams = {zoomStream};
    f.runFor(12s);
    f.card().record();
    ASSERT_EQ(f.phase, Phase::recording);
    // The prompt came at 12 s and recording began then, so the silence starts with the poll at 15
    // s and the call counts as ended at 60 s, not at 57 s.
    f.streams.clear();
    f.runFor(45s); // first silent poll at 15 s
    EXPECT_FALSE(f.flavor());
    f.runFor(3s);
    EXPECT_EQ(f.flavor(), Flavor::callEnded);
    EXPECT_EQ(f.card().appKey(), zoomKey);

    // Another program's offer coming and going leaves the call-ended card alone.
    f.card().dismiss(); // "Not now" on this card only hides it
    EXPECT_TRUE(f.service.policy().endTrackingAppKey());
    // Dismissing hid the card but left the tracking in place, so the card is put up again to see
    // what another program's offer does to it.
    f.card().showCallEnded();
    f.streams = {teamsStream};
    f.phase = Phase::idle; // let the offer through
    // The time is 60 s here. Teams is first heard at 63 s and prompted at 72 s, the last poll of
    // this span.
    f.runFor(12s);
    EXPECT_EQ(f.flavor(), Flavor::prompt) << "a new offer replaces the card";
    f.card().showCallEnded();
    f.streams.clear();
    // The silence begins at 75 s and the offer's grace ends at 105 s, well inside this span, so
    // the policy's hidePrompt has been carried out by then.
    f.runFor(60s);
    EXPECT_EQ(f.flavor(), Flavor::callEnded) << "hidePrompt leaves the call-ended card up";

    // The phase was set to idle above, and stopping acts only on a running recording.
    f.phase = Phase::recording;
    f.card().stopAndSave();
    EXPECT_EQ(f.toggles, 1);
    EXPECT_FALSE(f.flavor());

    // With stop-when-call-ends on, the ending stops the recording and shows nothing.
    Fixture automatic;
    automatic.stopWhenCallEnds = true;
    automatic.service.start();
    automatic.streams = {zoomStream};
    automatic.runFor(12s);
    automatic.card().record();
    automatic.streams.clear();
    // The call counts as ended at 60 s and this span runs to 72 s, which also leaves time for a
    // second toggle to show up if there were one.
    automatic.runFor(60s);
    EXPECT_EQ(automatic.toggles, 1);
    EXPECT_FALSE(automatic.flavor());
    EXPECT_EQ(automatic.panelShows, 1) << "only the offer was ever shown";
}

TEST(CallDetectionServiceTest, StopForAnEndedCallOnlyStopsARecording)
{
    for (const Phase phase : {Phase::idle, Phase::uploading, Phase::error}) {
        Fixture f;
        f.phase = phase;
        // Called directly, without any tracked call, so the phase alone decides that nothing is
        // toggled.
        f.service.stopRecordingForEndedCall();
        EXPECT_EQ(f.toggles, 0);
    }
}

TEST(CallDetectionServiceTest, NoRecordingMeansNoCallEndedCard)
{
    // In three outcomes no recording is left when the call ends: consent is declined, the capture
    // refuses to start, or it stops early. Agreeing late still leads to a recording, so only that
    // one may ask about the ended call.
    enum class Outcome { declined, refused, agreedLater, captureEndedEarly };
    for (const Outcome outcome : {Outcome::declined, Outcome::refused, Outcome::agreedLater, Outcome::captureEndedEarly}) {
        Fixture f;
        // The two other outcomes, declined and agreedLater, go through the parked action below.
        f.consentGiven = outcome == Outcome::refused || outcome == Outcome::captureEndedEarly;
        f.captureRefuses = outcome == Outcome::refused;
        f.service.start();
        f.streams = {zoomStream};
        f.runFor(12s);
        f.card().record();
        EXPECT_EQ(f.events(QStringLiteral("call_detection_prompt_accepted")), QStringList{zoomKey})
            << "sent before consent is asked";
        if (!f.consentGiven) {
            ASSERT_TRUE(f.pendingConsent);
            EXPECT_EQ(f.service.policy().endTrackingAppKey(), zoomKey) << "already tracking while consent is asked";
            // Destroying the action unrun must end the tracking that began when the button was
            // pressed. In the other branch the slot is emptied before the action runs, so the
            // action does not run from inside the member that held it.
            if (outcome == Outcome::declined)
                f.pendingConsent.reset(); // the gate drops the action
            else
                std::exchange(f.pendingConsent, std::nullopt).value()();
        }
        // The recording is over while the call still goes on; reporting the idle phase has to end
        // the tracking.
        if (outcome == Outcome::captureEndedEarly) {
            f.phase = Phase::idle;
            f.service.capturePhaseChanged(f.phase);
        }
        f.streams.clear();
        // Silence starts at 15 s and would ask at 60 s; the span ends at 72 s, so a card that was
        // going to come has come.
        f.runFor(60s);
        const bool asks = outcome == Outcome::agreedLater;
        EXPECT_EQ(f.flavor() == Flavor::callEnded, asks) << int(outcome);
    }
}

TEST(CallDetectionServiceTest, AnOlderDeclinedConsentLeavesANewerWatchAlone)
{
    Fixture f;
    f.consentGiven = false;
    f.service.start();
    f.card().showPrompt(zoomKey, std::nullopt);
    f.card().record();
    // Takes the first action out before the second press parks its own, which would otherwise
    // destroy it too early for this test.
    auto first = std::exchange(f.pendingConsent, std::nullopt);
    f.card().showPrompt(teamsKey, std::nullopt);
    f.card().record();
    // The first action is released after the second press has begun tracking Teams, so its end may
    // only cancel the watch for Zoom that belongs to it.
    first.reset(); // the first press's action goes unrun
    EXPECT_EQ(f.service.policy().endTrackingAppKey(), teamsKey);
}

TEST(CallDetectionServiceTest, DismissAndStopAskingCoolTheProgramDown)
{
    Fixture f;
    f.service.start();
    f.streams = {zoomStream};
    f.runFor(12s);
    f.card().dismiss();
    EXPECT_FALSE(f.flavor());
    f.streams.clear();
    // A minute of silence ends the old episode, so the streams set next count as a new call and
    // only the cooldown can hold it back.
    f.runFor(60s);
    f.streams = {zoomStream};
    f.runFor(60s);
    EXPECT_FALSE(f.flavor()) << "a new call within 300 s is not offered";

    Fixture g;
    g.service.start();
    g.card().showPrompt(teamsKey, std::nullopt);
    g.card().disableApp();
    EXPECT_FALSE(g.flavor());
    EXPECT_EQ(g.settings.disabledAppKeyList(), QStringList{teamsKey});
    // Read from the preferences themselves, to show that the choice is stored and not just held by
    // the settings object.
    EXPECT_EQ(g.preferences.stringListValue(QStringLiteral("callDetectionDisabledApps")), QStringList{teamsKey});
    g.streams = {teamsStream};
    // Runs past the 300 s cooldown, so it is the disabled setting that keeps the prompt away.
    g.runFor(600s);
    EXPECT_FALSE(g.flavor());
}

TEST(CallDetectionServiceTest, SleepClosesTheCardAndARunningCallStartsOver)
{
    Fixture f;
    f.service.start();
    f.streams = {zoomStream};
    f.runFor(12s);
    // Dismissing at 12 s starts a cooldown that would run to 312 s, and the card put up next gives
    // the reset something to close.
    f.card().dismiss();
    f.card().showPrompt(teamsKey, std::nullopt);
    f.service.reset(); // going to sleep
    EXPECT_FALSE(f.flavor());
    EXPECT_GE(f.panelCloses, 2);
    f.service.reset(); // awake again
    // Zoom is still heard and is first seen again at 15 s. At 21 s that makes 6 s, short of the 8
    // s dwell; at 24 s it makes 9 s.
    f.runFor(9s);
    EXPECT_FALSE(f.flavor()) << "the dwell starts again";
    f.runFor(3s);
    EXPECT_EQ(f.flavor(), Flavor::prompt) << "no cooldown from before the sleep";
}

TEST(CallDetectionServiceTest, TheDemonstrationShowsTheFirstProgramAndPollsNothing)
{
    Fixture f({QStringLiteral("tuvo-cortivane"), QStringLiteral("--demo-detected-call")});
    f.service.start();
    EXPECT_TRUE(f.service.isDemonstration());
    EXPECT_EQ(f.flavor(), Flavor::prompt);
    // The demonstration uses the first row of the call app table, which is Zoom.
    EXPECT_EQ(f.card().appKey(), zoomKey);
    EXPECT_FALSE(f.card().correlatedMeeting());
    // Takes the demonstration card down first; otherwise it would hide whether polling had brought
    // up another one.
    f.card().hide();
    f.streams = {teamsStream};
    f.runFor(120s);
    EXPECT_FALSE(f.flavor());
}

TEST(CallDetectionServiceTest, ACardAskedForBeforeThePanelExistsShowsOnceItDoes)
{
    ManualClock clock;
    // Only the clock and the arguments are set, so the demonstration has to manage without the
    // other hooks.
    CallDetectionService service({.clock = &clock, .arguments = {QStringLiteral("--demo-detected-call")}});
    service.start();
    int shows = 0;
    int closes = 0;
    // The card was asked for in start(), when there was no factory yet. Setting the factory has to
    // show it at once, with no second request.
    service.coordinator().setPanelFactory([&](DetectedCallCoordinator &) { return std::make_unique<CountingPanel>(&shows, &closes); });
    EXPECT_EQ(shows, 1);
}

} // namespace
} // namespace quorvel::test
