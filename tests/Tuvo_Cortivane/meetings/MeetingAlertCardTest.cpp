/*
 * Takes a meeting alert from calendar event to closed panel, over a scripted service and a clock
 * moved by hand. A test passes its events to startWith(), which loads them, builds the coordinator
 * and the card, and starts the alerts; the coordinator gets its panel from the installed factory.
 * Calling panel() then hands the exposed window to the harness, where the text helpers look items
 * up by name. After a dismissal, the next meeting comes up when evaluate() is called. Flags,
 * counters and the started list take the place of real capture, sound and consent prompts.
 */
#include "QmlHarness.h"
#include "UpcomingMeetingsFixture.h"

#include "AppAppearance.h"
#include "MeetingAlertCardState.h"
#include "MeetingAlertPanelController.h"
#include "capture/RecordingConsentGate.h"
#include "meetings/MeetingAlertCoordinator.h"
#include "../shell/CardDrag.h"
#include "EventWait.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {


// The coordinator over the scripted meetings service, with its real card and panel offscreen.
class MeetingAlertCardTest : public ::testing::Test
{
protected:
    MeetingAlertCardTest()
    {
        consentPreferences.setBool(RecordingConsentGate::acknowledgedKey, true);
        // The presenter only counts. It runs neither action it is given, so a prompt stays open
        // until the test calls acknowledge(). Consent is preset above, and a test that wants the
        // prompt removes that key first.
        consent.installPresenter([this](RecordingConsentGate::Action, RecordingConsentGate::Action) { ++consentPrompts; });
    }

    // The events are loaded before the coordinator exists, so they are there when it starts. The
    // card takes a reference to the coordinator, and the panel factory needs the card, which fixes
    // the order: coordinator, card, factory.
    void startWith(QList<CalendarMeetingPreview> events, QStringList arguments = {})
    {
        meetings.events = std::move(events);
        meetings.refresh();
        alerts = std::make_unique<MeetingAlertCoordinator>(meetings.service, meetings.settings, meetings.clock, std::move(arguments));
        // The callbacks read the fixture's members when they are called, so a test can flip
        // captureBusy after the card is built.
        card = std::make_unique<MeetingAlertCardState>(MeetingAlertCardState::Collaborators{
            .coordinator = *alerts,
            .service = meetings.service,
            .consent = consent,
            .captureBusy = [this] { return captureBusy; },
            .beep = [this] { ++beeps; },
            .startMeeting = [this](MeetingCaptureContext context) { started.append(context); },
        });
        // With the factory in place, start() can show a panel at once. The late order leaves an
        // alert waiting with nothing to show it until installFactory() runs.
        if (!factoryAfterStart)
            installFactory();
        alerts->start();
        if (factoryAfterStart)
            installFactory();
    }
    void installFactory()
    {
        // The coordinator owns the panel controller returned here, and the fixture keeps only a
        // borrowed pointer, null until the factory first runs. The pointer is still used after a
        // dismissal, when its own panel() returns null.
        alerts->setPanelFactory([this](MeetingAlertCoordinator &) {
            auto panel = std::make_unique<MeetingAlertPanelController>(&harness.engine(), *card);
            controller = panel.get();
            return panel;
        });
    }
    QQuickWindow *panel()
    {
        // Null when no panel is up. A window that is not exposed in time is returned but not
        // adopted. Call this again after a panel is rebuilt, so that the harness gets the new
        // window.
        QQuickWindow *window = controller ? controller->panel() : nullptr;
        if (window && QTest::qWaitForWindowExposed(window))
            harness.adopt(window);
        return window;
    }
    QString textOf(const char *name) const
    {
        // A missing item reads as an empty string, so expecting a non-empty text also proves that
        // the item is there.
        QQuickItem *found = harness.findItem(QString::fromLatin1(name));
        return found ? found->property("text").toString() : QString();
    }
    // What the notetaker button reads: its own idle label, or the progress label's text.
    QString notetakerText() const
    {
        QQuickItem *idle = harness.findItem(u"notetakerIdleText"_s);
        return idle && idle->isVisible() ? idle->property("text").toString() : textOf("notetakerText");
    }
    bool enabled(const char *name) const
    {
        // A missing button counts as disabled, so a check for false says more when the same button
        // is found enabled elsewhere in the test.
        QQuickItem *found = harness.findItem(QString::fromLatin1(name));
        return found && found->isEnabled();
    }
    // Waits for the slide-in to end before a picture is taken.
    void saveGrab(const QString &name)
    {
        QQuickItem *surface = harness.findItem(u"meetingAlertCard"_s);
        ASSERT_TRUE(surface);
        EXPECT_TRUE(test::waitUntil([surface] { return surface->opacity() == 1 && surface->x() == 0; }, 5000));
        harness.saveGrab(name);
    }
    QString active() const { return alerts->activeMeeting() ? alerts->activeMeeting()->id : QString(); }

