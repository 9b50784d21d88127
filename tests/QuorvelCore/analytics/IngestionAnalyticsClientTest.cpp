/*
 * Runs the ingestion client against a scripted local server and a clock that moves only when a
 * test moves it. Events and people records go in through track and setPeople, leave on a flush or
 * when the clock reaches the batch interval, and are read back by unpacking the gzip bodies the
 * server recorded. Consent comes first: the client keeps nothing until optIn, so each test that
 * expects traffic opts in, directly or through the consent service, before it tracks. The last
 * test needs no server and checks which addresses are accepted at all.
 */
#include "EventWait.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"
#include "backend/BackendDouble.h"

#include "analytics/AnalyticsPrebuffer.h"
#include "analytics/ConsentAnalyticsService.h"
#include "analytics/GzipBody.h"
#include "analytics/IngestionAnalyticsClient.h"
#include "preferences/InMemoryPreferences.h"
#include "support/Json.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quorvel::test {
namespace {

// Holds the server and clock that a client works with. Clients are locals of the test bodies, so
// they are gone before these members are destroyed.
class IngestionAnalyticsClientTest : public ::testing::Test
{
protected:
    // Scripts a 200 reply for both endpoints. A test that needs a failure scripts the path itself
    // instead of calling this.
    void acceptAll()
    {
        server.on("POST", "/track", ScriptedReply::json(200, Json::object()));
        server.on("POST", "/engage", ScriptedReply::json(200, Json::object()));
    }

    // The fields are positional: token, server address, app version, build, distribution,
    // revision. The first test finds the last four again as app_version, app_build, distribution
    // and release_revision. The address comes from the running server, so it has to be read after
    // that server exists.
    AnalyticsBootstrapSettings settings() const
    {
        return {QStringLiteral("project-token"), server.url().toString(), QStringLiteral("1.2"), QStringLiteral("34"),
                QStringLiteral("debug"), QStringLiteral("abcdef1")};
    }

    // The decoded records of every batch sent to `path`.
    Json records(const QByteArray &path) const
    {
        // Batches are joined in the order the server recorded them, so two batches of one and two
        // records give an array of three. The checks inside are EXPECT, not ASSERT, because a
        // function that returns a value cannot use ASSERT. A body that fails to unpack therefore
        // fails the test but counts as an empty array here.
        Json all = Json::array();
        for (const RecordedRequest &request : server.requestsTo("POST", path)) {
            EXPECT_EQ(request.header("Content-Encoding"), QByteArray("gzip"));
            EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer project-token"));
            const std::optional<QByteArray> body = gzipDecompress(request.body);
            EXPECT_TRUE(body.has_value());
            for (const Json &record : parseJson(body.value_or("[]")))
                all.push_back(record);
        }
        return all;
    }

    BackendDouble server;
    ManualClock clock;
};

TEST_F(IngestionAnalyticsClientTest, OptedInEventsGoOutAsOneGzipBatchWithTheSuperProperties)
{
    acceptAll();
    const auto client = IngestionAnalyticsClient::make(settings(), clock);
    ASSERT_TRUE(client);
    // Tracked before optIn on purpose. If the client kept it, the batch below would hold three
    // events instead of two.
    client->track(QStringLiteral("app_opened"), {{QStringLiteral("is_cold_launch"), true}});
    client->setPeople({{QStringLiteral("first_entry_at"), clock.now()}});
    runTask(client->flush());
    EXPECT_TRUE(server.requests().isEmpty()); // opted out by default: nothing kept, nothing sent

    client->optIn(QStringLiteral("2b5a1c9e-0000-4000-8000-000000000001"));
    client->track(QStringLiteral("app_opened"), {{QStringLiteral("is_cold_launch"), true}});
    client->track(QStringLiteral("dictation_completed"), {{QStringLiteral("character_count"), 12}});
    client->setPeople({{QStringLiteral("first_entry_at"), clock.now()}});
    // Starts only now, so the token check at the end covers what is logged while the flush runs.
    LogCapture logs;
    runTask(client->flush());

    // Events and people records travel to separate paths, so one flush makes a batch for each, and
    // each is read on its own.
    const Json events = records("/track");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event"], "app_opened");
    EXPECT_EQ(events[1]["properties"]["character_count"], 12);
    for (const Json &event : events) {
        const Json &p = event["properties"];
        EXPECT_EQ(p["platform"], "linux");
        EXPECT_EQ(p["app_version"], "1.2");
        EXPECT_EQ(p["app_build"], "34");
        EXPECT_EQ(p["distribution"], "debug");
        EXPECT_EQ(p["release_revision"], "abcdef1");
        EXPECT_EQ(p["distinct_id"], "2b5a1c9e-0000-4000-8000-000000000001");
        // The clock never moves in this test, so clock.now() is still the moment of tracking.
        // Event times are sent as milliseconds since the epoch, while the date given to setPeople
        // is expected as ISO text without milliseconds.
        EXPECT_EQ(p["time"], clock.now().toMSecsSinceEpoch());
    }
    const Json people = records("/engage");
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0]["$distinct_id"], "2b5a1c9e-0000-4000-8000-000000000001");
    EXPECT_EQ(people[0]["$set"]["first_entry_at"], clock.now().toString(Qt::ISODate).toStdString());
    EXPECT_FALSE(logs.contains(QStringLiteral("project-token")));
}

