/*
 * Drives the real coordinator, panel controller and QML card through a call whose voice
 * conversation, backend replies, clocks and shortcuts are all scripted. A test changes the phase,
 * the conversation or a draft, runs `turn()` so queued work is delivered, and then reads the
 * visible items by `objectName` or the state behind them. `connectingCall()` must come before
 * anything that touches the window or the card, and `liveCall()` builds on it. Pictures are saved
 * along the way but not compared, so the expectations carry the checks. The last test needs no
 * call and loads two glass cards on their own.
 */
#include "TuvoCallSessionFixture.h"
#include "SphereFrames.h"

#include "AppAppearance.h"
#include "BackendServiceFixture.h"
#include "CompanionKeyPanel.h"
#include "InMemoryShortcutRegistry.h"
#include "QmlHarness.h"
#include "WindowReadability.h"
#include "TuvoCallCardState.h"
#include "TuvoCallCoordinator.h"
#include "TuvoCallPanelController.h"
#include "../shell/CardDrag.h"
#include "TuvoCallPanelState.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace quorvel::test {
namespace {

// The coordinator with the real call panel on the offscreen platform: the card over a call on the scripted
// conversation and a board that reads the backend double. PNGs go under test-output/.
class TuvoCallCardTest : public TuvoCallSessionTest
{
protected:
    // SetUp and scriptChats script these same two routes, so a test's chats take the place of the
    // failing replies.
    static inline const QByteArray bridgesPath = "/rest/v1/cc_bridges";
    static inline const QByteArray sessionsPath = "/rest/v1/cc_sessions";

    // The lambdas capture the fixture and read `user` when they are called, so a change to it
    // counts from the next call on.
    TuvoCallCoordinatorServices coordinatorServices()
    {
        TuvoCallCoordinatorServices s;
        s.currentUserId = [this] { return user; };
        s.isAuthenticated = [this] { return user.has_value(); };
        s.islandDisplayed = [] { return false; };
        s.captureBusy = [] { return false; };
        // The server check finds no bridge row here, so a bridge in these tests can come only from
        // what the board reads.
        s.fetchBridge = [](QUuid) -> QCoro::Task<std::optional<CCBridgeStatus>> { co_return std::nullopt; };
        s.makeSession = [this] { return std::make_shared<TuvoCallSession>(services()); };
        s.makePanel = [this](TuvoCallCoordinator *owner) {
            TuvoCallPanelController::Setup setup;
            setup.engine = &harness.engine();
            setup.displays = [] {
                // One display of 1440 by 900, whose second rectangle starts 25 px down and is 875
                // px high. The first position of the panel is reckoned from that second rectangle,
                // so its y includes the 25.
                return TuvoCallPanelGeometry::Displays{{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}}, 0};
            };
            setup.pointer = [] { return QPointF(700, 400); };
            setup.clock = &rig.clock;
            setup.shortcuts = &registry;
            return std::make_unique<TuvoCallPanelController>(owner, std::move(setup));
        };
        s.activateMainWindow = [] {};
        s.showSettingsWindow = [] {};
        s.openSoundSettings = [] { return true; };
        s.shortcuts = &registry;
        s.preferences = &preferences;
        s.board.currentUserId = [this] { return user; };
        s.board.client = &rig.client;
        // The age of a bridge's `last_seen_at` is measured on this clock: 08:59:00 counts as 60 s
        // ago, so it stands at 09:00:00.
        s.board.clock = &rig.clock;
        return s;
    }

    void SetUp() override
    {
        // The appearance is shared by the whole process, so the earlier value is kept before it is
        // forced. It is an optional, so "nothing forced" can be restored too.
        appearanceBefore = AppAppearance::shared().forced();
        AppAppearance::shared().setForced(ColorAppearance::light);
        // Until a test scripts the chats, the board's reads fail and it stays empty.
        rig.backend.on("GET", bridgesPath, ScriptedReply::json(500, {{"message", "down"}}));
        rig.backend.on("GET", sessionsPath, ScriptedReply::json(500, {{"message", "down"}}));
        coordinator = std::make_unique<TuvoCallCoordinator>(coordinatorServices());
        turn();
    }
    void TearDown() override
    {
        // The call is closed and its queued work run while the harness, the registry and the
        // backend double still exist. A test may have closed the call already, so this can be the
        // second close in a row.
        coordinator->closeCall();
        turn();
        AppAppearance::shared().setForced(appearanceBefore);
    }

