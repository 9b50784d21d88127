/*
 * Checks what the menu-bar window's state object reports, together with the platform styles and
 * the tray label, without drawing a window. The fixture places that state over a scripted meetings
 * service and a clock moved by hand, and records actions and dismissals instead of carrying them
 * out. Meeting tests set events, status or errors first and refresh afterwards, since the window
 * shows what the service last learned. Sending a notetaker finishes through the event loop, so its
 * outcome is read only after events have been processed. The colour and tray label tests are plain
 * tables that need no fixture.
 */
#include "QmlHarness.h"
#include "UpcomingMeetingsFixture.h"
#include "../notes/NoteViewHost.h"

#include "appearance/MeetingPlatformStyle.h"
#include "menubar/MenuBarLabel.h"
#include "menubar/MenuBarWindowState.h"

#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The menu-bar window's state over the scripted meetings service, at noon UTC on a Monday.
struct MenuBarFixture : UpcomingMeetingsFixture
{
    // Filled by the callbacks in the order they fire, so a single list comparison checks order,
    // repeats and absence.
    QStringList actions;
    int dismissals = 0;
    // Declared last so that it is destroyed first, while the list and counter its callbacks write
    // to still exist.
    std::unique_ptr<MenuBarWindowState> window;

    MenuBarFixture()
    {
        // Set before the window is built. Counted from noon, three hours ahead is still today
        // (15:00) and 22 hours ahead is tomorrow (10:00), which the day-list test relies on.
        clock.advanceTo(QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC));
        // The lambdas capture this, so the fixture has to stay where it was constructed. Consent
        // is noted and then granted at once by running the action; if the callback only noted it,
        // the guarded action would not run.
        window = std::make_unique<MenuBarWindowState>(service, clock, MenuBarWindowState::Actions{
            .toggleDictation = [this] { actions.append(u"dictation"_s); },
            .toggleCapture = [this](bool voiceNote) { actions.append(voiceNote ? u"voice note"_s : u"meeting"_s); },
            .showCompanion = [this] { actions.append(u"companion"_s); },
            .startCall = [this] { actions.append(u"start call"_s); },
            .endCall = [this] { actions.append(u"end call"_s); },
            .activateMainWindow = [this] { actions.append(u"activate"_s); },
            .showIsland = [this] { actions.append(u"show island"_s); },
            .hideIsland = [this] { actions.append(u"hide island"_s); },
            .resetIslandPosition = [this] { actions.append(u"reset island"_s); },
            .openSettings = [this] { actions.append(u"settings"_s); },
            .quit = [this] { actions.append(u"quit"_s); },
            .requireRecordingConsent = [this](std::function<void()> action) { actions.append(u"consent"_s); action(); },
            .authorizeGoogleCalendar = {},
        });
        // No receiver object is passed, so the connection lives as long as the window, which goes
        // before the counter does.
        QObject::connect(window.get(), &MenuBarWindowState::dismissRequested, [this] { ++dismissals; });
        window->setCaptureState({.signedIn = true, .callAvailable = true});
    }

    // Keeps the order of the list, so comparing ids also catches wrong sorting and duplicates.
    QStringList ids(const QList<CalendarMeetingPreview> &meetings) const
    {
        QStringList found;
        for (const CalendarMeetingPreview &meeting : meetings)
            found.append(meeting.id);
        return found;
    }
    // Gives an empty string when the card carries no id.
    QString featuredId() const { return window->featured().value(u"id"_s).toString(); }
};

