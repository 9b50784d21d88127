/*
 * Tests the calendar and notetaker settings page against a scripted backend and a clock moved by
 * hand. A test puts the reply for an action into a map, calls the page state or presses its QML
 * buttons, moves the clock past the save delay or the poll interval, and checks the request bodies
 * the backend recorded. Replies still arrive through the event loop, so tests wait for a result
 * after the step that causes it. The last fixture shows the same page state in a window and saves
 * pictures of it in light and dark.
 */
#include "EventWait.h"
#include "InlineWindow.h"
#include "QmlHarness.h"
#include "gateway/SignedInGatewayFixture.h"

#include "appearance/AppAppearance.h"

#include "account/OAuthSignIn.h"
#include "meetings/CalendarGateway.h"
#include "meetings/CallDetectionSettingsStore.h"
#include "meetings/NotetakerSettingsStore.h"
#include "settings/calendar/CalendarSettingsPageState.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <map>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray connectionPath = "/functions/v1/calendar-connection";

// Keys in extra replace or join the defaults: leadTimeMinutes 7 takes the place of 3, while
// calendarId is added. The defaults hold no calendarId, which the test of the primary calendar
// relies on.
Json connectedStatus(Json extra = Json::object())
{
    Json status{{"connected", true}, {"googleAccountEmail", "ada@example.com"}, {"autoJoinEnabled", false}, {"leadTimeMinutes", 3}};
    status.update(extra);
    return status;
}

// The backend's calendar function, answering each action from its own script.
class CalendarSettingsPageTest : public SignedInGatewayTest
{
protected:
    CalendarSettingsPageTest()
    {
        signIn();
        replies["status"] = ScriptedReply::json(200, {{"connected", false}});
        replies["authorize"] = ScriptedReply::json(200, {{"authorizationUrl", "https://accounts.example.com/o?state=s"}});
        replies["update"] = ScriptedReply::json(200, connectedStatus());
        replies["disconnect"] = ScriptedReply::json(200, {{"connected", false}});
        QObject::connect(&service, &SupabaseService::calendarConnectionStatusChanged, [this] { ++published; });
        // The reply is looked up when a request arrives, so a test changes the next answer by
        // assigning to the map, with no new handler. An action without an entry makes at() throw.
        backend.on("POST", connectionPath, [this](const RecordedRequest &request) {
            return replies.at(request.json().value("action", std::string()));
        });
    }

    // Bodies of one action in the order they were sent. Polls, saves and sign-in requests share
    // one path, so the action field is what tells them apart.
    QList<Json> sent(const std::string &action) const
    {
        QList<Json> bodies;
        for (const RecordedRequest &request : backend.requestsTo("POST", connectionPath))
            if (request.json().value("action", std::string()) == action)
                bodies.append(request.json());
        return bodies;
    }
    // Passes on at least this many requests. A test that forbids extra ones checks the exact size
    // afterwards.
    bool waitForSent(const std::string &action, qsizetype count)
    {
        return waitUntil([&] { return sent(action).size() >= count; });
    }
    // Loads the page over a scripted status and waits for it to show.
    void loadWith(Json status)
    {
        // This reply stays in the map, so later polls get it too until a test replaces it.
        replies["status"] = ScriptedReply::json(200, std::move(status));
        page->loadCalendarStatus();
        ASSERT_TRUE(waitUntil([&] { return !page->isLoadingCalendarStatus(); }));
    }
    void advance(int ms) { clock.advance(std::chrono::milliseconds(ms)); }
    // One poll's wait and its published answer.
    void advanceOnePoll()
    {
        // Counted before the clock moves, so an earlier answer can't end the wait. The poll that
        // gets a 500 is awaited through its error text instead.
        const int before = published;
        advance(2000);
        ASSERT_TRUE(waitUntil([&] { return published > before; }));
    }

    std::map<std::string, ScriptedReply> replies;
    int published = 0;
    QList<QUrl> opened;
    // Takes the browser's place: addresses the gateway would open are only collected.
    CalendarGateway gateway{service, [this](const QUrl &url) { opened.append(url); }};
    // Both stores write to the same settings object, where the tests read the values back.
    NotetakerSettingsStore notetaker{standard};
    CallDetectionSettingsStore detection{standard};
    // Declared last and so destroyed first, while the gateway and the stores it was built with
    // still exist. Tests also reset it early to act out closing the page.
    std::unique_ptr<CalendarSettingsPageState> page = std::make_unique<CalendarSettingsPageState>(
        CalendarSettingsPageState::Collaborators{service, gateway, notetaker, detection, clock});
};

