/*
 * Drives the application object through a fixture whose collaborators write what they are asked
 * into lists, so tests compare whole call sequences instead of side effects. The first tests
 * deliver links and menu commands without any window; the scene tests build the real QML windows,
 * press keys and rows, and measure pixels. Quitting runs through the fixture's gate: the recording
 * step suspends there until a test releases it, and the end of the loop follows. Time in the quit
 * tests comes from a manual clock. The appearance, the tray presence and the standard settings are
 * shared by the process, and scene tests end the engine before the application object.
 */
#include "Gate.h"
#include "SignedInGatewayFixture.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "QmlHarness.h"
#include "TaskRunner.h"
#include "UpcomingMeetingsFixture.h"

#include "audio/ScriptedAudioPlayer.h"
#include "capture/island/QuickActionsCoordinator.h"
#include "focus/FocusAudioService.h"
#include "focus/FocusTimerPillState.h"
#include "focus/FocusTimerService.h"
#include "focus/TrayPresence.h"
#include "shortcuts/InMemoryShortcutRegistry.h"
#include "capture/island/QuickActionsPanelController.h"
#include "menubar/MenuBarExtra.h"
#include "menubar/MenuBarWindowState.h"
#include "sharing/NoteLink.h"
#include "shell/AppConfiguration.h"
#include "shell/DesktopWorkArea.h"
#include "app/MainWindowLoader.h"
#include "preferences/InMemoryPreferences.h"
#include "preferences/SettingsPreferences.h"
#include "settingspages/SettingsCategory.h"
#include "settings/SettingsViewState.h"
#include "app/QuorvelMacApp.h"
#include "support/ExitWork.h"
#include "support/NotificationCenter.h"
#include "support/QuorvelError.h"
#include "AppAppearance.h"
#include "EventWait.h"
#include "HighlightedRows.h"
#include "WindowReadability.h"
#include "appearance/Palette.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <QtWidgets/QSystemTrayIcon>

#include "shell/WindowFit.h"
#include <QtGui/QScreen>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// QUuid prints this in lower case, the form the "open" entries use, while the log lines expected
// below carry it in upper case.
const QUuid noteId = QUuid(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s);

// The application object over recording collaborators.
struct MacAppFixture
{
    // What the pretended backend answers for a note: present gives true, absent gives false, and
    // failing throws in place of an answer.
    enum class Note { present, absent, failing };

    // Members are initialised in the order they are written, and app is handed notifications and
    // exitWork while it is constructed, so both have to stay above it. The same goes for clock,
    // which exitWork is built from.
    NotificationCenter notifications;
    Note note = Note::present;
    QList<QUrl> callbacks;
    std::exception_ptr callbackError;
    QList<QUuid> checked;
    QStringList calls;
    ManualClock clock;
    ExitWork exitWork{clock};
    QuorvelMacApp app{QuorvelMacApp::Collaborators{
        .handleOAuthCallback = [this](QUrl url) { return handleCallback(url); },
        .noteIsAvailable = [this](QUuid id) { return noteIsAvailable(id); },
        .activateMainWindow = [this] { calls.append(u"activate"_s); },
        .postOpenEntryRequest = [this](QUuid id) { return openEntry(id); },
        .checkForUpdates = [this] { calls.append(u"checkForUpdates"_s); },
        .toggleVoiceNote = [this] { calls.append(u"toggleVoiceNote"_s); },
        .notifications = notifications,
        .trayAvailable = [this] { return trayAvailable; },
        .exitWork = &exitWork,
        .endEventLoop = [this] { calls.append(u"endEventLoop"_s); },
    }};
    // The lambda reads this at each call, so a test can take the tray away midway. It is
    // initialised after app, so app's constructor must not ask for it.
    bool trayAvailable = true;
    // Holds the clean-up between its two entries: until a test calls release(), the recording
    // counts as stopped but not yet queued.
    Gate stopping;
    // Registered under the kind recording, which is how the log of a cut-short quit comes to say
    // "1 recording". It stands last because its lambda uses the gate above.
    const quint64 recordingStep = exitWork.addStep(nullptr, ExitWork::Kind::recording, [this] { return prepareToQuit(); });

    // As the app's clean-up: the recording is stopped, then (once the gate opens) queued.
    QCoro::Task<> prepareToQuit()
    {
        // Written before the first suspension, so a test finds this entry as soon as quit()
        // returns, without running any events.
        calls.append(u"stopRecording"_s);
        co_await stopping;
        calls.append(u"recordingQueued"_s);
    }

    // The URL is taken by value: a coroutine's frame keeps its own copy of such a parameter, which
    // stays valid even when the caller's string is gone before the body resumes.
    QCoro::Task<> handleCallback(QUrl url)
    {
        // Recorded before the failure is raised, so a callback that fails still counts as
        // delivered.
        callbacks.append(url);
        if (callbackError)
            std::rethrow_exception(callbackError);
        co_return;
    }
    QCoro::Task<bool> noteIsAvailable(QUuid id)
    {
        checked.append(id);
        // Thrown inside the coroutine, so the error reaches whoever awaits the task and not the
        // code that merely started it. Its text is the one the tests look for in the log to prove
        // that it was kept out.
        if (note == Note::failing)
            throw QuorvelError(u"JWT expired"_s);
        co_return note == Note::present;
    }
    QCoro::Task<> openEntry(QUuid id)
    {
        calls.append(u"open "_s + id.toString(QUuid::WithoutBraces));
        co_return;
    }
};