TEST(MenuBarWindowTest, FeaturedMeetingAndDayListsAtAFixedNow)
{
    {
        MenuBarFixture f;
        // Offsets are seconds from the clock's now, so these start at 11:56, 12:20 and 15:00.
        f.events = {calendarEvent("past4", startIn(f.clock, -240)), calendarEvent("later", startIn(f.clock, 1200)),
                    calendarEvent("evening", startIn(f.clock, 3 * 3600))};
        f.refresh();
        EXPECT_EQ(f.featuredId(), u"past4"_s) << "four minutes in, still featured";
        EXPECT_EQ(f.ids(f.window->todayMeetings()), (QStringList{u"later"_s, u"evening"_s})) << "the featured one is not repeated";
    }
    {
        MenuBarFixture f;
        // Starts at 11:54: a started meeting is still featured at four minutes but no longer at
        // six, so the one at 12:20 takes the card and today's list is left empty.
        f.events = {calendarEvent("past6", startIn(f.clock, -360)), calendarEvent("later", startIn(f.clock, 1200))};
        f.refresh();
        EXPECT_EQ(f.featuredId(), u"later"_s) << "six minutes in, neither imminent nor featured by its start";
        EXPECT_TRUE(f.window->todayMeetings().isEmpty());
    }
    {
        // Featured only while the service still reports it imminent: the window's clock moved on alone.
        MenuBarFixture f;
        f.events = {calendarEvent("past4", startIn(f.clock, -240)), calendarEvent("later", startIn(f.clock, 1200))};
        f.refresh();
        // No refresh follows, so the service keeps its verdict from 12:00 while the window's clock
        // reads 12:02.
        f.clock.advance(std::chrono::seconds(120));
        EXPECT_EQ(f.featuredId(), u"past4"_s);
        EXPECT_EQ(f.ids(f.window->todayMeetings()), QStringList{u"later"_s}) << "past4 is six minutes in by the window's clock";
    }
    {
        MenuBarFixture f;
        // Hourly meetings from 10:00 to 16:00 on Tuesday. The first becomes the featured one
        // although it is tomorrow, the next five fill tomorrow's list, and t6 falls past the limit
        // of five.
        for (int i = 0; i < 7; ++i)
            f.events.append(calendarEvent(QByteArray("t" + QByteArray::number(i)).constData(),
                                          startIn(f.clock, 22 * 3600 + i * 3600)));
        f.refresh();
        EXPECT_EQ(f.featuredId(), u"t0"_s);
        EXPECT_EQ(f.ids(f.window->tomorrowMeetings()), (QStringList{u"t1"_s, u"t2"_s, u"t3"_s, u"t4"_s, u"t5"_s}));
        EXPECT_TRUE(f.window->todayMeetings().isEmpty());
        // The first row is t1 at 11:00, because t0 sits on the card. A time written with seconds
        // would contain ":00:", as in 11:00:00.
        EXPECT_TRUE(f.window->tomorrowRows().first().toMap().value(u"time"_s).toString().startsWith(u"11"_s));
        EXPECT_FALSE(f.window->tomorrowRows().first().toMap().value(u"time"_s).toString().contains(u":00:"_s)) << "no seconds";
    }
}

TEST(MenuBarWindowTest, WhichBlockAndStateLine)
{
    // Each row arranges the service and names the block and state line the window must then
    // report. An arrange step that sets the status gate leaves the refresh to the loop, which has
    // to keep it unfinished.
    const struct
    {
        const char *name;
        std::function<void(MenuBarFixture &)> arrange;
        const char *block;
        const char *stateLine;
    } cases[] = {
        {"loading before any status", [](MenuBarFixture &f) { f.statusGate.emplace(); }, "list", "loading"},
        {"reconnect", [](MenuBarFixture &f) { f.eventsError = UpcomingMeetingsFixture::functionError(403, R"({"code":"calendar_reauth_required"})"); f.refresh(); },
         "reconnect", "none"},
        {"couldn't check, nothing listed",
         [](MenuBarFixture &f) { f.eventsError = UpcomingMeetingsFixture::functionError(503, "<html>503</html>"); f.refresh(); },
         "list", "unavailable"},
        {"couldn't check, old meetings still listed",
         [](MenuBarFixture &f) {
             // Started two hours ago, at 10:00. The second refresh fails, yet the meeting from the
             // first one remains known, so the line is "none" and not "unavailable" as in the row
             // above.
             f.events = {calendarEvent("morning", startIn(f.clock, -7200))};
             f.refresh();
             f.eventsError = UpcomingMeetingsFixture::functionError(503, "<html>503</html>");
             f.refresh();
         },
         "list", "none"},
        {"a featured meeting", [](MenuBarFixture &f) { f.events = {calendarEvent("m", startIn(f.clock, 900))}; f.refresh(); }, "list", ""},
    };
    for (const auto &c : cases) {
        MenuBarFixture f;
        // Holds back what the failing refreshes print. Every capture needs its matching
        // GetCapturedStdout before the next one starts.
        testing::internal::CaptureStdout();
        c.arrange(f);
        // With a gate set, the refresh starts here and stops at the gate, so the expectations
        // below see the window in mid-load. The task is kept so that it can be finished later.
        std::optional<QCoro::Task<>> pending;
        if (f.statusGate)
            pending.emplace(f.service.refresh());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(f.window->meetingsBlock(), QString::fromUtf8(c.block)) << c.name;
        EXPECT_EQ(f.window->stateLine(), QString::fromUtf8(c.stateLine)) << c.name;
        if (pending) {
            // Opens the gate and runs the refresh to its end while the fixture it works on is
            // still alive.
            f.statusGate->release();
            runTask(std::move(*pending));
        }
    }
}