TEST_F(CalendarSettingsPageTest, EveryActionSendsItsBodyAndAppliesTheAnswer)
{
    loadWith(connectedStatus({{"calendarId", "work"}, {"autoJoinEnabled", true}, {"leadTimeMinutes", 7}}));
    // value(0) gives a null Json when nothing was sent, so a missing request fails the comparison
    // and doesn't index past the end.
    EXPECT_EQ(sent("status").value(0).dump(), R"({"action":"status"})");
    EXPECT_TRUE(page->connected());
    EXPECT_EQ(page->accountText(), u"ada@example.com"_s);
    EXPECT_TRUE(page->autoJoinEnabled());
    EXPECT_EQ(page->leadTimeMinutes(), 7);

    page->setLeadTimeMinutes(9);
    // A save goes out 500 ms after the last edit.
    advance(500);
    ASSERT_TRUE(waitForSent("update", 1));
    // The save carries the whole set, not just the edit: 9 is new, while the auto-join flag and
    // the calendar id come from the loaded status. The text comparison also fixes the order of the
    // keys.
    EXPECT_EQ(sent("update")[0].dump(), R"({"action":"update","auto_join_enabled":true,"lead_time_minutes":9,"calendar_id":"work"})");
    ASSERT_TRUE(waitUntil([&] { return !page->isSavingCalendarSettings(); }));

    page->disconnectCalendar();
    ASSERT_TRUE(waitUntil([&] { return !page->connected(); }));
    EXPECT_EQ(sent("disconnect").value(0).dump(), R"({"action":"disconnect"})");

    page->connectCalendar();
    ASSERT_TRUE(waitForSent("authorize", 1));
    EXPECT_EQ(sent("authorize")[0].dump(), R"({"action":"authorize"})");
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://accounts.example.com/o?state=s"_s)});
}

TEST_F(CalendarSettingsPageTest, ABurstOfEditsSendsOneSaveWithTheFinalValues)
{
    // Without a calendar id the save names the primary calendar.
    struct Case { Json status; const char *calendarId; };
    for (const Case &c : {Case{connectedStatus(), "primary"}, Case{connectedStatus({{"calendarId", "team"}}), "team"}}) {
        // sent() counts all recorded requests, so without this the second case would find the
        // first case's save.
        backend.clearRequests();
        loadWith(c.status);
        // Both loaded statuses have this off, so it is a real change in either case.
        page->setAutoJoinEnabled(true);
        for (int minutes = 4; minutes <= 8; ++minutes) {
            page->setLeadTimeMinutes(minutes);
            advance(300);
        }
        // Each edit restarts the 500 ms delay. The edits fall at 0, 300, 600, 900 and 1200 ms, and
        // the loop leaves the clock at 1500. This step reaches 1699, one short of 1200 + 500, and
        // the next millisecond sends the save.
        advance(199);
        EXPECT_TRUE(sent("update").isEmpty());
        advance(1);
        ASSERT_TRUE(waitForSent("update", 1));
        ASSERT_TRUE(waitUntil([&] { return !page->isSavingCalendarSettings(); }));
        // Long enough for a second save to show itself if one of the earlier edits had kept its
        // own timer.
        advance(2000);
        ASSERT_EQ(sent("update").size(), 1);
        EXPECT_EQ(sent("update")[0]["auto_join_enabled"], true);
        EXPECT_EQ(sent("update")[0]["lead_time_minutes"], 8);
        EXPECT_EQ(sent("update")[0]["calendar_id"], c.calendarId);
    }
}

TEST_F(CalendarSettingsPageTest, AppliedStatusesAndEditsWhileNotConnectedSaveNothing)
{
    loadWith(connectedStatus());
    CalendarConnectionStatus status;
    status.connected = true;
    status.autoJoinEnabled = true;
    status.leadTimeMinutes = 12;
    // Status values pass into the same properties that a user edits, but must not be taken for
    // edits, or each load would send a save back.
    page->applyCalendarStatus(status);
    EXPECT_TRUE(page->autoJoinEnabled());
    EXPECT_EQ(page->leadTimeMinutes(), 12);

    // Absent values fall back to "Ask me each time" and 3 minutes.
    page->applyCalendarStatus(CalendarConnectionStatus{.connected = true});
    EXPECT_FALSE(page->autoJoinEnabled());
    EXPECT_EQ(page->leadTimeMinutes(), 3);
    EXPECT_EQ(page->accountText(), u"Google Calendar"_s);

    page->applyCalendarStatus(CalendarConnectionStatus{.connected = false});
    page->setAutoJoinEnabled(true);
    page->setLeadTimeMinutes(5);
    // Ten times the save delay. The empty list below covers the two applied statuses above as well
    // as these edits.
    advance(5000);
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_TRUE(sent("update").isEmpty());
}

