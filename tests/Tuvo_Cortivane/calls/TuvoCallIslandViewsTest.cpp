/*
 * Puts a call into the capture island and checks what its QML views show, through object names,
 * colours and saved pictures. The fixture builds a coordinator from injected services; the state
 * objects are built on that coordinator and the QML items read the state objects. A test therefore
 * changes the conversation, the call's phase or a state, takes a turn() and only then reads the
 * items. connectingCall() or liveCall() must come before a test uses body or ear. Tests of the
 * whole island get their window from showFace() and delete it themselves before the face goes.
 */
#include "TuvoCallSessionFixture.h"

#include "AppAppearance.h"
#include "BackendServiceFixture.h"
#include "InMemoryShortcutRegistry.h"
#include "QmlHarness.h"
#include "WindowReadability.h"
#include "QuickActionsPanelController.h"
#include "QuickActionsWidgetState.h"
#include "TuvoCallCoordinator.h"
#include "TuvoCallIslandBodyState.h"
#include "TuvoCallIslandEarState.h"
#include "TuvoCallPanelController.h"
#include "TuvoCallPanelState.h"
#include "SphereFrames.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace quorvel::test {
namespace {

// A call living in the capture island: the island's card and its one-line indicator over the coordinator,
// a call on the scripted conversation and a board on the backend double, in virtual time. The views sit on
// the island's dark glass; PNGs go under test-output/.
class TuvoCallIslandViewsTest : public TuvoCallSessionTest
{
protected:
    static inline const QByteArray islandBridgesPath = "/rest/v1/cc_bridges";
    static inline const QByteArray islandSessionsPath = "/rest/v1/cc_sessions";

    // The lambdas capture the fixture and the pointers refer to its members, so whatever they
    // reach has to outlive the coordinator built from these services.
    TuvoCallCoordinatorServices coordinatorServices()
    {
        TuvoCallCoordinatorServices s;
        // The user is read when asked, not when the services are built, and the sign-in answer
        // below comes from the same optional, so the two cannot disagree.
        s.currentUserId = [this] { return user; };
        s.isAuthenticated = [this] { return user.has_value(); };
        // A displayed island with no capture in progress is the setting in which these tests
        // expect callInIsland() to be true after a start from the island.
        s.islandDisplayed = [] { return true; };
        s.captureBusy = [] { return false; };
        // Finishes with no status and awaits nothing, so no test has to script a reply for it.
        s.fetchBridge = [](QUuid) -> QCoro::Task<std::optional<CCBridgeStatus>> { co_return std::nullopt; };
        s.makeSession = [this] { return std::make_shared<TuvoCallSession>(services()); };
        s.makePanel = [this](TuvoCallCoordinator *owner) {
            TuvoCallPanelController::Setup setup;
            setup.engine = &harness.engine();
            // One display of 1440 x 900 whose available area begins 25 down and is therefore 875
            // high. The pointer given below, at (700, 400), lies inside it.
            setup.displays = [] {
                return TuvoCallPanelGeometry::Displays{{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}}, 0};
            };
            setup.pointer = [] { return QPointF(700, 400); };
            setup.clock = &clock;
            setup.shortcuts = &registry;
            return std::make_unique<TuvoCallPanelController>(owner, std::move(setup));
        };
        s.activateMainWindow = [] {};
        s.showSettingsWindow = [] {};
        s.openSoundSettings = [] { return true; };
        // The same registry goes to the panel, the coordinator, the body state and the island
        // face, so they all see one set of shortcuts.
        s.shortcuts = &registry;
        s.preferences = &preferences;
        s.board.currentUserId = [this] { return user; };
        s.board.client = &rig.client;
        // The board runs on the manual clock as the call does, so its idea of now moves only when
        // a test advances that clock.
        s.board.clock = &clock;
        return s;
    }

