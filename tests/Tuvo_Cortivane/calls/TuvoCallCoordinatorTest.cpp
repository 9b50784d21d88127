/*
 * Checks the coordinator's decisions without a window: the panel only logs its calls, and the
 * services answer from flags and count what they are asked to open. Each test starts signed out,
 * so one that needs a call first uses `setUser()`, then starts or toggles the call and runs
 * `turn()`. The outcome is read from the session's phase, the requests made to the scripted
 * conversation, the counters and `panelLog`.
 */
#include "TuvoCallSessionFixture.h"

#include "InMemoryShortcutRegistry.h"
#include "QuickActionsPanelController.h"
#include "TuvoCallCoordinator.h"
#include "TuvoCallPanelController.h"
#include "claudecode/CCBridgeRecords.h"
#include "integrations/ClaudeCodeBridge.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Source = TuvoCallCoordinator::Source;

// Stands in for the panel by overriding its show, hide and fit calls. They are logged in the order
// they arrive, so a test can compare the whole list or just its last entry.
class RecordingCallPanel final : public TuvoCallPanelController
{
public:
    RecordingCallPanel(TuvoCallCoordinator *coordinator, QStringList &log)
        : TuvoCallPanelController(coordinator)
        , m_log(log)
    {
    }
    void show() override { m_log.append(u"show"_s); }
    void hide() override { m_log.append(u"hide"_s); }
    void scheduleFit() override { m_log.append(u"fit"_s); }

private:
    QStringList &m_log;
};

class TuvoCallCoordinatorTest : public TuvoCallSessionTest
{
protected:
    // Runs before SetUp, so the coordinator is already built without a user.
    TuvoCallCoordinatorTest() { user.reset(); }

    // The flags are read at each call, so a test can change them after the coordinator was built.
    TuvoCallCoordinatorServices coordinatorServices()
    {
        TuvoCallCoordinatorServices s;
        s.currentUserId = [this] { return user; };
        s.isAuthenticated = [this] { return user.has_value(); };
        s.islandDisplayed = [this] { return islandShown; };
        s.captureBusy = [this] { return busy; };
        s.fetchBridge = [this](QUuid) -> QCoro::Task<std::optional<CCBridgeStatus>> {
            ++bridgeReads;
            return bridgeRead();
        };
        s.makeSession = [this] { return std::make_shared<TuvoCallSession>(services()); };
        s.makePanel = [this](TuvoCallCoordinator *owner) { return std::make_unique<RecordingCallPanel>(owner, panelLog); };
        s.activateMainWindow = [this] { ++mainWindowActivations; };
        s.showSettingsWindow = [this] { ++settingsWindows; };
        s.openSoundSettings = [this] { ++soundSettings; return true; };
        s.shortcuts = &registry;
        s.preferences = &preferences;
        return s;
    }

    // This is a coroutine, so the exception does not leave the call itself: it is kept in the task
    // and thrown where the task is awaited, as with a failed network read.
    QCoro::Task<std::optional<CCBridgeStatus>> bridgeRead()
    {
        if (bridgeFails)
            throw std::runtime_error("offline");
        co_return serverBridge;
    }

    void SetUp() override
    {
        coordinator = std::make_unique<TuvoCallCoordinator>(coordinatorServices());
        turn();
    }

    // What the gateway's subscription delivers one turn after a sign-in or sign-out.
    void setUser(std::optional<QUuid> id)
    {
        // The id changes at once but the notice is queued, so the services already answer for the
        // new user when `userChanged()` runs.
        user = id;
        QMetaObject::invokeMethod(coordinator.get(), [this, id] { coordinator->userChanged(id); }, Qt::QueuedConnection);
        turn();
    }

    // Needs a signed-in user, as `startCall()` makes no session otherwise. The conversation is
    // fetched after the voice answer that leads to it.
    ScriptedVoiceConversation &liveCall(Source source = Source::toolbar)
    {
        coordinator->startCall(source);
        turn();
        answerVoice(voice());
        client.latest()->setState(VoiceConversation::State::active);
        turn();
        return *client.latest();
    }

    InMemoryPreferences shortcutPreferences;
    InMemoryShortcutRegistry registry{shortcutPreferences};
    std::unique_ptr<TuvoCallCoordinator> coordinator;
    QStringList panelLog;
    bool islandShown = false;
    bool busy = false;
    bool bridgeFails = false;
    std::optional<CCBridgeStatus> serverBridge;
    int bridgeReads = 0;
    int mainWindowActivations = 0;
    int settingsWindows = 0;
    int soundSettings = 0;
};

