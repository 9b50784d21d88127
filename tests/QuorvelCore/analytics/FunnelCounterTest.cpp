/*
 * Analytics events are turned into a small set of funnel events, then into pings that are sent in
 * batches. Mapping is a plain function of name and properties. The counter adds state: preferences
 * remember which once-only events were counted, and a file holds pings whose batch failed. Start
 * has to run before the counter records anything. A scripted transport stands in for the network
 * and keeps each body for inspection.
 */
#include "ManualClock.h"
#include "TaskRunner.h"

#include "analytics/AdAttribution.h"
#include "analytics/FunnelCounter.h"
#include "preferences/InMemoryPreferences.h"
#include "support/Json.h"

#include <QCoroTask>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quorvel::test {
namespace {

using Events = QList<FunnelEvent>;

// Builds an event whose last field marks it as once-only. Tests that need a repeatable event spell
// the fields out instead.
FunnelEvent once(const char *event, const char *step = "", const char *detail = "", std::optional<qint64> ord = std::nullopt)
{
    return {QString::fromLatin1(event), QString::fromLatin1(step), QString::fromLatin1(detail), ord, true};
}

TEST(FunnelEventMapTest, AnalyticsEventsBecomeFunnelEvents)
{
    const auto s = [](const char *text) { return QString::fromLatin1(text); };
    // Missing properties have three outcomes. Without a step name, answer values or a consent
    // answer nothing is produced; an absent method or place becomes "unknown"; an absent
    // is_new_user counts as an existing account. A list such as "Focus, Sleep,,Work" is split at
    // the commas, trimmed and stripped of empty parts, giving three answers. Step names and keys
    // gain underscores, while "Map View" simply becomes "mapview".
    const struct Case { const char *name; QVariantMap properties; Events expected; } cases[] = {
        {"onboarding_step_viewed", {{s("name"), s("StepTwo")}, {s("index"), 3}}, {once("step_reached", "step_two", "", 3)}},
        {"onboarding_step_viewed", {{s("index"), 3}}, {}},
        {"onboarding_step_back", {{s("name"), s("Intro")}}, {{s("step_back"), s("intro"), {}, std::nullopt, false}}},
        {"welcome_login_tapped", {}, {once("login_tapped")}},
        {"question_submitted", {{s("key"), s("Goal")}, {s("values"), s("Focus, Sleep,,Work")}},
         {once("answer", "goal", "focus"), once("answer", "goal", "sleep"), once("answer", "goal", "work")}},
        {"question_submitted", {{s("key"), s("Goal")}}, {}},
        {"intro_story_viewed", {{s("story"), s("Map View")}, {s("index"), 2}}, {once("tour_story_reached", "mapview", "", 2)}},
        {"intro_tour_finished", {{s("skipped"), false}}, {once("tour_finished")}},
        {"intro_tour_finished", {{s("skipped"), true}}, {once("tour_skipped", "unknown")}},
        {"analytics_consent_answered", {}, {}},
        {"analytics_consent_answered", {{s("granted"), false}}, {once("consent_answered", "", "no")}},
        {"sign_up_completed", {{s("is_new_user"), true}, {s("method"), s("email_code")}}, {once("signed_up", "", "email_code")}},
        {"sign_up_completed", {}, {once("signed_in_existing", "", "unknown")}},
        {"first_note_opened", {}, {once("first_note_opened")}},
        {"entry_captured", {{s("source_type"), s("voice")}, {s("has_audio"), true}}, {}},
        {"entry_captured", {{s("source_type"), s("voice")}, {s("has_audio"), true}, {s("is_recording"), true}},
         {once("first_recording_completed")}},
        {"onboarding_completed", {{s("via"), s("Skip Button")}}, {once("onboarding_completed", "", "skipbutton")}},
        {"app_opened", {{s("is_cold_launch"), true}}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FunnelEventMap::events(s(c.name), c.properties), c.expected) << c.name;
}

TEST(FunnelEventMapTest, TextRules)
{
    // Letters become lower case, and spaces, "!" and the accented letter are dropped, while "=",
    // ".", "-" and "_" stay.
    const struct { const char *in; const char *sanitized; } cases[] = {
        {"Hello World!", "helloworld"},
        {"StepTwo", "steptwo"},
        {"Crème=1.0-x_y", "crme=1.0-x_y"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FunnelEventMap::sanitize(QString::fromUtf8(c.in)), QString::fromUtf8(c.sanitized)) << c.in;
    }
    EXPECT_EQ(FunnelEventMap::snakeCase(QStringLiteral("StepTwo")), QStringLiteral("step_two"));
    EXPECT_EQ(FunnelEventMap::snakeCase(QStringLiteral("ABC")), QStringLiteral("a_b_c"));
    // The space and the capital after it yield one underscore, not two.
    EXPECT_EQ(FunnelEventMap::snakeCase(QStringLiteral("Step Two")), QStringLiteral("step_two"));
    EXPECT_EQ(FunnelEventMap::sanitize(QString(100, u'a')), QString(60, u'a'));
    // Each capital after the first brings an underscore, so 100 letters would grow to 199
    // characters; the limit of 60 holds for the result.
    EXPECT_EQ(FunnelEventMap::snakeCase(QString(100, u'A')).size(), 60);
}

// The counter comes last because it is built from the members above it, and its transport writes
// to bodies through this.
class FunnelCounterTest : public ::testing::Test
{
protected:
    // A transport that answers from a list, one answer per batch, and keeps the bodies.
    FunnelCounter::Transport scripted(QList<bool> answers)
    {
        // The lambda is not a coroutine itself. It passes the body and the answers by value to
        // one, whose frame then owns them, so a suspended send does not depend on the lambda still
        // existing.
        return [this, answers](QByteArray body) -> QCoro::Task<bool> { return answer(std::move(body), answers); };
    }

    QCoro::Task<bool> answer(QByteArray body, QList<bool> answers)
    {
        bodies.append(body);
        // The number of bodies so far picks the answer, so clearing bodies also restarts the
        // script. Batches beyond the end of the list succeed, which is why an empty script means
        // success throughout.
        co_return answers.value(bodies.size() - 1, true);
    }

    QList<FunnelPing> pings(int count, const char *event = "step_back")
    {
        QList<FunnelPing> made;
        // Step and ord both hold the position, so a queued ping shows which one of the batch it
        // was.
        for (int i = 0; i < count; ++i)
            made.append({QStringLiteral("linux"), QStringLiteral("1.2 (34)"), QString::fromLatin1(event), QString::number(i), {}, i});
        return made;
    }

    QTemporaryDir folder;
    InMemoryPreferences preferences;
    ManualClock clock;
    QString queuePath = folder.filePath(QStringLiteral("funnel_queue.json"));
    QList<QByteArray> bodies;
    FunnelCounter counter{preferences, clock, queuePath, scripted({}), {QStringLiteral("debug"), QStringLiteral("ABCDEF1")}};
};

TEST_F(FunnelCounterTest, BeforeStartRecordWritesNothing)
{
    counter.record({once("first_open"), once("consent_answered", "", "yes")});
    EXPECT_TRUE(counter.buildPings({once("first_open")}).isEmpty());
    EXPECT_FALSE(preferences.contains(FunnelCounter::countedKey));
    EXPECT_FALSE(QFile::exists(queuePath));
    EXPECT_TRUE(bodies.isEmpty());
}

TEST_F(FunnelCounterTest, PingsAreBatchedByTwentyAndFailedBatchesQueuedNewestHundredKept)
{
    runTask(counter.send(pings(45), scripted({true, false, true})));
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_EQ(parseJson(bodies[0])["events"].size(), 20u);
    EXPECT_EQ(parseJson(bodies[2])["events"].size(), 5u);
    const Json firstPing = parseJson(QByteArrayLiteral(
        "{\"platform\":\"linux\",\"app_version\":\"1.2 (34)\",\"event\":\"step_back\",\"step\":\"0\",\"detail\":\"\",\"ord\":0}"));
    EXPECT_EQ(parseJson(bodies[0])["events"][0], firstPing);
    const QList<FunnelPing> queued = counter.queuedPings();
    ASSERT_EQ(queued.size(), 20);
    // 45 pings make batches of 20, 20 and 5. The second one fails, so steps 20 to 39 are queued.
    EXPECT_EQ(queued.first().step, QStringLiteral("20"));
    EXPECT_EQ(QFile(queuePath).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // 95 waiting plus 10 failed: the newest 100 stay.
    QFile::remove(queuePath);
    bodies.clear();
    // Five batches, four of 20 and one of 15, all fail and leave 95 waiting.
    runTask(counter.send(pings(95, "old"), scripted({false, false, false, false, false})));
    bodies.clear();
    runTask(counter.send(pings(10, "new"), scripted({false})));
    const QList<FunnelPing> kept = counter.queuedPings();
    ASSERT_EQ(kept.size(), 100);
    // 105 pings are cut to 100 from the old end, so steps 0 to 4 of the first group are gone.
    EXPECT_EQ(kept.first().step, QStringLiteral("5"));
    EXPECT_EQ(kept.last().event, QStringLiteral("new"));
}

TEST_F(FunnelCounterTest, OnceOnlyEventsCountOnceAndStartRecordsFirstOpenAndRelease)
{
    counter.start(QStringLiteral("1.2 (34)"), std::nullopt, false);
    // The scripted transport answers without suspending, so both bodies are there when start
    // returns, with no event loop run. Each event travels in a batch of its own.
    ASSERT_EQ(bodies.size(), 2); // first open, then the release metadata
    EXPECT_EQ(parseJson(bodies[0])["events"][0]["event"], "first_open");
    EXPECT_EQ(parseJson(bodies[1])["events"][0]["step"], "debug");
    EXPECT_EQ(parseJson(bodies[1])["events"][0]["detail"], "abcdef1");
    EXPECT_TRUE(preferences.dateValue(FunnelCounter::firstOpenKey));
    // Start has already counted this event, so building it again gives nothing.
    EXPECT_EQ(counter.buildPings({once("first_open")}).size(), 0);
    EXPECT_EQ(counter.buildPings({once("step_reached", "two", "", 3)}).size(), 1);
    // Building a ping is enough to mark its event as counted, since nothing was sent between these
    // two calls.
    EXPECT_EQ(counter.buildPings({once("step_reached", "two", "", 4)}).size(), 0); // `ord` is not in the key
    const FunnelEvent back{QStringLiteral("step_back"), QStringLiteral("two"), {}, std::nullopt, false};
    // Without the once-only flag, repeats survive even within a single call.
    EXPECT_EQ(counter.buildPings({back, back}).size(), 2);
}

TEST_F(FunnelCounterTest, AnExistingInstallNeverReportsFirstOpenOrConsent)
{
    // The last argument marks an install that existed before counting began. Its first open and
    // its consent are then treated as already counted, and no first-open date is stored.
    counter.start(QStringLiteral("1.2 (34)"), std::nullopt, true);
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(parseJson(bodies[0])["events"][0]["event"], "release_metadata");
    EXPECT_FALSE(preferences.dateValue(FunnelCounter::firstOpenKey));
    EXPECT_TRUE(counter.buildPings({once("consent_answered", "", "yes"), once("consent_answered", "", "no")}).isEmpty());
}

TEST(FunnelCounterValuesTest, StatusesReleaseMetadataAndVersionText)
{
    EXPECT_TRUE(FunnelCounter::isFinishedStatus(200));
    // Refusals such as 413 and 400 count as finished just like a success, while a server error or
    // a status of 0 does not.
    EXPECT_TRUE(FunnelCounter::isFinishedStatus(413));
    EXPECT_TRUE(FunnelCounter::isFinishedStatus(400));
    EXPECT_FALSE(FunnelCounter::isFinishedStatus(500));
    EXPECT_FALSE(FunnelCounter::isFinishedStatus(0));

    // The second value is put in lower case and kept at 7 characters; 3 are too few and 41 too
    // many, and then the detail stays empty.
    EXPECT_EQ(FunnelCounter::releaseMetadata({QStringLiteral("debian"), QStringLiteral("ABCDEF1")}).detail, QStringLiteral("abcdef1"));
    EXPECT_EQ(FunnelCounter::releaseMetadata({QStringLiteral("debian"), QStringLiteral("abc")}).detail, QString());
    EXPECT_EQ(FunnelCounter::releaseMetadata({QStringLiteral("debian"), QString(41, u'a')}).detail, QString());
    EXPECT_EQ(FunnelCounter::releaseMetadata({QStringLiteral("Not A Channel"), {}}).step, QStringLiteral("unknown"));
    EXPECT_EQ(FunnelCounter::releaseMetadata({QStringLiteral("debug"), {}}).step, QStringLiteral("debug"));

    const auto version = [](std::optional<QString> s, std::optional<QString> b) { return FunnelCounter::appVersionString(s, b); };
    EXPECT_EQ(version(QStringLiteral("1.2"), QStringLiteral("34")), QStringLiteral("1.2 (34)"));
    // Four number parts are not accepted as a version, so the text falls back to 0.0 while the
    // build number is kept. A build of "12a" gives 12, and "0" is raised to 1.
    EXPECT_EQ(version(QStringLiteral("1.2.3.4"), QStringLiteral("5")), QStringLiteral("0.0 (5)"));
    EXPECT_EQ(version(std::nullopt, QStringLiteral("12a")), QStringLiteral("0.0 (12)"));
    EXPECT_EQ(version(QStringLiteral("0.0"), QStringLiteral("0")), QStringLiteral("0.0 (1)"));

    // Ad attribution is inert: exact names only, nothing configured.
    EXPECT_EQ(MetaAdEventMapping::from(QStringLiteral("sign_up_completed")), MetaAdEvent::completedRegistration);
    EXPECT_EQ(MetaAdEventMapping::from(QStringLiteral("Sign_Up_Completed")), std::nullopt);
    EXPECT_EQ(toString(MetaAdEvent::completedRegistration), QStringLiteral("CompleteRegistration"));
    EXPECT_EQ(parseATTPromptSite(QStringLiteral("main_app_fallback")), ATTPromptSite::mainAppFallback);
    EXPECT_EQ(parseATTPromptSite(QStringLiteral("MAIN_APP_FALLBACK")), std::nullopt);
    // The service is one shared object for the whole process, so a repeated call meets the same
    // state; it must stay unconfigured both times.
    MetaAdsService::shared().configure();
    MetaAdsService::shared().configure();
    EXPECT_FALSE(MetaAdsService::shared().isConfigured());
    EXPECT_FALSE(GoogleAdsMeasurementService::shared().isStarted());
}

} // namespace
} // namespace quorvel::test