// Each address goes once to the main window's handler and once to the settings window's. Both take
// sign-in and calendar callbacks, but only the main window acts on a note link, so the note rows
// expect the settings column to ignore them.
TEST(QuorvelMacAppTest, RoutesDeliveredLinks)
{
    const QString web = u"https://"_s + NoteLink::webHost();
    const QString id = noteId.toString(QUuid::WithoutBraces);
    enum Route { note, callback, ignored };
    // The rows pin down how strict the matching is. A note link may vary the case of its scheme,
    // host and id and may end in a slash, but a port, a user name, a doubled slash, a missing
    // "open" or another host turns it away. Callback links are matched by exact case: the
    // upper-case scheme and the upper-case "AUTH" are both ignored.
    const struct
    {
        QString url;
        Route main;
        Route settings;
    } cases[] = {
        {u"quorvel://open/note/"_s + id, note, ignored},
        {u"quorvel://open/note/"_s + id.toUpper() + u"/"_s, note, ignored},
        {u"QUORVEL://OPEN/note/"_s + id, note, ignored},
        {web + u"/open/note/"_s + id, note, ignored},
        {u"quorvel://note/"_s + id, ignored, ignored},
        {u"quorvel://open/note/not-a-uuid"_s, ignored, ignored},
        {u"quorvel://open/note//"_s + id, ignored, ignored},
        {u"quorvel://open:8080/note/"_s + id, ignored, ignored},
        {u"quorvel://ana@open/note/"_s + id, ignored, ignored},
        {web + u":8443/open/note/"_s + id, ignored, ignored},
        {u"quorvel://auth/callback?code=abc123"_s, callback, callback},
        {u"quorvel://login-callback#access_token=x"_s, callback, callback},
        {u"quorvel://calendar?status=connected"_s, callback, callback},
        {u"QUORVEL://auth/callback?code=abc123"_s, ignored, ignored},
        {u"quorvel://AUTH/callback?code=abc123"_s, ignored, ignored},
        {u"quorvel://settings"_s, ignored, ignored},
        {u"https://example.com/open/note/"_s + id, ignored, ignored},
    };
    for (const auto &c : cases) {
        for (const bool toSettings : {false, true}) {
            // A new fixture for each address and window, so the lists below hold what this one
            // link caused and nothing from the row before.
            MacAppFixture f;
            LogCapture log;
            if (toSettings)
                f.app.handleSettingsURL(c.url);
            else
                f.app.handleMainWindowURL(c.url);
            // Gives work left to the event loop its turn before the lists are read. Without it a
            // late call for a link that should be ignored would go unseen.
            QCoreApplication::processEvents();
            const Route expected = toSettings ? c.settings : c.main;
            // The check compares parsed ids, so the row with the upper-case id and the trailing
            // slash has to arrive as the same noteId.
            EXPECT_EQ(f.checked, expected == note ? QList<QUuid>{noteId} : QList<QUuid>{}) << c.url.toStdString() << toSettings;
            // The handler must receive the address whole: the query after "?" or the fragment
            // after "#" is part of what is compared.
            EXPECT_EQ(f.callbacks, expected == callback ? QList<QUrl>{QUrl(c.url)} : QList<QUrl>{}) << c.url.toStdString() << toSettings;
            if (expected == ignored) {
                EXPECT_TRUE(log.lines().isEmpty()) << "nothing is logged for an ignored link";
            }
        }
    }
}

// Calls openNoteLink directly, past the parsing of addresses, with the three answers the backend
// can give. Activation and opening come as a pair: with no confirmation, not even the window is
// brought forward.
TEST(QuorvelMacAppTest, OpensALinkedNoteOnlyAfterTheBackendConfirmsIt)
{
    const struct
    {
        MacAppFixture::Note note;
        QStringList calls;
        // Empty means that nothing may be logged; the check below turns it into an empty list, not
        // into a list holding one empty line.
        QString line;
    } cases[] = {
        {MacAppFixture::Note::present, {u"activate"_s, u"open 6f9619ff-8b86-d011-b42d-00c04fc964ff"_s}, {}},
        {MacAppFixture::Note::absent, {},
         u"⚠️ [QuorvelMacApp] note link 6F9619FF-8B86-D011-B42D-00C04FC964FF: note not available, not opened"_s},
        {MacAppFixture::Note::failing, {},
         u"⚠️ [QuorvelMacApp] note link 6F9619FF-8B86-D011-B42D-00C04FC964FF: couldn't check the note, not opened"_s},
    };
    for (const auto &c : cases) {
        MacAppFixture f;
        f.note = c.note;
        LogCapture log;
        runTask(f.app.openNoteLink(noteId));
        EXPECT_EQ(f.calls, c.calls);
        // Whole lists are compared, so an additional line fails the test as surely as a missing
        // one.
        EXPECT_EQ(log.lines(), c.line.isEmpty() ? QStringList{} : QStringList{c.line});
        EXPECT_FALSE(log.contains(u"JWT"_s)) << "the error itself is not logged";
    }
}

// One stored exception serves both deliveries, since an exception_ptr can be rethrown repeatedly.
// The two expected lines differ only in the word "Settings", which tells a reader of the log which
// window the callback came to, and the first failure must not keep the second link from being
// handled.
TEST(QuorvelMacAppTest, AFailedCallbackIsLoggedWithTheWindowItCameTo)
{
    MacAppFixture f;
    f.callbackError = std::make_exception_ptr(QuorvelError(u"Invalid PKCE code verifier."_s));
    LogCapture log;
    f.app.handleMainWindowURL(u"quorvel://auth/callback?code=abc"_s);
    f.app.handleSettingsURL(u"quorvel://calendar?code=def"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.lines(), (QStringList{u"⚠️ [QuorvelMacApp] Failed to handle OAuth callback: Invalid PKCE code verifier."_s,
                                        u"⚠️ [QuorvelMacApp] Failed to handle Settings OAuth callback: Invalid PKCE code verifier."_s}));
}

// Commands run one after another on a single fixture, so the last check also fixes their order.
TEST(QuorvelMacAppTest, MenuCommandsAndOtherLaunches)
{
    MacAppFixture f;
    EXPECT_EQ(f.app.recordingMenuTitle(), u"Start Voice Recording"_s);
    f.app.setVoiceRecording(true);
    // The title follows what setVoiceRecording reports. Choosing the command only passes the
    // request on, as the "toggleVoiceNote" entry shows.
    EXPECT_EQ(f.app.recordingMenuTitle(), u"Stop Recording"_s);
    f.app.toggleVoiceRecording();
    f.app.checkForUpdates();

    int posted = 0;
    // The counter is captured by reference and the observer is tied to f.app; posted has to
    // outlive the deliveries, which it does as a local of the test.
    f.notifications.addObserver(u"Quorvel.SendNotetaker"_s, &f.app, [&](const Notification &) { ++posted; });
    f.app.sendNotetaker();
    // sendNotetaker() activates the window at once but leaves the notification to the event loop,
    // so the count is still 0 here and reaches 1 after the events are processed.
    EXPECT_EQ(posted, 0) << "posted after the current turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, 1);

    f.app.receiveFromOtherLaunch(u"activate"_s);
    f.app.receiveFromOtherLaunch(u"quorvel://open/note/"_s + noteId.toString(QUuid::WithoutBraces));
    QCoreApplication::processEvents();
    // The three activations have three causes: sendNotetaker(), the plain "activate" message of
    // another launch, and the note link, which activates before it opens.
    EXPECT_EQ(f.calls, (QStringList{u"toggleVoiceNote"_s, u"checkForUpdates"_s, u"activate"_s, u"activate"_s, u"activate"_s,
                                    u"open 6f9619ff-8b86-d011-b42d-00c04fc964ff"_s}));
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// Searches depth first, the root included, and returns the first object with the name. A null root
// gives null, so a window without a menu bar shows up as a failed assertion on the action and not
// as a crash in here.
QObject *findAction(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QObject *child : root->children()) {
        if (QObject *found = findAction(child, name))
            return found;
    }
    return nullptr;
}