    void SetUp() override
    {
        // The forced appearance is shared by the whole process, so the value found here is kept
        // and TearDown puts it back for later tests.
        appearanceBefore = AppAppearance::shared().forced();
        AppAppearance::shared().setForced(ColorAppearance::dark);
        // Needed before the first component loads: the inline QML imports its modules from the
        // resources.
        harness.engine().addImportPath(u"qrc:/"_s);
        // Key focus is static and outlives a fixture. Without this reset, a test that stopped
        // early could leave it set and upset the next test's checks.
        QuickActionsPanelController::setIslandKeyFocus(false);
        // Both board routes answer with a failure from the start, before the coordinator exists to
        // ask. A test that needs rows scripts its own replies over these.
        rig.backend.on("GET", islandBridgesPath, ScriptedReply::json(500, {{"message", "down"}}));
        rig.backend.on("GET", islandSessionsPath, ScriptedReply::json(500, {{"message", "down"}}));
        coordinator = std::make_unique<TuvoCallCoordinator>(coordinatorServices());
        turn();
    }
    void TearDown() override
    {
        // The views go before the states they show.
        delete window;
        // A test that deleted its own window has also set this to null, and deleting null does
        // nothing, so the same teardown serves both kinds of test.
        window = nullptr;
        // The body and ear states were built on the coordinator, so they go while it is still
        // there, and before closeCall() changes the call under them. In tests that never made them
        // both pointers are empty.
        body.reset();
        ear.reset();
        coordinator->closeCall();
        // Lets work queued by closing the call run while the fixture's members still exist.
        turn();
        AppAppearance::shared().setForced(appearanceBefore);
    }

    // Dereferences the session without a check, so a call must have been started first.
    TuvoCallSession &call() { return *coordinator->session(); }

