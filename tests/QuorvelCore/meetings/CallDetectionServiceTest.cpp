#include "ManualClock.h"

#include "meetings/CallDetectionService.h"
#include "meetings/CallDetectionSettingsStore.h"
#include "preferences/InMemoryPreferences.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <vector>

namespace quorvel::test {
namespace {

using Effect = CallDetectionPolicy::Effect;
using namespace std::chrono_literals;

const QString zoomKey = QStringLiteral("us.zoom.xos");

// The service over a scripted stream list in virtual time; effects are kept with their second.
struct Fixture
{
    ManualClock clock;
    InMemoryPreferences preferences;
    CallDetectionSettingsStore settings{preferences};
    std::vector<InputStreamProgram> streams;
    CallDetectionPolicy::Blockers blockers{false, false, false, true};
    std::vector<std::pair<qint64, Effect>> effects;
    QDateTime start = clock.now();
    CallDetectionService service{{&clock, &settings,
                                  // A copy: the task would move a member it returns.
                                  [this]() -> QCoro::Task<std::vector<InputStreamProgram>> {
                                      co_return std::vector<InputStreamProgram>(streams);
                                  },
                                  [this] { return blockers; },
                                  [this](const Effect &effect) {
                                      effects.emplace_back(start.secsTo(clock.now()), effect);
                                  }}};

    void runFor(std::chrono::seconds span) { clock.advance(span); }
};

const InputStreamProgram zoomStream{{}, QStringLiteral("zoom")};

TEST(CallDetectionServiceTest, StartsOnce)
{
    CallDetectionService &service = CallDetectionService::shared();
    service.start();
    service.start();
    EXPECT_TRUE(service.hasStarted());
}

TEST(CallDetectionServiceTest, MapsStreamsToOneKeyPerProgramAndDropsOthers)
{
    EXPECT_EQ(CallDetectionService::callAppKeys({zoomStream, zoomStream, {QStringLiteral("com.slack.Slack"), {}},
                                                 {{}, QStringLiteral("arecord")}}),
              (std::set<QString>{QStringLiteral("com.tinyspeck.slackmacgap"), zoomKey}));
}

TEST(CallDetectionServiceTest, PollsEveryThreeSecondsAndPromptsAfterTheDwell)
{
    Fixture f;
    f.service.start();
    f.service.start();
    f.streams = {zoomStream};
    f.runFor(12s); // first seen at 3 s
    ASSERT_EQ(f.effects.size(), 1u);
    EXPECT_EQ(f.effects.front(), (std::pair<qint64, Effect>{12, Effect::showPrompt(zoomKey)}));

    // A program the user turned off never reaches the policy.
    Fixture off;
    off.settings.disableApp(zoomKey);
    off.service.start();
    off.streams = {zoomStream};
    off.runFor(60s);
    EXPECT_TRUE(off.effects.empty());
}

TEST(CallDetectionServiceTest, CallEndAsksOnlyWhenARecordingReallyStarted)
{
    for (const bool started : {false, true}) {
        Fixture f;
        f.service.start();
        f.streams = {zoomStream};
        f.runFor(12s);
        f.service.recordChosen(zoomKey);
        f.service.recordingOutcome(started); // consent declined, or the capture refused, when false
        f.streams.clear();
        f.effects.clear();
        f.runFor(60s); // first silent poll at 15 s
        if (started)
            EXPECT_EQ(f.effects, (std::vector<std::pair<qint64, Effect>>{{60, Effect::showCallEndedPrompt()}}));
        else
            EXPECT_TRUE(f.effects.empty());
    }
}

TEST(CallDetectionServiceTest, ResetForgetsADismissal)
{
    Fixture f;
    f.service.start();
    f.streams = {zoomStream};
    f.runFor(12s);
    f.service.dismissed(zoomKey);
    f.runFor(30s);
    EXPECT_EQ(f.effects.size(), 1u);
    f.service.reset(); // asleep and awake again
    f.runFor(12s);
    ASSERT_EQ(f.effects.size(), 2u);
    EXPECT_EQ(f.effects.back().second, Effect::showPrompt(zoomKey));
}

} // namespace
} // namespace quorvel::test