TEST_F(CalendarSettingsPageTest, SavesGoOutOneAtATimeAndTheNewestValuesFollow)
{
    loadWith(connectedStatus());
    // The first save reaches the backend but gets no answer until the test releases it, which
    // keeps it in flight while the next edit is made.
    replies["update"] = ScriptedReply::heldUntilReleased(ScriptedReply::json(200, connectedStatus({{"leadTimeMinutes", 4}})));
    page->setLeadTimeMinutes(4);
    advance(500);
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    EXPECT_TRUE(page->isSavingCalendarSettings());

    page->setLeadTimeMinutes(6);
    // The second edit's delay runs out here, but its save has to wait for the first one's answer.
    advance(500);
    // The older answer lands while the newer edit waits: the edit stays.
    replies["update"] = ScriptedReply::json(200, connectedStatus({{"leadTimeMinutes", 6}}));
    // The held answer still says 4 minutes. The reply scripted just above is for the second save.
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitForSent("update", 2));
    EXPECT_EQ(sent("update")[1]["lead_time_minutes"], 6);
    ASSERT_TRUE(waitUntil([&] { return !page->isSavingCalendarSettings(); }));
    EXPECT_EQ(page->leadTimeMinutes(), 6);
    // Two and no more: the late answer with 4 neither replaced the edit nor caused a third save.
    EXPECT_EQ(sent("update").size(), 2);
}

TEST_F(CalendarSettingsPageTest, PollingKeepsTheSpinnerAndEndsOnAReportedProblem)
{
    loadWith({{"connected", false}});
    page->connectCalendar();
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    replies["status"] = ScriptedReply::json(500, {{"error", "down"}});
    // The first poll. It fails, so the test steps the clock itself and waits for the text, which
    // says the page is still waiting.
    advance(2000);
    ASSERT_TRUE(waitUntil([&] { return page->calendarErrorText() == CalendarSettingsPageState::waitingText(); }));
    EXPECT_TRUE(page->isConnectingCalendar());

    // A "not connected" answer neither ends the wait nor hides the spinner.
    replies["status"] = ScriptedReply::json(200, {{"connected", false}});
    // Attempts 2 and 3. A good answer also clears the text that the failed poll left.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        advanceOnePoll();
        EXPECT_TRUE(page->isConnectingCalendar()) << attempt;
        EXPECT_EQ(page->calendarErrorText(), QString());
    }
    // A second Connect while the loop runs starts nothing.
    page->connectCalendar();
    EXPECT_EQ(sent("authorize").size(), 1);

    replies["status"] = ScriptedReply::json(200, {{"connected", false}, {"lastError", "Access was denied."}});
    advanceOnePoll();
    EXPECT_FALSE(page->isConnectingCalendar());
    EXPECT_EQ(page->calendarErrorText(), u"Access was denied."_s);
    // Room for thirty more polls at 2 seconds each, and none may come.
    advance(60000);
    // One load, one failed poll, two "not connected" answers and the one with the problem make 5.
    EXPECT_EQ(sent("status").size(), 5);
}

TEST_F(CalendarSettingsPageTest, ThirtyAttemptsWithoutAConnectionEndWithTheTimeOut)
{
    loadWith({{"connected", false}});
    page->connectCalendar();
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    for (int attempt = 1; attempt <= 30; ++attempt) {
        // Checked before each poll, the thirtieth included, so the wait may end only with the last
        // answer.
        EXPECT_TRUE(page->isConnectingCalendar()) << attempt;
        advanceOnePoll();
    }
    EXPECT_FALSE(page->isConnectingCalendar());
    EXPECT_EQ(page->calendarErrorText(), CalendarSettingsPageState::timeOutText());
    advance(10000);
    // The first load plus thirty polls. The 10 seconds just passed would have fitted five more.
    EXPECT_EQ(sent("status").size(), 31);
}