TEST(MenuBarWindowTest, NotetakerLineAndDispatchStates)
{
    MenuBarFixture f;
    f.status.autoJoinEnabled = true;
    // With no lead time in the status, the line falls back to 3 minutes.
    f.status.leadTimeMinutes.reset();
    f.events = {calendarEvent("m", startIn(f.clock, 240), "Standup", "zoom")};
    f.refresh();
    QVariantMap card = f.window->featured();
    EXPECT_EQ(card.value(u"notetakerLine"_s).toString(), u"Auto-notetaker on · joins 3 min before every call"_s);
    EXPECT_EQ(card.value(u"timing"_s).toString(), u"in 4 min"_s);
    EXPECT_TRUE(card.value(u"highlighted"_s).toBool());
    EXPECT_EQ(card.value(u"symbol"_s).toString(), u"camera.fill"_s);

    // The "error" text in the response body is what the card must show as its message.
    f.botError = UpcomingMeetingsFixture::functionError(422, R"({"error":"Zoom links need a passcode."})");
    f.window->sendFeaturedNotetaker();
    // The send completes through the event loop; read earlier, the card would not yet show the
    // failure.
    QCoreApplication::processEvents();
    card = f.window->featured();
    EXPECT_EQ(card.value(u"dispatch"_s).toString(), u"failed"_s);
    EXPECT_EQ(card.value(u"dispatchMessage"_s).toString(), u"Zoom links need a passcode."_s);
    EXPECT_EQ(f.actions, QStringList{u"consent"_s});
    EXPECT_EQ(f.dismissals, 0) << "the window stays open";

    // A failed send can be repeated from the same card, and success replaces the failed state.
    f.botError = {};
    f.window->sendFeaturedNotetaker();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.window->featured().value(u"dispatch"_s).toString(), u"sent"_s);
}

TEST(MenuBarWindowTest, ButtonsThatLeadElsewhereCloseTheWindowFirst)
{
    MenuBarFixture f;
    // Replaces the whole capture state: fields not named here go back to their defaults. The
    // active call makes toggleCall end the call instead of starting one.
    f.window->setCaptureState({.signedIn = true, .callAvailable = true, .callActive = true, .islandVisible = true});
    f.window->toggleIsland();
    f.window->resetIslandPosition();
    EXPECT_EQ(f.dismissals, 0);
    f.window->toggleDictation();
    f.window->toggleMeeting();
    f.window->toggleQuickNote();
    f.window->toggleCall();
    f.window->openMainWindow();
    f.window->openSettings();
    // One dismissal for each of the six calls since the last check; the two island calls before it
    // added none.
    EXPECT_EQ(f.dismissals, 6);
    f.window->setCaptureState({.signedIn = true, .callAvailable = true, .islandVisible = false});
    // The capture state changes only when the test sets it, so the island still counts as hidden
    // after this toggle. The reset that follows therefore shows it again first, which gives "show
    // island" twice before "reset island".
    f.window->toggleIsland();
    f.window->resetIslandPosition();
    EXPECT_EQ(f.actions, (QStringList{u"hide island"_s, u"reset island"_s, u"dictation"_s, u"meeting"_s, u"voice note"_s,
                                      u"end call"_s, u"activate"_s, u"settings"_s, u"show island"_s, u"show island"_s,
                                      u"reset island"_s}));
}

