/*
 * Drives the upcoming meeting service against a fixture that supplies the clock, the account, the
 * settings and the backend replies. refresh() and sendNotetaker() begin their work when called and
 * return a task that runTask() carries to its end, while gates hold a reply back so that a test
 * can act during an open request. Polls and ticks come due as the test advances the clock, and
 * processEvents() lets the work they started finish. A new fixture is built for each test or table
 * row, so no meetings, errors or call counts carry over.
 */
#include "UpcomingMeetingsFixture.h"

#include "support/QuorvelError.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Kind = UpcomingMeetingService::LoadState::Kind;
using Issue = UpcomingMeetingService::CalendarIssue;

const QByteArray scopeMissing = R"({"code":"calendar_scope_missing","error":"Calendar permission missing"})";
// A failure body that is not JSON and has no code to read. It has to count as a passing outage and
// may appear in the log, but not in a sentence shown to the user.
const QByteArray html503 = "<html><head><title>503 Service Temporarily Unavailable</title></head><body>"
                           "<center><h1>503 Service Temporarily Unavailable</h1></center></body></html>";

TEST(UpcomingMeetingServiceTest, LoadsTheWindowToTheEndOfTomorrowSortedByStart)
{
    UpcomingMeetingsFixture f;
    // The events are handed over out of order, so the order checked below can only come from the
    // service's own sorting.
    f.events = {calendarEvent("late", startIn(f.clock, 7200)), calendarEvent("bare", u"2026-01-05"_s),
                calendarEvent("plain", u"2026-01-05T09:30:00+00:00"_s), calendarEvent("soon", startIn(f.clock, 600))};
    f.refresh();

    EXPECT_EQ(f.service.loadState().kind, Kind::loaded);
    EXPECT_EQ(f.lastEventsStart, f.clock.now());
    // The window closes at the midnight that ends tomorrow: the fixture's day is 5 January, so
    // that is the first instant of 7 January.
    EXPECT_EQ(f.lastEventsEnd, QDateTime(QDate(2026, 1, 7), QTime(0, 0), Qt::UTC));
    QStringList order;
    for (const CalendarMeetingPreview &meeting : f.service.upcomingMeetings())
        order.append(meeting.id);
    // A start without fraction parses with the fallback; a bare date never parses and sorts last.
    EXPECT_EQ(order, (QStringList{u"soon"_s, u"plain"_s, u"late"_s, u"bare"_s}));
    // The bare date names today but gives no start time, so it is not counted here, and its timing
    // label is empty for the same reason.
    EXPECT_EQ(f.service.todaysMeetings().size(), 3);
    EXPECT_EQ(f.service.timingLabel(f.service.upcomingMeetings().last(), f.clock.now()), QString());
    EXPECT_EQ(f.service.connectionStatus()->googleAccountEmail, u"ana@example.com"_s);
}

// One fixture passes through four states in turn. A failed events or status call keeps the last
// list on view, a calendar that is not connected clears it without counting as a failure, and a
// sign-out returns the service to idle.
TEST(UpcomingMeetingServiceTest, FailuresSayWhatTheCalendarNeedsAndKeepWhatWasShown)
{
    UpcomingMeetingsFixture f;
    f.events = {calendarEvent("m1", startIn(f.clock, 1200))};
    f.refresh();
    ASSERT_EQ(f.service.upcomingMeetings().size(), 1);

    // Only this one refresh is captured, so the comparison below covers exactly the line logged
    // for it. The raw body goes there, while loadState() carries the sentence meant for people.
    testing::internal::CaptureStdout();
    f.eventsError = UpcomingMeetingsFixture::functionError(503, html503);
    f.refresh();
    const std::string failureLine = testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.service.calendarIssue(), Issue::unavailable);
    EXPECT_EQ(f.service.loadState(), (UpcomingMeetingService::LoadState{Kind::failed, u"Couldn't check your calendar just now."_s}));
    EXPECT_EQ(f.service.upcomingMeetings().size(), 1) << "the last list stays";
    EXPECT_EQ(QString::fromStdString(failureLine), u"[UpcomingMeetings] events failed: HTTP 503 "_s + QString::fromUtf8(html503) + u"\n"_s);

    f.statusError = std::make_exception_ptr(QuorvelError(u"The Internet connection appears to be offline."_s));
    f.refresh();
    EXPECT_EQ(f.service.calendarIssue(), Issue::unavailable);
    EXPECT_EQ(f.service.loadState().kind, Kind::failed);
    EXPECT_EQ(f.service.upcomingMeetings().size(), 1);

    // Only the status error is cleared; eventsError is still set. Ending up loaded and without an
    // issue therefore shows that the events are not asked for while the calendar is not connected.
    f.statusError = {};
    f.status.connected = false;
    f.refresh();
    EXPECT_EQ(f.service.loadState().kind, Kind::loaded);
    EXPECT_TRUE(f.service.upcomingMeetings().isEmpty());
    EXPECT_FALSE(f.service.calendarIssue());

    f.signedIn = false;
    f.refresh();
    EXPECT_EQ(f.service.loadState().kind, Kind::idle);
    EXPECT_FALSE(f.service.connectionStatus());
    EXPECT_FALSE(f.service.imminent());
}