    // These accessors dereference without a check: use `card()` and `call()` only while a call is
    // open.
    TuvoCallPanelController &panel() { return coordinator->panel(); }
    TuvoCallCardState &card() { return *panel().cardState(); }
    TuvoCallSession &call() { return *coordinator->session(); }

    // A call whose window is on screen and fitted to its card.
    void connectingCall()
    {
        coordinator->startCall(TuvoCallCoordinator::Source::toolbar);
        turn();
        // Fatal assertions compile only in functions that return void, so the window is checked
        // here and not in `liveCall()`, which returns a reference.
        ASSERT_TRUE(panel().window());
        // The panel controller made this window, not the harness, so it is handed over before
        // `grab()` and `saveGrab()`, which take no window argument.
        harness.adopt(panel().window());
        settleWindow();
    }
    // Takes the call from connecting to live. The voice request is answered first, and only then
    // is the latest conversation fetched and set active; the second settle waits for the taller or
    // shorter live card.
    ScriptedVoiceConversation &liveCall()
    {
        connectingCall();
        answerVoice(voice());
        client.latest()->setState(VoiceConversation::State::active);
        turn();
        settleWindow();
        return *client.latest();
    }
    // The window follows its content with a delay, so this polls for up to 2 s until the height is
    // the root's implicit height rounded up, for example 211 for 210.4. On a timeout the
    // expectation fails but the test goes on.
    void settleWindow()
    {
        turn();
        EXPECT_TRUE(test::waitUntil([&] { return panel().window()->height() == int(std::ceil(panel().root()->implicitHeight())); }, 2000));
    }
    // Replaces both board replies, refreshes the board and waits for the fit. `waiting` and
    // `working` count the fresh rows only: one stale waiting row is added every time, even for 0
    // and 0.
    void scriptChats(const char *lastSeen, int waiting, int working)
    {
        rig.backend.on("GET", bridgesPath, ScriptedReply::json(200, json::array({{{"device_name", "studio"},
                                                                                 {"app_version", "1.2"},
                                                                                 {"claude_version", nullptr},
                                                                                 {"claude_signed_in", true},
                                                                                 {"last_seen_at", lastSeen}}})));
        json rows = json::array();
        // Only the first row, w0, carries a needs-action text; the others have an empty one, so
        // both cases appear as soon as `waiting` is 2 or more.
        for (int i = 0; i < waiting; ++i)
            rows.push_back({{"session_id", "w" + std::to_string(i)},
                            {"title", "Waiting chat " + std::to_string(i + 1)},
                            {"state", "needs_you"},
                            {"needs_action", i == 0 ? "Approve the migration plan before it touches the payments table" : ""},
                            {"status_detail", "Paused for review"},
                            {"last_activity_at", "2026-01-05T08:30:00Z"}});
        // Its last activity lies 16 days before the fresh rows' date. If the board counted it, a
        // script of 4 waiting chats would read as 5.
        rows.push_back({{"session_id", "old"}, {"title", "Stale chat"}, {"state", "needs_you"}, {"last_activity_at", "2025-12-20T08:00:00Z"}});
        // These rows have no `last_activity_at`, and they must still be counted as working.
        for (int i = 0; i < working; ++i)
            rows.push_back({{"session_id", "k" + std::to_string(i)},
                            {"title", "Working chat " + std::to_string(i + 1)},
                            {"state", "working"},
                            {"status_detail", "Running the tests"}});
        rig.backend.on("GET", sessionsPath, ScriptedReply::json(200, rows));
        // The refresh is a coroutine; it is run to its end so that the new rows are in before the
        // window is measured.
        runTask(coordinator->board().refresh());
        settleWindow();
    }
    // Goes through the coordinator because `panel()` above is not const. The result is null when
    // no item has that name, so a caller that dereferences it relies on the item existing.
    QQuickItem *item(const QString &name) const { return itemNamed(coordinator->panel().root(), name); }
    // Searches depth first through the visual children, the parent before its children, and
    // returns the first match. A null start gives null, which also covers a panel without a root.
    static QQuickItem *itemNamed(QQuickItem *from, const QString &name)
    {
        if (!from || from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems()) {
            if (QQuickItem *found = itemNamed(child, name))
                return found;
        }
        return nullptr;
    }
    // A missing item reads as an empty string, so a comparison with real text fails cleanly
    // instead of crashing.
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // No reference picture is involved: this passes once the grab is saved, so what the picture
    // should show has to be asserted separately.
    void render(const QString &name)
    {
        // Positioners settle their sizes when a frame is drawn: one frame, then the fit it asks for.
        harness.grab();
        settleWindow();
        EXPECT_FALSE(harness.saveGrab(name).isEmpty()) << name.toStdString();
    }

