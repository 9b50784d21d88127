/*
 * Covers three pieces of the meeting code: the time window in which an alert may show, the
 * recognition of Meet, Zoom and Teams links, and the decoding of calendar events from JSON. Links
 * are tested in two modes, a match of one whole candidate string and a search inside free text,
 * and the event tests then combine both through meetingURL() and platform(). The tests are largely
 * tables of input and expected result, with the failing row named by the text streamed after the
 * assertion. They share no mutable state, so they can run in any order.
 */
#include "meetings/GoogleCalendarEvent.h"
#include "meetings/MeetingAlertWindow.h"
#include "meetings/MeetingLinkDetector.h"
#include "support/JsonDecodingError.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Platform = std::optional<MeetingPlatform>;

TEST(MeetingAlertWindowTest, OpensFromTheLeadUntilTwoMinutesAfterTheStart)
{
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    const struct
    {
        double secondsBeforeStart;
        double lead;
        bool open;
    } cases[] = {
        {300, MeetingAlertWindow::defaultLeadSeconds, true},
        {300.5, MeetingAlertWindow::defaultLeadSeconds, false},
        {0, MeetingAlertWindow::defaultLeadSeconds, true},
        {-120, MeetingAlertWindow::defaultLeadSeconds, true},
        {-120.5, MeetingAlertWindow::defaultLeadSeconds, false},
        {1, 0, false},
        {0, 0, true},
        {-120, 0, true},
        {-120, -120, true},
        {-120, -120.5, false},
        {-121, -121, false},
        {-60, -200, false},
    };
    for (const auto &c : cases) {
        // The field counts down to the start, so it is negated: 300 gives start - 300000 ms and
        // -120.5 gives start + 120500 ms. Working in milliseconds keeps the half-second rows
        // exact, where addSecs() takes whole seconds and would drop the fraction.
        const QDateTime now = start.addMSecs(qint64(-c.secondsBeforeStart * 1000));
        EXPECT_EQ(MeetingAlertWindow::isOpen(start, now, c.lead), c.open) << c.secondsBeforeStart << " s before, lead " << c.lead;
    }
    // Pinned apart from the table, because the rows at -120 and -120.5 are written around this
    // value and have to move with it.
    EXPECT_EQ(MeetingAlertWindow::graceAfterStartSeconds, 120);
}