TEST_F(TuvoCallCoordinatorTest, SignedOutTheCallIsOfferedNowhereAndTheHotKeyIsOff)
{
    EXPECT_FALSE(coordinator->offersCall());
    EXPECT_FALSE(registry.isEnabled(GlobalShortcutName::callTuvo));
    coordinator->startCall(Source::settings);
    // A refused start brings the main window forward instead of failing silently.
    EXPECT_EQ(mainWindowActivations, 1);
    EXPECT_EQ(coordinator->session(), nullptr);
    EXPECT_EQ(coordinator->lastSource(), Source::settings);

    // A later call again starts from the source the refused start left.
    setUser(userId);
    coordinator->callAgain();
    // Checked without a `turn()`: the session exists as soon as `callAgain()` returns, although
    // its connection is still to come.
    EXPECT_NE(coordinator->session(), nullptr);
    EXPECT_EQ(coordinator->lastSource(), Source::settings);
}

TEST_F(TuvoCallCoordinatorTest, TheHotKeyFollowsSignInAndSignOutEndsTheCall)
{
    setUser(userId);
    EXPECT_TRUE(coordinator->isSignedIn());
    EXPECT_TRUE(registry.isEnabled(GlobalShortcutName::callTuvo));
    EXPECT_TRUE(coordinator->offersCall());

    ScriptedVoiceConversation &conversation = liveCall();
    EXPECT_TRUE(coordinator->isCallActive());
    setUser(std::nullopt);
    EXPECT_EQ(coordinator->session(), nullptr);
    EXPECT_FALSE(coordinator->isCallActive());
    // Signing out must end the conversation itself, exactly once, and not merely drop the session.
    EXPECT_EQ(conversation.endRequests(), 1);
    EXPECT_FALSE(registry.isEnabled(GlobalShortcutName::callTuvo));
    EXPECT_FALSE(coordinator->offersCall());
}

TEST_F(TuvoCallCoordinatorTest, ARecordingOrDictationRefusesTheCallWithoutAConversation)
{
    setUser(userId);
    busy = true;
    coordinator->startCall(Source::hotkey);
    turn();
    // The refused call still gets a session, since that carries the failure to the panel. It does
    // not count as active, and the zero counts show that the recording check comes before any
    // voice request.
    ASSERT_NE(coordinator->session(), nullptr);
    EXPECT_EQ(coordinator->session()->phase(),
              TuvoCallPhase::failed(TuvoCallFailure::busy(u"Finish the recording first, then call Tuvo."_s)));
    EXPECT_EQ(voiceRequests, 0);
    EXPECT_EQ(client.startCount(), 0);
    EXPECT_FALSE(coordinator->isCallActive());
    // The refusal is shown in the panel.
    EXPECT_TRUE(panelLog.contains(u"show"_s));
}

TEST_F(TuvoCallCoordinatorTest, TogglingEndsAConnectingCallAndAFailedCallIsReplaced)
{
    setUser(userId);
    coordinator->toggleFromToolbar();
    turn();
    TuvoCallSession *first = coordinator->session();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->phase(), TuvoCallPhase::connecting());
    EXPECT_TRUE(coordinator->isCallActive());
    EXPECT_EQ(coordinator->toolbarHelpText(), u"End the call with Tuvo"_s);

    // A connecting call counts as active, so the second toggle ends it.
    coordinator->toggleFromToolbar();
    turn();
    EXPECT_EQ(coordinator->session(), nullptr);
    EXPECT_FALSE(coordinator->isCallActive());
    EXPECT_TRUE(panelLog.contains(u"hide"_s));

    // A denied microphone is a simple way to a failed call. Such a call is not active, so the next
    // toggle starts a new one instead of just closing it.
    client.microphoneAllowed = false;
    coordinator->toggle(Source::island);
    turn();
    TuvoCallSession *failed = coordinator->session();
    ASSERT_EQ(failed->phase().kind, TuvoCallPhase::Kind::failed);
    client.microphoneAllowed = true;
    coordinator->toggleFromToolbar();
    turn();
    EXPECT_NE(coordinator->session(), nullptr);
    EXPECT_EQ(coordinator->session()->phase(), TuvoCallPhase::connecting());
}

// A start from a page that does not toggle ends the running call first: no hidden conversation stays.
TEST_F(TuvoCallCoordinatorTest, StartingOverARunningCallEndsTheOldConversation)
{
    setUser(userId);
    // The reference stays with the old conversation, so the end request is counted there and not
    // on its successor.
    ScriptedVoiceConversation &first = liveCall(Source::toolbar);
    coordinator->startCall(Source::settings);
    turn();
    EXPECT_EQ(first.endRequests(), 1);
    EXPECT_EQ(coordinator->session()->phase(), TuvoCallPhase::connecting());
}