    // Members are destroyed in reverse order, so the coordinator goes before the registry, the
    // harness and the backend rig whose addresses its services hold. `shortcutPreferences`
    // precedes the registry that is built on it.
    BackendServiceRig rig{u"anon-call-card"_s};
    QmlHarness harness;
    InMemoryPreferences shortcutPreferences;
    InMemoryShortcutRegistry registry{shortcutPreferences};
    std::unique_ptr<TuvoCallCoordinator> coordinator;
    std::optional<ColorAppearance> appearanceBefore;
};

// Moved by its background through the one drag handle of floating cards, which lets go on release.
TEST_F(TuvoCallCardTest, TheCardMovesByItsBackgroundAndLetsGoOnRelease)
{
    connectingCall();
    QQuickWindow &window = *panel().window();
    // The press lands 6 px from the left edge at half height, where the card shows background and
    // no control.
    const CardDrag drag = dragByBackground(window, QPoint(6, window.height() / 2));
    EXPECT_TRUE(drag.reachedHandle);
    EXPECT_EQ(drag.released, QPoint(60, 40));
    EXPECT_EQ(drag.afterRelease, QPoint(60, 40));
}

// Goes through the connecting steps by hand instead of using `liveCall()`, because the card has to
// be inspected before the voice request is answered.
TEST_F(TuvoCallCardTest, ConnectingThenLiveListeningAndMuted)
{
    connectingCall();
    EXPECT_EQ(panel().window()->objectName(), u"tuvo-call"_s);
    EXPECT_EQ(panel().window()->width(), 300);
    EXPECT_EQ(text(u"callStatusLine"_s), u"Calling\u2026"_s);
    // Mute and typing need a conversation, which does not exist yet, while End has to work so that
    // the user can give up waiting.
    EXPECT_FALSE(item(u"callMute"_s)->isEnabled());
    EXPECT_FALSE(item(u"callType"_s)->isEnabled());
    EXPECT_TRUE(item(u"callEnd"_s)->isEnabled());
    // This is the wording for a user without a bridge; the chats test below expects another text
    // once the board has found one.
    EXPECT_EQ(text(u"callHint"_s), u"Ask about your notes and meetings, check what's on your list, or add a task."_s);
    EXPECT_FALSE(item(u"callChatsHeader"_s)->isVisible());
    render(u"call-card-connecting"_s);

    answerVoice(voice());
    ScriptedVoiceConversation &conversation = *client.latest();
    conversation.setState(VoiceConversation::State::active);
    // The first messages take the hint's place in the preview, which is why the hint must be
    // hidden afterwards.
    conversation.setMessages({{u"user"_s, u"Where does the beta stand?"_s},
                              {u"agent"_s, u"Two chats wait on you and the release branch is green."_s}});
    turn();
    EXPECT_EQ(text(u"callStatusLine"_s), u"Listening"_s);
    EXPECT_TRUE(item(u"callMute"_s)->isEnabled());
    EXPECT_EQ(item(u"callMute"_s)->property("label").toString(), u"Mute"_s);
    EXPECT_FALSE(item(u"callHint"_s)->isVisible());
    render(u"call-card-live-listening"_s);

    // Sets the flag on the conversation itself and not through the button, so the card is shown to
    // follow the conversation. The status names the state ("Muted"), the button the next action
    // ("Unmute").
    conversation.setMutedFlag(true);
    turn();
    EXPECT_EQ(text(u"callStatusLine"_s), u"Muted"_s);
    EXPECT_EQ(item(u"callMute"_s)->property("label").toString(), u"Unmute"_s);
    EXPECT_EQ(item(u"callMute"_s)->property("symbol").toString(), u"mic.slash.fill"_s);
    render(u"call-card-live-muted"_s);
}