// A text code in a JSON body decides alone: "rate_limited" stays unavailable although the error
// text says invalid_grant. Without one, as in plain text or where the code is a number like 401,
// the body is searched for known phrases regardless of case. Errors that are not HTTP replies are
// not searched, so the same phrase in an unreachable error changes nothing.
TEST(UpcomingMeetingServiceTest, ClassifiesEventsFailures)
{
    const struct
    {
        const char *name;
        std::exception_ptr error;
        Issue issue;
    } cases[] = {
        {"json code scope missing", UpcomingMeetingsFixture::functionError(403, scopeMissing), Issue::reconnectRequired},
        {"json code not connected", UpcomingMeetingsFixture::functionError(400, R"({"code":"calendar_not_connected"})"),
         Issue::reconnectRequired},
        {"other json code wins over text", UpcomingMeetingsFixture::functionError(400, R"({"code":"rate_limited","error":"invalid_grant"})"),
         Issue::unavailable},
        {"plain text phrase, any case",
         UpcomingMeetingsFixture::functionError(500, "Upstream: token has been EXPIRED or revoked."), Issue::reconnectRequired},
        {"json without a text code", UpcomingMeetingsFixture::functionError(401, R"({"code":401,"message":"invalid_grant"})"),
         Issue::reconnectRequired},
        {"html page", UpcomingMeetingsFixture::functionError(503, html503), Issue::unavailable},
        {"not an http error", std::make_exception_ptr(BackendError(BackendErrorKind::unreachable, u"invalid_grant"_s)),
         Issue::unavailable},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpcomingMeetingService::issueForEventsError(c.error), c.issue) << c.name;
}

TEST(UpcomingMeetingServiceTest, AReconnectPausesEventsUntilTheConnectionChangesOrHalfAnHourPasses)
{
    UpcomingMeetingsFixture f;
    f.eventsError = UpcomingMeetingsFixture::functionError(403, scopeMissing);
    // The refresh logs its failure; the captured text is thrown away further down and only kept
    // out of the test output.
    testing::internal::CaptureStdout();
    f.refresh();
    EXPECT_EQ(f.service.calendarIssue(), Issue::reconnectRequired);
    // A needed reconnect is not a failed load. The state stays loaded and the issue alone tells
    // that the user has to act.
    EXPECT_EQ(f.service.loadState().kind, Kind::loaded);
    ASSERT_TRUE(f.service.reconnectParked());

    // One second short of half an hour, so the pause must still hold: the second refresh reads the
    // status again but leaves eventsCalls at 1.
    f.clock.advance(std::chrono::seconds(1799));
    f.refresh();
    EXPECT_EQ(f.eventsCalls, 1) << "parked: only the status is read";
    EXPECT_EQ(f.statusCalls, 2);
    EXPECT_EQ(f.service.calendarIssue(), Issue::reconnectRequired);

    // A new updatedAt in the status is what reveals the reconnection, and it ends the pause with
    // the clock still at 1799 s. The events error has to be cleared as well, or the retry would
    // park the service again.
    f.status.updatedAt = u"2026-01-05T09:29:00.000001+00:00"_s;
    f.eventsError = {};
    f.events = {calendarEvent("m1", startIn(f.clock, 900))};
    f.refresh();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.eventsCalls, 2) << "a reconnected calendar is read at once";
    EXPECT_FALSE(f.service.calendarIssue());
    EXPECT_FALSE(f.service.reconnectParked());
    EXPECT_EQ(f.service.upcomingMeetings().size(), 1);
}

