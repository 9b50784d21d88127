/*
 * Drives the meeting alert coordinator against a hand-moved clock and scripted calendar events. A
 * test fills the events, calls refresh() to load them into the service, then builds the
 * coordinator and starts it. From there time moves by clock.advance(), and the alert is
 * re-evaluated either directly through evaluate() or by running the event loop. Results are read
 * from the active meeting and from the order of show and hide calls on a recording panel.
 */
#include "UpcomingMeetingsFixture.h"

#include "meetings/MeetingAlertCoordinator.h"
#include "meetings/MeetingLinkDetector.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Stands in for the real card and logs calls into a list owned by the caller, so the log can be
// read without access to the panel. That list must outlive the panel.
class RecordingAlertPanel final : public MeetingAlertPanel
{
public:
    explicit RecordingAlertPanel(QStringList &calls)
        : m_calls(calls)
    {
    }
    void show() override { m_calls.append(u"show"_s); }
    void hide() override { m_calls.append(u"hide"_s); }

private:
    QStringList &m_calls;
};

struct AlertFixture : UpcomingMeetingsFixture
{
    // Declared before the coordinator and so destroyed after it, which keeps the list valid for a
    // panel that the coordinator still holds during teardown.
    QStringList panelCalls;
    std::unique_ptr<MeetingAlertCoordinator> alerts;

    // Separate from construction so that a test can load events and choose arguments first. The
    // factory captures this fixture's address, so the fixture must stay in place once this has
    // run.
    void makeAlerts(QStringList arguments = {})
    {
        alerts = std::make_unique<MeetingAlertCoordinator>(service, settings, clock, std::move(arguments));
        alerts->setPanelFactory([this](MeetingAlertCoordinator &) { return std::make_unique<RecordingAlertPanel>(panelCalls); });
    }
    // Returns a null string when no alert is up. QString treats null and empty as equal, so a
    // comparison with QString() means "no active meeting".
    QString active() const { return alerts->activeMeeting() ? alerts->activeMeeting()->id : QString(); }
};

TEST(MeetingAlertCoordinatorTest, CreationStartsNothing)
{
    AlertFixture f;
    f.makeAlerts();
    EXPECT_FALSE(f.alerts->hasStarted());
    EXPECT_FALSE(f.alerts->activeMeeting());
    EXPECT_EQ(f.alerts->now(), f.clock.now());
    EXPECT_TRUE(f.panelCalls.isEmpty()) << "the panel is made on first use";
}

TEST(MeetingAlertCoordinatorTest, AlertsWithinTheLeadUntilTwoMinutesAfterTheStart)
{
    AlertFixture f;
    // The meetings start 200, 301 and 400 s ahead. The blank one is already inside the 300 s lead,
    // so its two-space link is what must keep it from alerting.
    f.events = {calendarEvent("blank", startIn(f.clock, 200), "No link", "zoom", "  "),
                calendarEvent("m1", startIn(f.clock, 301)), calendarEvent("m2", startIn(f.clock, 400))};
    f.refresh();
    f.makeAlerts();
    f.alerts->start();
    EXPECT_EQ(f.active(), QString()) << "301 s ahead is outside the five minutes; a blank link never alerts";

    f.clock.advance(std::chrono::seconds(1));
    f.alerts->evaluate();
    EXPECT_EQ(f.active(), u"m1"_s);
    EXPECT_EQ(f.panelCalls, QStringList{u"show"_s});

    // 422 s have now passed in total. m1 started at 301 and is 121 s past its start, just over the
    // limit; m2 started at 400 and is only 22 s past, so it may still alert although it has begun.
    f.clock.advance(std::chrono::seconds(300 + 121));
    f.alerts->evaluate();
    EXPECT_EQ(f.active(), u"m2"_s) << "two minutes after its start m1 expires and the next comes up";

    // m2 is still inside its two-minute window here, so an empty result after the reload comes
    // from the remembered dismissal and not from expiry.
    f.alerts->dismiss();
    f.refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.active(), QString()) << "a dismissed meeting does not alert again after a reload";
    // Each meeting adds one show and one hide; the reload after the dismissal must add nothing.
    EXPECT_EQ(f.panelCalls, (QStringList{u"show"_s, u"hide"_s, u"show"_s, u"hide"_s}));
}

TEST(MeetingAlertCoordinatorTest, TheTickAndALeadChangeReEvaluate)
{
    AlertFixture f;
    f.events = {calendarEvent("m1", startIn(f.clock, 330))};
    f.refresh();
    f.makeAlerts();
    f.alerts->start();
    EXPECT_EQ(f.active(), QString());

    // Nothing calls evaluate() in this test, so the changes have to come from the coordinator's
    // own timer and from the settings change. The start goes from 330 to 315 s ahead, still
    // outside the lead, and then to exactly 300, which counts as inside.
    f.clock.advance(std::chrono::seconds(15));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.active(), QString()) << "315 s ahead";
    f.clock.advance(std::chrono::seconds(15));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.active(), u"m1"_s) << "the 15 s tick brought it up at 300 s";

    // m1 is 300 s ahead, so a lead of 120 s puts it outside the window again.
    f.settings.setAlertLeadSeconds(120);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.active(), QString()) << "a lower lead closes an alert that is up";
}

