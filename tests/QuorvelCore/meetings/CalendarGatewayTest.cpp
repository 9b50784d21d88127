/*
 * Runs CalendarGateway against a scripted backend, with the addresses it wants opened collected in
 * a list instead of reaching a browser. Results come back as a return value, as an error, or as a
 * status published on the shared service. Connecting takes two steps: authorizing sets a pending
 * flag in the preferences and opens a web page, and a later callback URL is acted on while that
 * flag is set, then clears it. The tests pin request bodies as exact text, along with the
 * sentences shown for failures.
 */
#include "SignedInGatewayFixture.h"

#include "meetings/CalendarGateway.h"

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray connectionPath = "/functions/v1/calendar-connection";

class CalendarGatewayTest : public SignedInGatewayTest
{
protected:
    // Null while no status has been published, so a test has to know that one exists before it
    // dereferences the result.
    const CalendarConnectionStatus *published() const { return service.calendarConnectionStatus().get(); }
    void setPending() { standard.setBool(QStringLiteral("pendingGoogleCalendarConnection"), true); }
    // Looks for the key, not its value: a callback that stored false instead of removing the key
    // would still count as pending here.
    bool pending() const { return standard.contains(QStringLiteral("pendingGoogleCalendarConnection")); }

    QList<QUrl> opened;
    // The lambda writes to opened, which is declared first and so exists before the gateway and
    // outlives it.
    CalendarGateway calendar{service, [this](const QUrl &url) { opened.append(url); }};
};

TEST_F(CalendarGatewayTest, ActionsSendTheirBodiesAndPublishTheStatus)
{
    signIn();
    // This one scripted reply answers all three calls below, though only the first call's result
    // is compared with it.
    backend.on("POST", connectionPath, ScriptedReply::json(200, {{"connected", true}, {"calendarId", "primary"}, {"leadTimeMinutes", 3}}));
    const CalendarConnectionStatus status = runTask(calendar.fetchCalendarConnectionStatus());
    EXPECT_TRUE(status.connected);
    ASSERT_TRUE(published());
    EXPECT_EQ(*published(), status);
    runTask(calendar.updateCalendarSettings(true, 5, QStringLiteral("work")));
    runTask(calendar.disconnectGoogleCalendar());

    const QList<RecordedRequest> calls = backend.requestsTo("POST", connectionPath);
    ASSERT_EQ(calls.size(), 3);
    // Bodies are compared as text, so key order and spacing count as well as the values.
    EXPECT_EQ(calls[0].body, R"({"action":"status"})");
    EXPECT_EQ(calls[1].body, R"({"action":"update","auto_join_enabled":true,"lead_time_minutes":5,"calendar_id":"work"})");
    EXPECT_EQ(calls[2].body, R"({"action":"disconnect"})");
    EXPECT_EQ(calls[0].header("Content-Type"), "application/json");
}

TEST_F(CalendarGatewayTest, StatusWithoutConnectedIsADecodingFailureAndPublishesNothing)
{
    signIn();
    // The reply is a 200 with valid JSON, but connected is required: its absence is an error and
    // does not read as false.
    backend.on("POST", connectionPath, ScriptedReply::json(200, {{"calendarId", "primary"}}));
    EXPECT_TRUE(errorOf<JsonDecodingError>(calendar.fetchCalendarConnectionStatus()));
    EXPECT_FALSE(published());
}