TEST_F(CalendarSettingsPageTest, TheBrowsersCallbackRefreshesThePageAndEndsTheWait)
{
    // Built on the page's own service and gateway, so the callback's result can reach the page
    // although the two don't know each other.
    OAuthSignIn oauth(service, gateway, [](const QUrl &) {});
    loadWith({{"connected", false}});
    page->connectCalendar();
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    replies["status"] = ScriptedReply::json(200, connectedStatus({{"googleAccountEmail", "work@example.com"}}));
    // The link carries no account address, so the one expected below can only come from a new
    // status request.
    runTask(oauth.handleOAuthCallback(QUrl(u"quorvel://calendar?connected=true"_s)));
    EXPECT_TRUE(page->connected());
    EXPECT_EQ(page->accountText(), u"work@example.com"_s);
    EXPECT_FALSE(page->isConnectingCalendar());
    // The poll loop ends at its next step without asking again.
    const qsizetype before = sent("status").size();
    advance(60000);
    EXPECT_EQ(sent("status").size(), before);
}

TEST_F(CalendarSettingsPageTest, ClosingThePageStopsPollingAndSendsThePendingSaveOnce)
{
    loadWith(connectedStatus());
    page->setLeadTimeMinutes(10);
    // Only 100 of the 500 ms have passed, so the save is still waiting when the page goes away.
    // Closing has to send it, or the edit would be lost.
    advance(100);
    page.reset();
    ASSERT_TRUE(waitForSent("update", 1));
    EXPECT_EQ(sent("update")[0]["lead_time_minutes"], 10);
    // Passes the moment when the delay would have run out. The count at the end of the test shows
    // that the save wasn't sent again.
    advance(1000);

    page = std::make_unique<CalendarSettingsPageState>(CalendarSettingsPageState::Collaborators{service, gateway, notetaker, detection, clock});
    loadWith({{"connected", false}});
    page->connectCalendar();
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    const qsizetype before = sent("status").size();
    // Closed during the wait between two polls, with the browser already opened.
    page.reset();
    advance(60000);
    // No sleep left and no request started (a request would hold its time limit on the clock).
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_EQ(sent("status").size(), before);
    EXPECT_EQ(sent("update").size(), 1);
}