TEST(MeetingAlertCoordinatorTest, TheDemoSwitchShowsASampleAndNothingElse)
{
    AlertFixture f;
    // A real meeting 60 s ahead would normally alert, so its absence shows that the sample takes
    // over.
    f.events = {calendarEvent("m1", startIn(f.clock, 60))};
    f.refresh();
    // The list is shaped like a command line, with the program name first and the switch after it.
    f.makeAlerts({u"tuvo-cortivane"_s, u"--demo-meeting-alert"_s});
    f.alerts->start();
    ASSERT_EQ(f.active(), u"demo-meeting-alert"_s);
    EXPECT_EQ(f.alerts->activeMeeting()->title, u"Design sync — meeting alert card"_s);
    EXPECT_EQ(MeetingLinkDetector::platform(f.alerts->activeMeeting()->meetingURL), MeetingPlatform::googleMeet);
    EXPECT_EQ(f.service.startDate(*f.alerts->activeMeeting()), f.clock.now().addSecs(240));
    // A tick interval and a reload both pass, and neither may replace the sample with m1 or close
    // it.
    f.clock.advance(std::chrono::seconds(15));
    f.refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.active(), u"demo-meeting-alert"_s);
    EXPECT_EQ(f.alerts->now(), f.clock.now());
}

TEST(MeetingAlertCoordinatorTest, OnlyMeetingsWithALinkAndAReadableStartAlert)
{
    AlertFixture f;
    // The unusable entries with times start before m1, so either would win if it qualified. The
    // "day" entry has a date but no time of day, and must not alert either.
    f.events = {calendarEvent("blank", startIn(f.clock, 30), "Blank", "zoom", ""),
                calendarEvent("spaces", startIn(f.clock, 40), "Spaces", "zoom", "   "),
                calendarEvent("day", u"2026-03-02"_s), calendarEvent("m1", startIn(f.clock, 60))};
    f.refresh();
    f.makeAlerts();
    f.alerts->start();
    EXPECT_EQ(f.active(), u"m1"_s);
}

TEST(MeetingAlertCoordinatorTest, TheNextMeetingWaitsAndAnAlertClosesWhenItsMeetingLeavesTheList)
{
    AlertFixture f;
    f.events = {calendarEvent("m1", startIn(f.clock, 60)), calendarEvent("m2", startIn(f.clock, 120))};
    f.refresh();
    f.makeAlerts();
    f.alerts->start();
    EXPECT_EQ(f.active(), u"m1"_s) << "the earlier of two meetings within the lead";
    // Dismissing leaves the card empty at once, even though m2 is already within the lead. It has
    // to wait for the next evaluation.
    f.alerts->dismiss();
    EXPECT_EQ(f.active(), QString());
    f.clock.advance(std::chrono::seconds(15));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.active(), u"m2"_s) << "the second comes up at the next tick";

    // m2 is still 105 s ahead, so it closes because it left the list and not because of its time.
    f.signedIn = false;
    f.refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.active(), QString()) << "a sign-out empties the list and closes the alert";
    EXPECT_EQ(f.panelCalls.last(), u"hide"_s);
}

TEST(MeetingAlertCoordinatorTest, AFailedNotetakerKeepsTheCardAndASentOneClosesItLater)
{
    AlertFixture f;
    f.events = {calendarEvent("m1", startIn(f.clock, 60))};
    f.refresh();
    f.makeAlerts();
    f.alerts->start();
    ASSERT_EQ(f.active(), u"m1"_s);

    f.botError = UpcomingMeetingsFixture::functionError(500, R"({"error":"Bot quota reached"})");
    f.alerts->sendNotetaker();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.service.dispatchState(u"m1"_s).message, u"Bot quota reached"_s);
    // Longer than the 1.5 s delay that follows a successful send, so a close wrongly scheduled by
    // the failure would show up here.
    f.clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(f.active(), u"m1"_s) << "a failure leaves the card up";

    // The same meeting can be retried after a failure. botCalls ends at 2, one failed and one
    // sent, while the link is opened once.
    f.botError = nullptr;
    f.alerts->sendNotetaker();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.service.dispatchState(u"m1"_s).kind, UpcomingMeetingService::DispatchState::Kind::sent);
    EXPECT_EQ(f.opened.size(), 1) << "the service opens the link";
    f.clock.advance(std::chrono::milliseconds(1499));
    EXPECT_EQ(f.active(), u"m1"_s);
    f.clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(f.active(), QString()) << "1.5 s after it was sent";
    EXPECT_EQ(f.botCalls.size(), 2);

    // m1 is still more than 50 s ahead and would qualify by time, so this evaluation would bring
    // it back if the send had not marked it.
    f.alerts->evaluate();
    EXPECT_EQ(f.active(), QString()) << "a sent meeting counts as dismissed";
    f.alerts->sendNotetaker();
    EXPECT_EQ(f.botCalls.size(), 2) << "no alert up: nothing";
}

TEST(MeetingAlertCoordinatorTest, ASentNotetakerDoesNotCloseAnotherMeetingsCard)
{
    AlertFixture f;
    f.events = {calendarEvent("m1", startIn(f.clock, 60)), calendarEvent("m2", startIn(f.clock, 90))};
    f.refresh();
    f.makeAlerts();
    f.alerts->start();
    // The gate holds the bot call open, so the active meeting can change while m1's request is
    // still in flight.
    f.botGate.emplace();
    f.alerts->sendNotetaker();
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.botGate->isWaiting());

    // dismiss() alone would leave no card up; evaluate() then raises m2 without waiting for a
    // tick. Both must happen before the gate is released, or the send would finish while m1 is
    // still showing.
    f.alerts->dismiss();
    f.alerts->evaluate();
    ASSERT_EQ(f.active(), u"m2"_s);
    f.botGate->release();
    EXPECT_EQ(f.service.dispatchState(u"m1"_s).kind, UpcomingMeetingService::DispatchState::Kind::sent);
    // 2 s is past the 1.5 s closing delay, so a close that ignored which meeting was sent would
    // have taken m2 down.
    f.clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(f.active(), u"m2"_s) << "m1's notetaker closes only m1's card";
}

} // namespace
} // namespace quorvel::test
