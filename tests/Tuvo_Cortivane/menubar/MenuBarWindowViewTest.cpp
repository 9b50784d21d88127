// The menu-bar window rendered offscreen in the states a user meets (pictures under test-output/).
#include "QmlHarness.h"
#include "UpcomingMeetingsFixture.h"
#include "../notes/NoteViewHost.h"

#include "menubar/MenuBarWindowState.h"

#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QByteArray hostQml = R"(
import QtQuick
import TuvoCortivane

Window {
    required property MenuBarWindowState windowState
    width: 360
    height: view.implicitHeight + 20
    visible: true
    color: "#d8d8dc"
    MenuBarWindowView {
        id: view
        x: 10
        y: 10
        view: windowState
    }
}
)";

struct RenderedWindow : UpcomingMeetingsFixture
{
    QTemporaryDir folder;
    QmlHarness harness;
    std::unique_ptr<MenuBarWindowState> state;
    QQuickWindow *window = nullptr;

    RenderedWindow()
    {
        clock.advanceTo(QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC));
        state = std::make_unique<MenuBarWindowState>(service, clock, MenuBarWindowState::Actions{});
    }

    void show(const MenuBarWindowState::CaptureState &capture)
    {
        state->setCaptureState(capture);
        harness.engine().setInitialProperties({{u"windowState"_s, QVariant::fromValue(static_cast<QObject *>(state.get()))}});
        window = loadNoteViewHost(harness, folder, hostQml);
        ASSERT_NE(window, nullptr);
    }
    QString text(const char *name) const
    {
        QQuickItem *item = findVisualItem(window, QString::fromUtf8(name));
        return item ? item->property("text").toString() : u"<missing>"_s;
    }
    bool shown(const char *name) const
    {
        QQuickItem *item = findVisualItem(window, QString::fromUtf8(name));
        return item && item->isVisible();
    }
    void save(const char *name)
    {
        QCoreApplication::processEvents();
        window->setHeight(int(findVisualItem(window, u"menuBarWindowView"_s)->implicitHeight()) + 20);
        QCoreApplication::processEvents();
        EXPECT_FALSE(harness.saveGrab(u"menubar-"_s + QString::fromUtf8(name)).isEmpty());
    }
    void meetings()
    {
        events = {calendarEvent("m1", startIn(clock, 240), "Quarterly planning with the product, design and research leads", "google_meet"),
                  calendarEvent("m2", startIn(clock, 5400), "1:1 Zoë ☕️", "zoom"),
                  calendarEvent("m3", startIn(clock, 7200), "Customer call — Acme GmbH (renewal, pricing questions)", "teams"),
                  calendarEvent("m4", startIn(clock, 86400), "Standup 🚀", "slack"),
                  calendarEvent("m5", startIn(clock, 90000), "Design crit", "other")};
        refresh();
    }
};

TEST(MenuBarWindowViewTest, SignedOutShowsOnlyTheHintAndTheFooter)
{
    RenderedWindow r;
    r.show({.signedIn = false});
    EXPECT_TRUE(r.shown("signInHint"));
    EXPECT_FALSE(r.shown("captureRow"));
    EXPECT_FALSE(r.shown("featuredCard"));
    EXPECT_FALSE(r.shown("islandToggle")) << "island controls only while the island shows";
    EXPECT_TRUE(r.shown("quitButton"));
    r.save("signed-out");
}