// Loads only the main window and checks that its menu follows changes made on the application
// object afterwards. loadMainWindow() is handed nothing but the engine, so the fixture is made
// first and stays alive for as long as the window.
TEST(QuorvelMacAppMenuTest, TheApplicationMenuFollowsTheUpdaterAndTheRecording)
{
    MacAppFixture f;
    AppConfiguration configuration{BackendSettings{}};
    QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    // Less where the screen cannot hold it with a frame around it (the test's screen is 800 wide).
    const QSize room = WindowFit::room(window->screen()->availableGeometry(), WindowFit::assumedFrame());
    EXPECT_EQ(window->minimumSize(),
              WindowFit::fitted(QSize(QuorvelMacApp::mainWindowMinimumWidth, QuorvelMacApp::mainWindowMinimumHeight), room));
    QObject *bar = window->property("menuBar").value<QObject *>();
    QObject *updates = findAction(bar, u"checkForUpdatesAction"_s);
    QObject *recording = findAction(bar, u"voiceRecordingAction"_s);
    ASSERT_NE(updates, nullptr);
    ASSERT_NE(recording, nullptr);
    ASSERT_NE(findAction(bar, u"aboutAction"_s), nullptr);
    EXPECT_EQ(updates->property("text").toString(), u"Check for Updates…"_s);
    // The state before anything was reported. The item must become enabled through
    // setCanCheckForUpdates alone, without the window being loaded again.
    EXPECT_FALSE(updates->property("enabled").toBool()) << "disabled while the updater cannot check";
    f.app.setCanCheckForUpdates(true);
    EXPECT_TRUE(updates->property("enabled").toBool());
    EXPECT_EQ(recording->property("text").toString(), u"Start Voice Recording"_s);
    f.app.setVoiceRecording(true);
    EXPECT_EQ(recording->property("text").toString(), u"Stop Recording"_s);
    // Triggers the actions themselves and not their rows, so this test needs neither an open menu
    // nor a pointer.
    QMetaObject::invokeMethod(findAction(bar, u"sendNotetakerAction"_s), "trigger");
    QMetaObject::invokeMethod(recording, "trigger");
    // The first entry is from the notetaker action, which brings the window forward; its
    // notification leaves no trace in this list.
    EXPECT_EQ(f.calls, (QStringList{u"activate"_s, u"toggleVoiceNote"_s}));
    EXPECT_EQ(findAction(bar, u"newWindowAction"_s), nullptr);
    // An empty result means that no picture could be saved, so this also proves that the window
    // renders at all.
    EXPECT_FALSE(harness.saveGrab(u"main-window-menu"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// Builds the window, the tray icon and its popup, then opens the settings, as one session would.
// The single fixture records every activation on the way, which the check near the end relies on.
TEST(QuorvelMacAppScenesTest, BuildsItsScenesAndEndsAfterItsEngine)
{
    AppConfiguration configuration{BackendSettings{}};
    UpcomingMeetingsFixture meetings;
    auto app = std::make_unique<MacAppFixture>();
    // The action reaches the application through the unique_ptr, and this object outlives
    // app.reset() below, so none of its commands may be used after that point.
    MenuBarWindowState menuBarWindow(meetings.service, meetings.clock,
                                     {.activateMainWindow = [&app] { app->app.activateMainWindow(); }});
    int hookRuns = 0;
    // Has to be set before buildScenes(), because the count is expected to be 1 as soon as that
    // call returns.
    app->app.setLaunchHook([&] { ++hookRuns; });
    // As in main: the engine is made after the application object and ends before it.
    auto engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow *main = app->app.buildScenes(*engine, menuBarWindow);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(hookRuns, 1) << "the launch hook runs when the tray icon is made";
    // 900×600, less where the screen cannot hold it with a frame around it (the test's screen is 800 wide).
    EXPECT_EQ(main->minimumSize(),
              WindowFit::fitted(QSize(900, 600), WindowFit::room(main->screen()->availableGeometry(), WindowFit::assumedFrame())));
    // The object exists once the scenes are built, but its tray icon may come later, hence the
    // separate wait for it.
    ASSERT_NE(app->app.menuBarExtra(), nullptr);
    // Made once the desktop's tray watcher answered (here at once: none is on the bus).
    ASSERT_TRUE(test::waitUntil([&] { return app->app.menuBarExtra()->trayIcon() != nullptr; }, 10000));
    EXPECT_EQ(app->app.menuBarExtra()->trayIcon()->toolTip(), u"Tuvo Cortivane"_s);

    // The settings and about windows' QML is read on Qt's loader thread once the main window drew (here at once):
    // the engine holds it, so making either waits for no file.
    for (const QString &url : {u"qrc:/TuvoCortivane/Settings/SettingsWindow.qml"_s, u"qrc:/TuvoCortivane/app/AboutWindow.qml"_s}) {
        EXPECT_TRUE(test::waitUntil([&] { return app->app.windowReadAhead(url); }, 10000)) << url.toStdString();
        // An asynchronous component whose file still had to be read would report that it is
        // loading. Being ready straight after construction shows that the engine already held it.
        const QQmlComponent asked(engine.get(), QUrl(url), QQmlComponent::Asynchronous);
        EXPECT_TRUE(asked.isReady()) << url.toStdString() << " is ready without being read again";
    }
    app->app.openSettings();
    ASSERT_NE(app->app.settingsWindow(), nullptr);
    EXPECT_TRUE(app->app.settingsWindow()->isVisible());
    // A card's settings link opens the window on its page.
    app->app.openSettings(SettingsCategory::calendar);
    // The page is checked through the stored preference: opening the window for a category writes
    // that category's key, here "calendar". The store is the process's standard one, so the value
    // remains after this test.
    EXPECT_EQ(SettingsPreferences::standard().stringValue(QString::fromUtf16(SettingsViewState::categoryKey)), u"calendar"_s);
    app->app.menuBarExtra()->showPopup(QPoint(1000, 10));
    ASSERT_NE(app->app.menuBarExtra()->popup(), nullptr);
    EXPECT_EQ(app->app.menuBarExtra()->popup()->width(), 340);
    EXPECT_TRUE(app->app.menuBarExtra()->isPopupOpen());
    menuBarWindow.openMainWindow();
    EXPECT_FALSE(app->app.menuBarExtra()->isPopupOpen()) << "a button that leads elsewhere closes it";
    // One activation in all: opening the settings twice and showing the popup must not bring the
    // main window forward.
    EXPECT_EQ(app->calls, QStringList{u"activate"_s});

    // Left to the end of the scope, menuBarWindow would be destroyed between the engine and app.
    // Resetting the two here ends both while the window state they were given still exists.
    engine.reset();
    app.reset();
}

using QuorvelMacAppAccountTest = SignedInGatewayTest;

// A sign-out takes the settings window away, pages and all: nothing in it stays on show for the account that
// left or acts for it. Opened again, the window is a new one, made for whoever is signed in then.
TEST_F(QuorvelMacAppAccountTest, ASignOutClosesTheSettingsWindowAndItOpensAgainAfresh)
{
    AppConfiguration configuration{BackendSettings{}};
    UpcomingMeetingsFixture meetings;
    auto app = std::make_unique<MacAppFixture>();
    MenuBarWindowState menuBarWindow(meetings.service, meetings.clock, {});
    auto engine = std::make_unique<QQmlApplicationEngine>();
    ASSERT_NE(app->app.buildScenes(*engine, menuBarWindow), nullptr);
    // Followed before signIn(), so the application hears the whole course of the account, the
    // sign-in as well as the sign-out.
    app->app.followAccount(service);
    signIn();
    app->app.openSettings();
    // A QPointer becomes null when the window is destroyed, which lets the test tell "closed" from
    // "deleted" without touching a dangling pointer.
    QPointer<QQuickWindow> first = app->app.settingsWindow();
    ASSERT_TRUE(first && first->isVisible());

    service.publishSignedOut();
    // The application lets go of the window within the sign-out itself; the object may live a
    // little longer, so its visibility is checked separately.
    EXPECT_EQ(app->app.settingsWindow(), nullptr);
    EXPECT_TRUE(!first || !first->isVisible()) << "closed at the sign-out";
    EXPECT_TRUE(waitUntil([&] {
        // A deferred deletion normally waits until control returns to a running event loop, and a
        // test body has none around it. Sending those events by hand on each try lets the window
        // actually go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return first.isNull();
    })) << "and gone with its pages";

    app->app.openSettings();
    // The first window was seen to be destroyed above, so whatever is returned now has to be a new
    // one.
    ASSERT_NE(app->app.settingsWindow(), nullptr);
    EXPECT_TRUE(app->app.settingsWindow()->isVisible());
    engine.reset();
    app.reset();
}

// The position is computed from the pointer, the popup's size and the screen alone, so fixed
// numbers do and no window is needed.
TEST(QuorvelMacAppScenesTest, ThePopupSitsBesideThePointerOnTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(340, 480);
    // Centred on the pointer: 1000 - 340 / 2 = 830. The gap is 8 pixels, so the top edge lies at
    // 10 + 8 = 18.
    EXPECT_EQ(MenuBarExtra::popupPosition({1000, 10}, size, screen), QPoint(830, 18)) << "below a pointer in the top half";
    // Centring would give 1900 - 170 = 1730 and run off the screen, so x is held at 1920 - 340 =
    // 1580. Above the pointer, y is 1070 - 8 - 480 = 582.
    EXPECT_EQ(MenuBarExtra::popupPosition({1900, 1070}, size, screen), QPoint(1580, 582)) << "above it at the bottom, inside the right edge";
    // Centring would give 5 - 170 = -165, which is held at 0. A y of 500 is still in the upper
    // half of 1080, so the popup goes below, at 508.
    EXPECT_EQ(MenuBarExtra::popupPosition({5, 500}, size, screen), QPoint(0, 18 + 500 - 10)) << "inside the left edge";
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// The complete record of a quit with nothing cut short. Tests that compare against it also prove
// that nothing else was called, which is why some clear the list first.
const QStringList quitCalls{u"stopRecording"_s, u"recordingQueued"_s, u"endEventLoop"_s};

// The second quit() arrives while the first is still waiting at the gate; it must neither start
// another clean-up nor end the loop early.
TEST(QuorvelMacAppQuitTest, QuitEndsTheLoopOnlyOnceTheRecordingIsQueued)
{
    MacAppFixture f;
    f.app.quit();
    f.app.quit();
    EXPECT_EQ(f.calls, QStringList{u"stopRecording"_s}) << "one clean-up, and the loop runs on while it lasts";
    EXPECT_TRUE(f.app.isQuitting());
    f.stopping.release();
    // No events are processed in between: opening the gate carries the waiting clean-up on, and
    // the loop's end follows within the same call.
    EXPECT_EQ(f.calls, quitCalls);
}

// A clean-up that never ends does not keep the process: the loop ends at the bound, and the log names what
// was cut short.
TEST(QuorvelMacAppQuitTest, QuitEndsAtTheBoundWhenWorkHangs)
{
    // The gate stays shut throughout, which stands for work that hangs.
    MacAppFixture f;
    LogCapture log;
    f.app.quit();
    // One millisecond short of the bound, which the log below gives as 25 s, so the clock stands
    // at 24,999 ms and nothing may have ended yet. The next advance reaches 25,000 ms exactly.
    f.clock.advance(QuorvelMacApp::quitBound - std::chrono::milliseconds(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.calls, QStringList{u"stopRecording"_s});
    f.clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(waitUntil([&f] { return f.calls.size() == 2; }));
    // "recordingQueued" is absent: the loop ended although the recording was still on its way.
    EXPECT_EQ(f.calls, (QStringList{u"stopRecording"_s, u"endEventLoop"_s}));
    EXPECT_TRUE(log.contains(u"Ending with unfinished work after 25 s: 1 recording"_s)) << log.lines().join(u'\n').toStdString();
    // Lets the suspended clean-up run to its end while the fixture's lists still exist, so no
    // coroutine is left waiting when the fixture is destroyed.
    f.stopping.release();
}

// The tray is asked at the moment the window closes: one that came or went since the start counts.
TEST(QuorvelMacAppQuitTest, ClosingTheWindowQuitsOnlyWhenNoTrayShowsTheIcon)
{
    // The same window is reported closed twice, and only the tray's answer changes in between. The
    // second close then takes the ordinary way through the clean-up.
    MacAppFixture f;
    f.app.mainWindowClosed();
    EXPECT_TRUE(f.calls.isEmpty()) << "with a tray the app stays";
    f.trayAvailable = false;
    f.app.mainWindowClosed();
    f.stopping.release();
    EXPECT_EQ(f.calls, quitCalls);
}

// The windows below the application learn of the tray from TrayPresence, which the application fills where it
// learns it: whether a tray shows the icon (once the scenes are built, again as the main window closes) and the
// tray window's pill, followed as it changes. A gone application leaves the start: a tray, no pill.
TEST(QuorvelMacAppTest, FillsWhatTheWindowsBelowItKnowOfTheTray)
{
    // One object for the whole process, so the test depends on every earlier application having
    // put it back to "a tray, no pill".
    TrayPresence &presence = TrayPresence::shared();
    ManualClock clock;
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry shortcuts{preferences};
    ScriptedAudioPlayerFactory players;
    FocusAudioService audio{players, [](const QString &) { return std::optional<QString>(); }};
    FocusTimerService timer{clock, [](qint64, QDateTime) -> QCoro::Task<> { co_return; }, &audio, {}};
    FocusTimerPillState first{timer, audio, shortcuts};
    FocusTimerPillState second{timer, audio, shortcuts};
    UpcomingMeetingsFixture meetings;
    MenuBarWindowState tray(meetings.service, meetings.clock, {});
    // Set before the application knows the tray window: a pill that is already there must be taken
    // over as well, not only later changes.
    tray.setFocusPill(&first);
    QSignalSpy trayChanges(&presence, &TrayPresence::trayAvailableChanged);
    QSignalSpy pillChanges(&presence, &TrayPresence::focusPillChanged);
    {
        // The inner scope ends the application while presence, tray and both spies live on, so the
        // effect of its destruction can be observed.
        MacAppFixture f;
        // Already false here, yet the next check still finds a tray: setting up the fixture does
        // not make the application publish the tray's state.
        f.trayAvailable = false;
        EXPECT_TRUE(presence.trayAvailable()) << "a tray until the scenes are built";
        EXPECT_EQ(presence.focusPill(), nullptr);

        f.app.setMenuBarWindow(tray);
        EXPECT_FALSE(presence.trayAvailable());
        EXPECT_EQ(presence.focusPill(), &first);
        EXPECT_EQ(trayChanges.size(), 1);
        EXPECT_EQ(pillChanges.size(), 1);

        // A change after the connection must arrive by itself, without another setMenuBarWindow().
        tray.setFocusPill(&second);
        EXPECT_EQ(presence.focusPill(), &second);
        EXPECT_EQ(pillChanges.size(), 2);

        f.trayAvailable = true;
        f.app.mainWindowClosed();
        EXPECT_TRUE(presence.trayAvailable()) << "a tray that came since the start counts";
        EXPECT_EQ(trayChanges.size(), 2);
        EXPECT_TRUE(f.calls.isEmpty()) << "with a tray the app stays";
        // Sets the shared state to "no tray" again on purpose. Were it still true when the scope
        // ends, the check after it would pass without the destructor doing anything.
        f.trayAvailable = false;
        f.app.setMenuBarWindow(tray);
        EXPECT_FALSE(presence.trayAvailable());
    }
    EXPECT_TRUE(presence.trayAvailable());
    EXPECT_EQ(presence.focusPill(), nullptr);
    // The pill was last set to second, so this is a real change. If the dead application were
    // still connected, it would show up in presence.
    tray.setFocusPill(&first);
    EXPECT_EQ(presence.focusPill(), nullptr) << "a gone application follows nothing";
}

// A user-interface picture under test-output/.
QString savePicture(QQuickWindow *window, const QString &name)
{
    QmlHarness pictures;
    pictures.adopt(window);
    // Callers take an empty name as a failed picture.
    return pictures.saveGrab(name);
}

// Walks the visual tree: menu items are made by their menu and sit in the window's overlay.
QQuickItem *findItemIn(QQuickItem *root, const QString &name)
{
    // Depth first, the item itself included, and the first match wins. Null in gives null out, so
    // a missing parent ends as a missing item.
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItemIn(child, name))
            return found;
    return nullptr;
}

// Starts at the window's content item; a null window counts as "not found".
QQuickItem *findItemIn(QQuickWindow *window, const QString &name)
{
    return window ? findItemIn(window->contentItem(), name) : nullptr;
}

// Built as main builds it: the menu reaches Quit (Ctrl+Q), Settings (Ctrl+,) and About; the window's close
// quits when there is no tray. Pictures: the open menu with a disabled item, the about window, the tray
// window in the dark appearance.
TEST(QuorvelMacAppScenesTest, QuitSettingsAndAboutAreReachableFromTheWindow)
{
    AppConfiguration configuration{BackendSettings{}};
    UpcomingMeetingsFixture meetings;
    auto app = std::make_unique<MacAppFixture>();
    MenuBarWindowState menuBarWindow(meetings.service, meetings.clock, {});
    auto engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow *main = app->app.buildScenes(*engine, menuBarWindow);
    ASSERT_NE(main, nullptr);
    main->resize(1000, 640);
    // Keys, clicks and grabs need a window that is really on the screen, so nothing is sent before
    // it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));

    QObject *bar = main->property("menuBar").value<QObject *>();
    QObject *quitAction = findAction(bar, u"quitAction"_s);
    QObject *settingsAction = findAction(bar, u"settingsAction"_s);
    ASSERT_NE(quitAction, nullptr);
    ASSERT_NE(settingsAction, nullptr);
    EXPECT_EQ(quitAction->property("text").toString(), u"Quit Tuvo Cortivane"_s);
    EXPECT_EQ(quitAction->property("keys").toString(), u"Ctrl+Q"_s);
    EXPECT_EQ(settingsAction->property("keys").toString(), u"Ctrl+,"_s);

    // The keys work with the menu closed.
    main->requestActivate();
    // A shortcut is matched for the active window, and activation arrives asynchronously, so
    // pressing the key without this wait could go nowhere.
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == main; }, 5000));
    QTest::keyClick(main, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_NE(app->app.settingsWindow(), nullptr);
    EXPECT_TRUE(app->app.settingsWindow()->isVisible());
    // Closed again so that seeing it visible further down can only come from the second key press.
    app->app.settingsWindow()->close();

    // A sheet that holds the keyboard does not swallow the application's keys.
    QQmlComponent sheetComponent(engine.get());
    // A small modal popup with focus stands in for any sheet of the application. It is compiled
    // from text, so errors come through errorString() and not from a file.
    sheetComponent.setData("import QtQuick\nimport QtQuick.Controls\n"
                           "Popup { modal: true; focus: true; width: 240; height: 120; closePolicy: Popup.CloseOnEscape }",
                           QUrl());
    std::unique_ptr<QObject> sheet(sheetComponent.create());
    ASSERT_NE(sheet, nullptr) << sheetComponent.errorString().toStdString();
    // A popup opens in the window of its parent item, and this one was created without a parent,
    // so it has to be set before "open".
    sheet->setProperty("parent", QVariant::fromValue(main->contentItem()));
    main->requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == main; }, 5000));
    QMetaObject::invokeMethod(sheet.get(), "open");
    ASSERT_TRUE(test::waitUntil([&] { return sheet->property("opened").toBool(); }, 5000));
    QTest::keyClick(main, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return app->app.settingsWindow()->isVisible(); }, 5000))
        << "Ctrl+, reaches Settings over a sheet";
    app->app.settingsWindow()->close();
    QMetaObject::invokeMethod(sheet.get(), "close");
    // A modal popup left on its way out would still take the clicks meant for the menu below.
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->property("visible").toBool(); }, 5000));

    // The open menu, "Check for Updates…" disabled: its text is drawn in the palette's disabled colour.
    QObject *menu = bar->findChild<QObject *>(u"appMenu"_s);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->property("count").toInt(), 0) << "its rows are made when it first opens, not with the window";
    main->requestActivate();
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(test::waitUntil([&] { return menu->property("opened").toBool(); }, 5000));
    // The rows can be looked up only now, since they do not exist until the menu has opened once.
    QQuickItem *updatesItem = findItemIn(main, u"checkForUpdatesActionItem"_s);
    QQuickItem *quitItem = findItemIn(main, u"quitActionItem"_s);
    ASSERT_NE(updatesItem, nullptr);
    ASSERT_NE(quitItem, nullptr);
    const QColor disabledText = findItemIn(updatesItem, u"menuItemText"_s)->property("color").value<QColor>();
    const QColor enabledText = findItemIn(quitItem, u"menuItemText"_s)->property("color").value<QColor>();
    EXPECT_NE(disabledText, enabledText);
    // Lightness runs from 0 to 255. The previous check would accept colours that differ by a
    // single step; this one asks for a difference an eye can see.
    EXPECT_GT(qAbs(disabledText.lightness() - enabledText.lightness()), 40) << "the disabled item reads as disabled";
    EXPECT_EQ(findItemIn(quitItem, u"menuItemKeys"_s)->property("text").toString(), u"Ctrl+Q"_s);
    EXPECT_FALSE(savePicture(main, u"app-menu"_s).isEmpty());
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(test::waitUntil([&] { return !menu->property("visible").toBool(); }, 5000));

    // Its title opened by a click and closed by Escape (the pointer still on it) is at rest again, as after
    // a choice; so is it after a second click closes it.
    QQuickItem *title = nullptr;
    // Asks the menu bar for its first title. If the call fails, title stays null and the next
    // assertion reports it.
    QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem *, title), Q_ARG(int, 0));
    ASSERT_NE(title, nullptr);
    // The centre of the title in scene coordinates, which are the window's own, as the mouse
    // functions expect.
    const QPoint onTitle = title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
    // Both ways of closing run on the same title, so the second round also shows that the first
    // left the menu fit to open again.
    for (const char *closing : {"Escape", "a second click"}) {
        QTest::mouseMove(main, onTitle);
        QTest::mouseClick(main, Qt::LeftButton, {}, onTitle);
        ASSERT_TRUE(test::waitUntil([&] { return menu->property("opened").toBool(); }, 5000)) << closing;
        EXPECT_TRUE(title->property("highlighted").toBool()) << closing;
        // Compared as text: two plain char pointers would be compared by address.
        if (std::string_view(closing) == "Escape")
            QTest::keyClick(main, Qt::Key_Escape);
        else
            QTest::mouseClick(main, Qt::LeftButton, {}, onTitle);
        ASSERT_TRUE(test::waitUntil([&] { return !menu->property("visible").toBool(); }, 5000)) << closing;
        EXPECT_FALSE(title->property("highlighted").toBool()) << closing << ": the closed menu's title still reads as open";
    }
    // Takes the pointer off the title, so that hovering has no part in what follows.
    QTest::mouseMove(main, QPoint(main->width() / 2, main->height() / 2));

    app->app.showAbout();
    QQuickWindow *about = app->app.aboutWindow();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    EXPECT_EQ(findItemIn(about, u"aboutName"_s)->property("text").toString(), u"Tuvo Cortivane"_s);
    EXPECT_EQ(findItemIn(about, u"aboutVersion"_s)->property("text").toString(), u"Version "_s + app->app.version());
    // With an empty version the comparison above would pass on "Version " alone.
    EXPECT_FALSE(app->app.version().isEmpty());
    EXPECT_EQ(findItemIn(about, u"aboutLicence"_s)->property("text").toString(), app->app.licenceLine());
    EXPECT_LE(about->width(), 400) << "a small window";
    EXPECT_FALSE(savePicture(about, u"about-window"_s).isEmpty());
    about->close();

    AppAppearance &appearance = AppAppearance::shared();
    // The appearance is shared by the process, so the earlier choice, which may be none, is kept
    // and put back once the pictures are taken.
    const std::optional<ColorAppearance> forcedBefore = appearance.forced();
    appearance.setForced(ColorAppearance::dark);
    app->app.menuBarExtra()->showPopup(QPoint(1000, 10));
    QQuickWindow *popup = app->app.menuBarExtra()->popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    // One pixel 6 in from the left edge at half height is taken as the background. The limit of 80
    // out of 255 leaves room for different dark shades.
    const QImage dark = popup->grabWindow();
    EXPECT_LT(dark.pixelColor(6, dark.height() / 2).lightness(), 80) << "the tray window is dark";
    EXPECT_FALSE(savePicture(popup, u"tray-popup-dark"_s).isEmpty());
    app->app.menuBarExtra()->closePopup();
    appearance.setForced(forcedBefore);

    // Ctrl+Q, then closing the window without a tray: both quit after the clean-up.
    main->requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == main; }, 5000));
    // Earlier steps may have left entries, and the comparison below is with the exact list.
    app->calls.clear();
    QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier);
    app->stopping.release();
    EXPECT_EQ(app->calls, quitCalls);

    engine.reset();
    app.reset();
}

