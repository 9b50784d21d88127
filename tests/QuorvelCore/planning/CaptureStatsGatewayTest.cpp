#include "planning/ActivityStatsGateway.h"

#include "planning/CaptureStats.h"
#include "support/JsonDecodingError.h"

#include "SignedInGatewayFixture.h"

namespace quorvel::test {
namespace {

// The wire form and the empty answer are covered with the other planning calls; a row missing one of
// the six figures must fail the fetch rather than show zeros.
class CaptureStatsFetchTest : public SignedInGatewayTest
{
};

TEST_F(CaptureStatsFetchTest, ARowWithoutOneFigureFailsTheFetch)
{
    signIn();
    nlohmann::ordered_json row{{"total_words", 12345}, {"spoken_words", 9000}, {"spoken_seconds", 3600},
                               {"words_per_minute", 150}, {"current_streak", 4}, {"active_days", 21}};
    ActivityStatsGateway gateway(service);
    backend.on("POST", "/rest/v1/rpc/get_capture_stats", ScriptedReply::json(200, nlohmann::ordered_json::array({row})));
    EXPECT_EQ(runTask(gateway.fetchCaptureStats()), (CaptureStats{12345, 9000, 3600, 150, 4, 21}));
    row.erase("active_days");
    backend.on("POST", "/rest/v1/rpc/get_capture_stats", ScriptedReply::json(200, nlohmann::ordered_json::array({row})));
    EXPECT_THROW(runTask(gateway.fetchCaptureStats()), JsonDecodingError);
}

} // namespace
} // namespace quorvel::test