    // Members are destroyed in reverse order: the coordinator and its panel go while the QML
    // engine and the consent gate still exist. The consent preferences stand before the gate that
    // is built on them.
    UpcomingMeetingsFixture meetings;
    InMemoryPreferences consentPreferences;
    RecordingConsentGate consent{consentPreferences};
    QmlHarness harness;
    // The card outlives the coordinator, which owns the panel that shows it.
    std::unique_ptr<MeetingAlertCardState> card;
    std::unique_ptr<MeetingAlertCoordinator> alerts;
    MeetingAlertPanelController *controller = nullptr;
    bool factoryAfterStart = false;
    bool captureBusy = false;
    int beeps = 0;
    int consentPrompts = 0;
    QList<MeetingCaptureContext> started;
};

TEST(MeetingAlertPanelPlacementTest, TopRightOfTheFreeArea)
{
    EXPECT_EQ(MeetingAlertPanelController::placement(QRect(0, 27, 1920, 1053), QSize(340, 110)), QPoint(1920 - 16 - 340, 27 + 12));
    // The area's own left offset counts: 1920 + 1280 - 16 - 340 = 2844, and the top is 0 + 12.
    EXPECT_EQ(MeetingAlertPanelController::placement(QRect(1920, 0, 1280, 1024), QSize(340, 96)), QPoint(1920 + 1280 - 356, 12));
}

TEST_F(MeetingAlertCardTest, TheCardFollowsTheMeetingAndItsNotetakerThroughEveryState)
{
    startWith({calendarEvent("m1", startIn(meetings.clock, 290), "Design review with the platform and payments teams")});
    ASSERT_TRUE(panel());
    EXPECT_EQ(textOf("meetingTitle"), u"Design review with the platform and payments teams"_s);
    EXPECT_EQ(textOf("timing"), u"in 4 min"_s) << "4 min 50 s: whole minutes";
    EXPECT_FALSE(textOf("startTime").isEmpty());
    EXPECT_EQ(notetakerText(), u"Notetaker"_s);
    EXPECT_EQ(controller->panel()->width(), 340);
    EXPECT_GE(controller->panel()->height(), 96);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(controller->panel()->position(), MeetingAlertPanelController::placement(area, controller->panel()->size()));
    saveGrab(u"meeting-alert-before-start"_s);

    meetings.clock.advance(290s);
    // The meeting was set 290 s ahead, so the clock lands exactly on its start, and evaluate()
    // makes the coordinator look at the new time.
    alerts->evaluate();
    EXPECT_EQ(textOf("timing"), u"starting now"_s);
    saveGrab(u"meeting-alert-starting-now"_s);

    // The gate holds the bot request open, so the state between press and answer lasts long enough
    // to be checked.
    meetings.botGate.emplace();
    QMetaObject::invokeMethod(card.get(), "sendNotetaker");
    QCoreApplication::processEvents();
    EXPECT_EQ(notetakerText(), u"Dispatching…"_s);
    EXPECT_FALSE(enabled("notetakerButton")) << "no second press while dispatching";
    saveGrab(u"meeting-alert-dispatching"_s);

    // The error is set while the request is still held, so release() ends that same request with a
    // failure. The card then shows the text of the response's error field.
    meetings.botError = UpcomingMeetingsFixture::functionError(500, R"({"error":"The meeting has not started yet"})");
    meetings.botGate->release();
    EXPECT_EQ(notetakerText(), u"Retry"_s);
    EXPECT_EQ(card->dispatchMessage(), u"The meeting has not started yet"_s);
    EXPECT_TRUE(enabled("notetakerButton"));
    saveGrab(u"meeting-alert-failed"_s);

    // With neither error nor gate the retry finishes at once. It is the second of the two bot
    // calls counted below.
    meetings.botError = nullptr;
    meetings.botGate.reset();
    QMetaObject::invokeMethod(card.get(), "sendNotetaker");
    QCoreApplication::processEvents();
    EXPECT_EQ(notetakerText(), u"Sent"_s);
    saveGrab(u"meeting-alert-sent"_s);
    meetings.clock.advance(1500ms);
    EXPECT_FALSE(controller->panel()) << "closed 1.5 s after it was sent";
    EXPECT_EQ(meetings.botCalls.size(), 2);
    EXPECT_EQ(consentPrompts, 0) << "consent was given before";
}

TEST_F(MeetingAlertCardTest, TheCardMovesByItsBackgroundAndLetsGoOnRelease)
{
    startWith({calendarEvent("m1", startIn(meetings.clock, 290), "Design review")});
    QQuickWindow *window = panel();
    ASSERT_TRUE(window);
    // The card's bottom margin, below its buttons.
    const CardDrag drag = dragByBackground(*window, QPoint(window->width() / 2, window->height() - 5));
    EXPECT_TRUE(drag.reachedHandle);
    // The same offset at release and after it means that the window no longer follows the pointer
    // once the button is up.
    EXPECT_EQ(drag.released, QPoint(60, 40));
    EXPECT_EQ(drag.afterRelease, QPoint(60, 40));
}