TEST(UpcomingMeetingServiceTest, RefreshesMadeTogetherShareOneLoad)
{
    UpcomingMeetingsFixture f;
    // The gate keeps the first load open at its status call, so the second refresh() finds it
    // running and joins it. Without the gate the first might be finished by then, and a second
    // load would be correct.
    f.statusGate.emplace();
    auto first = f.service.refresh();
    auto second = f.service.refresh();
    f.statusGate->release();
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(f.statusCalls, 1);
    EXPECT_EQ(f.eventsCalls, 1);
}

// A meeting is imminent from 600 s before its start to 300 s after it, both bounds included.
// nextMeeting() ends at the same bound but reaches further ahead. The label cuts to whole minutes,
// so 601 s reads "10m" and 3599 s reads "59m"; under a minute it says "now", and full hours drop
// the minutes.
TEST(UpcomingMeetingServiceTest, ImminentNextAndMenuBarLabelAtTheirBounds)
{
    const struct
    {
        qint64 startIn;
        bool imminent;
        bool next;
        const char *label;
    } cases[] = {
        {601, false, true, "Design review · in 10m"},
        {600, true, true, "Design review · in 10m"},
        {59, true, true, "Design review · now"},
        {-240, true, true, "Design review · now"},
        {-300, true, true, "Design review · now"},
        {-301, false, false, nullptr},
        {3600, false, true, "Design review · in 1h"},
        {3660, false, true, "Design review · in 1h 1m"},
        {3599, false, true, "Design review · in 59m"},
    };
    for (const auto &c : cases) {
        UpcomingMeetingsFixture f;
        // Noon keeps all offsets, from five minutes back to about an hour ahead, within one day.
        // Near midnight the label could vanish because the meeting is no longer today's.
        f.clock.advanceTo(QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC));
        f.events = {calendarEvent("m1", startIn(f.clock, c.startIn), "Design review")};
        f.refresh();
        EXPECT_EQ(f.service.imminent().has_value(), c.imminent) << c.startIn;
        EXPECT_EQ(f.service.nextMeeting().has_value(), c.next) << c.startIn;
        // A null label in the table means that no label at all is expected, which is different
        // from an empty one.
        EXPECT_EQ(f.service.menuBarLabel(), c.label ? std::optional<QString>(QString::fromUtf8(c.label)) : std::nullopt) << c.startIn;
    }
}

// Titles are cut after 14 visible characters and any space left before the ellipsis is removed, so
// "Planning with " becomes "Planning with…". Characters are counted as a reader sees them: the
// emoji with its skin tone and joiner is seven UTF-16 units but counts as one, which leaves room
// for "sync wi". A blank title leaves an empty name and still gets a label.
TEST(UpcomingMeetingServiceTest, MenuBarLabelShortensTitlesAndOnlyNamesTodaysMeetings)
{
    const struct
    {
        const char *title;
        const char *label;
    } cases[] = {
        {"Fourteen chars", "Fourteen chars · in 20m"},
        {"Fifteen  chars!", "Fifteen  chars… · in 20m"},
        {"Planning with  the team", "Planning with… · in 20m"},
        {"   ", " · in 20m"},
        {"Café 👩🏽‍💻 sync with Zoë", "Café 👩🏽‍💻 sync wi… · in 20m"},
    };
    for (const auto &c : cases) {
        UpcomingMeetingsFixture f;
        f.events = {calendarEvent("m1", startIn(f.clock, 1200), c.title)};
        f.refresh();
        EXPECT_EQ(f.service.menuBarLabel(), QString::fromUtf8(c.label)) << c.title;
    }

    UpcomingMeetingsFixture tomorrow;
    // Exactly one day ahead falls on tomorrow: the meeting is loaded and is the next one, yet the
    // menu bar names only today's.
    tomorrow.events = {calendarEvent("m1", startIn(tomorrow.clock, 86400))};
    tomorrow.refresh();
    EXPECT_TRUE(tomorrow.service.nextMeeting());
    EXPECT_FALSE(tomorrow.service.menuBarLabel());

    UpcomingMeetingsFixture off;
    off.events = {calendarEvent("m1", startIn(off.clock, 1200))};
    off.refresh();
    int labelChanges = 0;
    QObject::connect(&off.service, &UpcomingMeetingService::menuBarLabelChanged, [&] { ++labelChanges; });
    // The switch is set to off twice, with start() in between. The label disappears only once, so
    // a single change signal is expected.
    off.settings.setShowNextMeetingInMenuBar(false);
    off.service.start();
    off.settings.setShowNextMeetingInMenuBar(false);
    EXPECT_FALSE(off.service.menuBarLabel());
    EXPECT_EQ(labelChanges, 1);
}