    // The island's card and indicator on screen over a call that connects.
    void connectingCall()
    {
        // The ASSERT macros need a function returning void, and a failed one leaves only this
        // helper: the test that called it carries on.
        coordinator->startCall(TuvoCallCoordinator::Source::island);
        turn();
        ASSERT_TRUE(coordinator->callInIsland());
        // The fixture owns both states and QML gets plain pointers to them, which is why the
        // window has to be deleted first.
        body = std::make_unique<TuvoCallIslandBodyState>(
            TuvoCallIslandBodyState::Setup{.coordinator = coordinator.get(), .clock = &clock, .shortcuts = &registry});
        ear = std::make_unique<TuvoCallIslandEarState>(*coordinator, clock);
        QQmlComponent component(&harness.engine());
        component.setData(R"(
import TuvoCortivane
import TuvoCortivane.Calls
import QtQuick
Window {
    id: root
    property TuvoCallIslandBodyState bodyState
    property TuvoCallIslandEarState earState
    width: 372
    height: Math.max(1, column.height)
    visible: true
    color: "#1f1d22"
    Column {
        id: column
        Loader {
            active: root.earState !== null
            sourceComponent: Component {
                Item {
                    width: 372
                    height: 30
                    TuvoCallIslandEar { objectName: "callEar"; x: 16; anchors.verticalCenter: parent.verticalCenter; earState: root.earState }
                }
            }
        }
        Loader {
            active: root.bodyState !== null
            sourceComponent: Component { TuvoCallIslandBody {
                objectName: "callIslandBody"; bodyState: root.bodyState
            } }
        }
    }
}
)", QUrl(u"inline:island.qml"_s));
        // A component may still be loading after setData(), and create() needs it ready. Errors
        // are looked at after the wait because they can turn up while it loads.
        ASSERT_TRUE(test::waitUntil([&] { return !component.isLoading(); }, 10000));
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        // The result is null if creation fails or the root is no window, and the assertion below
        // catches both.
        window = qobject_cast<QQuickWindow *>(component.create());
        ASSERT_TRUE(window);
        harness.adopt(window);
        // The window is created with both properties null, which keeps its Loaders inactive.
        // Setting a state activates its Loader, so the card and the indicator are built with a
        // state already there and never bind to null.
        window->setProperty("earState", QVariant::fromValue(ear.get()));
        window->setProperty("bodyState", QVariant::fromValue(body.get()));
        turn();
    }
    // Connects the call in steps: the voice request is answered, the conversation becomes active,
    // and a turn lets the session and the views follow. latest() is read only after the answer.
    // The returned reference is how a test then scripts messages, mute and failing sends.
    ScriptedVoiceConversation &liveCall()
    {
        connectingCall();
        answerVoice(voice());
        client.latest()->setState(VoiceConversation::State::active);
        turn();
        return *client.latest();
    }
    QQuickItem *item(const QString &name) const { return harness.findItem(name); }
    QString text(const QString &name) const
    {
        // A missing item gives an empty string, so a comparison with expected words fails with a
        // readable message instead of crashing on null.
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // Repeaters' rows are children of their positioner as items only.
    static int visibleCount(QQuickItem *from, const QString &name)
    {
        // The comparison counts as 1 or 0 for the item itself, and its children are added below.
        // isVisible() also takes the parents into account, so a row inside a hidden list counts as
        // 0.
        int count = from->objectName() == name && from->isVisible();
        for (QQuickItem *child : from->childItems())
            count += visibleCount(child, name);
        return count;
    }
    int visibleCount(const QString &name) const { return visibleCount(window->contentItem(), name); }
    void render(const QString &name)
    {
        // This picture is dropped. Drawing a frame first lets the latest changes reach the scene,
        // so that the wait below sees a fade that has begun.
        harness.grab();
        turn();
        // A new status fades in; the picture shows it settled.
        if (QQuickItem *status = item(u"callIslandStatus"_s); status && status->isVisible())
            EXPECT_TRUE(test::waitUntil([&] { return status->opacity() == 1.0; }, 5000)) << name.toStdString();
        EXPECT_FALSE(harness.saveGrab(name).isEmpty()) << name.toStdString();
    }

    // The call as it is, then failed, each drawn in Light and in Dark: `check` takes each settled picture and its
    // name (`prefix`, the appearance, `liveName` or "failed"). The appearance forced before is forced again after.
    void inEachLookThenFailed(const QString &prefix, const QString &liveName,
                              const std::function<void(const QString &, const QImage &)> &check)
    {
        // May be empty, meaning no appearance was forced; setting that back at the end restores
        // exactly this.
        const std::optional<ColorAppearance> before = AppAppearance::shared().forced();
        // The call as it stands must come first, since the failed phase set in the second pass
        // replaces it for good. With the prefix "island-ear-" and the live name "calling" the
        // pictures are island-ear-light-calling, island-ear-dark-calling, island-ear-light-failed
        // and island-ear-dark-failed.
        for (const bool failed : {false, true}) {
            if (failed) {
                call().setPhase(TuvoCallPhase::failed(TuvoCallFailure::other(u"Tuvo couldn't take the call. Try again in a moment."_s)));
                turn();
            }
            for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
                AppAppearance::shared().setForced(look);
                turn();
                const QString name = prefix + (look == ColorAppearance::dark ? u"dark-"_s : u"light-"_s)
                                     + (failed ? u"failed"_s : liveName);
                render(name);
                // Grabbed again after render() has waited for the fade, so the check measures
                // settled colours and not half-faded ones.
                check(name, harness.grab());
            }
        }
        // Reached even when an ASSERT inside `check` fails, because that returns from the lambda
        // alone.
        AppAppearance::shared().setForced(before);
    }

    BackendServiceRig rig{u"anon-call-island"_s};
    QmlHarness harness;
    InMemoryPreferences shortcutPreferences;
    // Built on the preferences, so it has to be declared after them.
    InMemoryShortcutRegistry registry{shortcutPreferences};
    // Members are destroyed in reverse order: the states below go before the coordinator, and the
    // coordinator before the registry, harness and backend it points to. Keep this order when
    // adding members.
    std::unique_ptr<TuvoCallCoordinator> coordinator;
    std::unique_ptr<TuvoCallIslandBodyState> body;
    std::unique_ptr<TuvoCallIslandEarState> ear;
    // Handed to the harness for finding items and taking pictures, but deleted by hand, because
    // its end must come before that of the states it shows.
    QQuickWindow *window = nullptr;
    std::optional<ColorAppearance> appearanceBefore;
};