TEST(MenuBarWindowTest, TheCompanionTileOpensTheCompanionOnlyWhileAMeetingRecords)
{
    MenuBarFixture f;
    // A voice note is also a recording, but it must not open the companion.
    f.window->setCaptureState({.signedIn = true, .voiceNoteRecording = true});
    f.window->showCompanion();
    EXPECT_TRUE(f.actions.isEmpty());
    EXPECT_EQ(f.dismissals, 0);
    f.window->setCaptureState({.signedIn = true, .meetingRecording = true});
    f.window->showCompanion();
    EXPECT_EQ(f.actions, QStringList{u"companion"_s});
    EXPECT_EQ(f.dismissals, 1);
}

TEST(MenuBarWindowTest, PlatformColoursAndSymbols)
{
    const struct
    {
        MeetingPlatform platform;
        QColor color;
        const char *symbol;
    } cases[] = {
        {MeetingPlatform::googleMeet, QColor::fromRgbF(0.13f, 0.55f, 0.95f), "video.fill"},
        {MeetingPlatform::zoom, QColor::fromRgbF(0.18f, 0.42f, 0.94f), "camera.fill"},
        {MeetingPlatform::teams, QColor::fromRgbF(0.36f, 0.30f, 0.74f), "person.2.fill"},
        {MeetingPlatform::viber, QColor::fromRgbF(0.44f, 0.29f, 0.75f), "phone.fill"},
        {MeetingPlatform::facetime, QColor::fromRgbF(0.20f, 0.78f, 0.35f), "video.fill"},
        {MeetingPlatform::slack, QColor::fromRgbF(0.61f, 0.15f, 0.44f), "bubble.left.and.bubble.right.fill"},
        {MeetingPlatform::discord, QColor::fromRgbF(0.35f, 0.40f, 0.90f), "bubble.left.and.bubble.right.fill"},
        {MeetingPlatform::webex, QColor::fromRgbF(0.00f, 0.55f, 0.34f), "video.fill"},
        {MeetingPlatform::whatsapp, QColor::fromRgbF(0.14f, 0.75f, 0.31f), "phone.fill"},
        {MeetingPlatform::browser, QColor::fromRgbF(0.45f, 0.55f, 0.65f), "globe"},
        {MeetingPlatform::other, secondaryLabelColor, "phone.fill"},
    };
    // The symbol alone does not identify a platform, since several share one, so colour and symbol
    // are both compared.
    for (const auto &c : cases) {
        EXPECT_EQ(meetingPlatformColor(c.platform), c.color) << toString(c.platform).toStdString();
        EXPECT_EQ(meetingPlatformSymbol(c.platform), QString::fromUtf8(c.symbol));
    }
}

TEST(MenuBarWindowTest, TrayLabelFollowsRecordingFocusAndMeetings)
{
    using Focus = MenuBarLabel::FocusState;
    using Icon = MenuBarLabel::Icon;
    // Rows run by priority. Recording wins even with a focus session and a meeting present, a
    // running or paused session comes next, a completed one gives way to the meeting label, and
    // with no inputs only the plain name remains.
    const struct
    {
        MenuBarLabel::Inputs inputs;
        MenuBarLabel label;
    } cases[] = {
        {{.recording = true, .focus = Focus::running, .focusRemainingText = u"24:10"_s, .meetingLabel = u"Standup · in 5m"_s},
         {Icon::recording, u"Tuvo Cortivane — Recording"_s}},
        {{.focus = Focus::running, .focusRemainingText = u"24:10"_s}, {Icon::focusRunning, u"Tuvo Cortivane — Focus 24:10"_s}},
        {{.focus = Focus::paused, .focusRemainingText = u"3:05"_s}, {Icon::focusPaused, u"Tuvo Cortivane — Focus paused 3:05"_s}},
        {{.focus = Focus::completed, .meetingLabel = u"Standup · in 5m"_s}, {Icon::logo, u"Tuvo Cortivane — Standup · in 5m"_s}},
        {{}, {Icon::logo, u"Tuvo Cortivane"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MenuBarLabel::from(c.inputs), c.label) << c.label.tooltip.toStdString();
}

} // namespace
} // namespace quorvel::test