TEST_F(TuvoCallCardTest, TypingWithADraftAndASendFailure)
{
    ScriptedVoiceConversation &conversation = liveCall();
    conversation.setMessages({{u"user"_s, u"Add a task to call the printer"_s}, {u"agent"_s, u"Added it for tomorrow."_s}});
    card().startTyping();
    settleWindow();
    EXPECT_TRUE(coordinator->ui().isTyping());
    EXPECT_TRUE(card().fieldFocused());
    EXPECT_TRUE(item(u"callTalk"_s)->isVisible());
    EXPECT_FALSE(item(u"callMute"_s)->isVisible());
    // The draft is still empty, so there is nothing to send.
    EXPECT_FALSE(item(u"callSend"_s)->isEnabled());
    // The window takes the keyboard for its field.
    EXPECT_TRUE(static_cast<CompanionKeyPanel *>(panel().window())->keyboardFocusEnabled());

    // The failure must be scripted before `send()`. A failed send keeps the draft in the field, so
    // the user can try again without retyping.
    conversation.setSendsFail(true);
    card().setDraft(u"And one for the dentist"_s);
    EXPECT_TRUE(item(u"callSend"_s)->isEnabled());
    card().send();
    turn();
    EXPECT_TRUE(card().sendFailed());
    EXPECT_TRUE(item(u"callSendFailed"_s)->isVisible());
    EXPECT_EQ(text(u"callMessageField"_s), u"And one for the dentist"_s);
    render(u"call-card-typing-send-failed"_s);

    // Talk leaves typing and gives the microphone and the keyboard back.
    conversation.setSendsFail(false);
    card().leaveTyping();
    settleWindow();
    EXPECT_FALSE(coordinator->ui().isTyping());
    // Entering typing asked for mute and leaving it asked for unmute. The failed send in between
    // adds no request of its own.
    EXPECT_EQ(conversation.muteRequests(), (QList<bool>{true, false}));
    EXPECT_FALSE(static_cast<CompanionKeyPanel *>(panel().window())->keyboardFocusEnabled());
}

// The counterpart of leaving by Talk: here the phase changes under the typing view, and the view
// has to close by itself.
TEST_F(TuvoCallCardTest, LeavingLiveWhileTypingEndsTypingWithoutAnUnmuteRequest)
{
    ScriptedVoiceConversation &conversation = liveCall();
    card().startTyping();
    turn();
    ASSERT_EQ(conversation.muteRequests(), QList<bool>{true});
    // The phase is set directly on the session, so the conversation receives nothing but what the
    // card's own reaction sends it.
    call().setPhase(TuvoCallPhase::ended());
    turn();
    EXPECT_FALSE(coordinator->ui().isTyping());
    EXPECT_FALSE(card().fieldFocused());
    // The list still holds only the mute from `startTyping()`: a `false` here would mean that a
    // finished call had been asked to open the microphone.
    EXPECT_EQ(conversation.muteRequests(), QList<bool>{true});
    EXPECT_TRUE(item(u"callEndActions"_s)->isVisible());
    EXPECT_FALSE(item(u"callControls"_s)->isVisible());
}

TEST_F(TuvoCallCardTest, ADraftChangeClearsTheFailureAndTellsTheCall)
{
    ScriptedVoiceConversation &conversation = liveCall();
    coordinator->ui().setDraft(u"Hello"_s);
    turn();
    // The first change of the draft is reported to the conversation straight away.
    EXPECT_EQ(conversation.userActivitySignals(), 1);
    conversation.setSendsFail(true);
    card().send();
    turn();
    // Makes sure that there is a failure to clear; otherwise the check after the next draft change
    // would pass for nothing.
    ASSERT_TRUE(card().sendFailed());
    conversation.setSendsFail(false);
    // 3 s later the call may be told again.
    clock.advance(std::chrono::seconds(4));
    // The draft change alone clears the failure, as no second send takes place. The clock moved 4
    // s, past the 3 s pause, so the count goes from 1 to 2.
    card().setDraft(u"Hello!"_s);
    turn();
    EXPECT_FALSE(card().sendFailed());
    EXPECT_EQ(conversation.userActivitySignals(), 2);
}