TEST_F(TuvoCallIslandViewsTest, TheEarCountsTheCallsTimeOnceASecond)
{
    // Whether an indicator over the call as it stands now keeps a timer on the clock: only a live call's time
    // changes by itself; a call that connects, ended or failed wakes nothing.
    const auto ticks = [this] {
        // Timers already pending, such as those of the ear on screen, are in both counts and
        // cancel out, so the difference belongs to the new indicator alone.
        const qsizetype before = clock.pendingCount();
        const TuvoCallIslandEarState indicator(*coordinator, clock);
        // The result is worked out before the local indicator is destroyed, so a timer it holds is
        // still counted.
        return clock.pendingCount() - before;
    };
    connectingCall();
    EXPECT_EQ(ticks(), 0) << "a call that connects";
    EXPECT_EQ(text(u"callEarText"_s), u"Calling"_s);
    EXPECT_EQ(item(u"callEarSymbol"_s)->property("name").toString(), u"phone.fill"_s);

    answerVoice(voice());
    ScriptedVoiceConversation &conversation = *client.latest();
    conversation.setState(VoiceConversation::State::active);
    turn();
    ASSERT_TRUE(call().connectedAt());
    EXPECT_EQ(ticks(), 1) << "a live call";
    EXPECT_EQ(text(u"callEarText"_s), u"0:00"_s);
    render(u"call-island-ear-0-00"_s);

    // 61 seconds after connecting is one minute and one second, which checks both the carry into
    // minutes and the zero in front of a single digit.
    clock.advance(std::chrono::seconds(61));
    turn();
    EXPECT_EQ(text(u"callEarText"_s), u"1:01"_s);
    render(u"call-island-ear-1-01"_s);

    // Adds 3539 seconds to the 61 already passed, 3600 in all, so the minutes run on to 60 instead
    // of turning into an hour.
    clock.advance(std::chrono::seconds(3600 - 61));
    turn();
    EXPECT_EQ(text(u"callEarText"_s), u"60:00"_s) << "no hour field";
    render(u"call-island-ear-60-00"_s);

    // The phase is set on the session directly, so the views are tested without playing out how a
    // call comes to end or fail.
    call().setPhase(TuvoCallPhase::ended());
    turn();
    EXPECT_EQ(ticks(), 0) << "an ended call";
    EXPECT_EQ(text(u"callEarText"_s), u"Ended"_s);

    call().setPhase(TuvoCallPhase::failed(TuvoCallFailure::signedOut()));
    turn();
    EXPECT_EQ(text(u"callEarText"_s), u"Call"_s);
    EXPECT_EQ(item(u"callEarSymbol"_s)->property("name").toString(), u"exclamationmark.triangle.fill"_s);
    EXPECT_EQ(ticks(), 0) << "a failed call";
    render(u"call-island-ear-failed"_s);
}