TEST_F(CalendarGatewayTest, AuthorizeSetsTheFlagAndOpensOnlyAWebAddress)
{
    signIn();
    // Plants a pending browser sign-in, which authorizing must remove; afterwards the calendar is
    // the flow that counts as pending.
    standard.setString(QStringLiteral("pendingBrowserSignInMethod"), QStringLiteral("google"));
    backend.on("POST", connectionPath, ScriptedReply::json(200, {{"authorizationUrl", "https://accounts.example.com/o?state=s"}}));
    runTask(calendar.authorizeGoogleCalendar());
    // value(0) gives a default-constructed request when none was sent, so the comparison fails
    // instead of indexing past the end.
    EXPECT_EQ(backend.requestsTo("POST", connectionPath).value(0).body, R"({"action":"authorize"})");
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://accounts.example.com/o?state=s"))});
    EXPECT_EQ(standard.boolValue(QStringLiteral("pendingGoogleCalendarConnection")), true);
    EXPECT_FALSE(standard.contains(QStringLiteral("pendingBrowserSignInMethod")));
    EXPECT_TRUE(service.hasPendingBrowserFlow(SupabaseService::BrowserFlow::calendar));

    // Each address breaks a different condition: no scheme, a local file, empty text, http where
    // https is required, and https without a host. Scripting the path again replaces the earlier
    // reply.
    for (const char *bad : {"not a url", "file:///etc/passwd", "", "http://accounts.example.com/o", "https:///o"}) {
        backend.on("POST", connectionPath, ScriptedReply::json(200, {{"authorizationUrl", bad}}));
        const auto error = errorOf<CalendarConnectionError>(calendar.authorizeGoogleCalendar());
        ASSERT_TRUE(error) << bad;
        EXPECT_EQ(error->sentence(), QStringLiteral("Calendar backend returned an invalid authorization URL."));
        EXPECT_EQ(error->code(), -1);
    }
    // Still the one address from the valid reply, so none of the five bad ones was opened.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(CalendarGatewayTest, ConnectSendsProviderTokensOnlyWhenPresentAndFixedSettings)
{
    signIn();
    backend.on("POST", connectionPath, ScriptedReply::json(200, {{"connected", true}}));
    BackendSession session;
    // The half second is there to be dropped: 10:00:00.500 must go out as 10:00:00Z.
    session.expiresAt = QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0, 500), Qt::UTC);
    // A provider token that is unset must be left out of the body, not sent as null or empty text.
    session.providerToken = QStringLiteral("provider-access");
    runTask(calendar.connectCalendarWithSession(session));
    EXPECT_EQ(backend.requestsTo("POST", connectionPath).value(0).body,
              R"({"action":"connect","provider_access_token":"provider-access","token_expires_at":"2026-01-05T10:00:00Z",)"
              R"("calendar_id":"primary","auto_join_enabled":false,"lead_time_minutes":3})");
    EXPECT_FALSE(published()) << "connect does not publish";
}

TEST_F(CalendarGatewayTest, EventsDefaultToSevenDaysFromTheCallAndDecodeTolerantly)
{
    signIn();
    // Json::array keeps the outer braces a list. The inner braces hold only pairs that begin with
    // a string, so they become one object.
    backend.on("POST", "/functions/v1/fetch-calendar-events",
               ScriptedReply::json(200, Json::array({{{"id", "e1"}, {"title", "Standup"}, {"start", "2026-01-06T09:00:00Z"},
                                                      {"meeting_url", "https://meet.example.com/x"}, {"platform", "hologram"}, {"dedupe_key", "k1"}}})));
    // No end is passed. The expected timeMax is seven days after the clock's 2026-01-05T09:00, not
    // after timeMin, which would give 2025-12-08.
    const QList<CalendarMeetingPreview> events = runTask(calendar.fetchCalendarEvents(QDateTime(QDate(2025, 12, 1), QTime(0, 0), Qt::UTC)));
    ASSERT_EQ(events.size(), 1);
    // An unknown platform name becomes other and an absent end stays empty; neither fails the
    // decoding.
    EXPECT_EQ(events[0].platform, MeetingPlatform::other);
    EXPECT_FALSE(events[0].end);
    EXPECT_EQ(backend.requestsTo("POST", "/functions/v1/fetch-calendar-events").value(0).body,
              R"({"timeMin":"2025-12-01T00:00:00Z","timeMax":"2026-01-12T09:00:00Z"})");

    // The field this event lacks, compared with the one above, is dedupe_key. The odd start does
    // no harm because a start is kept as text.
    backend.on("POST", "/functions/v1/fetch-calendar-events",
               ScriptedReply::json(200, Json::array({{{"id", "e1"}, {"title", "t"}, {"start", "s"}, {"meeting_url", "u"}, {"platform", "zoom"}}})));
    EXPECT_TRUE(errorOf<JsonDecodingError>(calendar.fetchCalendarEvents(clock.now(), clock.now().addSecs(60))));
}

struct CallbackCase
{
    // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores
    // but no spaces.
    const char *name;
    const char *url;
    const char *lastError;
};

class CalendarCallbackTest : public CalendarGatewayTest, public ::testing::WithParamInterface<CallbackCase>
{
};

// There is no signIn() here: a failed callback is settled from the URL alone, so it sends no
// request.
TEST_P(CalendarCallbackTest, FailedCallbacksPublishTheSentenceAndClearTheFlag)
{
    setPending();
    runTask(calendar.handleCalendarCallback(QUrl(QString::fromUtf8(GetParam().url))));
    ASSERT_TRUE(published());
    EXPECT_EQ(*published(), CalendarConnectionStatus::failure(QString::fromUtf8(GetParam().lastError)));
    EXPECT_EQ(service.lastDebugLog(), QStringLiteral("⚠️ Calendar connect failed: ") + QString::fromUtf8(GetParam().lastError));
    EXPECT_FALSE(pending());
    EXPECT_TRUE(backend.requests().isEmpty());
}