TEST_F(TuvoCallCardTest, EndedAndEachFailureWithItsActions)
{
    liveCall();
    // All rows run on the same call, one phase straight after another, so each also checks that
    // the previous row's texts and buttons are gone.
    const struct
    {
        const char *name;
        TuvoCallPhase phase;
        QString status;
        QStringList actions;
    } cases[] = {
        {"ended", TuvoCallPhase::ended(), u"Call ended"_s, {u"close"_s, u"callAgain"_s}},
        {"busy", TuvoCallPhase::failed(TuvoCallFailure::busy(TuvoCallCoordinator::busyText)), TuvoCallCoordinator::busyText,
         {u"close"_s, u"callAgain"_s}},
        {"other", TuvoCallPhase::failed(TuvoCallFailure::other(u"Tuvo couldn't connect. Check your connection."_s)),
         u"Tuvo couldn't connect. Check your connection."_s, {u"close"_s, u"callAgain"_s}},
        {"no-bridge", TuvoCallPhase::failed(TuvoCallFailure::noBridge()),
         u"Turn on Claude Code in Settings first, so Tuvo can reach your chats."_s, {u"close"_s, u"settings"_s}},
        {"signed-out", TuvoCallPhase::failed(TuvoCallFailure::signedOut()), u"You're signed out. Sign in to Tuvo again."_s,
         {u"close"_s}},
        {"microphone", TuvoCallPhase::failed(TuvoCallFailure::microphoneDenied()), TuvoCallStatus::microphoneDeniedText,
         {u"close"_s, u"allowMicrophone"_s}},
    };
    for (const auto &c : cases) {
        call().setPhase(c.phase);
        turn();
        EXPECT_EQ(text(u"callStatusLine"_s), c.status) << c.name;
        QStringList shown;
        // The buttons are collected in this fixed order and the lists are compared in order, so
        // `actions` in the table must follow it too. A button that was not created counts as not
        // shown.
        for (const QString &action : {u"close"_s, u"callAgain"_s, u"settings"_s, u"allowMicrophone"_s}) {
            if (QQuickItem *button = item(u"callEndAction_"_s + action); button && button->isVisible())
                shown.append(action);
        }
        EXPECT_EQ(shown, c.actions) << c.name;
        // A failed call keeps the preview's height but shows nothing in it.
        if (c.phase.kind == TuvoCallPhase::Kind::failed) {
            EXPECT_FALSE(item(u"callHint"_s)->isVisible()) << c.name;
            EXPECT_EQ(item(u"callPreview"_s)->height(), 64) << c.name;
        }
        render(u"call-card-"_s + QString::fromLatin1(c.name));
    }
}

// The call panel's spheres (the big one, and the small one beside the typing view) move while the call is
// under way and hold still once it failed or ended, so the panel draws no frame at rest.
TEST_F(TuvoCallCardTest, EverySphereHoldsStillOnceTheCallIsOver)
{
    liveCall();
    // Built from the panel's window, so it can only be made once the call has one.
    SphereFrames spheres(panel().window());
    // Without a sphere, "nothing moved" would hold trivially. This check and the live one below
    // prove that movement can be seen before stillness is expected.
    ASSERT_GT(spheres.count(), 0);
    EXPECT_GT(spheres.movedOver(), 0) << "the sphere stands still on a live call";
    for (const TuvoCallPhase &over : {TuvoCallPhase::failed(TuvoCallFailure::other(u"Tuvo couldn't take the call."_s)),
                                      TuvoCallPhase::failed(TuvoCallFailure::noBridge()), TuvoCallPhase::ended()}) {
        call().setPhase(over);
        turn();
        EXPECT_EQ(spheres.movedOver(), 0) << "a sphere moves on a call that is " << toString(over.kind).toStdString();
    }
}

