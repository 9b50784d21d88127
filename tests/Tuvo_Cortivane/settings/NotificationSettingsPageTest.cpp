// The Notifications settings page over the inbox service and the backend double, in virtual time.
#include "EventWait.h"
#include "InlineWindow.h"
#include "QmlHarness.h"
#include "gateway/SignedInGatewayFixture.h"

#include "inbox/NotificationsService.h"
#include "settings/notifications/NotificationSettingsPageState.h"

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Loads and saves share this path and differ by method: GET reads the record, POST writes it.
const QByteArray path = "/rest/v1/notification_preferences";

// Puts the page over the inbox service, which in turn talks to the backend double. What the page
// did is judged by the requests that arrive there, counted by loads() and saves(), and retries
// wait on the fixture's clock, so a test must advance it for the next one to happen.
class NotificationSettingsPageTest : public SignedInGatewayTest
{
protected:
    NotificationSettingsPageTest()
    {
        // Gives the inbox list an empty answer, so the tests have only the preferences path to
        // script.
        backend.on("GET", "/rest/v1/notifications", ScriptedReply::json(200, Json::array()));
    }
    ~NotificationSettingsPageTest() override
    {
        // The page holds a reference to the inbox service and so goes first. The events run
        // afterwards let posted work finish while the clock and the backend still exist.
        page.reset();
        inbox.reset();
        QCoreApplication::processEvents();
    }
    // Starts no load: that takes appeared(), or a window that shows the page.
    void makePage()
    {
        inbox = std::make_unique<NotificationsService>(NotificationsService::Collaborators{service, {}});
        page = std::make_unique<NotificationSettingsPageState>(*inbox, clock);
    }
    qsizetype loads() const { return backend.requestsTo("GET", path).size(); }
    QList<RecordedRequest> saves() const { return backend.requestsTo("POST", path); }

    std::unique_ptr<NotificationsService> inbox;
    std::unique_ptr<NotificationSettingsPageState> page;
};

TEST_F(NotificationSettingsPageTest, ALoadThatNeverSucceedsTriesTenTimesAndSavesNothing)
{
    signIn();
    backend.on("GET", path, ScriptedReply::json(503, Json{{"message", "unavailable"}}));
    LogCapture log;
    makePage();
    page->appeared();
    for (int attempt = 1; attempt <= 10; ++attempt) {
        // The service logs each failure just before the page goes to sleep.
        ASSERT_TRUE(waitUntil([&] { return log.lines().filter(u"loadPreferences failed"_s).size() == attempt; })) << attempt;
        // Pass n sees n requests: the first leaves at once and each later one needs a retryDelay
        // of virtual time. After the tenth failure the page logs that it gives up, and no eleventh
        // load follows.
        EXPECT_EQ(loads(), attempt);
        clock.advance(NotificationSettingsPageState::retryDelay);
    }
    const QString line = u"⚠️ [NotificationSettingsPage] preferences never loaded; toggles stay read-only this session"_s;
    ASSERT_TRUE(waitUntil([&] { return log.contains(line); }));
    // More time passes to show that the loop has ended and is not just asleep: the count stays at
    // ten and the closing line is logged once.
    clock.advance(std::chrono::seconds(5));
    QCoreApplication::processEvents();
    EXPECT_EQ(loads(), 10);
    EXPECT_EQ(log.lines().filter(line).size(), 1);

    // The switches still move, but nothing reaches the backend.
    page->setPushEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->pushEnabled());
    EXPECT_TRUE(saves().isEmpty());
}

TEST_F(NotificationSettingsPageTest, TheLoopEndsWhenThePageGoesAway)
{
    signIn();
    backend.on("GET", path, ScriptedReply::json(503, Json{{"message", "unavailable"}}));
    makePage();
    page->appeared();
    // The count reaches 1 when the request is sent, so the page may go while the answer is pending
    // or during the wait for a retry. Neither may lead to a second load.
    ASSERT_TRUE(waitUntil([&] { return loads() == 1; }));
    page.reset();
    clock.advance(std::chrono::seconds(10));
    QCoreApplication::processEvents();
    EXPECT_EQ(loads(), 1);
}

