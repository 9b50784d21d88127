// The tray as a hung desktop panel offers it: a StatusNotifierWatcher on this process's session bus that takes every
// question and answers none. Qt's own look at the tray would wait on the window's thread for 25 s; the app asks
// first, goes on without the icon once the bound passes, and shows it once a watcher answers.
#include "EventLoopStall.h"
#include "EventWait.h"
#include "HeldBusService.h"
#include "HungBusServices.h"
#include "ManualClock.h"

#include "app/MacAppWiring.h"
#include "meetings/NotetakerSettingsStore.h"
#include "meetings/UpcomingMeetingService.h"
#include "menubar/MenuBarExtra.h"
#include "menubar/MenuBarWindowState.h"
#include "menubar/TrayHostAnswer.h"
#include "preferences/InMemoryPreferences.h"
#include "support/NotificationCenter.h"

#include <QtDBus/QDBusVariant>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtWidgets/QSystemTrayIcon>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class TrayHostUnderXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The suite runs this program on an X server of its own: without one it fails rather than passing a skip.
        ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s) << "no X display";
        ASSERT_TRUE(hungProgramSessionBus()) << "no private session bus";
        // A host is there, once it answers at all.
        watcher = std::make_unique<HeldBusService>(*hungProgramSessionBus(), u"org.kde.StatusNotifierWatcher"_s,
                                                   u"/StatusNotifierWatcher"_s, [](const QDBusMessage &call) {
                                                       return call.createReply(QVariant::fromValue(QDBusVariant(true)));
                                                   });
        ASSERT_TRUE(watcher->registered());
    }

    std::unique_ptr<HeldBusService> watcher;
    ManualClock clock;
    InMemoryPreferences preferences;
    NotetakerSettingsStore settings{preferences};
    UpcomingMeetingService meetings{{.isAuthenticated = [] { return false; }}, settings, clock, NotificationCenter::shared()};
    MenuBarWindowState state{meetings, clock, {}};
    QQmlApplicationEngine engine;
};

TEST_F(TrayHostUnderXvfbTest, AWatcherThatNeverAnswersHoldsNeitherTheStartNorTheWindow)
{
    // Should anything wait on the watcher on this thread, the watchdog has it answer after three seconds: the run
    // fails rather than hangs for Qt's 25 s.
    EventLoopStall stall([this] { watcher->answerAll(); });
    // What the app asks as it starts: whether the tray is there, and its icon.
    const bool availableAtStart = sharedMacAppCollaborators().trayAvailable();
    TrayHostAnswer host(clock);
    host.ask(QDBusConnection::sessionBus());
    MenuBarExtra extra(engine, state, host);
    const bool asked = waitUntil([this] { return watcher->held() >= 2; }, 10000);
    EXPECT_FALSE(stall.released()) << "the window's thread waited on the watcher until the test had it answer";
    EXPECT_LT(stall.longestMs(), 250) << "ms without a turn of the event loop";
    ASSERT_TRUE(asked) << "the watcher was asked twice (the app's question and this one); it holds " << watcher->held();
    EXPECT_FALSE(availableAtStart) << "no tray until the watcher answers";
    EXPECT_EQ(host.state(), TrayHostAnswer::State::asking);

    clock.advance(TrayHostAnswer::bound);
    EXPECT_EQ(host.state(), TrayHostAnswer::State::silent);
    EXPECT_FALSE(host.trayAvailable());
    EXPECT_FALSE((extra.trayIcon() && extra.trayIcon()->isVisible())) << "no icon for a tray that does not answer";
}

TEST_F(TrayHostUnderXvfbTest, AWatcherThatAnswersLateGetsTheIcon)
{
    TrayHostAnswer host(clock);
    host.ask(QDBusConnection::sessionBus());
    MenuBarExtra extra(engine, state, host);
    ASSERT_TRUE(waitUntil([this] { return watcher->held() >= 1; }, 10000));
    EXPECT_FALSE((extra.trayIcon() && extra.trayIcon()->isVisible()));
    // Now it answers this and whatever Qt asks of it after.
    watcher->answerAll();
    ASSERT_TRUE(waitUntil([&] { return host.state() != TrayHostAnswer::State::asking; }, 10000));
    EXPECT_EQ(host.state(), TrayHostAnswer::State::answered);
    EXPECT_TRUE(waitUntil([&] { return (extra.trayIcon() && extra.trayIcon()->isVisible()); }, 10000));
}

} // namespace
} // namespace quorvel::test