TEST_F(TuvoCallCardTest, ChatsOnlineOfflineAndExpanded)
{
    liveCall();
    // Seen 60 s ago: online with the board's summary.
    scriptChats("2026-01-05T08:59:00Z", 4, 2);
    ASSERT_TRUE(item(u"callChatsHeader"_s)->isVisible());
    // The server check found no row, but the board did: the user has a bridge.
    EXPECT_TRUE(coordinator->hasBridge());
    EXPECT_TRUE(card().bridgeOnline());
    // Four fresh waiting rows and two working ones; the stale fifth waiting row is not in the
    // count.
    EXPECT_EQ(text(u"callChatsStatus"_s), u"4 waiting on you \u00B7 2 working"_s);
    EXPECT_EQ(text(u"callHint"_s), u"Ask where a project stands, check your notes, or hand off new work. Nothing changes code without your yes."_s);
    render(u"call-card-chats-online"_s);

    // Four waiting, the stale one left out: three rows show, with the needs-action text, else the detail.
    card().toggleChats();
    // The header counts all 4 waiting chats, but the opened list is cut to 3 rows.
    ASSERT_EQ(card().waitingRows().size(), 3);
    EXPECT_EQ(card().waitingRows()[0].toMap()[u"detail"_s].toString(),
              u"Approve the migration plan before it touches the payments table"_s);
    // Row w1 has an empty needs-action text, and its detail is empty although its `status_detail`
    // is set.
    EXPECT_EQ(card().waitingRows()[1].toMap()[u"detail"_s].toString(), QString());
    EXPECT_EQ(card().workingRows().size(), 2);
    render(u"call-card-chats-expanded"_s);

    // Seen exactly 180 s ago: offline.
    scriptChats("2026-01-05T08:57:00Z", 0, 0);
    // The limit itself counts as offline: 60 s was online, and 09:00:00 less 08:57:00 is exactly
    // 180 s.
    EXPECT_FALSE(card().bridgeOnline());
    EXPECT_EQ(text(u"callChatsStatus"_s), u"studio is offline"_s);
    // The list is still open from `toggleChats()`, and the stale row is the only one left in the
    // reply, so the empty note shows.
    EXPECT_TRUE(item(u"callNoChats"_s)->isVisible());
    render(u"call-card-chats-offline"_s);
}

TEST_F(TuvoCallCardTest, DarkAndLightAndTheEndTooltip)
{
    liveCall();
    // Without a shortcut the tooltip has no bracketed part.
    registry.setShortcut(GlobalShortcutName::callTuvo, std::nullopt);
    EXPECT_EQ(card().endTooltip(), u"End the call"_s);
    EXPECT_EQ(item(u"callEnd"_s)->property("help").toString(), u"End the call"_s);
    registry.setShortcut(GlobalShortcutName::callTuvo, QKeySequence(u"Meta+Shift+T"_s));
    // Read without a `turn()`, so the button must pick up a new shortcut at once. `Meta` in the
    // key sequence is shown as `Super`.
    EXPECT_EQ(item(u"callEnd"_s)->property("help").toString(), u"End the call (Super+Shift+T)"_s);
    render(u"call-card-light"_s);
    AppAppearance::shared().setForced(ColorAppearance::dark);
    EXPECT_NE(item(u"callDarkTint"_s)->property("color").value<QColor>().alpha(), 0);
    render(u"call-card-dark"_s);
}

TEST_F(TuvoCallCardTest, ThePanelComesBackWhereTheUserLeftIt)
{
    liveCall();
    QQuickWindow *window = panel().window();
    // The first place is the top right corner: x is 1440 less a 16 px gap and the 300 px card, so
    // 1124, and y is 25 plus a 12 px gap, so 37.
    EXPECT_EQ(window->position(), QPoint(1440 - 16 - 300, 25 + 12));
    window->setPosition(200, 300);
    card().setDraft(u"Half a thought"_s);
    coordinator->ui().setShowsChats(true);
    coordinator->closeCall();
    // A closed call leaves no draft or open chats list for the next one.
    EXPECT_EQ(coordinator->ui().draft(), QString());
    EXPECT_FALSE(coordinator->ui().showsChats());
    EXPECT_FALSE(coordinator->board().isPolling());
    // Closing recorded where the window stood, and the next call opens there instead of in the
    // corner.
    EXPECT_EQ(panel().lastTopLeft(), QPointF(200, 300));

    coordinator->startCall(TuvoCallCoordinator::Source::toolbar);
    turn();
    // The window is fetched again, since the pointer taken during the first call need not be valid
    // after the close.
    ASSERT_TRUE(panel().window());
    EXPECT_EQ(panel().window()->position(), QPoint(200, 300));
    EXPECT_TRUE(coordinator->board().isPolling());

    // Calling again starts the next call with a fresh panel state.
    card().setDraft(u"Left over"_s);
    coordinator->callAgain();
    turn();
    EXPECT_EQ(coordinator->ui().draft(), QString());
    EXPECT_TRUE(coordinator->board().isPolling());

    // Hidden behind the controller's back (the app hidden), then closed: the corner stays the last one seen.
    panel().window()->setPosition(500, 500);
    panel().window()->hide();
    coordinator->closeCall();
    EXPECT_EQ(panel().lastTopLeft(), QPointF(200, 300));
}

