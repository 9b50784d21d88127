/*
 * Checks the state behind the meetings section without showing it: which content it picks, which
 * meetings it lists, its clock, the pause after connecting, and sending a notetaker from a row. A
 * test arranges the scripted service and refreshes it; the section follows the service and is read
 * straight back through its properties. Time moves only when a test moves the manual clock, so
 * pauses are checked to the millisecond without real waiting. Gates hold a refresh, an
 * authorisation or a bot call midway, so that the state in between can be looked at before the
 * release.
 */
#include "Gate.h"
#include "QmlHarness.h"
#include "UpcomingMeetingsFixture.h"

#include "UpcomingMeetingsSectionState.h"
#include "capture/RecordingConsentGate.h"
#include "preferences/InMemoryPreferences.h"
#include "support/FireAndForget.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

const QString disconnectedWithError =
    uR"({"connected":false,"lastError":"Google refused the calendar permission."})"_s;

// The section over the scripted meeting service in virtual time, a real consent gate and a gated
// authorisation.
struct SectionFixture
{
    SectionFixture()
    {
        consentPreferences.setBool(RecordingConsentGate::acknowledgedKey, true);
        // Answers on the spot: consentAnswer picks which of the two actions runs, the first being
        // the agreement. It is read at each prompt, so one test can decline first and agree later.
        consent.installPresenter([this](RecordingConsentGate::Action yes, RecordingConsentGate::Action no) {
            ++consentPrompts;
            (consentAnswer ? yes : no)();
        });
        section.setCollaborators({
            .service = &meetings.service,
            .clock = &meetings.clock,
            .requireConsent = [this](std::function<void()> action) { consent.gate(std::move(action)); },
            .authorizeGoogleCalendar = [this] { return authorize(); },
        });
    }
    // Counted before the wait and settled after it, so authorizations already includes a press
    // that is still unanswered, and authorizeFails is read only once the gate is released. The
    // exception goes to whoever awaits the task.
    QCoro::Task<> authorize()
    {
        ++authorizations;
        if (authorizeGate)
            co_await *authorizeGate;
        if (authorizeFails)
            throw std::runtime_error("no address");
    }
    // For an index past the end value() gives an invalid variant, which toMap() turns into an
    // empty map. A missing row therefore fails the expectation on its text and doesn't stop the
    // run.
    QVariantMap row(int index) const { return section.meetings().value(index).toMap(); }

    UpcomingMeetingsFixture meetings;
    InMemoryPreferences consentPreferences;
    RecordingConsentGate consent{consentPreferences};
    UpcomingMeetingsSectionState section;
    std::optional<Gate> authorizeGate;
    bool authorizeFails = false;
    bool consentAnswer = true;
    int consentPrompts = 0;
    int authorizations = 0;
};

// 24 * 3600 = 86,400 s ahead: the same time a day later, and so outside today.
QString tomorrowAt(const ManualClock &clock) { return startIn(clock, 24 * 3600); }