// Built as main builds it in each appearance: every row of the application menu and every other menu and combo
// list of the window, highlighted in turn, and the menu bar's open title read on the highlight, measured from
// the pixels; the About window's Close button takes the appearance's colours.
TEST(QuorvelMacAppScenesTest, TheApplicationMenuAndTheAboutWindowReadInBothAppearances)
{
    AppAppearance &appearance = AppAppearance::shared();
    const std::optional<ColorAppearance> forcedBefore = appearance.forced();
    // Everything is built anew for each appearance, and the appearance is forced first, so the
    // windows start in it and are not merely recoloured.
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        const std::string name = look == ColorAppearance::dark ? "dark" : "light";
        appearance.setForced(look);
        AppConfiguration configuration{BackendSettings{}};
        UpcomingMeetingsFixture meetings;
        auto app = std::make_unique<MacAppFixture>();
        MenuBarWindowState menuBarWindow(meetings.service, meetings.clock, {});
        auto engine = std::make_unique<QQmlApplicationEngine>();
        QQuickWindow *main = app->app.buildScenes(*engine, menuBarWindow);
        ASSERT_NE(main, nullptr);
        main->resize(1000, 640);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));

        QSet<QString> measured;
        EXPECT_EQ(test::HighlightedRows::unreadable(main, &measured), QStringList()) << name;
        // An empty list of unreadable rows would also result if no menu had been opened. The
        // recorded keys prove that the application menu was among those measured.
        EXPECT_TRUE(std::any_of(measured.cbegin(), measured.cend(), [](const QString &key) { return key.contains(u"/appMenu/"_s); }))
            << name << ": the application menu was opened: " << QStringList(measured.cbegin(), measured.cend()).join(u", "_s).toStdString();

        app->app.showAbout();
        QQuickWindow *about = app->app.aboutWindow();
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
        QQuickItem *close = findItemIn(about, u"aboutClose"_s);
        ASSERT_NE(close, nullptr);
        const QImage picture = about->grabWindow();
        // A point 4 pixels inside the button's left edge, clear of its centred text. The grabbed
        // image counts device pixels, so at a ratio of 2 a point at (104, 50) is read at (208,
        // 100).
        const QPoint inside = close->mapToScene(QPointF(4, close->height() / 2)).toPoint() * picture.devicePixelRatio();
        const QColor fill = picture.pixelColor(inside);
        const QColor ground = Palette::toQColor(Palette::colors(look).window);
        // Only closeness is asked for, not equality, so the button may stand out from the window a
        // little; a light button in a dark window would be far beyond 60.
        EXPECT_LT(std::abs(fill.lightness() - ground.lightness()), 60)
            << name << ": the Close button's fill " << fill.name().toStdString() << " follows the window's "
            << ground.name().toStdString();
        EXPECT_EQ(test::WindowReadability::belowTextContrast(about->contentItem(), picture), QStringList()) << name;
        savePicture(about, QString::fromStdString("about-window-" + name));
        about->close();
        engine.reset();
        app.reset();
    }
    appearance.setForced(forcedBefore);
}