TEST_F(CalendarSettingsPageTest, FailuresShowTheirSentence)
{
    replies["status"] = ScriptedReply::json(500, {{"error", "down"}});
    page->loadCalendarStatus();
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingCalendarStatus(); }));
    EXPECT_TRUE(page->calendarErrorText().startsWith(u"Couldn't load calendar status: "_s)) << page->calendarErrorText().toStdString();
    // No earlier status was loaded, so a failed first load leaves this empty.
    EXPECT_FALSE(page->calendarStatus());

    loadWith(connectedStatus());
    replies["update"] = ScriptedReply::json(500, {{"error", "down"}});
    page->setAutoJoinEnabled(true);
    advance(500);
    ASSERT_TRUE(waitUntil([&] { return page->calendarError().has_value(); }));
    // The text has to be the save's own, so the earlier load error must be gone by now.
    EXPECT_TRUE(page->calendarErrorText().startsWith(u"Couldn't save notetaker settings: "_s));
    // A failed save keeps the user's edit on the page.
    EXPECT_TRUE(page->autoJoinEnabled());
    EXPECT_FALSE(page->isSavingCalendarSettings());

    replies["disconnect"] = ScriptedReply::json(500, {{"error", "down"}});
    page->disconnectCalendar();
    ASSERT_TRUE(waitUntil([&] { return page->calendarErrorText().startsWith(u"Couldn't disconnect calendar: "_s); }));
    // The page stays connected when the backend refuses to disconnect.
    EXPECT_TRUE(page->connected());

    // Only an https address with a host is opened.
    loadWith({{"connected", false}});
    replies["authorize"] = ScriptedReply::json(200, {{"authorizationUrl", "http://accounts.example.com/o"}});
    page->connectCalendar();
    ASSERT_TRUE(waitUntil([&] { return page->calendarErrorText().startsWith(u"Couldn't start Google sign-in: "_s); }));
    EXPECT_FALSE(page->isConnectingCalendar());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(CalendarSettingsPageTest, StoreBoundControlsWriteAtOnce)
{
    // Indexes count from 0 in the lists checked below, so with nothing stored they point at "5
    // min" and "4 hours".
    EXPECT_EQ(page->alertLeadIndex(), 4);
    EXPECT_EQ(page->maxRecordingIndex(), 4);
    QStringList leadLabels, lengthLabels;
    for (const QVariant &option : CalendarSettingsPageState::alertLeadOptions())
        leadLabels << option.toMap().value(u"label"_s).toString();
    for (const QVariant &option : CalendarSettingsPageState::maxRecordingOptions())
        lengthLabels << option.toMap().value(u"label"_s).toString();
    EXPECT_EQ(leadLabels, (QStringList{u"15 sec"_s, u"30 sec"_s, u"1 min"_s, u"2 min"_s, u"5 min"_s, u"10 min"_s}));
    EXPECT_EQ(lengthLabels, (QStringList{u"Off"_s, u"1 hour"_s, u"2 hours"_s, u"3 hours"_s, u"4 hours"_s}));

    page->setAlertLeadIndex(1);
    page->setMaxRecordingIndex(0);
    page->setShowNextMeetingInMenuBar(false);
    page->setStopWhenCallEnds(true);
    page->setCompanionOpensAutomatically(false);
    page->setCallDetectionEnabled(false);
    page->setBrowsersEnabled(false);
    // Index 1 is "30 sec", stored as 30 seconds. Index 0 of the other list is "Off", stored as 0.
    EXPECT_EQ(standard.value(u"notetakerAlertLeadSeconds"_s).toDouble(), 30);
    EXPECT_EQ(standard.value(u"notetakerMaxRecordingSeconds"_s).toDouble(), 0);
    EXPECT_EQ(standard.value(u"notetakerShowNextMeetingInMenuBar"_s).toBool(), false);
    EXPECT_EQ(standard.value(u"notetakerStopWhenCallEnds"_s).toBool(), true);
    EXPECT_EQ(standard.value(u"notetakerCompanionOpensAutomatically"_s).toBool(), false);
    EXPECT_EQ(standard.value(u"callDetectionEnabled"_s).toBool(), false);
    EXPECT_EQ(standard.value(u"callDetectionBrowsersEnabled"_s).toBool(), false);
    // These settings are local, so the calendar backend hears nothing of them.
    EXPECT_TRUE(sent("update").isEmpty());

    // A stored value outside the list matches no entry.
    notetaker.setAlertLeadSeconds(45);
    EXPECT_EQ(page->alertLeadIndex(), -1);

    detection.setDisabledAppKeys({u"zz.unknown.app"_s, u"us.zoom.xos"_s});
    const QVariantList muted = page->mutedApps();
    ASSERT_EQ(muted.size(), 2);
    // The list isn't in stored order: the unknown app was put in first but comes second. Having no
    // known name, it shows its key as its name.
    EXPECT_EQ(muted[0].toMap().value(u"key"_s), u"us.zoom.xos"_s);
    EXPECT_EQ(muted[1].toMap().value(u"name"_s), u"zz.unknown.app"_s);
    page->unmuteApp(u"us.zoom.xos"_s);
    EXPECT_EQ(standard.value(u"callDetectionDisabledApps"_s).toStringList(), QStringList{u"zz.unknown.app"_s});
    EXPECT_EQ(page->mutedApps().size(), 1);
}

class CalendarSettingsPicturesTest : public CalendarSettingsPageTest
{
protected:
    // The forced appearance is shared by the whole process, so it is cleared here for the tests
    // that follow.
    ~CalendarSettingsPicturesTest() override { AppAppearance::shared().setForced(std::nullopt); }

    QQuickWindow *show()
    {
        // Has to be set before the load, because the QML binds pageState to this name.
        harness.engine().rootContext()->setContextProperty(u"testPage"_s, page.get());
        return loadInlineWindow(harness, R"(
            import QtQuick
            import TuvoCortivane
            import TuvoCortivane.Settings
            Window {
                width: 640; height: 1180; visible: true
                color: palette.window
                CalendarSettingsPage { anchors.fill: parent; pageState: testPage }
            })");
    }
    bool visible(const QString &name) const
    {
        QQuickItem *item = harness.findItem(name);
        // isVisible also counts the parents, so an item inside a hidden section reads as hidden. A
        // name that isn't found gives false as well.
        return item && item->isVisible();
    }
    bool enabled(const QString &name) const
    {
        QQuickItem *item = harness.findItem(name);
        // As with visibility, a control inside a disabled section counts as disabled.
        return item && item->isEnabled();
    }
    // The palette reaches the controls through posted events; the window's colour tells it arrived.
    void appearance(ColorAppearance appearance)
    {
        AppAppearance::shared().setForced(appearance);
        const QColor expected = QGuiApplication::palette().color(QPalette::Window);
        ASSERT_TRUE(waitUntil([&] { return harness.window()->color() == expected; }));
        harness.grab();
    }
    // Light, then dark.
    void pictures(const QString &name)
    {
        appearance(ColorAppearance::light);
        EXPECT_FALSE(harness.saveGrab(u"notetaker-page-"_s + name + u"-light"_s).isEmpty());
        appearance(ColorAppearance::dark);
        EXPECT_FALSE(harness.saveGrab(u"notetaker-page-"_s + name + u"-dark"_s).isEmpty());
        // Back to light, so the steps after the pictures start from the same appearance each time.
        appearance(ColorAppearance::light);
    }