TEST_F(TuvoCallIslandViewsTest, TalkingShowsTheHintThenTheLastTwoLines)
{
    ScriptedVoiceConversation &conversation = liveCall();
    EXPECT_EQ(text(u"callIslandStatus"_s), u"Listening"_s);
    EXPECT_EQ(text(u"callIslandHint"_s), u"Ask about your notes and meetings, check what's on your list, or add a task."_s);
    EXPECT_TRUE(item(u"callIslandHint"_s)->isVisible());
    EXPECT_TRUE(item(u"callIslandMute"_s)->isEnabled());
    EXPECT_FALSE(item(u"callIslandTalk"_s)->isVisible());
    EXPECT_EQ(item(u"callIslandSphere"_s)->width(), 96);
    render(u"call-island-body-talking-hint"_s);

    // Five messages against two visible lines, so the limit really takes effect. Having any
    // messages also hides the hint.
    conversation.setMessages({{u"user"_s, u"What's on my list today?"_s},
                              {u"agent"_s, u"Three things: the budget review, the printer call and Maya's draft."_s},
                              {u"user"_s, u"Move the printer call to Friday."_s},
                              {u"agent"_s, u"Done, it's on Friday morning now."_s},
                              {u"user"_s, u"Thanks"_s}});
    turn();
    EXPECT_FALSE(item(u"callIslandHint"_s)->isVisible());
    EXPECT_EQ(visibleCount(u"callIslandTailLine"_s), 2);
    render(u"call-island-body-talking-lines"_s);

    // Folding keeps only the ear.
    QMetaObject::invokeMethod(item(u"callIslandMinimize"_s), "clicked");
    // Emitting the button's signal runs its handler without needing a pointer position, and the
    // result is read from the coordinator.
    EXPECT_TRUE(coordinator->isCallCompact());
}

TEST_F(TuvoCallIslandViewsTest, TypingClaimsTheIslandKeyboardAndAFailedSendStays)
{
    ScriptedVoiceConversation &conversation = liveCall();
    conversation.setMessages({{u"user"_s, u"Add a task to call the printer"_s}, {u"agent"_s, u"Added it for tomorrow."_s}});
    // Typing shows in several places at once: the coordinator's flags, the static key focus, the
    // focused field and a sphere shrunk from 96 to 56. The checks below cover each, so a change
    // that updates only some of them is noticed.
    body->startTyping();
    turn();
    EXPECT_TRUE(coordinator->ui().isTyping());
    EXPECT_TRUE(coordinator->islandHoldsKeyboard());
    EXPECT_TRUE(QuickActionsPanelController::islandKeyFocus());
    EXPECT_TRUE(body->fieldFocused()) << "the field takes focus a turn after the island";
    EXPECT_EQ(item(u"callIslandSphere"_s)->width(), 56);
    EXPECT_TRUE(item(u"callIslandTalk"_s)->isVisible());
    EXPECT_FALSE(item(u"callIslandTail"_s)->isVisible());
    EXPECT_FALSE(item(u"callIslandSend"_s)->isEnabled());

    body->setDraft(u"  \n "_s);
    EXPECT_FALSE(item(u"callIslandSend"_s)->isEnabled()) << "blanks are no message";
    // Set before sending so that this send is refused. The draft has to stay in the field, or the
    // user would need to type it again.
    conversation.setSendsFail(true);
    body->setDraft(u"And one for the dentist"_s);
    body->send();
    turn();
    EXPECT_TRUE(item(u"callIslandSendFailed"_s)->isVisible());
    EXPECT_EQ(text(u"callIslandField"_s), u"And one for the dentist"_s);
    render(u"call-island-body-typing-send-failed"_s);

    body->setDraft(u"And one for the dentist, please"_s);
    EXPECT_FALSE(body->sendFailed()) << "editing clears the failure";

    // The call drops while typing: typing ends, the field lets go and the island's key status goes back.
    call().setPhase(TuvoCallPhase::ended());
    turn();
    EXPECT_FALSE(coordinator->ui().isTyping());
    EXPECT_FALSE(body->fieldFocused());
    EXPECT_FALSE(coordinator->islandHoldsKeyboard());
    EXPECT_FALSE(QuickActionsPanelController::islandKeyFocus());
}

TEST_F(TuvoCallIslandViewsTest, EnteringTypingWhileMutedLeavesTheCallMuted)
{
    ScriptedVoiceConversation &conversation = liveCall();
    // Sets the flag as if the call had been muted earlier, without recording a request, so the
    // list checked below holds only what typing asks for.
    conversation.setMutedFlag(true);
    turn();
    body->startTyping();
    turn();
    body->leaveTyping();
    turn();
    EXPECT_TRUE(conversation.muteRequests().isEmpty()) << "muted before, muted after";
    EXPECT_FALSE(QuickActionsPanelController::islandKeyFocus());

    conversation.setMutedFlag(false);
    turn();
    body->startTyping();
    turn();
    body->leaveTyping();
    turn();
    // Typing mutes an unmuted call and leaving it unmutes again. The list is never emptied, so
    // exactly one pair also proves that the muted round before added nothing.
    EXPECT_EQ(conversation.muteRequests(), (QList<bool>{true, false}));
}