// Ctrl+Q in the Settings and About windows quits after the clean-up, as in the main window: the keys land in
// the window in front.
TEST(QuorvelMacAppScenesTest, CtrlQInTheSettingsAndAboutWindowsQuits)
{
    // About hangs from a shown main window, whose own key then answers; with the main window away (the tray
    // keeps the app) its own key does.
    enum class Case { settings, about, aboutAlone };
    // Each round builds a complete application, because a quit cannot be taken back: the fixture's
    // gate is open and its clean-up spent afterwards.
    for (const Case which : {Case::settings, Case::about, Case::aboutAlone}) {
        const bool inSettings = which == Case::settings;
        SCOPED_TRACE(inSettings ? "Settings" : which == Case::about ? "About" : "About without the main window");
        AppConfiguration configuration{BackendSettings{}};
        UpcomingMeetingsFixture meetings;
        auto app = std::make_unique<MacAppFixture>();
        MenuBarWindowState menuBarWindow(meetings.service, meetings.clock, {});
        auto engine = std::make_unique<QQmlApplicationEngine>();
        QQuickWindow *main = app->app.buildScenes(*engine, menuBarWindow);
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        if (which == Case::aboutAlone)
            main->hide();
        if (inSettings)
            app->app.openSettings();
        else
            app->app.showAbout();
        QQuickWindow *window = inSettings ? app->app.settingsWindow() : app->app.aboutWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == window; }, 5000));
        // Whatever opening the windows recorded is dropped, so that only the key press counts.
        app->calls.clear();
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        app->stopping.release();
        EXPECT_EQ(app->calls, quitCalls);
        window->close();
        engine.reset();
        app.reset();
    }
}

