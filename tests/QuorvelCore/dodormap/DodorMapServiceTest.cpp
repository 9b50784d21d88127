/*
 * Runs DodorMapService against scripted replies and a clock moved by hand, to fix when its two
 * link caches answer, reload or are emptied. A test scripts a reply, runs the call through runTask
 * and then counts the POST requests to that path, which shows whether the cache or the backend
 * answered. Entry cards are covered too, mainly for what is sent and for the case of no ids.
 */
#include "PlanningGatewayFixture.h"

#include "dodormap/DodorMapService.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace dodor_map_service {

using Json = nlohmann::ordered_json;

ScriptedReply projectLinksReply(double cosine)
{
    return ScriptedReply::json(200, Json::array({{{"a", "p1"}, {"b", nullptr}, {"cosine", cosine}}}));
}

ScriptedReply noteLinksReply(QList<double> cosines)
{
    // Starts as an explicit array, because a default Json value is null and no cosines would then
    // send null instead of an empty list.
    Json rows = Json::array();
    for (double cosine : cosines)
        rows.push_back({{"sourceEntryId", "n1"}, {"targetEntryId", "n2"}, {"cosine", cosine}});
    return ScriptedReply::json(200, rows);
}

class DodorMapServiceTest : public PlanningGatewayTest
{
protected:
    static inline const QByteArray projectLinks = "/rest/v1/rpc/fetch_project_links";
    static inline const QByteArray noteLinks = "/rest/v1/rpc/fetch_dodor_links";
    static inline const QByteArray cards = "/rest/v1/rpc/fetch_entry_cards";

    DodorMapService map{service};

    // The count runs over the whole test, so later expectations include all earlier requests to
    // the path.
    qsizetype sent(const QByteArray &path) const { return backend.requestsTo("POST", path).size(); }
    // Makes a plain, unforced load. For an empty list value(0) gives a default link instead of
    // failing.
    double firstCosine() { return runTask(map.projectLinks()).value(0).cosine; }
};

TEST_F(DodorMapServiceTest, ProjectLinksAreKeptSixtySecondsAndForcedCallsRestartThem)
{
    backend.on("POST", projectLinks, projectLinksReply(0.1));
    EXPECT_EQ(firstCosine(), 0.1);
    // The new reply is in place before the cache expires, so still seeing 0.1 means that nothing
    // was fetched.
    backend.on("POST", projectLinks, projectLinksReply(0.2));
    clock.advance(10s);
    EXPECT_EQ(firstCosine(), 0.1);
    EXPECT_EQ(sent(projectLinks), 1);

    // Stale exactly at the expiry.
    clock.advance(50s);
    // 10 s and 50 s add up to the full 60 s, at which the entry no longer counts as fresh.
    EXPECT_EQ(firstCosine(), 0.2);
    EXPECT_EQ(sent(projectLinks), 2);

    clock.advance(30s);
    backend.on("POST", projectLinks, projectLinksReply(0.3));
    EXPECT_EQ(runTask(map.projectLinks(true)).value(0).cosine, 0.3);
    clock.advance(59s); // 89 s after the last plain load, 59 s after the forced one
    EXPECT_EQ(firstCosine(), 0.3);
    EXPECT_EQ(sent(projectLinks), 3);

    // A failed forced refresh keeps serving what it had; so does an undecodable reply.
    backend.on("POST", projectLinks, ScriptedReply::nginxUnavailable());
    EXPECT_ANY_THROW(runTask(map.projectLinks(true)));
    // The status is 200 but the row has no cosine, so this call fails in decoding and not in
    // transport.
    backend.on("POST", projectLinks, ScriptedReply::json(200, Json::array({{{"a", "p1"}, {"b", "p2"}}})));
    EXPECT_ANY_THROW(runTask(map.projectLinks(true)));
    EXPECT_EQ(firstCosine(), 0.3);
    EXPECT_EQ(firstCosine(), 0.3); // serving the cache leaves it whole
    // Both failed forced calls did reach the backend, hence 3 + 2, while the two plain calls after
    // them were served from the cache.
    EXPECT_EQ(sent(projectLinks), 5);

    // The clock has not moved since the forced load was 59 s old, so the next request is due to
    // invalidate and not to expiry.
    map.invalidate();
    backend.on("POST", projectLinks, projectLinksReply(0.4));
    EXPECT_EQ(firstCosine(), 0.4);
    EXPECT_EQ(sent(projectLinks), 6);
}

TEST_F(DodorMapServiceTest, NoteLinksCacheAnEmptyListAndDecodeEveryRow)
{
    backend.on("POST", noteLinks, noteLinksReply({}));
    EXPECT_TRUE(runTask(map.dodorLinks()).isEmpty());
    backend.on("POST", noteLinks, noteLinksReply({0.7, 0.8}));
    clock.advance(59s);
    // An empty list is a valid cached result. Treating it as nothing cached would send a second
    // request here.
    EXPECT_TRUE(runTask(map.dodorLinks()).isEmpty());
    EXPECT_EQ(sent(noteLinks), 1);
    clock.advance(1s);
    const QList<DodorEntryLink> links = runTask(map.dodorLinks());
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[1].cosine, 0.8);
    EXPECT_EQ(backend.requestsTo("POST", noteLinks).last().json(), Json::object());
}

TEST_F(DodorMapServiceTest, EntryCardsAskOnceForAllIdsAndNeverForNone)
{
    EXPECT_TRUE(runTask(map.entryCards({})).isEmpty());
    EXPECT_EQ(backend.requests().size(), 0);

    backend.on("POST", cards,
               ScriptedReply::json(200, Json::array({{{"id", "n2"}, {"title", "Two"}, {"snippet", ""},
                                                      {"timestamp", "2025-03-04"}, {"openTaskCount", 1}}})));
    const QList<EntryCard> found = runTask(map.entryCards({u"n1"_s, u"n2"_s, u"n1"_s}));
    ASSERT_EQ(sent(cards), 1);
    // Ids go out as given, with the repeated n1 still in place. An id without a row, here n1, is
    // simply absent from the result.
    EXPECT_EQ(backend.requestsTo("POST", cards).last().json(), Json::parse(R"({"p_ids":["n1","n2","n1"]})"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].timestamp, QDateTime(QDate(2025, 3, 4), QTime(0, 0), Qt::UTC)); // the board date rules
}

TEST_F(DodorMapServiceTest, AnotherUserEmptiesBothCaches)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("POST", projectLinks, projectLinksReply(0.1));
    backend.on("POST", noteLinks, noteLinksReply({0.5}));
    // Both caches must be filled first, or finding them empty after the sign-out would prove
    // nothing.
    runTask(map.projectLinks());
    runTask(map.dodorLinks());
    service.publishSignedOut();
    EXPECT_FALSE(map.cache);
    EXPECT_FALSE(map.linksCache);
}

TEST(DodorMapServiceWithoutGatewayTest, CallsThrowButNoIdsAskNothing)
{
    DodorMapService map;
    EXPECT_ANY_THROW(runTask(map.projectLinks()));
    // No ids means returning before the gateway is needed, so this works where projectLinks
    // throws.
    EXPECT_TRUE(runTask(map.entryCards({})).isEmpty());
}

} // namespace dodor_map_service
} // namespace quorvel::test
