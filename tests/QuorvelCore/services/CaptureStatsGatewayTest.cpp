/*
 * Checks how the gateway turns the reply of the capture statistics procedure into an optional
 * value: the first row is decoded, an empty answer or a missing user gives no value, and a row
 * that cannot be decoded throws.
 */
#include "services/ActivityStatsGateway.h"

#include "models/CaptureStats.h"
#include "support/JsonDecodingError.h"

#include "SignedInGatewayFixture.h"

namespace quorvel::test {
namespace {

class CaptureStatsFetchTest : public SignedInGatewayTest
{
protected:
    static nlohmann::ordered_json row()
    {
        return {{"total_words", 12345}, {"spoken_words", 9000}, {"spoken_seconds", 3600},
                {"words_per_minute", 150}, {"current_streak", 4}, {"active_days", 21}};
    }

    ActivityStatsGateway gateway{service};
};

TEST_F(CaptureStatsFetchTest, SendsTheZoneAndTakesTheFirstRow)
{
    signIn();
    backend.on("POST", "/rest/v1/rpc/get_capture_stats", ScriptedReply::json(200, nlohmann::ordered_json::array({row()})));
    const std::optional<CaptureStats> stats = runTask(gateway.fetchCaptureStats());
    ASSERT_TRUE(stats);
    // The braces fill the fields by position, in the same order as the keys of row().
    EXPECT_EQ(*stats, (CaptureStats{12345, 9000, 3600, 150, 4, 21}));
    EXPECT_EQ(stats->formattedTotalWords(), QStringLiteral("12.3K"));
    const auto requests = backend.requestsTo("POST", "/rest/v1/rpc/get_capture_stats");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().json(),
              (nlohmann::ordered_json{{"tz", ActivityStatsGateway::currentTimeZoneId().toStdString()}}));
}

// The signed-out check has to come before signIn(), and it must leave the backend without a single
// request.
TEST_F(CaptureStatsFetchTest, NoRowNoUserOrABadRow)
{
    EXPECT_FALSE(runTask(gateway.fetchCaptureStats())) << "signed out";
    EXPECT_TRUE(backend.requests().isEmpty());

    signIn();
    backend.on("POST", "/rest/v1/rpc/get_capture_stats", ScriptedReply::json(200, nlohmann::ordered_json::array()));
    EXPECT_FALSE(runTask(gateway.fetchCaptureStats()));

    auto partial = row();
    // A missing number is an error and is not read as zero, so callers can tell a broken reply
    // from an absent one.
    partial.erase("active_days");
    backend.on("POST", "/rest/v1/rpc/get_capture_stats", ScriptedReply::json(200, nlohmann::ordered_json::array({partial})));
    EXPECT_THROW(runTask(gateway.fetchCaptureStats()), JsonDecodingError);
}

} // namespace
} // namespace quorvel::test