TEST_F(NotificationSettingsPageTest, LoadedValuesAreNotSavedBackAndRapidTogglesEndEqualToTheScreen)
{
    signIn();
    // The record names two switches only; those it leaves out take their defaults.
    backend.on("GET", path, ScriptedReply::json(200, Json::array({Json{{"notify_shares", false}, {"email_enabled", true}}})));
    makePage();
    // Moved before the load has answered: not saved, and replaced by the loaded record.
    page->setNotifyTaskCompletions(false);
    page->appeared();
    ASSERT_TRUE(waitUntil([&] { return page->hasLoaded(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->notifyShares());
    // Task completions are missing from the reply, so the switch returns to its default, true, and
    // the early false is gone.
    EXPECT_TRUE(page->notifyTaskCompletions());
    EXPECT_TRUE(saves().isEmpty()) << "a load is never written back";

    // The first save is slow; three more changes follow while it is on its way.
    backend.on("POST", path, ScriptedReply::heldUntilReleased(ScriptedReply::json(201, Json::array({Json::object()}))));
    backend.on("POST", path, ScriptedReply::json(201, Json::array({Json::object()})));
    page->setPushEnabled(false);
    // The first save has to be on its way before the other switches move; otherwise their changes
    // could go out with it.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    page->setEmailEnabled(false);
    page->setNotifyShares(true);
    page->setNotifyConnectionRequests(false);
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return saves().size() == 2; }));
    // Extra time for a third save to show itself, were the three changes sent one by one.
    clock.advance(std::chrono::seconds(1));
    QCoreApplication::processEvents();
    ASSERT_EQ(saves().size(), 2) << "the changes made meanwhile go out as one, newest record";
    // Each save sends the switches changed since the record before it, as the screen shows them: a switch
    // another device changed is not written over.
    const Json screen = page->prefs().toJson();
    // The user's id travels with the save and is taken out, leaving just the switches to compare.
    Json written = saves().last().json();
    written.erase("user_id");
    // Comparing text fixes the order of the keys as well. It is the record's order, not the order
    // of the changes, which was email, shares, connection requests. push_enabled is absent because
    // the first save already carried it.
    EXPECT_EQ(written.dump(), R"({"notify_connection_requests":false,"notify_shares":true,"email_enabled":false})");
    for (const auto &[key, value] : written.items())
        EXPECT_EQ(screen[key], value) << key;
    Json first = saves().first().json();
    first.erase("user_id");
    // The first save left before the other three changes, so it holds one switch.
    EXPECT_EQ(first.dump(), R"({"push_enabled":false})");
}

TEST_F(NotificationSettingsPageTest, Pictures)
{
    signIn();
    // An empty array means that no record is stored yet. The load still counts as successful and
    // the switches show their defaults, push on and the email brief off.
    backend.on("GET", path, ScriptedReply::json(200, Json::array()));
    backend.on("POST", path, ScriptedReply::json(201, Json::array({Json::object()})));
    makePage();
    QmlHarness harness;
    harness.engine().rootContext()->setContextProperty(u"testPage"_s, page.get());
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Settings
        Window {
            width: 620; height: 560; visible: true
            NotificationSettingsPage { objectName: "page"; anchors.fill: parent; pageState: testPage }
        })");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // appeared() is not called here: showing the page in the window starts the load.
    ASSERT_TRUE(waitUntil([&] { return page->hasLoaded(); }));
    QQuickItem *brief = harness.findItem(u"emailFocusBriefSwitch"_s);
    QQuickItem *caption = harness.findItem(u"focusBriefCaption"_s);
    EXPECT_TRUE(harness.findItem(u"pushEnabledSwitch"_s)->property("checked").toBool());
    EXPECT_FALSE(brief->property("checked").toBool());
    EXPECT_TRUE(brief->isEnabled());
    EXPECT_EQ(caption->property("text").toString(),
              u"Your morning brief always arrives as a notification. Turn this on to also get it by email."_s);
    EXPECT_FALSE(harness.saveGrab(u"notification-settings-loaded"_s).isEmpty());

    // The brief is turned on while Email still allows it. Turning Email off then disables the
    // brief's switch but leaves its value alone.
    page->setEmailFocusBrief(true);
    page->setEmailEnabled(false);
    EXPECT_FALSE(brief->isEnabled());
    EXPECT_TRUE(brief->property("checked").toBool()) << "turning Email off keeps the brief's value";
    EXPECT_EQ(caption->property("text").toString(), u"Turn on Email above to enable this."_s);
    QQuickItem *email = harness.findItem(u"emailEnabledSwitch"_s);
    EXPECT_FALSE(email->property("checked").toBool());
    // checked changes at once while the handle may still be sliding. Waiting for 0.0 (off) and 1.0
    // (on) keeps a half-way position out of the picture.
    EXPECT_TRUE(waitUntil([&] { return email->property("visualPosition").toDouble() == 0.0; }));
    EXPECT_TRUE(waitUntil([&] { return brief->property("visualPosition").toDouble() == 1.0; }));
    EXPECT_FALSE(harness.saveGrab(u"notification-settings-email-off"_s).isEmpty());
}

TEST_F(NotificationSettingsPageTest, ReadOnlyPicture)
{
    // Signed out: every load answers nothing, and the page gives up.
    LogCapture log;
    makePage();
    QmlHarness harness;
    harness.engine().rootContext()->setContextProperty(u"testPage"_s, page.get());
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Settings
        Window {
            width: 620; height: 560; visible: true
            NotificationSettingsPage { anchors.fill: parent; pageState: testPage }
        })");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (int attempt = 1; attempt <= 10; ++attempt) {
        // Without a user the attempts are counted by this log line, not by requests. As in the
        // failing load above, the clock moves only after the line has appeared, so each advance
        // wakes one wait.
        ASSERT_TRUE(waitUntil([&] { return log.lines().filter(u"no currentUser yet"_s).size() == attempt; }));
        clock.advance(NotificationSettingsPageState::retryDelay);
    }
    EXPECT_TRUE(waitUntil([&] { return log.contains(u"preferences never loaded"_s); }));
    EXPECT_FALSE(page->hasLoaded());
    // Nothing was loaded, so the switches show the defaults: connection requests on, the email
    // brief off.
    EXPECT_TRUE(harness.findItem(u"notifyConnectionRequestsSwitch"_s)->property("checked").toBool());
    EXPECT_FALSE(harness.findItem(u"emailFocusBriefSwitch"_s)->property("checked").toBool());
    EXPECT_FALSE(harness.saveGrab(u"notification-settings-read-only"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