// Returns the window at once if the load is finished. Otherwise it waits up to 5 s for a root
// object and hands the newest one to the harness; after a timeout the result is null, which the
// caller has to check.
QQuickWindow *loadGlassWindow(QmlHarness &harness, const QByteArray &qml)
{
    if (QQuickWindow *window = harness.loadInline(qml))
        return window;
    if (!test::waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        return nullptr;
    return harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
}

// However loud the voice, the sphere (which swells to its 200 px frame) is drawn only above the name, and
// the card's texts read at 4.5:1 in both appearances, live and over.
TEST_F(TuvoCallCardTest, TheSphereKeepsOffTheNameAndTheTextsReadInBothAppearances)
{
    liveCall();
    QQuickItem *sphere = item(u"callSphere"_s);
    QQuickItem *name = item(u"callTuvoName"_s);
    ASSERT_NE(sphere, nullptr);
    ASSERT_NE(name, nullptr);
    // Starts from the sphere's whole frame in scene coordinates and cuts it by every ancestor that
    // clips. A frame down to 220 inside a clip that ends at 180 can draw only down to 180.
    QRectF drawn = sphere->mapRectToScene(QRectF(0, 0, sphere->width(), sphere->height()));
    for (QQuickItem *at = sphere->parentItem(); at; at = at->parentItem())
        if (at->clip())
            drawn &= at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
    const QRectF title = name->mapRectToScene(QRectF(0, 0, name->width(), name->height()));
    // Half a pixel is allowed for fractional layout positions.
    EXPECT_LE(drawn.bottom(), title.top() + 0.5) << "the sphere may draw down to " << drawn.bottom() << ", the name starts at "
                                                << title.top();
    // Live, then over with its end actions ("Close", "Call again").
    for (const bool ended : {false, true}) {
        if (ended) {
            // The ended round comes second because the phase is not set back to live.
            call().setPhase(TuvoCallPhase::ended());
            turn();
            ASSERT_TRUE(item(u"callEndActions"_s)->isVisible());
        }
        for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
            AppAppearance::shared().setForced(look);
            const QString shot = u"call-card-texts-"_s + (ended ? u"ended-"_s : u""_s)
                                 + (look == ColorAppearance::dark ? u"dark"_s : u"light"_s);
            render(shot);
            // An empty list means that no text fell below the contrast limit; a failure prints the
            // entries. The grab comes after `render()`, so it shows the settled card in the
            // current appearance.
            EXPECT_EQ(WindowReadability::belowTextContrast(coordinator->panel().root(), harness.grab()), QStringList())
                << shot.toStdString();
        }
    }
}

TEST(GlassCardTest, KeepsTheSizeItIsGivenAtEveryRadius)
{
    QmlHarness harness;
    // The import path must be set before the load, or the engine cannot resolve the modules from
    // the resources.
    harness.engine().addImportPath(u"qrc:/"_s);
    // The two cards differ only in place and radius. They cover y 20 to 140 and 160 to 280, so
    // they do not overlap in the picture.
    QQuickWindow *window = loadGlassWindow(harness, R"(
import TuvoCortivane
import TuvoCortivane.Components
import QtQuick
Window {
    width: 380; height: 300; visible: true
    color: "#6a7f99"
    GlassCard { objectName: "square"; x: 20; y: 20; width: 340; height: 120; cornerRadius: 0 }
    GlassCard { objectName: "round"; x: 20; y: 160; width: 340; height: 120; cornerRadius: 20 }
}
)");
    ASSERT_TRUE(window);
    for (const char *name : {"square", "round"}) {
        QQuickItem *card = harness.findItem(QString::fromLatin1(name));
        ASSERT_TRUE(card) << name;
        EXPECT_EQ(card->size(), QSizeF(340, 120)) << name;
        // The implicit size stays 0, so the card asks for no room of its own and its size is left
        // to whoever places it.
        EXPECT_EQ(card->implicitWidth(), 0) << name;
        EXPECT_EQ(card->implicitHeight(), 0) << name;
    }
    QCoreApplication::processEvents();
    // `processEvents()` alone may leave deferred deletions pending, so they are delivered
    // explicitly. The grab then shows the cards after anything marked for deletion is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(harness.saveGrab(u"glass-card-radius-0-and-20"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