TEST_F(IngestionAnalyticsClientTest, BatchesLeaveEverySixtySecondsAndAFailedOneWaitsForTheNext)
{
    const auto client = IngestionAnalyticsClient::make(settings(), clock);
    // Opting in without an id is enough for events to be kept and sent.
    client->optIn(std::nullopt);
    server.on("POST", "/track", ScriptedReply::json(503, Json::object()));
    client->track(QStringLiteral("app_opened"), {{QStringLiteral("is_cold_launch"), true}});
    // 59 seconds is one short of the interval. Events are processed before the check so that a
    // batch sent too early would have its chance to show up.
    clock.advance(std::chrono::seconds(59));
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    clock.advance(std::chrono::seconds(1));
    // Both conditions matter. The server can count the request before the client has dealt with
    // the 503, and the next steps rely on the failed batch being back in the queue.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1 && !client->isFlushing(); }));

    server.on("POST", "/track", ScriptedReply::json(200, Json::object()));
    // The flag differs from the first event's, true then false, which lets the order inside the
    // resent batch be checked.
    client->track(QStringLiteral("app_opened"), {{QStringLiteral("is_cold_launch"), false}});
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }));
    const std::optional<QByteArray> body = gzipDecompress(server.requests()[1].body);
    ASSERT_TRUE(body);
    const Json resent = parseJson(*body);
    ASSERT_EQ(resent.size(), 2u); // the kept batch first
    EXPECT_EQ(resent[0]["properties"]["is_cold_launch"], true);
    EXPECT_EQ(resent[1]["properties"]["is_cold_launch"], false);

    // Opting out drops what waits.
    client->track(QStringLiteral("app_opened"), {{QStringLiteral("is_cold_launch"), true}});
    // The event was accepted while opted in and is still waiting. After optOut the flush finds
    // nothing to send, so the request count stays at 2.
    client->optOut();
    runTask(client->flush());
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(IngestionAnalyticsClientTest, AStrayTitleNeverReachesTheServer)
{
    acceptAll();
    QTemporaryDir folder;
    InMemoryPreferences preferences;
    AnalyticsPrebuffer buffer(folder.filePath(QStringLiteral("analytics_prebuffer.json")));
    // A borrowed pointer to the client that the factory hands over to the service. It is needed
    // because flush is called on the client itself, and it is usable only while the service keeps
    // that client.
    IngestionAnalyticsClient *made = nullptr;
    ConsentAnalyticsService service({preferences, clock, buffer,
                                     [&](const AnalyticsBootstrapSettings &s) -> std::unique_ptr<AnalyticsClient> {
                                         auto client = IngestionAnalyticsClient::make(s, clock);
                                         made = client.get();
                                         return client;
                                     },
                                     nullptr});
    // bootstrap is what calls the factory, so made is null until this line has run.
    service.bootstrap(settings());
    ASSERT_TRUE(made);
    service.grantConsent(std::nullopt);
    // Goes through the service, not straight to the client, because this test is about the path
    // that strips properties. Source is expected to survive and title to be dropped.
    service.track(QStringLiteral("task_created"), {{QStringLiteral("source"), QStringLiteral("manual")},
                                                   {QStringLiteral("title"), QStringLiteral("Buy a ring for Ada")}});
    runTask(made->flush());
    const Json events = records("/track");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["properties"]["source"], "manual");
    EXPECT_FALSE(events[0]["properties"].contains("title"));
    // Searches the whole unpacked body for the value, which would also catch the title travelling
    // under another key or in another record.
    EXPECT_FALSE(gzipDecompress(server.requests()[0].body)->contains("Ada"));
}

TEST(IngestionAnalyticsServerTest, OnlyHttpsOrTheLoopbackAddressIsAccepted)
{
    const struct { const char *address; bool allowed; } cases[] = {
        {"https://ingest.example", true},
        {"http://127.0.0.1:8080", true},
        {"http://ingest.example", false},
        {"http://localhost:8080", false},
        {"ftp://ingest.example", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IngestionAnalyticsClient::isAllowedServer(QUrl(QString::fromLatin1(c.address))), c.allowed) << c.address;
    ManualClock clock;
    // make applies the same rule: a refused address yields no client, so callers must test the
    // result before using it.
    EXPECT_FALSE(IngestionAnalyticsClient::make({QStringLiteral("t"), QStringLiteral("http://ingest.example"), {}, {}, {}, {}}, clock));
}

} // namespace
} // namespace quorvel::test