// The tray window's island commands over the real coordinator and panel controller, on one fake screen.
struct IslandBehindTheTrayWindow
{
    explicit IslandBehindTheTrayWindow(QQmlEngine &engine)
    {
        // The controller is made through this lambda, which holds the engine by reference and the
        // addresses of two members. The engine therefore has to outlive the panel, which the test
        // using this sees to by hiding the island before it resets the engine.
        island.setServices({.makeController =
                                [this, &engine] {
                                    return std::make_unique<QuickActionsPanelController>(QuickActionsPanelController::Setup{
                                        .engine = &engine,
                                        .preferences = &preferences,
                                        .clock = &clock,
                                        .screens = [] {
                                            // A screen of 1440 by 900 whose second rectangle
                                            // begins 32 lower and ends at the same bottom edge: 32
                                            // + 868 = 900.
                                            return QList{IslandGeometry::IslandScreen{QRectF(0, 0, 1440, 900),
                                                                                      QRectF(0, 32, 1440, 868)}};
                                        }});
                                },
                            .setWidgetHandling = {},
                            .startOnboarding = {}});
        // The tray is the connection's context, so the connection ends with it. Members are
        // destroyed from the last to the first: tray goes before island, and no signal of a dying
        // island reaches a dead tray.
        QObject::connect(&island, &QuickActionsCoordinator::isVisibleChanged, &tray, [this] { publish(); });
        // The signal reports changes only, so the starting state has to be published once by hand.
        publish();
    }