TEST_F(TuvoCallCoordinatorTest, CallAgainStartsFromTheLastSourceOrTheToolbar)
{
    setUser(userId);
    // Nothing was started before, so there is no last source and the toolbar is used.
    coordinator->callAgain();
    EXPECT_EQ(coordinator->lastSource(), Source::toolbar);

    // Replaces the call that `callAgain()` has just begun, and makes the dashboard the source to
    // be remembered.
    ScriptedVoiceConversation &first = liveCall(Source::dashboard);
    coordinator->callAgain();
    turn();
    EXPECT_EQ(first.endRequests(), 1);
    EXPECT_EQ(coordinator->lastSource(), Source::dashboard);
    EXPECT_EQ(coordinator->session()->phase(), TuvoCallPhase::connecting());
}

TEST_F(TuvoCallCoordinatorTest, TheBridgeComesFromTheLocalSwitchOrTheBackend)
{
    // Without a shortcut the help text has no bracketed ending and can be compared whole.
    registry.setShortcut(GlobalShortcutName::callTuvo, std::nullopt);
    EXPECT_EQ(coordinator->toolbarHelpText(), u"Talk to Tuvo about your notes, meetings and tasks"_s);
    preferences.setBool(ClaudeCodeBridge::enabledKey, true);
    coordinator->refreshAvailability();
    // Signed out never has a bridge.
    EXPECT_FALSE(coordinator->hasBridge());

    setUser(userId);
    // The server has no row at this point, so the local switch is enough on its own.
    EXPECT_TRUE(coordinator->hasBridge());
    EXPECT_EQ(coordinator->toolbarHelpText(), u"Talk to Tuvo about your notes and Claude Code chats"_s);

    preferences.setBool(ClaudeCodeBridge::enabledKey, false);
    coordinator->refreshAvailability();
    EXPECT_FALSE(coordinator->hasBridge());
    serverBridge = CCBridgeStatus{u"studio"_s, u"1.0"_s, std::nullopt, true, u"2026-01-05T09:00:00Z"_s};
    // The local switch is off now, so only the server's row can give a bridge. Another user id
    // makes the coordinator read it.
    setUser(QUuid(u"3C5A1C9E-0000-4000-8000-0000000000AB"_s));
    EXPECT_TRUE(coordinator->hasBridge());

    // A failed check after a user change leaves no bridge and reports nothing.
    bridgeFails = true;
    // The same user is announced again, and the bridge found before must not survive the failed
    // read.
    coordinator->userChanged(user);
    turn();
    EXPECT_FALSE(coordinator->hasBridge());
}

TEST_F(TuvoCallCoordinatorTest, TheHelpTextNamesTheRecordedShortcut)
{
    registry.setShortcut(GlobalShortcutName::callTuvo, QKeySequence(u"Meta+Shift+C"_s));
    // Only the text around the shortcut is checked, so the test does not depend on how the keys
    // are written.
    EXPECT_TRUE(coordinator->toolbarHelpText().startsWith(u"Talk to Tuvo about your notes, meetings and tasks ("_s));
    EXPECT_TRUE(coordinator->toolbarHelpText().endsWith(u")"_s));
}

TEST_F(TuvoCallCoordinatorTest, SettingsActionsCloseTheCallAndOpenTheirPages)
{
    setUser(userId);
    liveCall();
    coordinator->openClaudeCodeSettings();
    EXPECT_EQ(coordinator->session(), nullptr);
    // The category is stored in the preferences, where the settings window can find which page to
    // open.
    EXPECT_EQ(preferences.stringValue(u"settingsSelectedCategory"_s), u"claudeCode"_s);
    EXPECT_EQ(settingsWindows, 1);

    coordinator->openMicrophoneSettings();
    EXPECT_EQ(soundSettings, 1);
}

TEST_F(TuvoCallCoordinatorTest, TheCallFollowsTheIsland)
{
    setUser(userId);
    // Both keyboard marks are set beforehand, so that clearing them at the end is a real change.
    // The second is static and would otherwise carry over into other tests.
    coordinator->setIslandHoldsKeyboard(true);
    QuickActionsPanelController::setIslandKeyFocus(true);
    liveCall();
    // Drops the entries from starting the call, so the next check can demand exactly one hide.
    panelLog.clear();
    // `islandDisplayChanged()` carries no value and the state is read through the service, so the
    // flag must be set first.
    islandShown = true;
    coordinator->islandDisplayChanged();
    EXPECT_TRUE(coordinator->callInIsland());
    EXPECT_EQ(panelLog, QStringList{u"hide"_s});
    islandShown = false;
    coordinator->islandDisplayChanged();
    EXPECT_FALSE(coordinator->callInIsland());
    EXPECT_FALSE(coordinator->islandHoldsKeyboard());
    EXPECT_FALSE(QuickActionsPanelController::islandKeyFocus());
    // Only the last entry is compared, as other panel calls may come before the show.
    EXPECT_EQ(panelLog.last(), u"show"_s);
}

} // namespace
} // namespace quorvel::test