TEST(UpcomingMeetingServiceTest, TimingLabels)
{
    UpcomingMeetingsFixture f;
    const CalendarMeetingPreview meeting = calendarEvent("m1", u"2026-01-05T12:00:00.000000+00:00"_s);
    // The same instant as the text in the meeting above. The offsets are added to this value, so
    // the two have to change together.
    const QDateTime start(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC);
    // Less than a minute to either side reads "starting now", and 60 s is the first full minute.
    // From an hour on the label splits, so 5400 s gives "1h 30m", and it leaves out zero minutes,
    // so 7200 s gives "2h".
    const struct
    {
        qint64 offset; // now - start
        const char *label;
    } cases[] = {
        {-59, "starting now"}, {59, "starting now"}, {-60, "in 1 min"}, {-300, "in 5 min"}, {-3600, "in 1h"},
        {-5400, "in 1h 30m"}, {180, "started 3 min ago"}, {3660, "started 1h 1m ago"}, {7200, "started 2h ago"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(f.service.timingLabel(meeting, start.addSecs(c.offset)), QString::fromUtf8(c.label)) << c.offset;
}

TEST(UpcomingMeetingServiceTest, PollsEveryMinuteWhileActiveAndTicksTheDerivedState)
{
    UpcomingMeetingsFixture f;
    f.events = {calendarEvent("m1", startIn(f.clock, 900))};
    f.service.start();
    // start() only begins the first load; running the event loop lets it finish before the calls
    // are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.statusCalls, 1);
    EXPECT_FALSE(f.service.imminent());

    f.clock.advance(std::chrono::seconds(30));
    EXPECT_FALSE(f.service.imminent()) << "14.5 minutes ahead";
    f.clock.advance(std::chrono::seconds(30));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.statusCalls, 2);
    EXPECT_FALSE(f.service.imminent());

    f.service.applicationResignedActive();
    // Now 300 s after start() but only 240 s after the second poll, so no new one is due at the
    // inactive pace. The meeting set at 900 s is exactly 600 s away, which is the first moment
    // that counts as imminent.
    f.clock.advance(std::chrono::seconds(240));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.statusCalls, 2) << "every five minutes while inactive";
    EXPECT_TRUE(f.service.imminent()) << "the 30 s tick moved it into the ten minutes";
    // This makes 300 s since the poll at the 60 s mark, so the five-minute interval is complete.
    f.clock.advance(std::chrono::seconds(60));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.statusCalls, 3);

    f.signedIn = false;
    // Changing the fixture's flag alone tells the service nothing; this call does. It clears the
    // list and must not start another status call.
    f.service.authenticationChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.statusCalls, 3);
    EXPECT_TRUE(f.service.upcomingMeetings().isEmpty()) << "a sign-out clears at once";
}