TEST_F(TuvoCallIslandViewsTest, AFailedCallShowsItsSentenceAndItsEndActions)
{
    liveCall();
    call().setPhase(TuvoCallPhase::failed(TuvoCallFailure::noBridge()));
    turn();
    EXPECT_EQ(text(u"callIslandStatus"_s), u"Turn on Claude Code in Settings first, so Tuvo can reach your chats."_s);
    EXPECT_FALSE(item(u"callIslandHint"_s)->isVisible());
    EXPECT_FALSE(item(u"callIslandControls"_s)->isVisible());
    // End actions are counted by visible items, so 1 also rules out a duplicate. This failure
    // offers settings and close but no new call.
    EXPECT_EQ(visibleCount(u"callIslandEndAction_close"_s), 1);
    EXPECT_EQ(visibleCount(u"callIslandEndAction_settings"_s), 1);
    EXPECT_EQ(visibleCount(u"callIslandEndAction_callAgain"_s), 0);
    render(u"call-island-body-failed"_s);
}

// Every sphere of the island's card moves while the call is under way and holds still once it failed or
// ended: at rest such a card draws no frame (a looping sphere kept a core busy while the failure showed).
TEST_F(TuvoCallIslandViewsTest, EverySphereHoldsStillOnceTheCallIsOver)
{
    liveCall();
    SphereFrames spheres(window);
    // With no spheres found, every "holds still" check below would pass without testing anything.
    ASSERT_GT(spheres.count(), 0);
    const struct
    {
        const char *what;
        TuvoCallPhase phase;
        bool over;
    } phases[] = {
        {"live", TuvoCallPhase::live(), false},
        {"failed: no bridge", TuvoCallPhase::failed(TuvoCallFailure::noBridge()), true},
        {"connecting", TuvoCallPhase::connecting(), false},
        {"failed: busy", TuvoCallPhase::failed(TuvoCallFailure::busy(u"Tuvo couldn't take the call."_s)), true},
        {"failed: microphone", TuvoCallPhase::failed(TuvoCallFailure::microphoneDenied()), true},
        {"ended", TuvoCallPhase::ended(), true},
    };
    // The rows run in order on one call, so "connecting" after a failure also checks that a sphere
    // held still starts moving again.
    for (const auto &row : phases) {
        SCOPED_TRACE(row.what);
        call().setPhase(row.phase);
        turn();
        // Measured after the turn, once the views have taken up the new phase; otherwise movement
        // from the row before could be counted.
        const int moved = spheres.movedOver();
        if (row.over)
            EXPECT_EQ(moved, 0) << "a sphere moves on a call that is over";
        else
            EXPECT_GT(moved, 0) << "the sphere stands still on a call under way";
    }
}

