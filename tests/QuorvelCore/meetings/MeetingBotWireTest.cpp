/*
 * Sends a notetaker from the upcoming-meeting service through the real bot gateway and checks the
 * JSON that reaches a scripted backend. The service calls back into the fixture's lambdas, which
 * forward the link and title to the gateway and record opened URLs instead of launching them.
 * Signing in and scripting the reply come before the first send.
 */
#include "SignedInGatewayFixture.h"
#include "UpcomingMeetingsFixture.h"

#include "gateway/RecordingsBucket.h"
#include "meetings/MeetingBotGateway.h"
#include "meetings/NotetakerSettingsStore.h"
#include "meetings/UpcomingMeetingService.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// A calendar meeting's notetaker through the upcoming-meeting service and the real meeting-bot gateway,
// as the backend double receives it.
class MeetingBotWireTest : public SignedInGatewayTest
{
protected:
    // Members are initialised in declaration order, and the later ones are built from the earlier:
    // the bucket from the UUID source, the gateway from the bucket, the service from the settings
    // and notifications. Reordering them would hand out references to objects not yet constructed.
    SequentialUuidSource uuids;
    RecordingsBucket bucket{service, uuids};
    MeetingBotGateway bots{service, bucket};
    InMemoryPreferences settingsPreferences;
    NotetakerSettingsStore settings{settingsPreferences};
    NotificationCenter notifications;
    QList<QUrl> opened;
    UpcomingMeetingService meetings{
        UpcomingMeetingService::Backend{
            .isAuthenticated = [] { return true; },
            .createRecallBot = [this](QString url, QString title) -> QCoro::Task<> {
                co_await bots.sendBotToMeeting(std::move(url), std::move(title));
            },
            .openUrl = [this](const QUrl &url) { opened.append(url); },
        },
        settings, clock, notifications, QTimeZone::utc()};
};

TEST_F(MeetingBotWireTest, ARowSendsTheLinkAndTheTitleUnlessItIsBlank)
{
    signIn();
    backend.on("POST", "/functions/v1/create-recall-bot",
               ScriptedReply::json(200, Json{{"entry_id", "5e55a0b1-0000-4000-8000-0000000000a7"}, {"bot_id", "b1"},
                                             {"platform", "google_meet"}}));
    struct Case
    {
        const char *id;
        const char *title;
        Json body;
    };
    // For an empty or whitespace-only title the whole "title" key must be missing, not sent as an
    // empty string. The ids differ so that each row has its own dispatch state.
    const std::vector<Case> cases{
        {"m1", "Design review", {{"meeting_url", "https://meet.google.com/abc-defg-hij"}, {"title", "Design review"}}},
        {"m2", "", {{"meeting_url", "https://meet.google.com/abc-defg-hij"}}},
        {"m3", "   ", {{"meeting_url", "https://meet.google.com/abc-defg-hij"}}},
    };
    for (const Case &c : cases) {
        runTask(meetings.sendNotetaker(calendarEvent(c.id, startIn(clock, 120), c.title)));
        const QList<RecordedRequest> sent = backend.requestsTo("POST", "/functions/v1/create-recall-bot");
        // Stops before last() is called on an empty list, which is not allowed. The last request
        // is the one this row just sent, because earlier rows' requests stay in the record.
        ASSERT_FALSE(sent.isEmpty()) << c.id;
        EXPECT_EQ(sent.last().json(), c.body) << c.id;
        EXPECT_EQ(meetings.dispatchState(QString::fromLatin1(c.id)).kind, UpcomingMeetingService::DispatchState::Kind::sent);
    }
    EXPECT_EQ(opened.size(), 3) << "each sent bot opens its meeting";
}

} // namespace
} // namespace quorvel::test