// Ana's poll is still on the wire when the sign-in changes; its reply must never reach Ben's view.
TEST(UpcomingMeetingServiceTest, AReplyForThePreviousAccountIsNeverShown)
{
    const struct
    {
        const char *name;
        bool signOutFirst;
    } cases[] = {{"another account signs in directly", false}, {"sign-out, then another account", true}};
    for (const auto &c : cases) {
        UpcomingMeetingsFixture f;
        f.events = {calendarEvent("ana-1", startIn(f.clock, 600), "Ana's board meeting")};
        f.service.start();
        QCoreApplication::processEvents();
        ASSERT_EQ(f.service.upcomingMeetings().size(), 1) << c.name;
        // Two of Ana's requests are left open across the change of account: this notetaker call
        // and, a minute later, a calendar poll. The events gate is set only after her first load,
        // which has to finish so that her meeting is on view.
        f.botGate.emplace();
        auto dispatch = f.service.sendNotetaker(f.service.upcomingMeetings().first());

        f.eventsGate.emplace();
        f.clock.advance(std::chrono::seconds(60));
        QCoreApplication::processEvents();
        // Makes sure the poll has really reached the gate. Otherwise the rest could pass without
        // any late reply to reject.
        ASSERT_TRUE(f.eventsGate->isWaiting()) << c.name;

        if (c.signOutFirst) {
            f.signedIn = false;
            f.service.authenticationChanged();
            EXPECT_TRUE(f.service.upcomingMeetings().isEmpty()) << c.name << ": a sign-out clears at once";
            EXPECT_EQ(f.service.loadState().kind, Kind::idle) << c.name;
            f.signedIn = true;
        }
        // The new account and its events are in place before authenticationChanged(), because that
        // call starts Ben's load.
        f.account = u"ben"_s;
        f.events = {calendarEvent("ben-1", startIn(f.clock, 1800), "Ben's dentist")};
        f.service.authenticationChanged();
        // The event loop has not run since the change, so these checks demand that the old
        // account's list, label and dispatch states are gone by the time authenticationChanged()
        // returns, with the new load already marked as loading.
        EXPECT_TRUE(f.service.upcomingMeetings().isEmpty()) << c.name;
        EXPECT_FALSE(f.service.menuBarLabel()) << c.name;
        EXPECT_FALSE(f.service.imminent()) << c.name;
        EXPECT_EQ(f.service.loadState().kind, Kind::loading) << c.name;
        EXPECT_EQ(f.service.dispatchState(u"ana-1"_s).kind, UpcomingMeetingService::DispatchState::Kind::idle) << c.name;

        // Ana's held replies are let through only now that Ben is signed in, and the task and the
        // event loop then run them to their end. Nothing they carry may reach the lists or states
        // checked below.
        f.eventsGate->release();
        f.botGate->release();
        runTask(std::move(dispatch));
        QCoreApplication::processEvents();
        QStringList shown;
        for (const CalendarMeetingPreview &meeting : f.service.upcomingMeetings())
            shown.append(meeting.id);
        EXPECT_EQ(shown, QStringList{u"ben-1"_s}) << c.name;
        EXPECT_TRUE(f.service.menuBarLabel().value_or(QString()).startsWith(u"Ben's dentist · in "_s)) << c.name;
        // The three calls are Ana's first load, her held poll and one load for Ben. The count is
        // the same in the sign-out row, so no events are read while nobody is signed in.
        EXPECT_EQ(f.eventsCalls, 3) << c.name << ": Ben's calendar is read once more, at once";
        EXPECT_EQ(f.service.dispatchState(u"ana-1"_s).kind, UpcomingMeetingService::DispatchState::Kind::idle)
            << c.name << ": Ana's notetaker reply is not Ben's";
        // A notetaker reply normally opens the meeting link. Ana's late one must not open her
        // meeting while Ben is signed in.
        EXPECT_TRUE(f.opened.isEmpty()) << c.name;
    }
}

TEST(UpcomingMeetingServiceTest, SendsTheNotetakerOnceAndOpensTheLink)
{
    UpcomingMeetingsFixture f;
    const CalendarMeetingPreview meeting = calendarEvent("m1", startIn(f.clock, 300), "Standup");
    int refreshed = 0;
    // Counts the notice that a successful send posts. It is checked before the second send, so the
    // one post belongs to the first.
    f.notifications.addObserver(u"JournalEntriesRefreshed"_s, &f.service, [&](const Notification &) { ++refreshed; });

    runTask(f.service.sendNotetaker(meeting));
    EXPECT_EQ(f.service.dispatchState(u"m1"_s).kind, UpcomingMeetingService::DispatchState::Kind::sent);
    EXPECT_EQ(f.botCalls, (QList<QPair<QString, QString>>{{u"https://meet.google.com/abc-defg-hij"_s, u"Standup"_s}}));
    EXPECT_EQ(refreshed, 1);

    runTask(f.service.sendNotetaker(meeting));
    EXPECT_EQ(f.botCalls.size(), 1) << "a sent notetaker is not sent again";
    // Two openings for one bot call: asking again skips the sending but still takes the user to
    // the meeting.
    EXPECT_EQ(f.opened, (QList<QUrl>{QUrl(u"https://meet.google.com/abc-defg-hij"_s), QUrl(u"https://meet.google.com/abc-defg-hij"_s)}));
}