// The status comes before the meetings: without one the section is loading, a failed check is an
// error, and an unconnected account gets the connect prompt. Once connected, a 403 naming the
// missing scope asks to reconnect, while a 502 is an error only when nothing is listed.
TEST(UpcomingMeetingsSectionTest, TheContentFollowsStatusLoadIssueAndTodaysMeetings)
{
    struct Case
    {
        const char *name;
        std::function<void(SectionFixture &)> arrange;
        QString content;
        bool headerSpinner;
        QString message; // the error row's or the prompt's error line
    };
    const std::vector<Case> cases{
        {"nobody signed in: no status, idle", [](SectionFixture &f) { f.meetings.signedIn = false; f.meetings.refresh(); },
         u"loading"_s, false, {}},
        {"the first status is on its way",
         [](SectionFixture &f) {
             f.meetings.statusGate.emplace();
             // Started and not awaited: the refresh stops at the gate, which keeps isLoading()
             // true while the case is checked.
             fireAndForget(f.meetings.service.refresh(), u"test"_s);
         },
         u"loading"_s, true, {}},
        {"the status check failed",
         [](SectionFixture &f) {
             f.meetings.statusError = UpcomingMeetingsFixture::functionError(500, R"({"error":"boom"})");
             f.meetings.refresh();
         },
         u"error"_s, false, u"Couldn't check your calendar just now."_s},
        {"not connected, with the backend's error",
         [](SectionFixture &f) {
             f.meetings.status = CalendarConnectionStatus::fromJson(Json::parse(disconnectedWithError.toStdString()));
             f.meetings.refresh();
         },
         u"connect"_s, false, u"Google refused the calendar permission."_s},
        {"connected, the permission was lost",
         [](SectionFixture &f) {
             f.meetings.eventsError = UpcomingMeetingsFixture::functionError(403, R"({"code":"calendar_scope_missing"})");
             f.meetings.refresh();
         },
         u"reconnect"_s, false, {}},
        {"connected, the calendar unavailable, nothing today",
         [](SectionFixture &f) {
             f.meetings.eventsError = UpcomingMeetingsFixture::functionError(502, R"({"error":"upstream"})");
             f.meetings.refresh();
         },
         u"error"_s, false, u"Couldn't check your calendar just now."_s},
        {"connected, the calendar unavailable, today still listed",
         [](SectionFixture &f) {
             f.meetings.events = {calendarEvent("m1", startIn(f.meetings.clock, 1800))};
             // The first refresh fills the list and the second fails. Meetings already known stay
             // on show with no message; without the first refresh this would be the error case
             // above.
             f.meetings.refresh();
             f.meetings.eventsError = UpcomingMeetingsFixture::functionError(502, R"({"error":"upstream"})");
             f.meetings.refresh();
         },
         u"list"_s, false, {}},
        {"connected, the first list still loading",
         [](SectionFixture &f) {
             f.meetings.eventsGate.emplace();
             fireAndForget(f.meetings.service.refresh(), u"test"_s);
         },
         u"empty"_s, true, {}},
        {"connected, only tomorrow and an unreadable start",
         [](SectionFixture &f) {
             // Neither event counts as today's: one starts a day later, and "soon" can't be read
             // as a time. An unreadable start leaves that meeting out without turning the section
             // into an error.
             f.meetings.events = {calendarEvent("t1", tomorrowAt(f.meetings.clock)), calendarEvent("bad", u"soon"_s)};
             f.meetings.refresh();
         },
         u"empty"_s, false, {}},
    };
    for (const Case &c : cases) {
        SectionFixture f;
        c.arrange(f);
        EXPECT_EQ(f.section.content(), c.content) << c.name;
        EXPECT_EQ(f.section.isLoading(), c.headerSpinner) << c.name;
        // Only the error content has its text in errorMessage(). For all the others promptError()
        // is read, so an empty expected message also checks that loading, list and empty carry no
        // prompt error.
        const QString message = c.content == u"error"_s ? f.section.errorMessage() : f.section.promptError();
        EXPECT_EQ(message, c.message) << c.name;
        if (c.content == u"reconnect"_s) {
            EXPECT_EQ(f.section.promptButtonTitle(), u"Reconnect Google Calendar"_s);
            EXPECT_EQ(f.section.promptMessage(), UpcomingMeetingsSectionState::reconnectMessage);
        } else if (c.content == u"connect"_s) {
            EXPECT_EQ(f.section.promptButtonTitle(), u"Connect Google Calendar"_s);
        }
        // The refresh started by the case is still suspended on a gate inside this fixture;
        // releasing it lets it go on before f is destroyed at the end of the pass.
        if (f.meetings.statusGate)
            f.meetings.statusGate->release();
        if (f.meetings.eventsGate)
            f.meetings.eventsGate->release();
    }
}

TEST(UpcomingMeetingsSectionTest, OnlyTodaysMeetingsAreListedAndOnlyTheNextIsComingUp)
{
    SectionFixture f;
    // Nine in the morning leaves room in the day: m2, 3 h ahead, starts at 12:00 on the same date,
    // while t1 falls on the next. Close to midnight m2 would slip into tomorrow and the count of 2
    // would fail.
    f.meetings.clock.advanceTo(QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()));
    f.meetings.events = {
        calendarEvent("m1", startIn(f.meetings.clock, 240), "Design review"),
        calendarEvent("m2", startIn(f.meetings.clock, 3 * 3600), "Quarterly planning", "zoom", "https://zoom.us/j/1"),
        calendarEvent("t1", tomorrowAt(f.meetings.clock), "Tomorrow's standup"),
    };
    f.meetings.refresh();
    ASSERT_EQ(f.section.content(), u"list"_s);
    ASSERT_EQ(f.section.meetings().size(), 2);
    EXPECT_EQ(f.row(0).value(u"title"_s), u"Design review"_s);
    EXPECT_TRUE(f.row(0).value(u"isNext"_s).toBool());
    EXPECT_EQ(f.row(0).value(u"timing"_s), u"in 4 min"_s);
    EXPECT_FALSE(f.row(0).value(u"startTime"_s).toString().isEmpty());
    EXPECT_FALSE(f.row(1).value(u"isNext"_s).toBool());
    EXPECT_EQ(f.row(1).value(u"platformSymbol"_s), u"camera.fill"_s);
}