TEST_F(MeetingAlertCardTest, RecordGoesThroughTheConsentGateAndEveryWayOutRemembersTheMeeting)
{
    consentPreferences.remove(RecordingConsentGate::acknowledgedKey);
    startWith({calendarEvent("m1", startIn(meetings.clock, 60), "Standup"), calendarEvent("m2", startIn(meetings.clock, 70)),
               calendarEvent("m3", startIn(meetings.clock, 80), "Retro", "zoom", "https://zoom.us/j/42")});
    ASSERT_EQ(active(), u"m1"_s);

    // A busy capture is turned away before consent is asked for, so there is a beep and no prompt.
    captureBusy = true;
    card->recordOnThisMac();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(active(), u"m1"_s) << "a busy capture leaves the card up";
    EXPECT_EQ(consentPrompts, 0);

    captureBusy = false;
    card->recordOnThisMac();
    EXPECT_EQ(consentPrompts, 1);
    EXPECT_EQ(active(), QString()) << "dismissed while the consent prompt is still up";
    EXPECT_TRUE(started.isEmpty());
    // Acknowledging runs the recording that was held back by the prompt, even though its alert is
    // already gone.
    consent.acknowledge();
    ASSERT_EQ(started.size(), 1);
    // The clock has not moved since startWith(), so building the event again gives the same start
    // time and an equal context.
    EXPECT_EQ(started.first(), MeetingCaptureContext::fromCalendarMeeting(calendarEvent("m1", startIn(meetings.clock, 60), "Standup")));

    alerts->evaluate();
    ASSERT_EQ(active(), u"m2"_s);
    card->openMeetingLink();
    // m2 was made without a link, so this address comes from the defaults of calendarEvent().
    EXPECT_EQ(meetings.opened, QList<QUrl>{QUrl(u"https://meet.google.com/abc-defg-hij"_s)});
    alerts->evaluate();
    ASSERT_EQ(active(), u"m3"_s) << "joining dismissed m2";
    card->dismiss();
    // Both ways a meeting could come back are tried: another look at the known events and a fresh
    // load of them.
    alerts->evaluate();
    meetings.refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(active(), QString()) << "close, Record and the link each remember their meeting";
}

TEST_F(MeetingAlertCardTest, APanelIsPlacedAgainOnScreenChangesAndBuiltAgainAfterAHide)
{
    startWith({calendarEvent("m1", startIn(meetings.clock, 60)), calendarEvent("m2", startIn(meetings.clock, 90))});
    QQuickWindow *first = panel();
    ASSERT_TRUE(first);
    EXPECT_TRUE(controller->observesScreens());
    // Moved away first, so that the check below can only pass if the signal makes the controller
    // place the window again. The signal is sent by hand with the unchanged area.
    first->setPosition(5, 5);
    QScreen *screen = QGuiApplication::primaryScreen();
    Q_EMIT screen->availableGeometryChanged(screen->availableGeometry());
    EXPECT_EQ(first->position(), MeetingAlertPanelController::placement(screen->availableGeometry(), first->size()));

    controller->show();
    EXPECT_EQ(controller->panel(), first) << "a show while it is up keeps the panel";
    alerts->dismiss();
    EXPECT_FALSE(controller->panel());
    EXPECT_FALSE(controller->observesScreens());
    alerts->evaluate();
    ASSERT_EQ(active(), u"m2"_s);
    ASSERT_TRUE(panel()) << "the next alert builds a new panel, which slides in again";
    EXPECT_TRUE(controller->observesScreens());
    EXPECT_EQ(notetakerText(), u"Notetaker"_s);
}

TEST_F(MeetingAlertCardTest, TheDemonstrationCardShowsOnceThePanelExists)
{
    factoryAfterStart = true;
    startWith({calendarEvent("m1", startIn(meetings.clock, 60))}, {u"tuvo-cortivane"_s, u"--demo-meeting-alert"_s});
    ASSERT_TRUE(panel()) << "the demonstration came up before the panel's factory was installed";
    // Title and time belong to the demonstration, not to m1, which starts in 60 s and would not
    // read 4 minutes.
    EXPECT_EQ(textOf("meetingTitle"), u"Design sync — meeting alert card"_s);
    EXPECT_EQ(textOf("timing"), u"in 4 min"_s);
    saveGrab(u"meeting-alert-demo"_s);
}

TEST_F(MeetingAlertCardTest, TheCardInDarkWithAnArabicTitle)
{
    // Made in the look: the controls take the application palette when they are built.
    AppAppearance::shared().setForced(ColorAppearance::dark);
    startWith({calendarEvent("m1", startIn(meetings.clock, 290), "مراجعة خطة الربع الثالث مع فريق المنصة")});
    ASSERT_TRUE(panel());
    EXPECT_EQ(textOf("meetingTitle"), u"مراجعة خطة الربع الثالث مع فريق المنصة"_s);
    saveGrab(u"meeting-alert-arabic-dark"_s);
    // The appearance object is shared by the whole process, so the forced dark look would
    // otherwise carry over into later tests.
    AppAppearance::shared().setForced(ColorAppearance::light);
}

} // namespace
} // namespace quorvel::test