    void publish()
    {
        // Starts from the tray's present state and replaces two fields, so the others keep their
        // values.
        MenuBarWindowState::CaptureState state = tray.captureState();
        state.signedIn = signedIn;
        state.islandVisible = island.isVisible();
        tray.setCaptureState(state);
    }

    // Changing this has no effect on the tray until publish() is called.
    bool signedIn = true;
    InMemoryPreferences preferences;
    ManualClock clock;
    UpcomingMeetingsFixture meetings;
    // Stands below preferences and clock, whose addresses its controller is given, so that both
    // are still there when it is destroyed.
    QuickActionsCoordinator island{nullptr};
    MenuBarWindowState tray{meetings.service, meetings.clock,
                            MenuBarWindowState::Actions{
                                .showIsland = [this] { island.show(); },
                                .hideIsland = [this] { island.hide(); },
                                .resetIslandPosition = [this] { island.resetPosition(); },
                            }};
};

// Chooses a shown, enabled row of the open menu: its action runs as a click would run it (a synthetic press
// sometimes lands while the offscreen menu settles and only closes it).
void clickMenuRow(QQuickItem *row)
{
    // A failed ASSERT leaves only this helper; the calling test goes on, and the failure is
    // reported all the same.
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->isVisible() && row->isEnabled()) << row->objectName().toStdString();
    QObject *action = row->property("action").value<QObject *>();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(action, "trigger"));
    QCoreApplication::processEvents();
}

// The open application menu's rows that take room, by their action's name.
QStringList shownMenuRows(QQuickItem *menuList)
{
    // Empty when the menu has not been made yet, which a comparison then reports as missing rows.
    QStringList rows;
    if (!menuList)
        return rows;
    QList<QQuickItem *> items = menuList->childItems();
    // Child order need not be the order on screen, so the rows are sorted from top to bottom.
    std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    // A row that takes no height counts as absent even if it is visible, and separators fall out
    // by their names. Cutting the four letters of "Item" turns "aboutActionItem" into
    // "aboutAction".
    for (QQuickItem *item : items)
        if (item->isVisible() && item->height() > 0 && item->objectName().endsWith(u"ActionItem"_s))
            rows.append(item->objectName().chopped(4));
    return rows;
}