// The second request joins the first and shares its outcome, so the link opens once on success and
// not at all on failure. This differs from a request made after the first has ended, which opens
// the link again or, after a failure, sends again.
TEST(UpcomingMeetingServiceTest, ASecondNotetakerRequestWhileTheFirstRunsSendsNothing)
{
    for (const bool fails : {false, true}) {
        UpcomingMeetingsFixture f;
        if (fails)
            f.botError = UpcomingMeetingsFixture::functionError(404, {});
        const CalendarMeetingPreview meeting = calendarEvent("m1", startIn(f.clock, 300));
        f.botGate.emplace();
        auto first = f.service.sendNotetaker(meeting);
        auto second = f.service.sendNotetaker(meeting);
        // No event loop has run yet, so the state must be set before the first call starts to
        // wait. That is how the second call can tell that one is already under way.
        EXPECT_EQ(f.service.dispatchState(u"m1"_s).kind, UpcomingMeetingService::DispatchState::Kind::dispatching);
        EXPECT_FALSE(second.isReady()) << "the second waits for the first";
        f.botGate->release();
        runTask(std::move(first));
        runTask(std::move(second));
        EXPECT_EQ(f.botCalls.size(), 1) << fails;
        EXPECT_EQ(f.opened.size(), fails ? 0 : 1) << fails;
        EXPECT_EQ(f.service.dispatchState(u"m1"_s).kind,
                  fails ? UpcomingMeetingService::DispatchState::Kind::failed : UpcomingMeetingService::DispatchState::Kind::sent);
        if (fails) {
            // A failed dispatch is not final as a sent one is. With the error removed, the same
            // meeting may be sent again, which makes two bot calls in all.
            f.botError = nullptr;
            runTask(f.service.sendNotetaker(meeting));
            EXPECT_EQ(f.botCalls.size(), 2) << "a retry after a failure sends again";
        }
    }
}

// The server's own sentence is shown, trimmed, only when it looks fit for people: 161 characters,
// a brace or an HTML page lead to the general sentence instead. A 404 has a fixed text whatever
// its body says. The last two errors differ only in their message, so the offline sentence is
// chosen by that text and other messages pass through unchanged.
TEST(UpcomingMeetingServiceTest, NotetakerFailuresGetOneSentence)
{
    const QByteArray longError = R"({"error":")" + QByteArray(161, 'x') + R"("})";
    const struct
    {
        const char *name;
        std::exception_ptr error;
        const char *message;
    } cases[] = {
        {"404", UpcomingMeetingsFixture::functionError(404, R"({"error":"Not Found"})"), "Calendar backend isn't deployed yet."},
        {"server sentence", UpcomingMeetingsFixture::functionError(422, R"({"error":"  This meeting link is not supported.\n"})"),
         "This meeting link is not supported."},
        {"161 characters", UpcomingMeetingsFixture::functionError(400, longError), "Something went wrong. Try again in a moment."},
        {"brace", UpcomingMeetingsFixture::functionError(500, R"({"error":"bad {json}"})"), "Something went wrong. Try again in a moment."},
        {"html", UpcomingMeetingsFixture::functionError(503, html503), "Something went wrong. Try again in a moment."},
        {"offline", std::make_exception_ptr(QuorvelError(u"The Internet connection appears to be offline."_s)),
         "Couldn't reach your calendar — check your connection."},
        {"other", std::make_exception_ptr(QuorvelError(u"Your session has ended."_s)), "Your session has ended."},
    };
    for (const auto &c : cases) {
        UpcomingMeetingsFixture f;
        f.botError = c.error;
        runTask(f.service.sendNotetaker(calendarEvent("m1", startIn(f.clock, 300))));
        EXPECT_EQ(f.service.dispatchState(u"m1"_s),
                  (UpcomingMeetingService::DispatchState{UpcomingMeetingService::DispatchState::Kind::failed, QString::fromUtf8(c.message)}))
            << c.name;
        // The link is opened only after a successful send, so a failure leaves the user with the
        // message and no opened page.
        EXPECT_TRUE(f.opened.isEmpty()) << c.name;
    }
}

} // namespace
} // namespace quorvel::test
