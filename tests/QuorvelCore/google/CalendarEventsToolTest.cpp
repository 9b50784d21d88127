/*
 * Checks how calendar_events turns its arguments into a time window, queries Google and merges the
 * answers, without a network. The first fixture calls eventWindow directly, once per time zone,
 * and compares either the window or the refusal line. The second runs the whole tool: a script in
 * the shared FakeGoogleGet answers the calendar list first and then the events of the calendars,
 * and the test reads back the recorded URLs, the JSON text and the read log. A ManualClock fixes
 * the present moment, so default windows can be compared exactly.
 */
#include "FakeGoogleGet.h"
#include "ManualClock.h"

#include "google/GoogleReadLog.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace quorvel::test {
namespace {

using namespace Qt::StringLiterals;

// Scripts match this prefix to tell the calendar list request from the events requests that follow
// it.
const QString calendarList = u"https://www.googleapis.com/calendar/v3/users/me/calendarList?minAccessRole=reader&maxResults=50"_s;

// The parameter is a time zone id. A date without a time means midnight in that zone, so the same
// cases are run against different day boundaries.
class CalendarWindowTest : public testing::TestWithParam<const char *>
{
protected:
    // zone and clock have to stay above tools: members are initialised in declaration order and
    // the initialiser of tools uses both.
    QString zone = QString::fromLatin1(GetParam());
    ManualClock clock; // 2026-01-05 09:00 UTC
    // The log is null and the getter empty because this fixture calls nothing but eventWindow,
    // which sends no request.
    GoogleReadTools tools{{u"a@x.org"_s}, zone, clock, nullptr, {}};

    // Gives the UTC instant of a wall clock hour in January 2026. In Asia/Tokyo, nine hours ahead,
    // local(5) is 2026-01-04 15:00 UTC.
    QDateTime local(int day, int hour = 0) const
    {
        return QDateTime(QDate(2026, 1, day), QTime(hour, 0), QTimeZone(zone.toLatin1())).toUTC();
    }
    static QDateTime utc(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs); }
    // An accepted window gives an empty string, which matches no expected line, so a missing
    // refusal fails the comparison.
    QString refusalOf(std::optional<QString> from, std::optional<QString> to) const
    {
        try {
            tools.eventWindow(from, to);
            return {};
        } catch (const GoogleReadTools::Refusal &refusal) {
            return refusal.line();
        }
    }
};