// Without a tray the app menu holds the tray window's "Show widget" / "Hide widget" and "Reset position", and
// they move the real island; with a tray the menu is as it always was. Pictures: the menu without a tray,
// light and dark.
TEST(QuorvelMacAppScenesTest, WithoutATrayTheAppMenuShowsHidesAndResetsTheIsland)
{
    const QStringList withTray{u"aboutAction"_s, u"settingsAction"_s, u"checkForUpdatesAction"_s,
                               u"voiceRecordingAction"_s, u"sendNotetakerAction"_s, u"quitAction"_s};
    // Derived from the list above, so the two menus can differ by the island's rows alone. Index 5
    // is where "quitAction" stood, so the toggle lands after the notetaker and before Quit.
    QStringList withoutTray = withTray;
    withoutTray.insert(5, u"islandToggleAction"_s);
    // The round without a tray must come only once, because it adds a row to withoutTray partway
    // through.
    for (const bool trayAvailable : {true, false}) {
        SCOPED_TRACE(trayAvailable ? "with a tray" : "without a tray");
        AppConfiguration configuration{BackendSettings{}};
        auto engine = std::make_unique<QQmlApplicationEngine>();
        auto rig = std::make_unique<IslandBehindTheTrayWindow>(*engine);
        auto app = std::make_unique<MacAppFixture>();
        // Set before buildScenes(), which is when the application first learns whether there is a
        // tray.
        app->trayAvailable = trayAvailable;
        QQuickWindow *main = app->app.buildScenes(*engine, rig->tray);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(app->app.trayAvailable(), trayAvailable);
        main->resize(1000, 640);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        QObject *menu = main->property("menuBar").value<QObject *>()->findChild<QObject *>(u"appMenu"_s);
        ASSERT_NE(menu, nullptr);
        auto open = [&] {
            QMetaObject::invokeMethod(menu, "open");
            EXPECT_TRUE(test::waitUntil([&] { return menu->property("opened").toBool(); }, 5000));
            QCoreApplication::processEvents();
        };
        // Finds the list of rows as the parent of the About row, so it works only after the menu
        // has been opened once.
        auto rowsNow = [&] {
            QQuickItem *about = findItemIn(main, u"aboutActionItem"_s);
            return shownMenuRows(about ? about->parentItem() : nullptr);
        };

        open();
        if (trayAvailable) {
            // The island is hidden in this round too, but with a tray even its toggle stays out of
            // the menu.
            EXPECT_EQ(rowsNow(), withTray);
            QMetaObject::invokeMethod(menu, "close");
            engine.reset();
            app.reset();
            rig.reset();
            continue;
        }
        EXPECT_EQ(rowsNow(), withoutTray) << "hidden island: only the toggle";
        QQuickItem *toggle = findItemIn(main, u"islandToggleActionItem"_s);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->property("text").toString(), u"Show widget"_s);
        clickMenuRow(toggle);

        EXPECT_TRUE(rig->island.isVisible());
        ASSERT_NE(rig->island.panelController()->panel(), nullptr);

        open();
        // The list now holds the toggle at 5 and Quit at 6, so the reset row goes between them and
        // Quit moves to 7.
        withoutTray.insert(6, u"resetIslandAction"_s);
        EXPECT_EQ(rowsNow(), withoutTray) << "a shown island can be reset";
        // The same item as before the click: reopening the menu keeps its rows, and only the text
        // follows the island.
        EXPECT_EQ(toggle->property("text").toString(), u"Hide widget"_s);
        EXPECT_FALSE(savePicture(main, u"app-menu-without-tray"_s).isEmpty());
        AppAppearance &appearance = AppAppearance::shared();
        const std::optional<ColorAppearance> forcedBefore = appearance.forced();
        // Switched while the menu is open, so the second picture shows the same rows recoloured in
        // place.
        appearance.setForced(ColorAppearance::dark);
        QCoreApplication::processEvents();
        EXPECT_FALSE(savePicture(main, u"app-menu-without-tray-dark"_s).isEmpty());
        appearance.setForced(forcedBefore);

        QQuickWindow *panel = rig->island.panelController()->panel();
        // The place the panel took by itself when first shown. It is then moved well away, so that
        // a reset which did nothing could not pass.
        const QPoint docked = panel->position();
        panel->setPosition(QPoint(100, 500));
        QCoreApplication::processEvents();
        clickMenuRow(findItemIn(main, u"resetIslandActionItem"_s));
        EXPECT_EQ(rig->island.panelController()->panel()->position(), docked) << "back at its default place";

        open();
        clickMenuRow(findItemIn(main, u"islandToggleActionItem"_s));
        EXPECT_FALSE(rig->island.isVisible());

        // Signed out with the island hidden, as the tray window: nothing to show.
        rig->signedIn = false;
        // The flag alone does not reach the menu; publishing does. With nobody signed in and the
        // island hidden, both island rows go, and the menu equals the one with a tray.
        rig->publish();
        open();
        EXPECT_EQ(rowsNow(), withTray);
        QMetaObject::invokeMethod(menu, "close");
        // The island's panel goes before the engine that made it.
        rig->island.hide();
        engine.reset();
        app.reset();
        rig.reset();
    }
}

// Goes through the real window's close, where the quit test above called mainWindowClosed()
// itself.
TEST(QuorvelMacAppScenesTest, ClosingTheMainWindowWithoutATrayQuits)
{
    AppConfiguration configuration{BackendSettings{}};
    UpcomingMeetingsFixture meetings;
    auto app = std::make_unique<MacAppFixture>();
    MenuBarWindowState menuBarWindow(meetings.service, meetings.clock, {});
    auto engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow *main = app->app.buildScenes(*engine, menuBarWindow);
    ASSERT_NE(main, nullptr);
    main->close();
    EXPECT_TRUE(app->calls.isEmpty()) << "a tray is there: the app stays";
    // Shown again because closing a window that is already closed would tell the application
    // nothing.
    main->show();
    app->trayAvailable = false;
    main->close();
    app->stopping.release();
    EXPECT_EQ(app->calls, quitCalls);
    engine.reset();
    app.reset();
}

// Opened from an icon in a panel along the bottom and along the top, the tray popup lies inside the work area,
// and stays there while its content grows or shrinks after it was placed.
TEST(QuorvelMacAppScenesTest, TheTrayPopupStaysInsideTheWorkAreaWhileItsContentChanges)
{
    AppConfiguration configuration{BackendSettings{}};
    UpcomingMeetingsFixture meetings;
    auto app = std::make_unique<MacAppFixture>();
    MenuBarWindowState menuBarWindow(meetings.service, meetings.clock, {});
    auto engine = std::make_unique<QQmlApplicationEngine>();
    ASSERT_NE(app->app.buildScenes(*engine, menuBarWindow), nullptr);
    MenuBarExtra *extra = app->app.menuBarExtra();
    ASSERT_NE(extra, nullptr);
    // The part of the screen that panels leave free. The pointers below are placed 12 pixels
    // outside it, where an icon in such a panel would be.
    const QRect area = DesktopWorkArea::of(*QGuiApplication::primaryScreen());
    const struct
    {
        const char *panel;
        QPoint pointer;
    } clicks[] = {
        {"a panel along the bottom", QPoint(area.right() - 30, area.bottom() + 12)},
        {"a panel along the top", QPoint(area.left() + 30, area.top() - 12)},
    };
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.panel);
        extra->showPopup(click.pointer);
        QQuickWindow *popup = extra->popup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        // The later heights are reckoned from this one: a popup placed at 480 would be tried at
        // 540 and then at 440.
        const int placed = popup->height();
        EXPECT_TRUE(area.contains(popup->geometry())) << "placed at " << popup->x() << "," << popup->y() << " "
                                                      << popup->width() << "x" << placed;
        // Rows that load once it has appeared, then fewer of them.
        for (const int height : {placed + 60, placed - 40}) {
            // Stands in for content that changes the popup's height after placement, without the
            // popup being shown anew.
            popup->setHeight(height);
            // The platform tells the window its new size through its event queue.
            const bool bottom = click.pointer.y() > area.bottom();
            // The result is not checked here: if the time runs out, the expectations below fail
            // and print the geometry. QRect::bottom() is the last row inside, so an area of rows 0
            // to 599 is filled exactly when y + height is 600, hence the + 1.
            test::waitUntil([&] {
                return popup->height() == height && area.contains(popup->geometry())
                    && (bottom ? popup->y() + height == area.bottom() + 1 : popup->y() == area.top());
            }, 5000);
            EXPECT_TRUE(area.contains(popup->geometry()))
                << "at " << height << " px high: " << popup->y() << " to " << popup->y() + height << " in "
                << area.top() << " to " << area.bottom() + 1;
            if (click.pointer.y() > area.bottom())
                EXPECT_EQ(popup->y() + height, area.bottom() + 1) << "it keeps its bottom edge above the bottom panel";
            else
                EXPECT_EQ(popup->y(), area.top()) << "it keeps hanging under the top panel";
        }
        EXPECT_FALSE(savePicture(popup, u"tray-popup-from-"_s + (click.pointer.y() > area.bottom() ? u"bottom"_s : u"top"_s))
                         .isEmpty());
        // Closed before the next click, so the second panel gets a placement of its own and not a
        // move of an open popup.
        extra->closePopup();
    }
    engine.reset();
    app.reset();
}

} // namespace
} // namespace quorvel::test