TEST(MeetingLinkDetectorTest, RecognisesTheThreeKindsOfLinkInTableOrder)
{
    // The size is asserted, not just expected, so that a shorter table ends the test before the
    // indexing below. The order is part of the contract, because the free-text search prefers
    // earlier entries.
    ASSERT_EQ(MeetingLinkDetector::patterns().size(), 3);
    EXPECT_EQ(MeetingLinkDetector::patterns()[0].platform, MeetingPlatform::googleMeet);
    EXPECT_EQ(MeetingLinkDetector::patterns()[1].platform, MeetingPlatform::zoom);
    EXPECT_EQ(MeetingLinkDetector::patterns()[2].platform, MeetingPlatform::teams);
    // White space and quotes around the link and closing punctuation behind it are tolerated, but
    // a leading "<" or "(" is not. What remains has to be the whole link, in any letter case, with
    // http or https, something after the last slash of the path and no white space inside. Zoom
    // accepts subdomains and the paths j, my, w and s; a subdomain before teams.microsoft.com is
    // refused.
    const struct
    {
        const char *link;
        Platform platform;
    } cases[] = {
        {"https://meet.google.com/abc-defg-hij", MeetingPlatform::googleMeet},
        {"http://meet.google.com/abc-defg-hij?authuser=1", MeetingPlatform::googleMeet},
        {"HTTPS://MEET.GOOGLE.COM/ABC-DEFG-HIJ", MeetingPlatform::googleMeet},
        {"  \"https://meet.google.com/abc-defg-hij\".\n", MeetingPlatform::googleMeet},
        {"'https://meet.google.com/abc'", MeetingPlatform::googleMeet},
        {"https://meet.google.com/abc),;]}>", MeetingPlatform::googleMeet},
        {"<https://meet.google.com/abc>", std::nullopt},
        {"(https://meet.google.com/abc)", std::nullopt},
        {"https://meet.google.com/", std::nullopt},
        {"https://meet.google.com", std::nullopt},
        {"https://acme.zoom.us/j/123456789?pwd=x", MeetingPlatform::zoom},
        {"https://zoom.us/my/ana.room", MeetingPlatform::zoom},
        {"https://us02web.zoom.us/w/99", MeetingPlatform::zoom},
        {"https://zoom.us/s/99", MeetingPlatform::zoom},
        {"https://zoom.us/meeting/99", std::nullopt},
        {"https://zoom.us/jj/99", std::nullopt},
        {"https://zoom.us/j/", std::nullopt},
        {"https://teams.microsoft.com/l/meetup-join/19%3ameeting", MeetingPlatform::teams},
        {"https://teams.live.com/meet/9388", MeetingPlatform::teams},
        {"https://eu.teams.microsoft.com/l/meetup-join/1", std::nullopt},
        {"https://teams.example.com/l/meetup-join/1", std::nullopt},
        {"https://acme.webex.com/meet/ana", std::nullopt},
        {"ftp://meet.google.com/abc", std::nullopt},
        {"https://meet.google.com/abc def", std::nullopt},
        {"", std::nullopt},
        {" .,;)\"' ", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MeetingLinkDetector::platform(QString::fromUtf8(c.link)), c.platform) << c.link;
}

// The table decides before the position in the text: in the first row the Zoom link stands
// earlier, yet the Meet link is returned because Meet comes first in patterns(). A match stops at
// a quote or white space and loses closing punctuation, so "(…/1)." yields "…/1". The letter case
// of the text is kept.
TEST(MeetingLinkDetectorTest, FreeTextSearchTakesTheTableOrderAndCleansTheMatch)
{
    const struct
    {
        const char *text;
        std::optional<QString> url;
    } cases[] = {
        {"Zoom: https://zoom.us/j/1 or Meet: https://meet.google.com/abc-defg-hij", u"https://meet.google.com/abc-defg-hij"_s},
        {"Dial in (https://teams.microsoft.com/l/meetup-join/1).", u"https://teams.microsoft.com/l/meetup-join/1"_s},
        {R"(<a href="https://zoom.us/j/42?pwd=a">Join</a>)", u"https://zoom.us/j/42?pwd=a"_s},
        {"Join at https://meet.google.com/xyz, thanks", u"https://meet.google.com/xyz"_s},
        {"JOIN: HTTPS://TEAMS.LIVE.COM/MEET/1", u"HTTPS://TEAMS.LIVE.COM/MEET/1"_s},
        {"Webex https://acme.webex.com/meet/ana", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MeetingLinkDetector::firstMeetingURL(QString::fromUtf8(c.text)), c.url) << c.text;
    // An absent text counts as one without a link, so an optional event field can be passed
    // without a check first.
    EXPECT_EQ(MeetingLinkDetector::firstMeetingURL(std::nullopt), std::nullopt);
}

GoogleCalendarEvent googleEventFrom(const char *json)
{
    // Text that is not JSON at all would already fail in the parser with its own exception type.
    // Inputs meant to raise JsonDecodingError therefore have to be well-formed JSON with the wrong
    // content.
    return GoogleCalendarEvent::fromJson(Json::parse(json));
}

// The id is the one member every event needs. Null and absent members both become empty optionals
// and are left out on encoding, so {"id":"e1"} comes back as the same text.
TEST(GoogleCalendarEventTest, DecodesTheCalendarsMembersAndFailsOnWrongTypes)
{
    const GoogleCalendarEvent bare = googleEventFrom(R"({"id":"e1"})");
    EXPECT_EQ(bare, GoogleCalendarEvent{.id = u"e1"_s});
    EXPECT_EQ(bare.toJson().dump(), R"({"id":"e1"})");

    const GoogleCalendarEvent full = googleEventFrom(
        R"({"id":"e2","summary":null,"start":{},"end":{"date":"2026-03-03"},"colorId":"4",)"
        R"("originalStartTime":{"dateTime":"2026-03-02T09:30:00+01:00"},)"
        R"("conferenceData":{"entryPoints":[{"entryPointType":"phone","uri":"tel:+1"},{"uri":"https://meet.google.com/a"}]}})");
    EXPECT_FALSE(full.summary) << "null reads as absent";
    // An empty object is not the same as an absent one: start is set, but holds neither a dateTime
    // nor a date. It is also encoded as {} again, otherwise the round trip below would lose it.
    // The assertion guards the dereferences that follow.
    ASSERT_TRUE(full.start);
    EXPECT_FALSE(full.start->dateTime);
    EXPECT_FALSE(full.start->date);
    EXPECT_EQ(full.end->date, u"2026-03-03"_s);
    ASSERT_EQ(full.conferenceData->entryPoints->size(), 2);
    EXPECT_EQ(full.conferenceData->entryPoints->at(0).entryPointType, u"phone"_s);
    EXPECT_EQ(GoogleCalendarEvent::fromJson(full.toJson()), full) << "encodes and decodes to itself";
    EXPECT_EQ(full.toJson()["start"].dump(), "{}");

    // The rows put the wrong type at different depths: a missing or numeric id, a string for an
    // object, an object for the entry point array, a number for the summary, and an array as the
    // whole document.
    for (const char *broken : {R"({"summary":"x"})", R"({"id":7})", R"({"id":"e","start":"2026-03-02"})",
                               R"({"id":"e","conferenceData":{"entryPoints":{}}})", R"({"id":"e","summary":3})", R"([])"}) {
        EXPECT_THROW(googleEventFrom(broken), JsonDecodingError) << broken;
    }
}

TEST(GoogleCalendarEventTest, TitleAndOccurrenceKey)
{
    EXPECT_EQ(googleEventFrom(R"({"id":"e","summary":"  Design sync \n"})").displayTitle(), u"Design sync"_s);
    EXPECT_EQ(googleEventFrom(R"({"id":"e","summary":" \n\t "})").displayTitle(), u"Untitled meeting"_s);
    EXPECT_EQ(googleEventFrom(R"({"id":"e"})").displayTitle(), u"Untitled meeting"_s);

    // The series form needs both recurringEventId and an original start with a value in it, and
    // dateTime wins over date. An occurrence moved from 2 to 4 March thus keeps
    // "series:2026-03-02". Otherwise the key is the event's own id with its current start, or the
    // bare id when the start is empty or absent.
    const struct
    {
        const char *json;
        const char *key;
    } cases[] = {
        {R"({"id":"e_1","recurringEventId":"series","originalStartTime":{"date":"2026-03-02"},"start":{"date":"2026-03-04"}})",
         "series:2026-03-02"},
        {R"({"id":"e_1","recurringEventId":"series","originalStartTime":{"dateTime":"2026-03-02T09:30:00Z","date":"2026-03-02"}})",
         "series:2026-03-02T09:30:00Z"},
        {R"({"id":"e_1","recurringEventId":"series","start":{"dateTime":"2026-03-02T09:30:00Z"}})", "e_1:2026-03-02T09:30:00Z"},
        {R"({"id":"e_1","recurringEventId":"series","originalStartTime":{},"start":{"date":"2026-03-02"}})", "e_1:2026-03-02"},
        {R"({"id":"e_1","start":{}})", "e_1"},
        {R"({"id":"e_1"})", "e_1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(googleEventFrom(c.json).instanceKey(), QString::fromUtf8(c.key)) << c.json;
}

// Entry points beat the stored links, and the location beats the description. A stored link has to
// match as a whole and is returned unchanged, even with a trailing ") ", whereas location and
// description are searched and give back the cleaned match.
TEST(GoogleCalendarEventTest, MeetingLinkComesFromTheFirstCandidateThatReadsAsOne)
{
    const struct
    {
        const char *what;
        const char *json;
        std::optional<QString> url;
        Platform platform;
    } cases[] = {
        {"entry points first", R"({"id":"e","conferenceUrl":"https://zoom.us/j/1",)"
                               R"("conferenceData":{"entryPoints":[{"entryPointType":"video","uri":"https://meet.google.com/a"}]}})",
         u"https://meet.google.com/a"_s, MeetingPlatform::googleMeet},
        {"an entry point without a type counts as video",
         R"({"id":"e","hangoutLink":"https://meet.google.com/h","conferenceData":{"entryPoints":[{"uri":"https://zoom.us/j/2"}]}})",
         u"https://zoom.us/j/2"_s, MeetingPlatform::zoom},
        {"\"Video\" and other types are skipped",
         R"({"id":"e","hangoutLink":"https://meet.google.com/h","conferenceData":{"entryPoints":[)"
         R"({"entryPointType":"Video","uri":"https://zoom.us/j/3"},{"entryPointType":"more","uri":"https://zoom.us/j/4"}]}})",
         u"https://meet.google.com/h"_s, MeetingPlatform::googleMeet},
        {"a candidate comes back as given", R"({"id":"e","conferenceUrl":"https://zoom.us/j/5) "})",
         u"https://zoom.us/j/5) "_s, MeetingPlatform::zoom},
        {"table order over position in the description",
         R"({"id":"e","description":"Zoom https://zoom.us/j/6 or https://meet.google.com/m"})", u"https://meet.google.com/m"_s,
         MeetingPlatform::googleMeet},
        {"location before description", R"({"id":"e","location":"Room 4 (https://teams.live.com/meet/7).",)"
                                        R"("description":"https://meet.google.com/d"})",
         u"https://teams.live.com/meet/7"_s, MeetingPlatform::teams},
        {"an HTML anchor ends at its quote",
         R"({"id":"e","description":"<a href=\"https://teams.microsoft.com/l/meetup-join/8\">Join</a>"})",
         u"https://teams.microsoft.com/l/meetup-join/8"_s, MeetingPlatform::teams},
        {"anchored test of a stored link fails on trailing words",
         R"({"id":"e","hangoutLink":"https://meet.google.com/h join here"})", std::nullopt, std::nullopt},
        {"the same words in the location are searched",
         R"({"id":"e","hangoutLink":"https://meet.google.com/h join here","location":"https://meet.google.com/h join here"})",
         u"https://meet.google.com/h"_s, MeetingPlatform::googleMeet},
        {"another service", R"({"id":"e","conferenceUrl":"https://acme.webex.com/meet/ana"})", std::nullopt, std::nullopt},
        {"nothing", R"({"id":"e"})", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const GoogleCalendarEvent event = googleEventFrom(c.json);
        EXPECT_EQ(event.meetingURL(), c.url) << c.what;
        // Both answers are checked on the same event, since the platform has to belong to the
        // candidate that meetingURL() returned, and both are empty when no candidate fits.
        EXPECT_EQ(event.platform(), c.platform) << c.what;
    }
}

} // namespace
} // namespace quorvel::test