TEST_F(TuvoCallIslandViewsTest, TheChatsOpenUnderTheControls)
{
    liveCall();
    rig.backend.on("GET", islandBridgesPath, ScriptedReply::json(200, json::array({{{"device_name", "studio"},
                                                                                     {"app_version", "1.2"},
                                                                                     {"claude_version", nullptr},
                                                                                     {"claude_signed_in", true},
                                                                                     {"last_seen_at", "2026-01-05T08:59:00Z"}}})));
    json rows = json::array();
    // Four chats wait for the user but three rows are expected below, so the cap is what is
    // tested. The working chat added after them must not count as waiting.
    for (int i = 0; i < 4; ++i)
        rows.push_back({{"session_id", "w" + std::to_string(i)},
                        {"title", "Waiting chat " + std::to_string(i + 1)},
                        {"state", "needs_you"},
                        {"needs_action", "Approve the migration plan"},
                        {"last_activity_at", "2026-01-05T08:30:00Z"}});
    rows.push_back({{"session_id", "k0"}, {"title", "Working chat"}, {"state", "working"}, {"status_detail", "Running the tests"}});
    rig.backend.on("GET", islandSessionsPath, ScriptedReply::json(200, rows));
    // Refreshing to the end before the list opens means the rows are there when the view is built,
    // and the scripted replies replace the earlier failures.
    runTask(coordinator->board().refresh());
    body->toggleChats();
    turn();
    EXPECT_TRUE(item(u"callChatsList"_s)->isVisible());
    // Compared with the state's own text, so this checks that the view shows it and not how it is
    // worded.
    EXPECT_EQ(text(u"callChatsStatus"_s), body->chatsStatusText());
    EXPECT_EQ(body->waitingRows().size(), 3);
    render(u"call-island-body-chats"_s);
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// The whole island face over the coordinator's call in the island, in a window of its own.
std::unique_ptr<QuickActionsWidgetState> showFace(QmlHarness &harness, QQuickWindow *&window,
                                                  TuvoCallCoordinator &coordinator, ManualClock &clock,
                                                  InMemoryShortcutRegistry &registry, QRectF &reported)
{
    // Builds the face's state over the coordinator's call, then a window that shows it. The result
    // is null if the QML fails to load or gives no window, so callers assert on it. `reported` is
    // captured by reference and receives each surface frame, so it must outlive the face; callers
    // declare it first.
    IslandServices services;
    services.call = &coordinator;
    services.clock = &clock;
    services.shortcuts = &registry;
    auto face = std::make_unique<QuickActionsWidgetState>(QuickActionsWidgetState::Setup{
        .services = services, .dock = [] { return IslandGeometry::DockState{}; }, .onSurfaceFrameChange = [&reported](QRectF frame) { reported = frame; }});
    QQmlComponent component(&harness.engine());
    component.setData(R"(
import TuvoCortivane
import TuvoCortivane.Capture
import QtQuick
Window {
    id: root
    property QuickActionsWidgetState widgetState
    width: 520
    height: 420
    visible: true
    color: "#5d6b80"
    Loader {
        anchors.fill: parent
        active: root.widgetState !== null
        sourceComponent: QuickActionsWidget { animated: false; widgetState: root.widgetState }
    }
}
)", QUrl(u"inline:face.qml"_s));
    if (!test::waitUntil([&] { return !component.isLoading(); }, 10000) || component.isError()) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    window = qobject_cast<QQuickWindow *>(component.create());
    if (!window)
        return nullptr;
    harness.adopt(window);
    // Set last: the window's Loader waits for a non-null state before it builds the widget.
    window->setProperty("widgetState", QVariant::fromValue(face.get()));
    return face;
}

// The call inside the whole island face: open, its card takes the tray 372 wide under a brand rim;
// folded, the indicator takes the right ear and a tap on the island opens the card again.
TEST_F(TuvoCallIslandViewsTest, TheIslandFaceHostsTheCallsCardAndItsIndicator)
{
    coordinator->startCall(TuvoCallCoordinator::Source::island);
    turn();
    ASSERT_TRUE(coordinator->callInIsland());
    QRectF reported;
    std::unique_ptr<QuickActionsWidgetState> face = showFace(harness, window, *coordinator, clock, registry, reported);
    ASSERT_TRUE(face);
    turn();

    EXPECT_EQ(face->trayName(), u"callBody"_s);
    // The width comes through the frame callback, so it is what the face reports to its host and
    // not a size read from an item.
    EXPECT_EQ(reported.width(), 372);
    EXPECT_TRUE(face->hasRim());
    ASSERT_NE(item(u"callIslandName"_s), nullptr);
    render(u"island-call-open"_s);

    coordinator->setCallCompact(true);
    turn();
    // Folding the call empties the tray and leaves the indicator in the right ear, still reading
    // the same connecting call.
    EXPECT_EQ(face->trayName(), QString());
    EXPECT_EQ(face->rightEarWidth(), 84);
    EXPECT_EQ(text(u"callEarText"_s), u"Calling"_s);
    render(u"island-call-ear"_s);

    face->islandTapped();
    turn();
    EXPECT_FALSE(coordinator->isCallCompact()) << "a tap opens the card again";
    // The first tap opened the card. If a tap toggled instead, this one would fold it again.
    face->islandTapped();
    EXPECT_FALSE(coordinator->isCallCompact()) << "a second tap does nothing";

    // The face is a local and is destroyed when the test returns, before TearDown runs, so the
    // window showing it has to go here. Setting the pointer to null keeps TearDown from deleting
    // it again.
    delete window;
    window = nullptr;
    turn();
}

// The folded call's ear is on the island, black in both appearances: its phone or warning and its words read
// there in Light as in Dark, calling and after a failure.
TEST_F(TuvoCallIslandViewsTest, TheEarReadsOnTheIslandInBothAppearances)
{
    coordinator->startCall(TuvoCallCoordinator::Source::island);
    turn();
    QRectF reported;
    std::unique_ptr<QuickActionsWidgetState> face = showFace(harness, window, *coordinator, clock, registry, reported);
    ASSERT_TRUE(face);
    coordinator->setCallCompact(true);
    turn();
    inEachLookThenFailed(u"island-ear-"_s, u"calling"_s, [&](const QString &name, const QImage &picture) {
        // The text item, hiding the fixture's member of the same name. Its parent is what gets
        // measured, so the symbol beside the words is covered too.
        QQuickItem *ear = item(u"callEarText"_s);
        ASSERT_TRUE(ear && ear->isVisible()) << name.toStdString();
        EXPECT_EQ(WindowReadability::belowTextContrast(ear->parentItem(), picture), QStringList()) << name.toStdString();
        EXPECT_EQ(WindowReadability::faintSymbols(ear->parentItem(), picture), QStringList()) << name.toStdString();
    });
    delete window;
    window = nullptr;
    turn();
}

// The island is black in both appearances: the call's name, its status, the hint and a failure's sentence
// are light on it in each, at 4.5:1.
TEST_F(TuvoCallIslandViewsTest, TheCallsTextsAreLightOnTheIslandInBothAppearances)
{
    coordinator->startCall(TuvoCallCoordinator::Source::island);
    turn();
    // Connected without liveCall(), which would also build the separate card and indicator window;
    // here the face is the only view.
    answerVoice(voice());
    client.latest()->setState(VoiceConversation::State::active);
    turn();
    ASSERT_TRUE(coordinator->callInIsland());
    QRectF reported;
    std::unique_ptr<QuickActionsWidgetState> face = showFace(harness, window, *coordinator, clock, registry, reported);
    ASSERT_TRUE(face);
    turn();
    inEachLookThenFailed(u"island-call-"_s, u"live"_s, [&](const QString &name, const QImage &picture) {
        // Hidden items are skipped, as the hint is once the call has failed. The names measured
        // are collected so that the test cannot pass by skipping the name or the status, which
        // must show in every picture.
        QStringList checked;
        for (const QString &shownName : {u"callIslandName"_s, u"callIslandStatus"_s, u"callIslandHint"_s})
            if (QQuickItem *shownItem = item(shownName); shownItem && shownItem->isVisible()) {
                checked << shownName;
                EXPECT_EQ(WindowReadability::unreadable(shownItem, picture, WindowReadability::textRatio), QStringList())
                    << name.toStdString();
            }
        EXPECT_TRUE(checked.contains(u"callIslandName"_s) && checked.contains(u"callIslandStatus"_s)) << name.toStdString();
    });
    delete window;
    window = nullptr;
    turn();
}

} // namespace
} // namespace quorvel::test