TEST(MenuBarWindowViewTest, CaptureTilesFollowWhatRuns)
{
    const struct
    {
        const char *name;
        MenuBarWindowState::CaptureState capture;
        const char *dictate;
        const char *meeting;
        const char *quickNote;
        bool callTile;
    } cases[] = {
        {"tiles-voice-note", {.signedIn = true, .voiceNoteRecording = true, .callAvailable = true}, "Dictate", "Meeting", "Stop", true},
        {"tiles-meeting", {.signedIn = true, .meetingRecording = true, .callAvailable = true, .callActive = true, .islandVisible = true},
         "Dictate", "Stop", "Quick note", true},
        {"tiles-dictation", {.signedIn = true, .dictationRunning = true, .callAvailable = true}, "Finish", "Meeting", "Quick note", true},
        {"tiles-four", {.signedIn = true}, "Dictate", "Meeting", "Quick note", false},
    };
    for (const auto &c : cases) {
        RenderedWindow r;
        r.meetings();
        r.show(c.capture);
        EXPECT_EQ(findVisualItem(r.window, u"dictateTile"_s)->property("title").toString(), QString::fromUtf8(c.dictate)) << c.name;
        EXPECT_EQ(findVisualItem(r.window, u"meetingTile"_s)->property("title").toString(), QString::fromUtf8(c.meeting)) << c.name;
        EXPECT_EQ(findVisualItem(r.window, u"quickNoteTile"_s)->property("title").toString(), QString::fromUtf8(c.quickNote)) << c.name;
        EXPECT_EQ(r.shown("callTile"), c.callTile) << c.name;
        if (!c.callTile) {
            QCoreApplication::processEvents();
            const qreal width = findVisualItem(r.window, u"openTile"_s)->width();
            EXPECT_NEAR(findVisualItem(r.window, u"dictateTile"_s)->width(), width, 1.0) << "four tiles of equal width";
        }
        r.save(c.name);
    }
}

TEST(MenuBarWindowViewTest, CalendarPromptsAndLoading)
{
    {
        RenderedWindow r;
        r.status.connected = false;
        r.refresh();
        r.show({.signedIn = true, .callAvailable = true});
        EXPECT_TRUE(r.shown("connectPrompt"));
        EXPECT_EQ(r.text("connectButton"), u"Connect Google Calendar"_s);
        r.save("connect");
    }
    {
        RenderedWindow r;
        r.eventsError = UpcomingMeetingsFixture::functionError(401, "Token has been expired or revoked.");
        testing::internal::CaptureStdout();
        r.refresh();
        testing::internal::GetCapturedStdout();
        r.show({.signedIn = true, .callAvailable = true});
        EXPECT_EQ(r.text("connectButton"), u"Reconnect Google Calendar"_s);
        EXPECT_TRUE(r.text("connectPromptText").startsWith(u"Tuvo can't see your calendar events."_s));
        r.save("reconnect");
    }
    {
        RenderedWindow r;
        r.statusGate.emplace();
        auto loading = r.service.refresh();
        r.show({.signedIn = true, .callAvailable = true});
        EXPECT_EQ(r.text("meetingsStateText"), u"Loading your calendar…"_s);
        r.save("loading");
        r.statusGate->release();
        runTask(std::move(loading));
    }
}

TEST(MenuBarWindowViewTest, FeaturedCardInEachDispatchState)
{
    RenderedWindow r;
    r.meetings();
    r.show({.signedIn = true, .callAvailable = true});
    EXPECT_EQ(r.text("featuredTiming"), u"in 4 min"_s);
    EXPECT_EQ(r.text("notetakerButtonText"), u"Send Notetaker"_s);
    EXPECT_EQ(r.text("notetakerLine"), u"You choose per meeting — record on this computer or send the notetaker"_s);
    r.save("featured-idle");

    r.botGate.emplace();
    r.state->sendFeaturedNotetaker();
    QCoreApplication::processEvents();
    EXPECT_TRUE(r.shown("notetakerSending"));
    EXPECT_FALSE(r.shown("notetakerButton"));
    r.save("featured-dispatching");
    r.botError = UpcomingMeetingsFixture::functionError(404, "<html>Not Found</html>");
    r.botGate->release();
    QCoreApplication::processEvents();
    EXPECT_EQ(r.text("notetakerButtonText"), u"Retry Notetaker"_s);
    r.save("featured-failed");

    r.botGate.reset();
    r.botError = {};
    r.state->sendFeaturedNotetaker();
    QCoreApplication::processEvents();
    EXPECT_TRUE(r.shown("notetakerSent"));
    r.save("featured-sent");
}

} // namespace
} // namespace quorvel::test