    // Belongs to the derived class, so the window is destroyed before the page state in the base
    // class that its QML uses.
    QmlHarness harness;
};

// Walks one window through the four states in order. Each part starts from what the one before it
// left, so the parts can't be swapped.
TEST_F(CalendarSettingsPicturesTest, NotConnectedConnectingConnectedAndError)
{
    // Scripted before the window is shown, since appearing sends the first request.
    replies["status"] = ScriptedReply::json(200, {{"connected", false}});
    QQuickWindow *window = show();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Appearing loads the status.
    ASSERT_TRUE(waitForSent("status", 1));
    ASSERT_TRUE(waitUntil([&] { return page->calendarStatus().has_value() && !page->isLoadingCalendarStatus(); }));
    EXPECT_TRUE(visible(u"calendarNotConnected"_s));
    EXPECT_FALSE(visible(u"calendarConnected"_s));
    EXPECT_FALSE(enabled(u"beforeMeetingSection"_s));
    EXPECT_FALSE(enabled(u"notetakerSection"_s));
    EXPECT_FALSE(enabled(u"nextMeetingSwitch"_s));
    EXPECT_FALSE(enabled(u"autoJoinPicker"_s));
    // Call detection doesn't depend on the calendar, so its switch stays usable while the sections
    // around the calendar are disabled.
    EXPECT_TRUE(enabled(u"callDetectionSwitch"_s));
    EXPECT_FALSE(visible(u"mutedAppsRow"_s));
    pictures(u"not-connected"_s);
    // Shown again after the window was closed: a fresh load.
    const qsizetype loads = sent("status").size();
    window->hide();
    window->show();
    // Compared with the count before hiding, since the first load is already in the list.
    ASSERT_TRUE(waitForSent("status", loads + 1)) << loads;
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingCalendarStatus(); }));

    QMetaObject::invokeMethod(harness.find(u"calendarConnect"_s), "clicked");
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    // The button is blocked while the page waits for the browser, and the spinner shows instead.
    EXPECT_FALSE(enabled(u"calendarConnect"_s));
    EXPECT_TRUE(visible(u"calendarConnectSpinner"_s));
    EXPECT_TRUE(harness.showsInk(harness.findItem(u"calendarConnectSpinner"_s)));
    pictures(u"connecting"_s);

    // Nothing was muted before, which kept the row hidden. Two keys are enough to bring it up.
    detection.setDisabledAppKeys({u"us.zoom.xos"_s, u"com.hnc.Discord"_s});
    replies["status"] = ScriptedReply::json(200, connectedStatus({{"autoJoinEnabled", true}, {"leadTimeMinutes", 5}}));
    // One poll finds the connection, which ends the wait and enables the sections.
    advanceOnePoll();
    ASSERT_TRUE(waitUntil([&] { return !page->isConnectingCalendar(); }));
    EXPECT_TRUE(visible(u"calendarConnected"_s));
    EXPECT_EQ(harness.find(u"calendarAccount"_s)->property("text").toString(), u"ada@example.com"_s);
    EXPECT_TRUE(enabled(u"notetakerSection"_s));
    EXPECT_TRUE(visible(u"leadTimeStepper"_s));
    EXPECT_TRUE(visible(u"mutedAppsRow"_s));
    pictures(u"connected"_s);

    // The refused disconnect puts the error on a page that is still connected, which is the state
    // the last pictures show.
    replies["disconnect"] = ScriptedReply::json(500, {{"error", "down"}});
    QMetaObject::invokeMethod(harness.find(u"calendarDisconnect"_s), "clicked");
    ASSERT_TRUE(waitUntil([&] { return visible(u"calendarError"_s); }));
    EXPECT_TRUE(harness.find(u"calendarError"_s)->property("text").toString().startsWith(u"Couldn't disconnect calendar: "_s));
    pictures(u"error"_s);
}

} // namespace
} // namespace quorvel::test