// Only the exact lower-case "true" means success. An error text is percent-decoded and wins over
// the cancelled sentence. "error=" is an error that is present but empty and gives an empty
// sentence, while "error" without the equals sign counts as no error at all.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, CalendarCallbackTest,
    ::testing::Values(CallbackCase{"cancelled", "quorvel://calendar?connected=false", "Google Calendar connection was cancelled."},
                      CallbackCase{"letterCase", "quorvel://calendar?connected=TRUE", "Google Calendar connection was cancelled."},
                      CallbackCase{"errorText", "quorvel://calendar?connected=false&error=access%20denied", "access denied"},
                      CallbackCase{"emptyError", "quorvel://calendar?error=", ""},
                      CallbackCase{"errorWithoutValue", "quorvel://calendar?error", "Google Calendar connection was cancelled."}),
    [](const ::testing::TestParamInfo<CallbackCase> &info) { return std::string(info.param.name); });

TEST_F(CalendarGatewayTest, SuccessfulCallbackFetchesAndPublishesTheStatus)
{
    signIn();
    setPending();
    backend.on("POST", connectionPath, ScriptedReply::json(200, {{"connected", true}, {"googleAccountEmail", "ada@example.com"}}));
    runTask(calendar.handleCalendarCallback(QUrl(QStringLiteral("quorvel://calendar?connected=true"))));
    ASSERT_TRUE(published());
    EXPECT_TRUE(published()->connected);
    EXPECT_EQ(service.lastDebugLog(), QStringLiteral("📅 Google Calendar connected."));
    EXPECT_FALSE(pending());

    // The first callback cleared the flag; without setting it again the second would be ignored.
    setPending();
    // The URL reports success but the status request that follows fails. That failure is published
    // as a sentence, not thrown, and the flag still goes.
    backend.on("POST", connectionPath, ScriptedReply::json(404, {{"message", "not found"}}));
    runTask(calendar.handleCalendarCallback(QUrl(QStringLiteral("quorvel://calendar?connected=true"))));
    EXPECT_EQ(published()->lastError,
              QStringLiteral("Calendar backend is not deployed yet. Deploy the calendar-connection Edge Function and database migration."));
    EXPECT_FALSE(pending());
}

TEST_F(CalendarGatewayTest, CallbackWithoutPendingConnectionIsIgnoredAndOutsideTextIsCapped)
{
    LogCapture log;
    runTask(calendar.handleCalendarCallback(QUrl(QStringLiteral("quorvel://calendar?connected=false&error=spoofed"))));
    EXPECT_FALSE(published());
    EXPECT_TRUE(log.contains(QStringLiteral("Ignoring a calendar callback without a pending connection")));

    setPending();
    // Text from the URL is cut to 200 characters and an ellipsis is added, so 500 characters
    // become 201.
    runTask(calendar.handleCalendarCallback(QUrl(QStringLiteral("quorvel://calendar?error=") + QString(500, u'x'))));
    ASSERT_TRUE(published());
    EXPECT_EQ(published()->lastError, QString(200, u'x') + QStringLiteral("…"));
}

TEST_F(CalendarGatewayTest, ErrorSentencesFollowTheFirstMatchingRule)
{
    const QString notDeployed =
        QStringLiteral("Calendar backend is not deployed yet. Deploy the calendar-connection Edge Function and database migration.");
    // This text fits both the 404 rule and the refresh token rule; the 404 rule is tried first and
    // wins.
    EXPECT_EQ(CalendarGateway::calendarErrorMessage(QStringLiteral("HTTP 404 refresh token")), notDeployed);
    EXPECT_EQ(CalendarGateway::calendarErrorMessage(std::make_exception_ptr(BackendError::functionsHttp(500, "{}"))), notDeployed);
    EXPECT_EQ(CalendarGateway::calendarErrorMessage(QStringLiteral("missing GOOGLE_TOKEN_ENCRYPTION_KEY")),
              QStringLiteral("Calendar backend is missing GOOGLE_TOKEN_ENCRYPTION_KEY."));
    EXPECT_EQ(CalendarGateway::calendarErrorMessage(QStringLiteral("no refresh token")),
              QStringLiteral("Google did not return a refresh token. Reconnect and approve offline calendar access."));
    EXPECT_EQ(CalendarGateway::calendarErrorMessage(QStringLiteral("other")), QStringLiteral("other"));
}

} // namespace
} // namespace quorvel::test