TEST_P(CalendarWindowTest, ReadsDaysAndTimes)
{
    const QDateTime now = clock.now();
    using Window = QPair<QDateTime, QDateTime>;
    // Missing and blank arguments mean the same: from now, for 604,800 seconds or 7 days. A bare
    // to date includes that whole day, so from and to on the 5th span local(5) to local(6). Times
    // with an offset keep their milliseconds. The last case asks for two years and is cut to
    // 31,622,400 seconds, which is 366 days.
    const struct
    {
        std::optional<QString> from;
        std::optional<QString> to;
        Window window;
    } cases[] = {
        {std::nullopt, std::nullopt, {now, now.addSecs(604'800)}},
        {u" \t "_s, u""_s, {now, now.addSecs(604'800)}},
        {u"2026-01-05"_s, u"2026-01-05"_s, {local(5), local(6)}},
        {u"\t2026-01-07 "_s, std::nullopt, {local(7), local(7).addSecs(604'800)}},
        {u"2026-01-05T10:00:00.250Z"_s, u"2026-01-05T10:00:01Z"_s, {utc("2026-01-05T10:00:00.250Z"), utc("2026-01-05T10:00:01Z")}},
        {u"2026-01-01"_s, u"2028-01-01"_s, {local(1), local(1).addSecs(31'622'400)}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tools.eventWindow(c.from, c.to), c.window) << c.from.value_or(u"-"_s).toStdString();
    }

    const QString fromLine = u"Couldn't read the from date. Use YYYY-MM-DD or an ISO 8601 time."_s;
    const QString toLine = u"Couldn't read the to date. Use YYYY-MM-DD or an ISO 8601 time."_s;
    const QString order = u"The to date has to be after the from date."_s;
    // Spaces and tabs around a date are dropped, but a trailing newline is refused, and so is a
    // time without an offset. When both arguments are unreadable, from is the one reported. An
    // empty window counts as wrong order: 12:00+02:00 is 10:00Z, equal to its from, and 09:00Z is
    // exactly the clock's present.
    const struct
    {
        std::optional<QString> from;
        std::optional<QString> to;
        QString line;
    } refused[] = {
        {u"2026-1-5"_s, std::nullopt, fromLine},
        {u"2026/01/05"_s, std::nullopt, fromLine},
        {u"2026-01-05T10:00:00"_s, std::nullopt, fromLine},
        {u"2026-01-05\n"_s, std::nullopt, fromLine},
        {u"soon"_s, u"later"_s, fromLine},
        {std::nullopt, u"2026-13-01"_s, toLine},
        {std::nullopt, u"2026-01-05T09:00:00Z"_s, order},
        {std::nullopt, u"2026-01-05T10:00:00+02:00"_s, order},
        {u"2026-01-05T10:00:00Z"_s, u"2026-01-05T12:00:00+02:00"_s, order},
    };
    for (const auto &c : refused)
        EXPECT_EQ(refusalOf(c.from, c.to), c.line) << c.from.value_or(u"-"_s).toStdString();
}

// UTC alone would not notice dates being read in the wrong zone, since both readings agree there;
// Tokyo makes them differ by nine hours.
INSTANTIATE_TEST_SUITE_P(Zones, CalendarWindowTest, testing::Values("UTC", "Asia/Tokyo"));

class CalendarEventsToolTest : public testing::Test
{
protected:
    ManualClock clock;
    std::shared_ptr<FakeGoogleGet> fake = std::make_shared<FakeGoogleGet>();
    std::shared_ptr<GoogleReadLog> log = std::make_shared<GoogleReadLog>();

    // Builds new tools for each call but hands them the shared fake and log, so a test can look at
    // both afterwards. waitFor blocks until the coroutine has finished, which keeps the local
    // tools alive for its whole run.
    GoogleToolResult call(const char *arguments, QStringList accounts = {u"ann@x.org"_s})
    {
        const GoogleReadTools tools(std::move(accounts), u"UTC"_s, clock, log, FakeGoogleGet::bind(fake));
        return QCoro::waitFor(tools.call(u"calendar_events"_s, QByteArray(arguments)));
    }
};

TEST_F(CalendarEventsToolTest, MergesShownCalendarsByStart)
{
    // Ann has no selected key and is still read, while the calendar with selected false is
    // skipped. The id ".." leads to no request, since only the list, Ann and team/x are fetched.
    fake->script = [](const QString &url, const QString &) -> GoogleReadTools::Answer {
        if (url.startsWith(calendarList))
            return okJson(R"({"items":[
                {"id":"ann@x.org","summary":"Ann","primary":true},
                {"id":"hidden","summary":"Hidden","selected":false},
                {"id":"team/x","selected":true},
                {"id":"..","summary":"Dots","selected":true}]})");
        if (url.contains(u"/calendars/ann%40x.org/"_s))
            return okJson(R"({"items":[
                {"summary":"Timed","start":{"dateTime":"2026-01-06T09:00:00Z"},"end":{"dateTime":"2026-01-06T10:00:00Z"},
                 "organizer":{"displayName":"Only a name"},"attendees":[{"displayName":"Bo"},{"email":"c@x.org","displayName":"C"},{}],
                 "description":"<p>See https://x.org/a</p>"},
                {"summary":"Gone","status":"cancelled","start":{"date":"2026-01-05"}},
                {"summary":"Later","start":{"dateTime":"2026-01-07T08:00:00Z"},"attendees":[]}]})");
        return okJson(R"({"items":[
            {"summary":"All day","start":{"date":"2026-01-06"},"end":{"date":"2026-01-07"},"organizer":{"email":"o@x.org"},"location":"Room"},
            {"summary":"No start"}]})");
    };
    // The bare to date moves the end to midnight after the 7th, hence timeMax on the 8th, and the
    // query is trimmed before it is sent. Four results is just enough for the events left once the
    // cancelled one is dropped.
    const GoogleToolResult result = call(R"({"from":"2026-01-05","to":"2026-01-07","query":"  stand up ","max_results":4})");
    ASSERT_FALSE(result.isError) << result.text.toStdString();
    EXPECT_EQ(fake->calls.size(), 3);
    EXPECT_EQ(fake->calls.at(1).first,
              u"https://www.googleapis.com/calendar/v3/calendars/ann%40x.org/events?singleEvents=true&orderBy=startTime"
              u"&timeMin=2026-01-05T00%3A00%3A00Z&timeMax=2026-01-08T00%3A00%3A00Z&maxResults=4&q=stand%20up"_s);
    // The slash in the id is escaped, so team/x stays one path segment instead of becoming two.
    EXPECT_TRUE(fake->calls.at(2).first.startsWith(u"https://www.googleapis.com/calendar/v3/calendars/team%2Fx/events?"_s));
    // Events come out by start across calendars: the missing start is an empty string and sorts
    // first, and the all-day event precedes the timed one of the same date. Attendees show their
    // email, or else their name, and the empty entry is dropped. An organizer with just a name is
    // left out, and so is the calendar key for team/x, which has no summary. Object keys are in
    // alphabetical order.
    EXPECT_EQ(result.text.toStdString(), QString(
              uR"({"events":[{"account":"ann@x.org","start":"","title":"No start"},)"
              uR"({"account":"ann@x.org","end":"2026-01-07","location":"Room","organizer":"o@x.org","start":"2026-01-06","title":"All day"},)"
              uR"({"account":"ann@x.org","attendees":["Bo","c@x.org"],"calendar":"Ann","description":"See https://x.org/a",)"
              uR"("end":"2026-01-06T10:00:00Z","start":"2026-01-06T09:00:00Z","title":"Timed"},)"
              uR"({"account":"ann@x.org","attendees":[],"calendar":"Ann","start":"2026-01-07T08:00:00Z","title":"Later"}],"notice":")"_s +
                  GoogleReadTools::notice + u"\"}"_s).toStdString());
    // The log names team/x by its id because it has no summary, and lists Dots although no events
    // request went out for it. It holds the trimmed query, the resolved window and the number of
    // events returned.
    EXPECT_EQ(log->reads(), (QList<GoogleReadLog::Read>{GoogleReadLog::Events{
                                u"ann@x.org"_s, {u"Ann"_s, u"team/x"_s, u"Dots"_s}, u"stand up"_s,
                                QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC), QDateTime(QDate(2026, 1, 8), QTime(0, 0), Qt::UTC), 4}}));
}

TEST_F(CalendarEventsToolTest, FailingAccountsAndCalendars)
{
    // The third calendar is refused: the first two still count, the account is named as failed.
    fake->script = [](const QString &url, const QString &account) -> GoogleReadTools::Answer {
        if (url.startsWith(calendarList))
            return account.startsWith(u'a') ? okJson(R"({"items":[{"id":"c1","selected":true},{"id":"c2","selected":true},{"id":"c3","selected":true}]})")
                                            : GoogleReadTools::Answer{{}, 401};
        if (url.contains(u"/c3/"_s))
            return {{}, 500};
        return okJson(R"({"items":[{"start":{"dateTime":"2026-01-06T09:00:00Z"}}]})");
    };
    const GoogleToolResult partly = call("{}", {u"ann@x.org"_s, u"bob@x.org"_s});
    // Ann's two events are kept although one of her calendars failed, and she is named as failed
    // beside Bob, whose list was refused. Events with equal starts are not merged into one.
    EXPECT_EQ(partly.text, uR"({"accounts_that_failed":["ann@x.org","bob@x.org"],"events":[)"
                           uR"({"account":"ann@x.org","start":"2026-01-06T09:00:00Z"},{"account":"ann@x.org","start":"2026-01-06T09:00:00Z"}],"notice":")"_s +
                               GoogleReadTools::notice + u"\"}"_s);
    // With empty arguments the window runs from the clock's present to seven days later, the limit
    // is 25 and no q item is sent.
    EXPECT_TRUE(fake->calls.at(1).first.contains(u"timeMin=2026-01-05T09%3A00%3A00Z&timeMax=2026-01-12T09%3A00%3A00Z&maxResults=25"_s));
    EXPECT_FALSE(fake->calls.at(1).first.contains(u"&q="_s));
    // Ann's partial read is returned to the caller but not logged, because her account counts as
    // failed.
    EXPECT_TRUE(log->reads().isEmpty());

    fake->script = [](const QString &url, const QString &account) -> GoogleReadTools::Answer {
        if (account.startsWith(u'a'))
            return {{}, 403};
        return url.startsWith(calendarList) ? okJson(R"({"items":[]})") : okJson("{}");
    };
    // Bob answers but has no calendars, so there are no events to show and Ann's 403 becomes the
    // whole result, as an error.
    EXPECT_EQ(call(R"({"max_results":0})", {u"ann@x.org"_s, u"bob@x.org"_s}),
              (GoogleToolResult{u"Google didn't allow that for ann@x.org."_s, true}));
    // Through the tool, a refused window arrives as an error result with the same line, not as an
    // exception.
    EXPECT_EQ(call(R"({"to":"2026-01-05T09:00:00Z"})"), (GoogleToolResult{u"The to date has to be after the from date."_s, true}));
}

} // namespace
} // namespace quorvel::test