TEST(UpcomingMeetingsSectionTest, TheClockTicksEveryThirtySecondsWhileOnScreen)
{
    SectionFixture f;
    // The timing rounds minutes down: 200 s ahead is 3.33 min and reads "in 3 min"; after 90 s of
    // ticks the 110 s left are 1.83 min and read "in 1 min".
    f.meetings.events = {calendarEvent("m1", startIn(f.meetings.clock, 200))};
    f.meetings.refresh();
    // Taken after the refresh above, which already asked for the events, so that only the request
    // made by appear() is counted.
    const int refreshesBefore = f.meetings.eventsCalls;
    f.section.appear();
    EXPECT_EQ(f.meetings.eventsCalls, refreshesBefore + 1) << "coming on screen refreshes once";
    const QDateTime shown = f.section.now();
    EXPECT_EQ(f.row(0).value(u"timing"_s), u"in 3 min"_s);

    // The service's own 30 s tick updates its derived state; the section's clock is its own.
    f.meetings.clock.advance(29s);
    EXPECT_EQ(f.section.now(), shown);
    f.meetings.clock.advance(1s);
    EXPECT_EQ(f.section.now(), shown.addSecs(30));
    f.meetings.clock.advance(60s);
    EXPECT_EQ(f.section.now(), shown.addSecs(90));
    EXPECT_EQ(f.row(0).value(u"timing"_s), u"in 1 min"_s);

    f.section.disappear();
    // The manual clock is now 150 s past the moment the section came on screen, but now() must
    // stay at the 90 s of its last tick.
    f.meetings.clock.advance(60s);
    EXPECT_EQ(f.section.now(), shown.addSecs(90)) << "off screen the clock stops";
}

TEST(UpcomingMeetingsSectionTest, ConnectingSettlesSixSecondsAfterTheAnswer)
{
    // An authorisation that throws has to free the button just as an answered one does, after the
    // same pause.
    for (const bool fails : {false, true}) {
        SectionFixture f;
        f.authorizeFails = fails;
        f.authorizeGate.emplace();
        f.section.connectCalendar();
        EXPECT_TRUE(f.section.connectInFlight());
        f.section.connectCalendar();
        EXPECT_EQ(f.authorizations, 1) << "a second press while in flight does nothing";
        // Ten seconds is longer than the pause, so one counted from the press would be over by
        // now. The count starts at release(): after 5,999 ms the connect is still in flight, after
        // 6,000 ms it isn't.
        f.meetings.clock.advance(10s);
        EXPECT_TRUE(f.section.connectInFlight()) << "the pause starts with the answer";
        f.authorizeGate->release();
        f.meetings.clock.advance(5999ms);
        EXPECT_TRUE(f.section.connectInFlight());
        f.meetings.clock.advance(1ms);
        EXPECT_FALSE(f.section.connectInFlight()) << (fails ? "failed" : "answered");
    }
}

TEST(UpcomingMeetingsSectionTest, ARowSendsTheNotetakerAfterConsentAndThenOnlyOpensTheLink)
{
    SectionFixture f;
    f.meetings.events = {calendarEvent("m1", startIn(f.meetings.clock, 240), "Design review")};
    f.meetings.refresh();

    // Takes back the consent the fixture gave, so the gate has to ask; the presenter then runs the
    // refusing action and no send starts.
    f.consentPreferences.setBool(RecordingConsentGate::acknowledgedKey, false);
    f.consentAnswer = false;
    f.section.sendNotetaker(u"m1"_s);
    EXPECT_EQ(f.consentPrompts, 1);
    EXPECT_TRUE(f.meetings.botCalls.isEmpty()) << "a declined consent sends nothing";

    f.consentAnswer = true;
    // Holds the first call so that the row can be seen dispatching. The press made meanwhile is
    // dropped, not queued: after the release there is one call and one opened link.
    f.meetings.botGate.emplace();
    f.section.sendNotetaker(u"m1"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.row(0).value(u"dispatch"_s), u"dispatching"_s);
    f.section.sendNotetaker(u"m1"_s);
    f.meetings.botGate->release();
    QCoreApplication::processEvents();
    ASSERT_EQ(f.meetings.botCalls.size(), 1) << "no second bot while dispatching";
    EXPECT_EQ(f.meetings.botCalls.first(), (QPair<QString, QString>{u"https://meet.google.com/abc-defg-hij"_s, u"Design review"_s}));
    EXPECT_EQ(f.row(0).value(u"dispatch"_s), u"sent"_s);
    EXPECT_EQ(f.meetings.opened, QList<QUrl>{QUrl(u"https://meet.google.com/abc-defg-hij"_s)});

    f.meetings.botGate.reset();
    f.section.sendNotetaker(u"m1"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.meetings.botCalls.size(), 1) << "sent: the link opens again, no second bot";
    EXPECT_EQ(f.meetings.opened.size(), 2);
    // An id that isn't among today's meetings makes no bot call.
    f.section.sendNotetaker(u"not-today"_s);
    EXPECT_EQ(f.meetings.botCalls.size(), 1);
}

} // namespace
} // namespace quorvel::test
