/*
 * Draws the whole main window offscreen from QML, drives it with clicks, keys and resizes, and
 * checks item properties, the root's state and the rendered pictures. RootViewRenderTest builds
 * the services in SetUp(); a test then makes the root and window with show(), showOver() or steps
 * of its own, and signs in, since before that there is just the sign-in page. Much of the window
 * changes through queued work, so pump() or a wait stands between an action and its check. Free
 * helpers walk the item tree to find sheets, dialogs and the controls a notice would cover.
 */
#include "RootViewFixture.h"
#include "../onboarding/FirstRunWizardFixture.h"
#include "onboarding/wizard/OnboardingViewServices.h"
#include "../recorder/VoiceCaptureCoordinatorFixture.h"

#include "../notes/NoteViewHost.h"
#include "FirstShowSheets.h"
#include "OpenSheet.h"
#include "QmlHarness.h"
#include "WindowReadability.h"
#include "WalkItems.h"

#include "AskDodorViewState.h"
#include "editing/AccountDraftStore.h"
#include "editing/EntryManualEditError.h"
#include "editing/OwedEditConflict.h"
#include "editing/OwedEdits.h"
#include "EntryOpenRequest.h"
#include "FirstRunPromptKeys.h"
#include "FocusAudioService.h"
#include "FocusTimerPillState.h"
#include "FocusTimerService.h"
#include "InMemoryShortcutRegistry.h"
#include "MainToolbarState.h"
#include "MainWindowMeetings.h"
#include "PendingEntryOpen.h"
#include "ProjectDialogs.h"
#include "ReadAloudCoordinator.h"
#include "ReadAloudPanelController.h"
#include "RecordToolbarButtonState.h"
#include "UpdateChecker.h"
#include "UpdaterService.h"

#include "appearance/AppAppearance.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"
#include "AppAppearance.h"
#include "EventWait.h"
#include "UpcomingMeetingsFixture.h"
#include "DodorAccountBackend.h"
#include "audio/ScriptedAudioPlayer.h"
#include "menubar/MenuBarWindowState.h"
#include "app/QuorvelMacApp.h"

#include <QtCore/QSet>
#include <iostream>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWindow>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeySequence>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// Atlas has no folders and a short name. The long project has a name too wide for the sidebar and
// two folders, one with an emoji and one without, so a single list covers both icon forms, elision
// and wrapping.
const Project renderAtlas = makeProject(u"Atlas"_s, u"🗺️"_s, "11111111-1111-4111-8111-111111111111");
const Project renderLong = makeProject(u"Quarterly planning for the northern warehouse expansion and its suppliers"_s,
                                       u"🏗️"_s, "22222222-2222-4222-8222-222222222222");
const ThemeSummary renderFolderA = makeFolder(u"Supplier calls and the follow-ups nobody wrote down yet"_s, u"📞"_s,
                                              "AAAAAAAA-0000-4000-8000-00000000000A", renderLong.id);
const ThemeSummary renderFolderB = makeFolder(u"Site visits"_s, std::nullopt, "AAAAAAAA-0000-4000-8000-00000000000B",
                                              renderLong.id);

// Bound to a static inside a function, which is made on the first call, so it does not matter in
// which order the test program's globals are set up.
const QByteArray &rootHost = rootViewHost();

// Gives back exactly what the test put in its fields. Changing a field tells nobody; publish() has
// to follow for the toolbar to read the fields again.
class ScriptedMeetings final : public MainWindowMeetings
{
public:
    std::optional<CalendarMeetingPreview> imminent() const override { return imminentMeeting; }
    QList<CalendarMeetingPreview> upcomingMeetings() const override { return upcoming; }
    QString timingLabel(const CalendarMeetingPreview &) const override { return label; }

    void publish() { Q_EMIT meetingsChanged(); }

    std::optional<CalendarMeetingPreview> imminentMeeting;
    QList<CalendarMeetingPreview> upcoming;
    QString label;
};

// The first run on screen over its fixture: the wizard the window makes (`wizard` once made) and its steps'
// services, given back when it goes.
struct FirstRunOnScreen
{
    // Must be made before the sign-in that asks for a wizard. The maker captures `this`, so the
    // object has to stay in place, and alive, for as long as the root may call it.
    explicit FirstRunOnScreen(RootViewRig &rig)
    {
        setAppOnboardingViews(&stepServices);
        rig.wizardWanted = true;
        rig.makeWizard = [this] {
            auto made = firstRun.makeWizard();
            // Just a look at what the window owns: null until the window asks for its wizard, and
            // not to be used once the window has let the wizard go.
            wizard = made.get();
            return made;
        };
    }
    // The registration is shared by the whole process and points at a member of this object, so it
    // is withdrawn before the members go.
    ~FirstRunOnScreen() { setAppOnboardingViews(nullptr); }

    // Declared before `stepServices`, which takes its preferences, shortcuts, notifications and
    // set-up from it; the services therefore go first.
    FirstRunWizardFixture firstRun;
    OnboardingViewServices stepServices{.preferences = firstRun.preferences,
                                        .shortcuts = firstRun.shortcuts,
                                        .notifications = firstRun.notifications,
                                        .openTypingSetup = [] {},
                                        .setup = &firstRun.setup};
    FirstRunWizardState *wizard = nullptr;
};

// The whole main window content offscreen, over the rig's state, a real focus timer on the manual clock,
// the in-memory shortcuts and a capture coordinator on the in-memory microphone.
class RootViewRenderTest : public VoiceCaptureCoordinatorTest
{
protected:
    void SetUp() override
    {
        // The capture coordinator belongs to the base fixture, and the record button's state below
        // is built on it, so the base has to be set up first.
        VoiceCaptureCoordinatorTest::SetUp();
        // The first-run questions are answered, so the pictures show the window itself.
        rig.standard.setBool(FirstRunPromptKeys::analyticsConsentAnswered, true);
        rig.standard.setBool(FirstRunPromptKeys::autoInsertSetupDismissed, true);
        rig.standard.setBool(FirstRunPromptKeys::recordingLanguageAsked, true);
        shortcuts = std::make_unique<InMemoryShortcutRegistry>(rig.standard);
        // The timer runs on the rig's clock, so time passes when a test advances it. The callback
        // completes at once and does nothing.
        focus = std::make_unique<FocusTimerService>(rig.clock, [](qint64, QDateTime) -> QCoro::Task<> { co_return; });
        toolbar = std::make_unique<MainToolbarState>(*focus, *shortcuts, meetings);
        record = std::make_unique<RecordToolbarButtonState>(*coordinator, *shortcuts);
    }

    void TearDown() override
    {
        // The window's items are bound to the root, so they go before it. Both are gone before the
        // base fixture takes down its own parts.
        harness.reset();
        root.reset();
        VoiceCaptureCoordinatorTest::TearDown();
    }

    void show(QStringList arguments = {}, const QByteArray &host = rootHost)
    {
        // `host` lets a test swap the window type while the root and the way it is wired stay the
        // same.
        root = rig.makeRoot(std::move(arguments));
        showRoot(host);
    }

    // The window over the rig's services and `owed` for the edits the backend has not taken.
    void showOver(OwedEdits &owed)
    {
        // The values go by position, in the order makeRoot() uses: the process counts as trusted,
        // no first-run wizard is wanted, the app-level actions do nothing, there is no wizard
        // maker, and the owed edits come last. `owed` is passed by address, so it has to outlive
        // the root.
        RootViewServices services{rig.service, rig.projects, rig.themes, rig.standard, rig.notifications,
                                  QStringList{u"/usr/bin/tuvo-cortivane"_s}, [] { return true; },
                                  [](const BackendUser &) { return false; }, [] {}, [] {}, [](const QStringList &) {},
                                  nullptr, &owed};
        root = std::make_unique<RootViewState>(std::move(services));
        showRoot(rootHost);
    }

    void showRoot(const QByteArray &host)
    {
        // Replaces the harness of an earlier call, so a test may show the window more than once.
        harness = std::make_unique<QmlHarness>();
        window = loadNoteViewHost(*harness, folder, host);
        // ASSERT leaves just this method, not the test. A test that goes on to use `window`
        // directly may have to check it again.
        ASSERT_NE(window, nullptr);
        // The host makes the root view as soon as all three states are set. The updater is
        // therefore given first and the root state last, so the view finds everything in place
        // when it is made.
        window->setProperty("updater", QVariant::fromValue<QObject *>(&updater));
        window->setProperty("toolbarState", QVariant::fromValue(toolbar.get()));
        window->setProperty("recordState", QVariant::fromValue(record.get()));
        window->setProperty("rootState", QVariant::fromValue(root.get()));
        pump();
    }

    void signInToWindow()
    {
        // signIn() already runs the queued work of the account change; the extra rounds let the
        // window take up what came of it.
        rig.signIn();
        pump();
    }

    static void pump()
    {
        // Several rounds, as bindings and loaders queue further work. Deferred deletions are not
        // run here: Qt keeps those for the event loop proper, so tests that check that a page has
        // gone send them by hand.
        for (int round = 0; round < 4; ++round)
            QCoreApplication::processEvents();
    }

    QQuickItem *item(const QString &name) const { return findVisualItem(window, name); }
    // Sheets, dialogs and menus are objects but not items, so the harness is asked first and the
    // visual tree second. Null when neither knows the name.
    QObject *object(const QString &name) const
    {
        if (QObject *found = harness->find(name))
            return found;
        return item(name);
    }
    // Visibility takes the ancestors into account, but not opacity or scrolling: an item that is
    // fully transparent or below the fold still counts as shown.
    bool shows(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // The Dashboard is made a piece at a time between frames: its column is found, and shown, before its
    // loader has finished and its bindings (its width among them) have their values.
    bool dashboardWhole() const
    {
        // Status 1 is Loader.Ready. An item that does not exist yet gives false, so this can be
        // polled from the moment of the click.
        QQuickItem *loader = item(u"dashboardPageLoader"_s);
        return loader && loader->property("status").toInt() == 1 && shows(u"dashboardColumn"_s);
    }
    QString text(const QString &name) const
    {
        // A missing object gives a text with its name in it, such as “<missing sidebarTitle>”. A
        // comparison with an expected empty text then fails too, and says which object was not
        // there.
        QObject *found = object(name);
        return found ? found->property("text").toString() : u"<missing "_s + name + u">"_s;
    }
    QString help(const QString &name) const
    {
        QObject *found = object(name);
        return found ? found->property("help").toString() : u"<missing "_s + name + u">"_s;
    }
    // The toolbar items that are shown, in order.
    QStringList toolbarItems() const
    {
        QStringList names;
        // A missing toolbar gives an entry no expected list holds, so it cannot pass for a toolbar
        // without items.
        QQuickItem *row = item(u"mainToolbarItems"_s);
        if (!row)
            return {u"<no toolbar>"_s};
        for (QQuickItem *child : row->childItems()) {
            if (child->isVisible() && !child->objectName().isEmpty())
                names.append(child->objectName());
        }
        return names;
    }
    void click(const QString &name)
    {
        QObject *found = object(name);
        ASSERT_NE(found, nullptr) << name.toStdString();
        // Raises the signal on the object itself, with no pointer involved, so it works for a
        // control that is covered, scrolled away or disabled. Tests that depend on where a click
        // lands, or on the keyboard focus it brings, use QTest::mouseClick instead.
        QMetaObject::invokeMethod(found, "clicked");
        pump();
    }
    void render(const QString &name)
    {
        // Runs pending work first, so the picture shows the outcome of the last action. The check
        // is that a picture was written, not what is in it.
        pump();
        EXPECT_FALSE(harness->saveGrab(u"root-view-"_s + name).isEmpty());
    }

    RootViewRig rig;
    ScriptedMeetings meetings;
    ScriptedUpdateChecker updateChecker;
    UpdaterService updater{updateChecker, rig.clock};
    // Declared in the order they build on each other: the toolbar takes the timer and the
    // shortcuts, the record button takes the shortcuts. Destruction runs the other way, so users
    // go before what they use.
    std::unique_ptr<InMemoryShortcutRegistry> shortcuts;
    std::unique_ptr<FocusTimerService> focus;
    std::unique_ptr<MainToolbarState> toolbar;
    std::unique_ptr<RecordToolbarButtonState> record;
    std::unique_ptr<RootViewState> root;
    std::unique_ptr<QmlHarness> harness;
    QTemporaryDir folder;
    // Points into what the harness loaded and dangles once the harness is reset, so a test that
    // resets it early clears this pointer or loads a new window.
    QQuickWindow *window = nullptr;
};

TEST_F(RootViewRenderTest, signInThenPendingThenTheWindow)
{
    show();
    EXPECT_TRUE(shows(u"signInView"_s));
    // Checks that the view was not made at all, which is more than being hidden.
    EXPECT_FALSE(item(u"mainSplitView"_s));
    render(u"sign-in"_s);

    BackendUser user;
    user.id = u"2B5A1C9E-0000-4000-8000-0000000000A1"_s;
    // Published directly and not through signInToWindow(), which would run the queued account work
    // and with it end the state checked next.
    rig.service.publishSignedIn(user);
    // Before the account hook has decided the first run: an empty view, no split view.
    EXPECT_TRUE(item(u"pendingView"_s));
    EXPECT_FALSE(item(u"mainSplitView"_s));
    render(u"pending"_s);
    pump();
    EXPECT_TRUE(shows(u"mainSplitView"_s));
    EXPECT_EQ(text(u"sidebarTitle"_s), u"Tuvo Cortivane"_s);
}

TEST_F(RootViewRenderTest, theSearchPaletteOpensFromTheToolbarOrTheLaunchDemonstrationAndEscapeClosesIt)
{
    show();
    signInToWindow();
    ASSERT_TRUE(shows(u"mainSplitView"_s));
    EXPECT_FALSE(root->showSearchPalette());
    click(u"toolbarSearch"_s);
    EXPECT_TRUE(root->showSearchPalette());
    // The card fades in, so being visible is not enough; the wait ends at full opacity, and the
    // picture below shows the finished card.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            QQuickItem *card = item(u"searchPalette"_s);
            return card && card->isVisible() && card->opacity() >= 1.0;
        },
        30000));
    QQuickItem *field = item(u"searchPaletteField"_s);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasActiveFocus());
    render(u"search-palette"_s);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(root->showSearchPalette());

    // The launch demonstration asks the window to open it, as the toolbar does.
    QObject *presentation = object(u"searchPalettePresentation"_s);
    ASSERT_NE(presentation, nullptr);
    QMetaObject::invokeMethod(presentation, "presentRequested");
    EXPECT_TRUE(root->showSearchPalette());
}

// By its key and by its button alike, the palette takes typing at once, closes on Escape and gives the keyboard
// back to where it was.
TEST_F(RootViewRenderTest, theSearchPaletteOpenedByCtrlKOrItsButtonTakesTypingAndEscapeGivesTheKeyboardBack)
{
    show();
    signInToWindow();
    ASSERT_TRUE(shows(u"mainSplitView"_s));
    // Key events and the focus checks need the window to be the active one, which the platform
    // grants a little later.
    window->requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == window; }));
    // Both ways go through real input, since the test is about where the keyboard is before and
    // after. An ASSERT inside a lambda leaves just that lambda; the check for the open palette
    // after the call catches what follows from it.
    const std::vector<std::pair<const char *, std::function<void()>>> ways{
        {"Ctrl+K", [&] { QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier); }},
        {"the toolbar button", [&] {
             QQuickItem *button = item(u"toolbarSearch"_s);
             ASSERT_NE(button, nullptr);
             QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
         }},
    };
    for (const auto &[way, open] : ways) {
        QQuickItem *row = item(u"sidebarRow_dashboard"_s);
        ASSERT_NE(row, nullptr);
        // Gives the keyboard a known place to come back to before each way is tried.
        row->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(row->hasActiveFocus()) << way;
        open();
        pump();
        ASSERT_TRUE(root->showSearchPalette()) << way;
        // Typed at once, key by key, with no click into the field: keys sent to a palette without
        // focus would be lost. The second pass expects “plan” again, not “planplan”, so the field
        // must also start empty each time.
        for (const char key : std::string_view("plan"))
            QTest::keyClick(window, key);
        pump();
        QQuickItem *field = item(u"searchPaletteField"_s);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->property("text").toString(), u"plan"_s) << way;
        QTest::keyClick(window, Qt::Key_Escape);
        pump();
        EXPECT_FALSE(root->showSearchPalette()) << way;
        // Back where it was: on the row for the key; a click gave it to what was clicked.
        QQuickItem *back = window->activeFocusItem();
        if (std::string_view(way) == "Ctrl+K")
            EXPECT_EQ(back, row) << way << ": the keyboard is back on the row it left";
        QQuickItem *card = item(u"searchPalette"_s);
        // Climbs from the focused item to the top of the tree. Meeting the card on the way would
        // mean that focus is still inside the closed palette.
        for (QQuickItem *at = back; at; at = at->parentItem())
            EXPECT_NE(at, card) << way << ": the keyboard stays in the closed palette";
        EXPECT_NE(back, nullptr) << way;
        // Closes it whatever Escape did, so a failure of the first way does not spoil the second.
        root->setShowSearchPalette(false);
        pump();
    }
}

// At the window's smallest, each stop Tab reaches in the Dashboard's column is brought above the capture card
// floating over the page's bottom, not left under it.
TEST_F(RootViewRenderTest, aStopTabReachesOnTheDashboardIsNotLeftUnderTheCaptureCard)
{
    show();
    signInToWindow();
    ASSERT_TRUE(shows(u"mainSplitView"_s));
    // The size is set after sign-in and waited for, because the window takes it through the
    // platform and not within the call.
    window->resize(900, 600);
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), QSize(900, 600), 5000);
    click(u"sidebarRow_dashboard"_s);
    ASSERT_TRUE(test::waitUntil([&] { return shows(u"dashboardCaptureIsland"_s) && dashboardWhole(); }, 10000));
    window->requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == window; }));
    QQuickItem *column = item(u"dashboardColumn"_s);
    QQuickItem *card = item(u"dashboardCaptureIsland"_s);
    ASSERT_NE(column, nullptr);
    ASSERT_NE(card, nullptr);
    // Counts key presses that land in the column, not different controls, so a control reached
    // twice counts twice.
    int inColumn = 0;
    qreal lowest = 0;
    for (int press = 0; press < 120; ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        pump();
        QQuickItem *at = window->activeFocusItem();
        // Tab also passes through the sidebar, the toolbar and the card itself; those stops say
        // nothing about the column.
        if (!at || !column->isAncestorOf(at))
            continue;
        ++inColumn;
        // Both rectangles are taken again after each press, in scene coordinates, because reaching
        // a stop may scroll the page beneath the card.
        const QRectF stop = at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
        const QRectF covered = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        // Measured in the column's own coordinates, which scrolling does not change. In a window
        // 600 px high, a control that ends at 700 in the column cannot be seen without scrolling,
        // so the last check proves that the test really went below the fold.
        lowest = std::max(lowest, at->mapRectToItem(column, QRectF(0, 0, at->width(), at->height())).bottom());
        EXPECT_FALSE(stop.intersects(covered)) << at->objectName().toStdString() << " at " << stop.y() << "–" << stop.bottom()
                                               << " under the card from " << covered.y();
    }
    EXPECT_GT(inColumn, 3) << "Tab reaches the column's controls";
    EXPECT_GT(lowest, window->height()) << "Tab reaches controls below the fold";
}

TEST_F(RootViewRenderTest, theFirstRunWizardFillsTheWindowUntilItFinishes)
{
    FirstRunWizardFixture firstRun;
    OnboardingViewServices stepServices{.preferences = firstRun.preferences,
                                        .shortcuts = firstRun.shortcuts,
                                        .notifications = firstRun.notifications,
                                        .openTypingSetup = [] {},
                                        .setup = &firstRun.setup};
    // Registers a local object for the whole process, so it is withdrawn at the end of the test,
    // before the local goes.
    setAppOnboardingViews(&stepServices);
    rig.wizardWanted = true;
    // Made by hand and not through FirstRunOnScreen, as this wizard needs launch switches that
    // open it on a given step.
    rig.makeWizard = [&firstRun] { return firstRun.makeWizard({u"--wizard-step"_s, u"12"_s}); };
    show();
    signInToWindow();
    EXPECT_TRUE(shows(u"firstRunWizard"_s));
    EXPECT_TRUE(shows(u"readyStep"_s)) << "the wizard's own state, on the step the switch asked for";
    EXPECT_FALSE(item(u"mainToolbar"_s));
    render(u"wizard"_s);
    click(u"firstRunWizardFinish"_s);
    // Finishing swaps the wizard for the main window over queued work, so the toolbar is waited
    // for.
    EXPECT_TRUE(waitUntil([&] { return shows(u"mainToolbar"_s); }));
    EXPECT_EQ(firstRun.finishedCount, 1);
    EXPECT_EQ(firstRun.preferences.boolValue(u"mac.firstRun.completed.v1"_s), true);
    setAppOnboardingViews(nullptr);
}

// Every step of the first-run wizard at the window's smallest size and a large one, light and dark: no text
// drawn over another, nothing past the window's edge without a scroll.
TEST_F(RootViewRenderTest, everyFirstRunStepFitsTheWindowWithoutTextOverText)
{
    // The appearance is shared by the whole process; what was forced before is put back at the end
    // so that other tests are not affected.
    const std::optional<ColorAppearance> appearanceBefore = AppAppearance::shared().forced();
    FirstRunOnScreen shown(rig);
    // A reference to the pointer, which is still null here: the maker fills it during sign-in, and
    // the loop below then sees the new value.
    FirstRunWizardState *&wizard = shown.wizard;
    // The replacement works on a copy, as the host text is shared. The newline in the pattern ties
    // the match to the root element at the start of a line and leaves the import lines alone.
    show({}, QByteArray(rootHost).replace("\nWindow {", "\nAppWindow {"));
    signInToWindow();
    ASSERT_TRUE(shows(u"firstRunWizard"_s));
    ASSERT_NE(wizard, nullptr);
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        AppAppearance::shared().setForced(look);
        for (const QSize size : {QSize(900, 600), QSize(1440, 900)}) {
            window->resize(size);
            // Waits for the content, not just the window, to have the new size, because the
            // content is what gets measured.
            ASSERT_TRUE(waitUntil([&] { return window->contentItem()->size() == QSizeF(size); }));
            // lastIndex() is itself a step, hence the inclusive bound.
            for (int step = 0; step <= wizard->lastIndex(); ++step) {
                wizard->state()->setIndex(step);
                pump();
                for (int frame = 0; frame < 3; ++frame)
                    (void)harness->grab();
                const QString what = u"wizard-step-%1-%2x%3-"_s.arg(step).arg(size.width()).arg(size.height())
                                     + (look == ColorAppearance::dark ? u"dark"_s : u"light"_s);
                // From here `shown` is the wizard's item and hides the outer object of the same
                // name.
                QQuickItem *shown = item(u"firstRunWizard"_s);
                ASSERT_NE(shown, nullptr);
                // Each audit gives the offending texts or items as a list. Comparing with an empty
                // list prints them when the check fails, together with step, size and look.
                EXPECT_EQ(WindowReadability::overlappingTexts(shown), QStringList()) << what.toStdString();
                EXPECT_EQ(WindowReadability::unreachable(shown), QStringList()) << what.toStdString();
                render(what);
            }
        }
    }
    AppAppearance::shared().setForced(appearanceBefore);
    setAppOnboardingViews(nullptr);
}

TEST_F(RootViewRenderTest, everyRouteShowsItsScreenAndTheToolbarDropsSearchOnMediaAndDictation)
{
    // Set before show(), so that the load the window starts on sign-in already brings the projects
    // and their folders.
    rig.projects.loadedList = QList<Project>{renderAtlas, renderLong};
    rig.themeData.stored = {renderFolderA, renderFolderB};
    show();
    signInToWindow();
    // The call button shows only while the shared call coordinator offers a call; this rig signs in its own
    // gateway, not the shared one, so no call is offered here.
    const QStringList wholeToolbar{u"toolbarSearch"_s, u"toolbarReadAloud"_s, u"notificationsBell"_s,
                            u"toolbarFocus"_s,   u"toolbarNotetaker"_s, u"toolbarRecord"_s};
    // The notetaker button depends on there being a meeting, so one is published for the toolbar
    // to be complete.
    meetings.upcoming = {CalendarMeetingPreview{u"m1"_s, u"Stand-up"_s, u"2026-12-17T10:00:00Z"_s}};
    meetings.publish();
    const struct
    {
        const char *route;
        const char *screen;
    } routes[] = {{"dashboard", "dashboardView"},   {"chats", "chatsView"},        {"media", "mediaLibraryView"},
                  {"actions", "actionsView"},       {"ask", "askDodorView"},       {"dodorGraph", "dodorBoardView"},
                  {"dictation", "dictationHistoryView"}};
    for (const auto &route : routes) {
        const QString id = QString::fromLatin1(route.route);
        click(u"sidebarRow_"_s + id);
        EXPECT_EQ(root->selectionId(), id);
        EXPECT_TRUE(shows(QString::fromLatin1(route.screen))) << route.route;
        if (id == u"actions"_s)
            EXPECT_TRUE(shows(u"actionsAddField"_s)) << "the Actions page itself, not a stand-in";
        // The board page's own menus sit at the toolbar's leading end while it shows (a page that was
        // left goes once its deferred deletion has run).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shows(u"dodorBoardMenus"_s), id == u"dodorGraph"_s) << route.route;
        if (id == u"dodorGraph"_s)
            EXPECT_TRUE(shows(u"dodorSidebar"_s)) << "the board page itself, not a stand-in";
        // Starts from the full toolbar on every route, so an item lost on one page cannot go
        // unseen on the next.
        QStringList expected = wholeToolbar;
        if (id == u"media"_s || id == u"dictation"_s)
            expected.removeOne(u"toolbarSearch"_s);
        EXPECT_EQ(toolbarItems(), expected) << route.route;
        // The hidden button stands in exactly where the search item is dropped: six items in the
        // whole toolbar, five expected on Media and Dictation.
        EXPECT_EQ(shows(u"hiddenSearchButton"_s), expected.size() == wholeToolbar.size() - 1) << route.route;
        if (id == u"dashboard"_s) {
            EXPECT_EQ(window->title(), u"Dashboard"_s);
            // The capture card over the bottom of the dashboard, 40 px in from each side, 22 px above the bottom.
            ASSERT_TRUE(test::waitUntil([&] { return shows(u"dashboardCaptureIsland"_s); }, 5000));
            EXPECT_TRUE(shows(u"captureField"_s));
            EXPECT_TRUE(shows(u"micButton"_s));
            // The page itself is made between frames: pictured once it is whole.
            ASSERT_TRUE(test::waitUntil([&] { return dashboardWhole(); }, 10000));
        }
        render(u"route-"_s + id);
    }

    // The row's name carries the upper-case id, so the name built here must use upperText() as
    // well.
    click(u"projectRow_"_s + upperText(renderAtlas.id));
    EXPECT_TRUE(shows(u"projectDetailView"_s));
    EXPECT_TRUE(shows(u"projectEntriesColumn"_s)) << "the project page itself, not a stand-in";
    EXPECT_EQ(text(u"projectName"_s), u"Atlas"_s);
    EXPECT_EQ(text(u"projectEmoji"_s), u"🗺️"_s);
    EXPECT_FALSE(shows(u"projectFolderName"_s));
    EXPECT_TRUE(shows(u"projectNewFolderButton"_s)) << "the page's buttons sit in the toolbar";
    EXPECT_EQ(window->title(), u"Atlas"_s);
    render(u"route-project"_s);
    // At the window's minimum size the notes column and the note's page share what is left.
    window->resize(900, 600);
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), QSize(900, 600), 5000);
    render(u"route-project-minimum"_s);
    window->resize(1100, 720);
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), QSize(1100, 720), 5000);

    // A folder of another project, so the name, the folder line and the window title all have to
    // change.
    root->selectTheme(upperText(renderLong.id), upperText(renderFolderB.id));
    pump();
    // The project's page goes once its deferred deletion has run, its toolbar buttons with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The slot may hold the buttons of the page that was left until its deferred deletion has run;
    // counted earlier, it could show two pages' worth.
    EXPECT_EQ(item(u"toolbarPageSlot"_s)->childItems().size(), 1) << "one page's buttons";
    EXPECT_EQ(text(u"projectName"_s), renderLong.name);
    EXPECT_EQ(text(u"projectFolderName"_s), u"Site visits"_s);
    EXPECT_EQ(window->title(), renderLong.name + u" · Site visits"_s);
    render(u"route-folder"_s);

    // Without a selection the page's title no longer applies and the detail area shows a hint
    // instead.
    root->clearSelection();
    pump();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->title(), u"Tuvo Cortivane"_s) << "the window's own title comes back";
    EXPECT_EQ(text(u"detailMessage"_s), u"Select a destination from the sidebar"_s);
    EXPECT_EQ(toolbarItems(), wholeToolbar) << "no selection keeps the whole toolbar";
    render(u"route-none"_s);
}

// A heavy account's Dashboard took a tenth of a second and more to make in one go, the window answering nothing
// meanwhile: it is made a piece at a time between frames, and shows once it is whole.
TEST_F(RootViewRenderTest, theDashboardIsMadeBetweenFramesAndShowsOnceWhole)
{
    show();
    signInToWindow();
    // The Dashboard is what the window opens on, so another page is shown first; the click below
    // then has to make it anew.
    click(u"sidebarRow_chats"_s);
    ASSERT_FALSE(shows(u"dashboardColumn"_s));
    QObject *row = object(u"sidebarRow_dashboard"_s);
    ASSERT_NE(row, nullptr);
    // Raised directly because click() would run events afterwards, and the loader could be done
    // before its status is read.
    QMetaObject::invokeMethod(row, "clicked");
    QQuickItem *loader = item(u"dashboardPageLoader"_s);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->property("status").toInt(), 2) << "the page was made in one go on the click (Loader.Loading)";
    ASSERT_TRUE(test::waitUntil([&] { return loader->property("status").toInt() == 1; }, 5000));
    EXPECT_TRUE(shows(u"dashboardColumn"_s));
}

// At the window's smallest and a large size, light and dark: nothing of the dashboard, the project page or
// its editor lies past the window's edge without a view that scrolls to it, and every text stands out
// from what is drawn behind it.
TEST_F(RootViewRenderTest, theDashboardTheProjectPageAndItsEditorFitEverySizeAndStayReadableInBothAppearances)
{
    const std::optional<ColorAppearance> appearanceBefore = AppAppearance::shared().forced();
    rig.projects.loadedList = QList<Project>{renderAtlas, renderLong};
    // The app's own window, whose controls take the appearance's colours.
    show({}, QByteArray(rootHost).replace("\nWindow {", "\nAppWindow {"));
    signInToWindow();
    // One measurement of whatever is on screen: let a page that was left go, wait until the
    // picture stops changing, then run the four audits and save the picture. The order matters,
    // since leftover buttons or a layout still in motion would be reported as faults of the page.
    const auto audit = [&](QQuickItem *shown, const QString &what) {
        // Leaves the lambda alone, so the remaining pages are still measured after a missing one.
        ASSERT_NE(shown, nullptr) << what.toStdString();
        pump();
        // A page that was left goes, its toolbar buttons with it, once its deferred deletion has run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pump();
        // A tab just chosen is laid out over the next frames (a layout's polish can ask for another); measure
        // once two frames in a row show the same picture.
        QImage picture = harness->grab();
        // At most 20 frames: a page that keeps moving, for instance with an animation, is measured
        // in its last state and does not hang the test.
        for (int frame = 0; frame < 20; ++frame) {
            pump();
            QImage next = harness->grab();
            if (next == picture)
                break;
            picture = std::move(next);
        }
        EXPECT_EQ(WindowReadability::unreachable(shown), QStringList()) << what.toStdString();
        // Contrast and the chosen segments are judged on the picture that has just settled, so the
        // item geometry and the pixels belong to the same frame.
        EXPECT_EQ(WindowReadability::unreadable(shown, picture, WindowReadability::readableRatio), QStringList())
            << what.toStdString();
        EXPECT_EQ(WindowReadability::overlappingTexts(shown), QStringList()) << what.toStdString();
        EXPECT_EQ(WindowReadability::unclearSegments(shown, picture), QStringList()) << what.toStdString();
        render(what);
    };
    const struct
    {
        ColorAppearance appearance;
        const char *name;
    } appearances[] = {{ColorAppearance::light, "light"}, {ColorAppearance::dark, "dark"}};
    for (const auto &look : appearances) {
        AppAppearance::shared().setForced(look.appearance);
        for (const QSize size : {QSize(900, 600), QSize(1440, 900)}) {
            window->resize(size);
            QTRY_COMPARE_WITH_TIMEOUT(window->size(), size, 5000);
            const QString suffix = u"-%1x%2-"_s.arg(size.width()).arg(size.height()) + QLatin1String(look.name);

            click(u"sidebarRow_dashboard"_s);
            // Waits for the loader as well as the column, because the width checked next is a
            // binding that has no final value before that.
            ASSERT_TRUE(test::waitUntil([&] { return dashboardWhole(); }, 10000));
            QQuickItem *column = item(u"dashboardColumn"_s);
            QQuickItem *scroll = item(u"dashboardScroll"_s);
            // The column stops growing at 1100 px and loses 40 px on each side. A page 700 px wide
            // gives 620, one 1300 px wide gives 1020; 16 px either way are allowed.
            EXPECT_NEAR(column->width(), std::min(scroll->width(), 1100.0) - 80, 16) << "the column is the page less its padding";
            audit(item(u"dashboardView"_s), u"sizes-dashboard"_s + suffix);
            // The rows under the fold, scrolled to as a user would.
            QObject *flick = scroll->property("contentItem").value<QObject *>();
            ASSERT_NE(flick, nullptr);
            for (const char *section : {"dashboardHeaderRow", "dashboardBottomRow"}) {
                // Leaves 40 px above the section, and never less than zero: a section at 300
                // scrolls to 260, one at 20 stays at 0.
                flick->setProperty("contentY", std::max(0.0, item(QLatin1String(section))->y() - 40));
                audit(item(u"dashboardView"_s), u"sizes-dashboard-"_s + QLatin1String(section) + suffix);
            }
            // Scrolled to its end, the last card ends inside the view.
            flick->setProperty("contentY", std::max(0.0, flick->property("contentHeight").toDouble() - scroll->height()));
            pump();
            // Content height less view height is the furthest scroll position. Half a pixel is
            // allowed for rounding.
            EXPECT_LE(column->mapRectToScene(QRectF(0, 0, column->width(), column->height())).bottom(),
                      scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height())).bottom() + 0.5)
                << suffix.toStdString();
            // Back to the top, so that the rest of this pass does not start from a scrolled page.
            flick->setProperty("contentY", 0);

            click(u"projectRow_"_s + upperText(renderLong.id));
            ASSERT_TRUE(shows(u"projectDetailView"_s));
            audit(item(u"projectDetailView"_s), u"sizes-project"_s + suffix);
            // The page's other tabs, chosen as a user would.
            for (const char *tab : {"tasks", "matrix", "entries"}) {
                // The entries tab comes last: it puts the page back on the tab it opened with,
                // which the audit above has already measured, so it is chosen but not measured
                // again.
                QQuickItem *segment = item(u"projectTab_"_s + QLatin1String(tab));
                ASSERT_NE(segment, nullptr) << tab;
                QMetaObject::invokeMethod(segment, "clicked");
                pump();
                if (std::strcmp(tab, "entries") != 0)
                    audit(item(u"projectDetailView"_s), u"sizes-project-"_s + QLatin1String(tab) + suffix);
            }

            root->dialogs()->editProject(upperText(renderLong.id));
            pump();
            QObject *sheet = object(u"projectEditorSheet"_s);
            ASSERT_NE(sheet, nullptr);
            // `opened` turns true when the opening transition has ended; measuring at `visible`
            // would catch the sheet half way.
            ASSERT_TRUE(test::waitUntil([&] { return sheet->property("opened").toBool(); }, 5000));
            QQuickItem *sheetContent = sheet->property("contentItem").value<QQuickItem *>();
            ASSERT_NE(sheetContent, nullptr);
            // The parent of the content is the popup's own item, so the sheet's background and
            // padding are measured too.
            audit(sheetContent->parentItem(), u"sizes-project-editor"_s + suffix);
            click(u"projectEditorClose"_s);
            // The sheet must be off the screen before the next size is tried, or it would lie over
            // the Dashboard being measured.
            ASSERT_TRUE(test::waitUntil([&] { return !sheet->property("visible").toBool(); }, 5000));
        }
    }
    AppAppearance::shared().setForced(appearanceBefore);
}

// Every main page of the sidebar at the window's smallest size and a large one, light and dark, over an
// account with its dodor: nothing past the window's edge without a scroll, no text over text, every text
// and every chosen segment readable.
TEST_F(RootViewRenderTest, everyMainPageFitsTheWindowAndStaysReadableInBothAppearances)
{
    const std::optional<ColorAppearance> appearanceBefore = AppAppearance::shared().forced();
    rig.projects.loadedList = QList<Project>{renderAtlas, renderLong};
    rig.themeData.stored = {renderFolderA, renderFolderB};
    // Served before the window exists, so the first requests after sign-in already find the
    // account's data.
    dodor_account::serve(rig.backend, dodor_account::Tasks::kitchen);
    show({}, QByteArray(rootHost).replace("\nWindow {", "\nAppWindow {"));
    signInToWindow();
    // The Dashboard is missing on purpose: it is made between frames and has the test above, with
    // its own waits.
    const struct
    {
        const char *route;
        const char *screen;
    } routes[] = {{"chats", "chatsView"},     {"media", "mediaLibraryView"},       {"actions", "actionsView"},
                  {"ask", "askDodorView"},    {"dodorGraph", "dodorBoardView"},    {"dictation", "dictationHistoryView"}};
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        AppAppearance::shared().setForced(look);
        for (const QSize size : {QSize(900, 600), QSize(1440, 900)}) {
            window->resize(size);
            ASSERT_TRUE(waitUntil([&] { return window->contentItem()->size() == QSizeF(size); }));
            for (const auto &route : routes) {
                click(u"sidebarRow_"_s + QLatin1String(route.route));
                ASSERT_TRUE(waitUntil([&] { return shows(QLatin1String(route.screen)); }, 5000)) << route.route;
                // What the page loads comes in; a page that was left goes once its deferred deletion has run.
                for (int round = 0; round < 20; ++round) {
                    pump();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
                for (int frame = 0; frame < 3; ++frame)
                    (void)harness->grab();
                const QString what = u"page-%1-%2x%3-"_s.arg(QLatin1String(route.route)).arg(size.width()).arg(size.height())
                                     + (look == ColorAppearance::dark ? u"dark"_s : u"light"_s);
                // Takes the split view when there is one and otherwise the window's whole content,
                // so the audits have an item to walk either way.
                QQuickItem *shown = item(u"mainSplitView"_s) ? item(u"mainSplitView"_s) : window->contentItem();
                // Taken after the frames above, which let layouts finish; the contrast checks read
                // their colours from this picture.
                const QImage picture = harness->grab();
                EXPECT_EQ(WindowReadability::unreachable(shown), QStringList()) << what.toStdString();
                EXPECT_EQ(WindowReadability::unreadable(shown, picture, WindowReadability::readableRatio), QStringList())
                    << what.toStdString();
                EXPECT_EQ(WindowReadability::overlappingTexts(shown), QStringList()) << what.toStdString();
                EXPECT_EQ(WindowReadability::unclearSegments(shown, picture), QStringList()) << what.toStdString();
                render(what);
            }
        }
    }
    AppAppearance::shared().setForced(appearanceBefore);
}

// In the app the window's requests travel on the shared centre, which the notes list and Ask listen to.
TEST_F(RootViewRenderTest, aCitedNoteOpensOnNotesAlsoWhenNotesWasNeverShown)
{
    NotificationCenter &shared = NotificationCenter::shared();
    // Built by hand because makeRoot() passes the rig's own notification centre, and a request
    // posted there would not reach listeners on the shared one.
    RootViewServices services{rig.service, rig.projects, rig.themes, rig.standard, shared,
                              QStringList{u"/usr/bin/tuvo-cortivane"_s}, [] { return true; },
                              [](const BackendUser &) { return false; }, [] {}, [] {}, [](const QStringList &) {}};
    root = std::make_unique<RootViewState>(std::move(services));
    harness = std::make_unique<QmlHarness>();
    window = loadNoteViewHost(*harness, folder, rootHost);
    ASSERT_NE(window, nullptr);
    window->setProperty("updater", QVariant::fromValue<QObject *>(&updater));
    window->setProperty("toolbarState", QVariant::fromValue(toolbar.get()));
    window->setProperty("recordState", QVariant::fromValue(record.get()));
    window->setProperty("rootState", QVariant::fromValue(root.get()));
    pump();
    signInToWindow();
    // Empty unless the notes page is the visible one and has its state. Waiting for an id
    // therefore proves both that the window moved to Notes and that the right note was selected.
    const auto selectedNote = [this]() -> QString {
        QQuickItem *chats = item(u"chatsView"_s);
        QObject *state = chats && chats->isVisible() ? chats->property("viewState").value<QObject *>() : nullptr;
        return state ? state->property("selectedEntryId").toString() : QString();
    };
    // Three different ids, so a selection left over from one way of opening cannot pass for the
    // next.
    const QUuid cited = QUuid::fromString(u"C17ED000-0000-4000-8000-0000000000A1"_s);
    const QUuid found = QUuid::fromString(u"C17ED000-0000-4000-8000-0000000000A2"_s);
    const QUuid linked = QUuid::fromString(u"C17ED000-0000-4000-8000-0000000000A3"_s);

    // Ask's source row, before Notes was ever shown.
    click(u"sidebarRow_ask"_s);
    ASSERT_TRUE(shows(u"askDodorView"_s));
    // The page's state object is reached through its `screen` property, and openSource() does what
    // a click on a source row would.
    auto *ask = qobject_cast<AskDodorViewState *>(item(u"askDodorView"_s)->property("screen").value<QObject *>());
    ASSERT_NE(ask, nullptr);
    ask->openSource(upperText(cited));
    pump();
    EXPECT_EQ(root->selectionId(), u"chats"_s);
    ASSERT_TRUE(test::waitUntil([&] { return selectedNote() == upperText(cited); }, 10000)) << selectedNote().toStdString();
    render(u"cited-note"_s);

    // The search palette's hit, from another page.
    click(u"sidebarRow_dashboard"_s);
    // Comes from the Dashboard, so the request has to bring Notes back as well as change the
    // selected note.
    root->openSearchResult(upperText(found));
    pump();
    ASSERT_TRUE(test::waitUntil([&] { return selectedNote() == upperText(found); }, 10000)) << selectedNote().toStdString();

    // A quorvel: note link (the timed request the application object posts).
    click(u"sidebarRow_media"_s);
    // The request waits on the rig's clock. The task is started, the clock is moved by a second to
    // let it go on, and only then is it run to its end; waiting first would wait on a clock nobody
    // moves.
    QCoro::Task<> linking = postOpenEntryRequest(shared, rig.clock, linked);
    rig.clock.advance(std::chrono::seconds(1));
    runTask(std::move(linking));
    pump();
    ASSERT_TRUE(test::waitUntil([&] { return selectedNote() == upperText(linked); }, 10000)) << selectedNote().toStdString();
    // The shared centre outlives this test, so a request left pending there could still reach
    // another window.
    EXPECT_EQ(PendingEntryOpen::of(shared).take(), std::nullopt) << "every request was taken";
}

// The notes screen at the window's default and minimum sizes: the note's pane stays inside the window and
// wide enough for the note's 400 px column (the page lays the Ask panel over the note when it must).
TEST_F(RootViewRenderTest, theNotePaneFitsTheWindowAtItsDefaultAndMinimumSizes)
{
    show();
    signInToWindow();
    click(u"sidebarRow_chats"_s);
    ASSERT_TRUE(shows(u"chatsView"_s));
    const struct
    {
        int width;
        int height;
        const char *picture;
    } sizes[] = {{1100, 720, "notes-default-window"}, {900, 600, "notes-minimum-window"}};
    for (const auto &size : sizes) {
        window->resize(size.width, size.height);
        pump();
        QQuickItem *pane = item(u"chatsDetailPane"_s);
        ASSERT_NE(pane, nullptr);
        // In scene coordinates, so that the sidebar and the notes list to the left count towards
        // the pane's right edge.
        const QRectF shown = pane->mapRectToScene(pane->boundingRect());
        EXPECT_GE(shown.width(), 400) << size.width;
        EXPECT_LE(shown.right(), size.width + 0.5) << size.width << ": the pane runs past the window";
        render(QString::fromLatin1(size.picture));
    }
}

// The route is set while the list is still on its way. The detail area must say so for now and
// turn into the page by itself once the list arrives, without a second selection.
TEST_F(RootViewRenderTest, aProjectRouteShownBeforeTheListArrivesTurnsIntoThePage)
{
    rig.projects.holdLoads = true;
    rig.projects.loadedList = QList<Project>{renderAtlas};
    show({u"--open-project"_s, upperText(renderAtlas.id)});
    signInToWindow();
    root->setSelection(SidebarRoute::forProject(renderAtlas.id));
    pump();
    EXPECT_EQ(text(u"detailMessage"_s), u"Project unavailable"_s);
    EXPECT_EQ(text(u"projectsEmptyText"_s), u"Loading…"_s);
    render(u"project-unavailable"_s);
    // Resumes the load, which publishes the list; nothing else happens between the two states
    // checked here.
    rig.projects.loadGate.release();
    pump();
    EXPECT_FALSE(shows(u"detailMessage"_s));
    EXPECT_TRUE(shows(u"projectDetailView"_s));
    render(u"project-arrived"_s);
}

// The tray window's focus pill over the window's own timer, and the application object that says whether a
// tray shows it.
struct TrayWindowOverTheTimer
{
    // The pill and the app object are built from the members declared before them; the tray is
    // joined to both in the body, once all three exist. `trayAvailable` is copied into the
    // callback, so it does not depend on the caller's variable.
    TrayWindowOverTheTimer(FocusTimerService &timer, GlobalShortcutRegistry &shortcuts, bool trayAvailable)
        : pill(timer, audio, shortcuts)
        , app(QuorvelMacApp::Collaborators{.notifications = notifications,
                                           .trayAvailable = [trayAvailable] { return trayAvailable; }})
    {
        tray.setFocusPill(&pill);
        app.setMenuBarWindow(tray);
    }

    // The order of these members counts: the sound service needs the players, the pill needs the
    // sound service, the tray needs the meetings, and the app object needs the notifications.
    ScriptedAudioPlayerFactory players;
    // Turns any name into a path, “rain” into “/loops/rain.wav”. The players are scripted, so the
    // file need not exist.
    FocusAudioService audio{players, [](const QString &name) { return std::optional(u"/loops/"_s + name + u".wav"_s); }};
    FocusTimerPillState pill;
    UpcomingMeetingsFixture meetings;
    MenuBarWindowState tray{meetings.service, meetings.clock, {}};
    NotificationCenter notifications;
    QuorvelMacApp app;
};

// Without a tray the Focus item gets a menu beside it: the session's stop, its lengths and its sounds, acting
// on the window's timer and the sound service. With a tray the toolbar is as it was. Pictures: the menu open,
// light and dark.
TEST_F(RootViewRenderTest, withoutATrayTheFocusItemsMenuChoosesLengthAndSoundAndStops)
{
    // No meeting is published in this test, so the notetaker button is missing from both lists.
    const QStringList withTray{u"toolbarSearch"_s, u"toolbarReadAloud"_s, u"notificationsBell"_s,
                               u"toolbarFocus"_s,  u"toolbarRecord"_s};
    QStringList withoutTray = withTray;
    // Position 4 is right after the focus button at position 3 and before the record button.
    withoutTray.insert(4, u"toolbarFocusOptions"_s);
    AppAppearance &appearance = AppAppearance::shared();
    const std::optional<ColorAppearance> forcedBefore = appearance.forced();
    for (const bool trayAvailable : {true, false}) {
        SCOPED_TRACE(trayAvailable ? "with a tray" : "without a tray");
        // Made before show(), so that the window already finds the answer about the tray when its
        // toolbar is built.
        TrayWindowOverTheTimer tray(*focus, *shortcuts, trayAvailable);
        show();
        signInToWindow();
        EXPECT_EQ(toolbarItems(), trayAvailable ? withTray : withoutTray);
        if (trayAvailable) {
            EXPECT_EQ(harness->find(u"toolbarFocusMenu"_s), nullptr);
            // The tray object is local to this pass, so the window goes before it.
            harness.reset();
            continue;
        }
        // Needed before every choice, because choosing a row closes the menu. Gives null when
        // there is no menu, which has then been reported.
        auto openMenu = [&] {
            click(u"toolbarFocusOptions"_s);
            QObject *menu = object(u"toolbarFocusMenu"_s);
            EXPECT_NE(menu, nullptr);
            EXPECT_TRUE(menu && waitUntil([&] { return menu->property("opened").toBool(); }));
            pump();
            return menu;
        };
        auto choose = [&](const QString &row) {
            QQuickItem *found = item(row);
            ASSERT_NE(found, nullptr) << row.toStdString();
            // Raising the signal below would work on a disabled row too, so a row the user could
            // not choose is refused first.
            ASSERT_TRUE(found->isVisible() && found->isEnabled()) << row.toStdString();
            // As a click: the row's triggered (the menu closes on it too).
            ASSERT_TRUE(QMetaObject::invokeMethod(found, "triggered"));
            pump();
        };

        openMenu();
        EXPECT_FALSE(item(u"focusMenuStop"_s)->isEnabled()) << "nothing to stop while idle";
        EXPECT_EQ(item(u"focusMenuStop"_s)->property("text").toString(), u"Stop focus"_s);
        // The length goes to the timer the toolbar uses, which shows that the menu and the window
        // share one session.
        choose(u"focusDuration15"_s);
        EXPECT_EQ(focus->selectedDurationMinutes(), 15);
        openMenu();
        choose(u"focusMusicDeep"_s);
        // The sound is started through the tray window's own service, so the menu and the pill act
        // on the same player.
        EXPECT_TRUE(tray.audio.isPlaying());
        EXPECT_EQ(tray.audio.currentMode(), FocusMusicMode::deep);

        click(u"toolbarFocus"_s);
        ASSERT_EQ(focus->state(), FocusTimerService::State::running);
        openMenu();
        // A length can be chosen while idle and stopping is possible while running; each row is
        // checked in the state that turns it off and in one that turns it on.
        EXPECT_FALSE(item(u"focusDuration5"_s)->isEnabled()) << "no new length while it runs";
        EXPECT_TRUE(item(u"focusMenuStop"_s)->isEnabled());
        render(u"focus-menu-without-tray"_s);
        // Dark for one picture; the earlier setting comes back before the test goes on.
        appearance.setForced(ColorAppearance::dark);
        render(u"focus-menu-without-tray-dark"_s);
        appearance.setForced(forcedBefore);
        choose(u"focusMenuStop"_s);
        EXPECT_EQ(focus->state(), FocusTimerService::State::idle);
        harness.reset();
    }
}

TEST_F(RootViewRenderTest, toolbarHelpTextsFollowTheTimerTheShortcutsTheMeetingsAndTheRecorder)
{
    show();
    signInToWindow();
    EXPECT_EQ(help(u"toolbarSearch"_s), u"Search all entries (Ctrl+K)"_s);
    // The read-aloud coordinator's own hint (its rule is tested with it).
    EXPECT_EQ(help(u"toolbarReadAloud"_s), ReadAloudCoordinator::shared().hintText());
    EXPECT_TRUE(help(u"toolbarReadAloud"_s).startsWith(u"Read aloud — select an area or paste text"_s));
    EXPECT_EQ(help(u"toolbarFocus"_s), u"Start 25-min focus (Super+Shift+T)"_s);
    EXPECT_EQ(text(u"toolbarFocus"_s), QString()) << "a symbol, its title for assistive technology";
    EXPECT_EQ(object(u"toolbarFocus"_s)->property("title").toString(), u"Start Focus"_s);
    EXPECT_FALSE(shows(u"toolbarNotetaker"_s)) << "no meetings, no notetaker";
    EXPECT_EQ(help(u"toolbarRecord"_s), u"Start a voice entry"_s);

    // Without a shortcut the bracketed part goes altogether; the help text does not keep empty
    // brackets.
    shortcuts->setShortcut(GlobalShortcutName::toggleFocusTimer, std::nullopt);
    // Qt writes this modifier as Meta, while the help texts write Super, as the check below
    // expects.
    shortcuts->setShortcut(GlobalShortcutName::startRecording, QKeySequence(u"Meta+Shift+V"_s));
    focus->setSelectedDurationMinutes(50);
    pump();
    EXPECT_EQ(help(u"toolbarFocus"_s), u"Start 50-min focus"_s);
    EXPECT_EQ(help(u"toolbarRecord"_s), u"Start a voice entry (Super+Shift+V)"_s);

    // The same button starts, pauses and resumes, so its title, symbol and help have to follow the
    // timer's state after each click.
    click(u"toolbarFocus"_s);
    EXPECT_EQ(focus->state(), FocusTimerService::State::running);
    EXPECT_EQ(object(u"toolbarFocus"_s)->property("title").toString(), u"Pause Focus"_s);
    EXPECT_EQ(object(u"toolbarFocus"_s)->property("symbol").toString(), u"pause.circle.fill"_s);
    EXPECT_EQ(help(u"toolbarFocus"_s), u"Pause focus timer"_s);
    click(u"toolbarFocus"_s);
    EXPECT_EQ(help(u"toolbarFocus"_s), u"Resume focus timer"_s);

    meetings.upcoming = {CalendarMeetingPreview{u"m1"_s, u"Stand-up"_s, u"2026-12-17T10:00:00Z"_s}};
    meetings.publish();
    pump();
    EXPECT_TRUE(shows(u"toolbarNotetaker"_s));
    EXPECT_FALSE(shows(u"toolbarNotetakerBadge"_s));
    EXPECT_EQ(help(u"toolbarNotetaker"_s), u"Send your Cortivane notetaker to a meeting"_s);
    // A meeting about to start adds the badge and takes over the help text. The label “in 4 min”
    // opens that text, so its first letter becomes a capital: “In 4 min — …”.
    meetings.imminentMeeting = CalendarMeetingPreview{u"m2"_s, u"Design review 🎨"_s, u"2026-12-17T09:05:00Z"_s};
    meetings.label = u"in 4 min"_s;
    meetings.publish();
    pump();
    EXPECT_TRUE(shows(u"toolbarNotetakerBadge"_s));
    EXPECT_EQ(help(u"toolbarNotetaker"_s), u"In 4 min — Design review 🎨"_s);
    click(u"toolbarNotetaker"_s);
    EXPECT_TRUE(root->showSendNotetaker());
    render(u"toolbar-notetaker"_s);

    click(u"toolbarRecord"_s);
    // This settle() comes from the capture fixture and lets the recording start; pump() then lets
    // the window show it.
    settle();
    pump();
    ASSERT_TRUE(record->isRecording());
    EXPECT_EQ(object(u"toolbarRecord"_s)->property("title").toString(), u"Stop Recording"_s);
    EXPECT_EQ(help(u"toolbarRecord"_s), u"Stop the current recording"_s);
    EXPECT_EQ(object(u"toolbarRecord"_s)->property("symbol").toString(), u"stop.circle.fill"_s);
    render(u"toolbar-recording"_s);
    // Ends the capture, so the coordinator is not left recording when the fixture is taken down.
    coordinator->cancelCapture();
    settle();
}

// The toolbar's button drives the coordinator C++ uses, whose panel hangs under the button.
TEST_F(RootViewRenderTest, theToolbarsReadAloudOpensTheChooserUnderTheButtonAndASecondClickCloses)
{
    // One coordinator serves the whole process, so it is closed first in case something before
    // this left it open.
    ReadAloudCoordinator &readAloud = ReadAloudCoordinator::shared();
    readAloud.close();
    show();
    // The panel is made with this window's engine. The engine goes with the harness, so it is
    // taken back at the end of the test.
    setReadAloudPanelEngine(&harness->engine());
    signInToWindow();
    // The button on the offscreen screen (800 × 600), so the panel may hang under it.
    window->resize(790, 560);
    pump();
    // The panel is a window of its own and not an item of the main one, so it is looked for among
    // the application's top-level windows. A hidden one counts as absent.
    const auto panelWindow = [] {
        for (QWindow *shown : QGuiApplication::topLevelWindows())
            if (shown->objectName() == ReadAloudPanelController::windowName && shown->isVisible())
                return shown;
        return static_cast<QWindow *>(nullptr);
    };
    QQuickItem *button = item(u"toolbarReadAloud"_s);
    ASSERT_NE(button, nullptr);
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    // Scene coordinates plus the window's position give screen coordinates, the ones the panel's
    // geometry uses.
    const QRect buttonOnScreen = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()))
                                     .translated(window->position())
                                     .toAlignedRect();

    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    pump();
    EXPECT_EQ(readAloud.phase(), ReadAloudCoordinator::Phase::choosing);
    EXPECT_TRUE(readAloud.openedFromToolbar());
    QWindow *panel = panelWindow();
    ASSERT_NE(panel, nullptr);
    // The panel's window reaches 34 px past the card on each side: a window 400 px wide holds a
    // card of 332.
    const QRect card = panel->geometry().adjusted(34, 34, -34, -34);
    // A button from 10 with a height of 28 puts the card at 40. The sum is written out because
    // QRect::bottom() is one less than top plus height.
    EXPECT_EQ(card.top(), buttonOnScreen.top() + buttonOnScreen.height() + 2) << "the card hangs under the button";
    // The card need not be centred under the button, but its span has to include the button's
    // middle.
    EXPECT_LE(card.left(), buttonOnScreen.center().x());
    EXPECT_GE(card.right(), buttonOnScreen.center().x());

    // The second click must close the panel and stop there; closing it and opening it again from
    // the same click would leave the phase at choosing.
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    pump();
    EXPECT_EQ(readAloud.phase(), ReadAloudCoordinator::Phase::idle);
    EXPECT_EQ(panelWindow(), nullptr);
    readAloud.close();
    setReadAloudPanelEngine(nullptr);
}

TEST_F(RootViewRenderTest, sidebarListsLoadingNoProjectsAndProjectsWithTheirFolders)
{
    rig.projects.holdLoads = true;
    show();
    signInToWindow();
    EXPECT_EQ(text(u"projectsEmptyText"_s), u"Loading…"_s);
    render(u"sidebar-loading"_s);
    // No list was scripted, so the load ends with the empty list and the text turns from loading
    // to none.
    rig.projects.loadGate.release();
    pump();
    EXPECT_EQ(text(u"projectsEmptyText"_s), u"No projects"_s);
    render(u"sidebar-no-projects"_s);

    // The folders are refreshed before the projects appear, so the rows come up with their folders
    // already known.
    rig.themeData.stored = {renderFolderA, renderFolderB};
    runTask(rig.themes.refresh());
    rig.projects.publish({renderAtlas, renderLong});
    UserProfile profile;
    profile.fullName = u"Mara van der Berg"_s;
    profile.email = u"mara.vanderberg@example.com"_s;
    rig.service.setUserProfile(profile);
    pump();
    EXPECT_FALSE(shows(u"projectsEmptyText"_s));
    const QString longRow = u"projectRow_"_s + upperText(renderLong.id);
    // A disclosure arrow belongs to rows with folders, so Atlas has none.
    EXPECT_FALSE(shows(u"projectRow_"_s + upperText(renderAtlas.id) + u"Disclosure"_s));
    EXPECT_TRUE(shows(longRow + u"Disclosure"_s));
    // A collapsed project has no folder items at all, which is why the item itself is checked and
    // not its visibility.
    EXPECT_FALSE(item(u"themeRow_"_s + upperText(renderFolderA.id))) << "folders start collapsed";
    QMetaObject::invokeMethod(item(longRow), "toggled");
    pump();
    EXPECT_TRUE(shows(u"themeRow_"_s + upperText(renderFolderA.id) + u"Emoji"_s));
    EXPECT_TRUE(shows(u"themeRow_"_s + upperText(renderFolderB.id) + u"Symbol"_s)) << "no emoji: the folder symbol";
    // The initials come from the first two words, in capitals; the last word of the name plays no
    // part.
    EXPECT_EQ(text(u"accountInitials"_s), u"MV"_s);
    EXPECT_EQ(text(u"accountName"_s), u"Mara van der Berg"_s);
    // The new-folder button is there but invisible and inert until the pointer is over the row.
    QQuickItem *newFolder = item(longRow + u"NewFolder"_s);
    ASSERT_TRUE(newFolder);
    EXPECT_EQ(newFolder->opacity(), 0.0);
    EXPECT_FALSE(newFolder->isEnabled());
    // Selecting a folder gives a route with both ids; the click on the project row further down
    // drops the folder part again.
    click(u"themeRow_"_s + upperText(renderFolderA.id));
    EXPECT_EQ(root->selection(), SidebarRoute::forTheme(renderLong.id, renderFolderA.id));
    render(u"sidebar-projects"_s);
    click(longRow);
    EXPECT_EQ(root->selection(), SidebarRoute::forProject(renderLong.id));
}

// The sidebar's pages as the list keys and Tab reach them: a click, then ↓/↑/Page Down/End/Home open the page
// they move to; Tab from the first page reaches every page row.
TEST_F(RootViewRenderTest, theSidebarsKeysOpenThePageTheyMoveToAndTabReachesEveryPage)
{
    show();
    signInToWindow();
    rig.themeData.stored = {renderFolderA, renderFolderB};
    runTask(rig.themes.refresh());
    rig.projects.publish({renderAtlas, renderLong});
    pump();
    const QString longRow = u"projectRow_"_s + upperText(renderLong.id);
    // Folder rows exist while their project is open, and both are needed as stops for the keys.
    QMetaObject::invokeMethod(item(longRow), "toggled");
    pump();

    // Every page row, top to bottom.
    const QStringList pages = {u"sidebarRow_dashboard"_s, u"sidebarRow_chats"_s, u"sidebarRow_media"_s,
                               u"sidebarRow_actions"_s, u"sidebarRow_ask"_s, u"sidebarRow_dodorGraph"_s,
                               u"sidebarRow_dictation"_s, u"projectRow_"_s + upperText(renderAtlas.id), longRow,
                               u"themeRow_"_s + upperText(renderFolderA.id), u"themeRow_"_s + upperText(renderFolderB.id)};
    for (const QString &page : pages)
        ASSERT_TRUE(shows(page)) << page.toStdString();
    // The folders just made are placed when the sidebar is next laid out: until then they stand over the rows
    // above, where the click below would land.
    const auto laidOut = [&] {
        // Each row must start at or below the end of the one before it; one that still overlaps
        // means the layout has not run yet.
        for (qsizetype at = 1; at < pages.size(); ++at)
            if (item(pages.at(at))->mapToScene(QPointF()).y() < item(pages.at(at - 1))->mapToScene(QPointF(0, item(pages.at(at - 1))->height())).y())
                return false;
        return true;
    };
    ASSERT_TRUE(test::waitUntil(laidOut, 5000));

    QQuickItem *dashboard = item(pages.first());
    // A real click, since it has to give the row the keyboard as well as select its page.
    QTest::mouseClick(window, Qt::LeftButton, {}, dashboard->mapToScene(QPointF(dashboard->width() / 2, dashboard->height() / 2)).toPoint());
    pump();
    ASSERT_EQ(root->selection(), SidebarRoute::fixed(SidebarRoute::Kind::dashboard));
    const auto focusedPage = [&]() -> QString {
        // The rows are looked up by name each time, and a missing one is skipped, as moving
        // between pages may make items anew.
        for (const QString &page : pages) {
            if (item(page) && item(page)->hasActiveFocus())
                return page;
        }
        return u"<none>"_s;
    };
    // Each step starts where the last one ended. End goes to the second folder, Up from there to
    // the first, which is entry 9 of the list: seven fixed pages, two projects, then the folders.
    // Page Down goes from the first row to the last, because all the rows fit in one page.
    const struct
    {
        Qt::Key key;
        SidebarRoute route;
        QString row;
    } steps[] = {
        {Qt::Key_Down, SidebarRoute::fixed(SidebarRoute::Kind::chats), pages.at(1)},
        {Qt::Key_Down, SidebarRoute::fixed(SidebarRoute::Kind::media), pages.at(2)},
        {Qt::Key_Up, SidebarRoute::fixed(SidebarRoute::Kind::chats), pages.at(1)},
        {Qt::Key_End, SidebarRoute::forTheme(renderLong.id, renderFolderB.id), pages.last()},
        {Qt::Key_Up, SidebarRoute::forTheme(renderLong.id, renderFolderA.id), pages.at(9)},
        {Qt::Key_Home, SidebarRoute::fixed(SidebarRoute::Kind::dashboard), pages.first()},
        {Qt::Key_PageDown, SidebarRoute::forTheme(renderLong.id, renderFolderB.id), pages.last()},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        QTest::keyClick(window, step.key);
        pump();
        EXPECT_EQ(root->selection(), step.route);
        EXPECT_EQ(focusedPage(), step.row) << "the keyboard follows the page";
    }

    // Tab from the first page walks every page row, the dashboard shown beside them.
    QTest::mouseClick(window, Qt::LeftButton, {}, dashboard->mapToScene(QPointF(dashboard->width() / 2, dashboard->height() / 2)).toPoint());
    pump();
    ASSERT_EQ(focusedPage(), pages.first());
    QStringList reached{pages.first()};
    // Stops early once all eleven rows were reached. 40 presses leave room for controls between
    // the rows, which are passed over.
    for (int press = 0; press < 40 && reached.size() < pages.size(); ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        const QString page = focusedPage();
        // A row can keep the keyboard over several presses or be reached twice, and is counted
        // once.
        if (page != u"<none>"_s && !reached.contains(page))
            reached.append(page);
    }
    for (const QString &page : pages)
        EXPECT_TRUE(reached.contains(page)) << "Tab reaches " << page.toStdString();
}

TEST_F(RootViewRenderTest, eachDialogShowsItsTextsAndActsThroughTheState)
{
    rig.projects.loadedList = QList<Project>{renderAtlas, renderLong};
    show();
    signInToWindow();
    ProjectDialogs *dialogs = root->dialogs();

    dialogs->openNewFolderForProject(upperText(renderAtlas.id));
    pump();
    // Either flag will do: the dialog is visible from the start of its opening transition and
    // `opened` at the end of it.
    EXPECT_TRUE(object(u"newFolderDialog"_s)->property("opened").toBool() || object(u"newFolderDialog"_s)->property("visible").toBool());
    EXPECT_EQ(object(u"newFolderDialog"_s)->property("title").toString(), u"New Folder"_s);
    EXPECT_EQ(text(u"newFolderMessage"_s), u"Create a folder in “Atlas”."_s);
    EXPECT_EQ(object(u"newFolderName"_s)->property("placeholderText").toString(), u"Folder name"_s);
    render(u"dialog-new-folder"_s);
    object(u"newFolderName"_s)->setProperty("text", u"   "_s);
    // The name held by the state is what decides whether a folder is asked for, so it is set here
    // along with the field.
    dialogs->setNewFolderName(u"   "_s);
    click(u"newFolderCreate"_s);
    EXPECT_TRUE(rig.themeData.created.isEmpty()) << "a blank name makes no request";
    EXPECT_FALSE(dialogs->newFolderOpen());

    // A folder with the same name must be in the store for the second attempt to clash with it.
    rig.themeData.stored = {makeFolder(u"Ideas"_s, std::nullopt, "AAAAAAAA-0000-4000-8000-0000000000C1", renderAtlas.id)};
    runTask(rig.themes.refresh());
    dialogs->openNewFolderForProject(upperText(renderAtlas.id));
    dialogs->setNewFolderName(u"Ideas"_s);
    click(u"newFolderCreate"_s);
    pump();
    EXPECT_TRUE(dialogs->folderErrorOpen());
    EXPECT_EQ(object(u"folderErrorDialog"_s)->property("title").toString(), u"Couldn’t Create Folder"_s);
    EXPECT_EQ(text(u"folderErrorMessage"_s), u"A folder named “Ideas” already exists in this project."_s);
    render(u"dialog-folder-error"_s);
    click(u"folderErrorOk"_s);
    EXPECT_FALSE(dialogs->folderErrorOpen());

    dialogs->editProject(upperText(renderLong.id));
    pump();
    EXPECT_EQ(text(u"projectEditorTitle"_s), u"Edit Project"_s);
    EXPECT_EQ(text(u"projectEditorName"_s), renderLong.name);
    render(u"dialog-project-editor"_s);
    click(u"projectEditorClose"_s);
    EXPECT_FALSE(dialogs->projectEditorOpen());

    // The project is the page on show, so confirming its deletion also has to move the window to
    // the Dashboard.
    root->setSelection(SidebarRoute::forProject(renderAtlas.id));
    dialogs->askToDeleteProject(upperText(renderAtlas.id));
    pump();
    EXPECT_EQ(object(u"deleteProjectDialog"_s)->property("title").toString(), u"Delete Project?"_s);
    // The dialog puts a left-to-right mark before the sentence, so that a project name in a
    // right-to-left script at its start does not turn the whole line round.
    EXPECT_EQ(text(u"deleteProjectMessage"_s),
              u"\u200E“Atlas” will be deleted. Entries and tasks keep their content — they just lose the project link."_s);
    render(u"dialog-delete-project"_s);
    // Deletes are not held in this rig, so the project is gone and the selection has moved by the
    // time the click returns.
    click(u"deleteProjectConfirm"_s);
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(SidebarRoute::Kind::dashboard));
    EXPECT_TRUE(shows(u"dashboardView"_s));
}

TEST_F(RootViewRenderTest, longEmojiAndNonLatinNamesStayOnOneElidedLineInTheSidebarAndWrapInDialogs)
{
    const Project japanese = makeProject(u"北海道の倉庫拡張計画と取引先との四半期ミーティングの記録"_s, u"🏯"_s,
                                         "33333333-3333-4333-8333-333333333333");
    const Project arabic = makeProject(u"خطة توسيع المستودع الشمالي ومتابعة الموردين"_s, u"🕌"_s,
                                       "44444444-4444-4444-8444-444444444444");
    const Project emojiHeavy = makeProject(u"🎉🎉 Launch party 🚀 with the whole team 👩‍👩‍👧‍👦 and friends 🇺🇦"_s, u"👩‍💻"_s,
                                           "55555555-5555-4555-8555-555555555555");
    const ThemeSummary cyrillicFolder = makeFolder(u"Звонки поставщикам и заметки, которые никто ещё не записал"_s,
                                                   u"📞"_s, "AAAAAAAA-0000-4000-8000-0000000000D1", japanese.id);
    // Short enough not to be cut, so its alignment can be checked by itself; the long names below
    // are checked for elision.
    const Project shortArabic = makeProject(u"المستودع"_s, u"📦"_s, "66666666-6666-4666-8666-666666666666");
    rig.projects.loadedList = QList<Project>{japanese, arabic, emojiHeavy, shortArabic, renderAtlas};
    rig.themeData.stored = {cyrillicFolder};
    show();
    signInToWindow();
    runTask(rig.themes.refresh());
    UserProfile profile;
    profile.fullName = u"Александра Константинопольская-Добровольская"_s;
    profile.email = u"aleksandra.konstantinopolskaya-dobrovolskaya@example.com"_s;
    rig.service.setUserProfile(profile);
    pump();
    // Opens the first project so that its folder row, with a long Cyrillic name, is there to be
    // measured.
    QMetaObject::invokeMethod(item(u"projectRow_"_s + upperText(japanese.id)), "toggled");
    pump();

    // Every name keeps to its row: one line, cut at the row's edge.
    const QStringList labels = {u"projectRow_"_s + upperText(japanese.id) + u"Name"_s,
                                u"projectRow_"_s + upperText(arabic.id) + u"Name"_s,
                                u"projectRow_"_s + upperText(emojiHeavy.id) + u"Name"_s,
                                u"themeRow_"_s + upperText(cyrillicFolder.id) + u"Name"_s, u"accountName"_s,
                                u"accountEmail"_s};
    for (const QString &name : labels) {
        QQuickItem *label = item(name);
        ASSERT_NE(label, nullptr) << name.toStdString();
        // One line and truncated together mean elided. One line alone would also hold for a name
        // that runs on past its row.
        EXPECT_EQ(label->property("lineCount").toInt(), 1) << name.toStdString();
        EXPECT_TRUE(label->property("truncated").toBool()) << name.toStdString();
        QQuickItem *sidebar = item(u"mainSidebar"_s);
        ASSERT_NE(sidebar, nullptr);
        // Compared in scene coordinates, since the label and the sidebar have different parents.
        const QRectF inWindow = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
        EXPECT_LE(inWindow.right(), sidebar->mapRectToScene(QRectF(0, 0, sidebar->width(), 1)).right())
            << name.toStdString();
    }
    // A short name in a right-to-left script sits next to its emoji like every other name.
    QQuickItem *shortName = item(u"projectRow_"_s + upperText(shortArabic.id) + u"Name"_s);
    ASSERT_NE(shortName, nullptr);
    // A text normally aligns by its own script, which would push an Arabic name to the far end of
    // the row, away from its emoji.
    EXPECT_EQ(shortName->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
    // These are the Cyrillic letters, not the Latin ones that look the same, so the initials must
    // be taken from the name without converting it.
    EXPECT_EQ(text(u"accountInitials"_s), u"АК"_s);
    render(u"sidebar-scripts"_s);

    // This project's name opens the sentence, which makes it the hardest case for the reading
    // direction.
    root->dialogs()->askToDeleteProject(upperText(arabic.id));
    pump();
    QQuickItem *message = item(u"deleteProjectMessage"_s);
    ASSERT_NE(message, nullptr);
    EXPECT_GT(message->property("lineCount").toInt(), 1) << "the message wraps inside the dialog";
    // The sentence reads left to right although it begins with a right-to-left name.
    EXPECT_FALSE(message->property("text").toString().isRightToLeft());
    // The effective alignment is what the layout worked out from the text, so it shows that the
    // direction reached the drawing.
    EXPECT_EQ(message->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
    render(u"dialog-delete-arabic"_s);
    root->dialogs()->cancelDelete();
    root->dialogs()->openNewFolderForProject(upperText(emojiHeavy.id));
    pump();
    render(u"dialog-new-folder-emoji"_s);
    root->dialogs()->cancelNewFolder();
}

TEST_F(RootViewRenderTest, theUpdateBannerFollowsTheAvailableVersion)
{
    show();
    signInToWindow();
    EXPECT_FALSE(shows(u"updateBanner"_s));
    updateChecker.reportFound(u"2.4.1"_s);
    // `shown` follows the update at once, while visibility and opacity trail behind through the
    // fade.
    EXPECT_TRUE(item(u"updateBanner"_s)->property("shown").toBool());
    // The picture waits for the fade to end.
    test::waitUntil([&] { return item(u"updateBanner"_s)->opacity() == 1.0; }, 2000);
    EXPECT_EQ(text(u"updateBannerTitle"_s), u"Update to 2.4.1"_s);
    EXPECT_EQ(text(u"updateBannerSubtitle"_s), u"Click to install"_s);
    EXPECT_EQ(object(u"updateBannerButton"_s)->property("help").toString(), u"A newer version of Tuvo is ready to install"_s);
    render(u"update-banner"_s);
    click(u"updateBannerButton"_s);
    // A click asks the checker to run a check on the user's behalf. The banner stays until the
    // checker says that there is nothing new.
    EXPECT_EQ(updateChecker.userChecks, 1);
    EXPECT_TRUE(item(u"updateBanner"_s)->property("shown").toBool()) << "clicking does not hide it";
    updateChecker.reportNotFound();
    EXPECT_FALSE(item(u"updateBanner"_s)->property("shown").toBool());
}

// Three rows share a window 90 px high: one that offers a new folder, one that does not, and a
// folder row with an empty emoji. The parts of a row are named after the row, so “offering” holds
// “offeringNewFolder”.
const QByteArray sidebarRowsHost = R"(
import TuvoCortivane
import TuvoCortivane.MainWindow
import QtQuick
import QtQuick.Window

Window {
    width: 320
    height: 90
    visible: true
    Column {
        width: parent.width
        ProjectSidebarRow {
            objectName: "offering"
            width: parent.width
            projectName: "Garden 🌱"
            projectEmoji: "🏡"
            hasNewFolderAction: true
        }
        ProjectSidebarRow {
            objectName: "plain"
            width: parent.width
            projectName: "Archive"
            projectEmoji: "🗄️"
        }
        ThemeSidebarRow { objectName: "emptyEmoji"; width: parent.width; themeName: "Loose ends"; themeEmoji: "" }
    }
}
)";

TEST(ProjectSidebarRowView, theNewFolderButtonAppearsOnlyUnderThePointerAndOnlyWhenOffered)
{
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = loadNoteViewHost(harness, folder, sidebarRowsHost);
    ASSERT_NE(window, nullptr);
    QQuickItem *offering = findVisualItem(window, u"offering"_s);
    QQuickItem *offeringButton = findVisualItem(window, u"offeringNewFolder"_s);
    QQuickItem *plainButton = findVisualItem(window, u"plainNewFolder"_s);
    // Both buttons exist whether offered or not; the checks below are about what is shown of them.
    ASSERT_TRUE(offering && offeringButton && plainButton);
    // The pointer starts over the folder row, away from both project rows.
    QTest::mouseMove(window, QPoint(160, 80));
    QCoreApplication::processEvents();
    EXPECT_FALSE(offering->property("isHovering").toBool());
    EXPECT_EQ(offeringButton->opacity(), 0.0);
    EXPECT_FALSE(offeringButton->isEnabled());
    // Two ways of not being there: a button that is offered but idle is visible at opacity 0 and
    // so can fade in, one that is not offered is not visible at all.
    EXPECT_FALSE(plainButton->isVisible());

    // Well inside the row, with scene coordinates standing for window coordinates. Hovering needs
    // real pointer moves, because no click or property stands for it.
    QTest::mouseMove(window, offering->mapToScene(QPointF(100, 15)).toPoint());
    QCoreApplication::processEvents();
    EXPECT_TRUE(offering->property("isHovering").toBool());
    EXPECT_EQ(offeringButton->opacity(), 1.0);
    EXPECT_TRUE(offeringButton->isEnabled());
    EXPECT_EQ(offeringButton->property("help").toString(), u"New Folder in “Garden 🌱”"_s);
    EXPECT_EQ(harness.saveGrab(u"sidebar-rows-hover"_s).isEmpty(), false);

    QQuickItem *plain = findVisualItem(window, u"plain"_s);
    QTest::mouseMove(window, plain->mapToScene(QPointF(100, 15)).toPoint());
    QCoreApplication::processEvents();
    EXPECT_TRUE(plain->property("isHovering").toBool());
    EXPECT_FALSE(plainButton->isVisible()) << "no action, no button, whatever the pointer does";
    // Leaving the first row must hide its button again, although the pointer is now over another
    // project row.
    EXPECT_EQ(offeringButton->opacity(), 0.0);
    EXPECT_TRUE(findVisualItem(window, u"emptyEmojiSymbol"_s)->isVisible()) << "an empty emoji shows the folder symbol";
    EXPECT_FALSE(findVisualItem(window, u"emptyEmojiEmoji"_s)->isVisible());
}

// The owed edits of the rig's account over a private folder; every note they ask about is gone.
struct PrivateOwedEdits
{
    explicit PrivateOwedEdits(Clock &clock)
        : drafts(folder.path(), u"owed-edits"_s,
                 [] { return std::optional<QUuid>(QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s)); })
        , owed(drafts, clock, [](QUuid) -> QCoro::Task<bool> { co_return false; })
    {
    }

    // Each member is built on the one before: the drafts write to the folder, the owed edits keep
    // themselves in the drafts. They go in the opposite order, so the folder is removed last.
    QTemporaryDir folder;
    AccountDraftStore drafts;
    OwedEdits owed;
};

// The notices of an edit that could not be saved are never under another surface of the app: not under
// a floating panel kept on top that hangs over the window's top (the first run's coach card under the
// island), and not under a sheet open in the window. One table of the notices, one of the surfaces.
struct EditsNoticeCase
{
    const char *name;
    // Makes the service report the edit in the way that brings up this notice. It is called again
    // for each surface, since every round ends with the notice dismissed.
    std::function<void(OwedEdits &)> raise;
};

struct CoveringSurface
{
    const char *name;
    // Puts the surface over the notice as it is drawn now; gives what to check the notice against.
    std::function<std::function<bool()>(QQuickWindow *, QmlHarness &, QQuickItem *notice)> cover;
};

QRect globalRectOf(const QQuickItem *item)
{
    // In screen coordinates, so that an item can be compared with another window. The result is
    // the smallest whole-pixel rectangle that holds the item, so a fraction of a pixel counts as
    // covered.
    return QRectF(item->mapToGlobal(QPointF(0, 0)), item->size()).toAlignedRect();
}

TEST_F(RootViewRenderTest, theNoticesOfUnsavedEditsAreNeverUnderAnotherSurface)
{
    // Local to the test, while the root reads it; that is why the window and the root are taken
    // down at the end of the test body and not left to TearDown().
    PrivateOwedEdits kept(rig.clock);
    OwedEdits &owed = kept.owed;
    showOver(owed);
    ASSERT_NE(window, nullptr);
    // Gives the window a known place, as the card below is placed in screen coordinates.
    window->setPosition(100, 100);
    pump();
    signInToWindow();

    const QUuid noteId = QUuid::fromString(u"C17ED000-0000-4000-8000-0000000000F2"_s);
    // Two ways into the notice. The first edit is refused with the other device's value attached;
    // the second is owed first and then fails because its note cannot be found.
    const std::vector<EditsNoticeCase> notices = {
        {"changed on another device",
         [noteId](OwedEdits &edits) {
             edits.refusedAsChangedElsewhere(noteId, OwedEdits::title, nlohmann::ordered_json("My title"),
                                             std::make_exception_ptr(OwedEditConflict(u"Planning"_s, nlohmann::ordered_json("Phone title"))));
         }},
        {"deleted elsewhere",
         [noteId](OwedEdits &edits) {
             edits.owe(noteId, OwedEdits::title, nlohmann::ordered_json("My title"));
             edits.failed(noteId, OwedEdits::title, std::make_exception_ptr(EntryManualEditError::notFound()));
         }},
    };
    const std::vector<CoveringSurface> surfaces = {
        {"a card kept on top hanging over the window's top",
         [](QQuickWindow *, QmlHarness &, QQuickItem *notice) -> std::function<bool()> {
             // Shared with the check returned below, which keeps the card on screen for as long as
             // that check exists.
             auto card = std::make_shared<QWindow>();
             card->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
             const QRect drawn = globalRectOf(notice);
             // Starts at the middle of the notice and 200 px above it, and is 320 px high, so it
             // reaches 120 px below the notice's top edge. With the notice at 150 the card runs
             // from -50 to 270 and hides its right half.
             card->setGeometry(drawn.center().x(), drawn.top() - 200, 392, 320);
             card->show();
             // Asks for the notice's place each time, so the check turns true once the notice has
             // moved out of the way.
             return [card, notice] { return !globalRectOf(notice).intersects(card->geometry()); };
         }},
        {"a sheet open over the window",
         [](QQuickWindow *host, QmlHarness &qml, QQuickItem *notice) -> std::function<bool()> {
             auto sheet = std::make_shared<OpenSheet>(qml.engine(), host);
             // In the same window what counts is the stacking and not the place: the notice has to
             // be drawn over the sheet.
             return [sheet, notice] { return sheet->showsAbove(notice); };
         }},
    };
    for (const EditsNoticeCase &notice : notices) {
        for (const CoveringSurface &surface : surfaces) {
            SCOPED_TRACE(std::string(notice.name) + " under " + surface.name);
            notice.raise(owed);
            // Waits for a height as well, because the surface is placed by the notice's rectangle
            // and an item not laid out yet has none.
            ASSERT_TRUE(test::waitUntil([&] { return item(u"editsNotice"_s) && item(u"editsNotice"_s)->height() > 0; }, 5000));
            QQuickItem *shown = item(u"editsNotice"_s);
            std::function<bool()> seen = surface.cover(window, *harness, shown);
            EXPECT_TRUE(test::waitUntil(seen, 5000)) << "the notice is seen whole";
            EXPECT_TRUE(item(u"editsNoticeDismiss"_s)->isVisible());
            // Drops the last hold on the card or sheet, so it is gone before the next round
            // starts.
            seen = nullptr;
            owed.dismissNotice();
            // The dismissed notice has to be gone, or the next round would find the old item under
            // the same name.
            ASSERT_TRUE(test::waitUntil([&] { return item(u"editsNotice"_s) == nullptr; }, 5000));
        }
    }
    // The window first, then the root, and the owed edits they read last, when the locals go.
    window = nullptr;
    harness.reset();
    root.reset();
}

// The controls of the window's other surfaces a click reaches now, each with the rectangle it is drawn in:
// every item of `surface` that takes a click, cut to what its clipping ancestors show.
void clickableUnder(const QQuickItem *item, const QRectF &shown, QList<QPair<const QQuickItem *, QRectF>> &into)
{
    // An item that is hidden or fully transparent takes its children with it, so the whole branch
    // ends here.
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    const QRectF drawn = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Children may be drawn outside their parent in QML, so the region narrows at items that clip
    // and is handed on unchanged by the others. A button 200 px high in a list that shows 50 px of
    // it is recorded with those 50.
    const QRectF part = item->clip() ? shown.intersected(drawn) : shown;
    if (part.isEmpty())
        return;
    // A text takes the left button only to follow a link it holds.
    const bool plainText = item->inherits("QQuickText") && !item->property("text").toString().contains(u"href"_s);
    // A disabled item is not recorded, but its children are still visited below.
    if (item->isEnabled() && !plainText && walk::takesAClick(item) && !drawn.intersected(part).isEmpty())
        into.append({item, drawn.intersected(part)});
    for (const QQuickItem *child : item->childItems())
        clickableUnder(child, part, into);
}

// Every item of the window's tree, and the popups (sheets, dialogs, menus, tips) its items hold.
void walkTree(QQuickItem *item, QList<QQuickItem *> &items, QList<QObject *> &popups)
{
    items.append(item);
    // A popup is a child object of the item that declares it and not a child item, so it would be
    // missed by the walk over the items. Closed ones are found too, and each is taken once.
    for (QObject *child : item->children())
        if (child->inherits("QQuickPopup") && !popups.contains(child))
            popups.append(child);
    for (QQuickItem *child : item->childItems())
        walkTree(child, items, popups);
}

QQuickItem *popupItemOf(QObject *popup)
{
    // Climbs from the content to the item that carries the whole popup, whose rectangle and
    // stacking order stand for it. Null when the popup has no content or the content is not in a
    // popup item. `popup` itself must not be null.
    for (auto *at = popup->property("contentItem").value<QQuickItem *>(); at; at = at->parentItem())
        if (at->inherits("QQuickPopupItem"))
            return at;
    return nullptr;
}

// What of `surface`'s controls lies under the notice as it is drawn: none while the notice stands under the
// surface (a popup stacked above it).
QStringList controlsUnderNotice(const QQuickItem *surface, const QQuickItem *notice, const QQuickItem *noticePopup)
{
    QStringList covered;
    // Goes by stacking alone. Surfaces that are not popups, such as the wizard, go on to the
    // comparison of rectangles.
    if (noticePopup && surface->inherits("QQuickPopupItem") && noticePopup->z() < surface->z())
        return covered;
    // Scene coordinates on both sides, so the notice and the controls can be compared although
    // their parents differ.
    const QRectF over = notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()));
    QList<QPair<const QQuickItem *, QRectF>> controls;
    // Starts from the full window as the visible region, and from the children, so that the
    // surface's own area does not count as a control.
    for (const QQuickItem *child : surface->childItems())
        clickableUnder(child, QRectF(QPointF(0, 0), QSizeF(surface->window()->size())), controls);
    // Names each covered control by its path and text, so that a failed comparison with an empty
    // list tells which one it was.
    for (const auto &[control, rect] : std::as_const(controls))
        if (rect.intersects(over))
            covered << walk::itemPath(control) + u" “"_s + walk::itemText(control) + u"”"_s;
    return covered;
}

// Every sheet and dialog `window`'s tree holds on each page of its sidebar, and those each of them holds, found
// from the tree (menus, tips and the notice of unsaved edits aside), opened in turn: `check` is given each while
// it is open, named by the page and its name. Returns what was opened.
QStringList openEachSheetAndDialog(QQuickWindow *window, RootViewState &root, const std::function<void()> &pump,
                                   const std::function<void(const std::string &where, QQuickItem *surface)> &check)
{
    const auto popupsUnder = [](QQuickItem *item) {
        QList<QQuickItem *> items;
        QList<QObject *> popups;
        // Some sheets are made when they first show; this makes them beforehand, since the walk
        // can find only what exists.
        makeFirstShowSheets(item);
        walkTree(item, items, popups);
        return std::pair{items, popups};
    };
    QStringList routes;
    // The pages are read from the sidebar itself, so a page added there is covered without a
    // change here. Names are kept, not items, as the rows are looked up again later.
    for (const QQuickItem *row : popupsUnder(window->contentItem()).first)
        if (row->objectName().startsWith(u"sidebarRow_"_s) && row->inherits("QQuickAbstractButton") && row->isVisible()
            && !routes.contains(row->objectName()))
            routes << row->objectName();
    EXPECT_GE(routes.size(), 5) << "the sidebar's pages were found";
    QStringList opened;
    // Calls itself for the popups inside a popup, hence a std::function that captures itself by
    // reference; it is not used after this function returns.
    std::function<void(const QString &, QObject *)> open = [&](const QString &route, QObject *popup) {
        // Class and name together. A popup already in the list is skipped, so one found on several
        // pages opens once and the recursion comes to an end. Popups of one class without names
        // count as a single one.
        const QString key = QString::fromLatin1(popup->metaObject()->className()) + u'/' + popup->objectName();
        if (popup->inherits("QQuickMenu") || popup->inherits("QQuickToolTip") || opened.contains(key)
            || popup->objectName() == u"editsNoticePopup"_s)
            return;
        opened << key;
        const QString name = popup->objectName().isEmpty() ? QString::fromLatin1(popup->metaObject()->className())
                                                           : popup->objectName();
        const std::string where = route.toStdString() + ": " + name.toStdString();
        // Opened through its own method, as if something in the app had asked for it, so no route
        // through the app's controls has to be known.
        QMetaObject::invokeMethod(popup, "open");
        if (!waitUntil([&] { return popup->property("opened").toBool(); }, 5000)) {
            // Reported without ending the walk, so one stuck dialog does not hide the results for
            // the others.
            ADD_FAILURE() << where << " did not open";
            return;
        }
        QQuickItem *surface = popupItemOf(popup);
        if (!surface) {
            ADD_FAILURE() << where << " has no surface";
        } else {
            // The nested ones are opened while their holder is still open, as they are part of its
            // content.
            check(where, surface);
            for (QObject *inner : popupsUnder(surface).second)
                open(route, inner);
        }
        QMetaObject::invokeMethod(popup, "close");
        // Waits for the closing transition, or the next surface would be measured with this one
        // still on screen.
        waitUntil([&] { return !popup->property("visible").toBool(); }, 5000);
    };
    for (const QString &route : std::as_const(routes)) {
        // Looked up again for each page; the first match is clicked and the search ends, because
        // the click may change the list of rows.
        for (QQuickItem *row : popupsUnder(window->contentItem()).first)
            if (row->objectName() == route && row->inherits("QQuickAbstractButton")) {
                QMetaObject::invokeMethod(row, "clicked");
                break;
            }
        pump();
        // Makes sure the page really changed; otherwise the same popups would be found under
        // another page's name.
        EXPECT_EQ(u"sidebarRow_"_s + root.selectionId(), route);
        // Lets the page that was left go first, so its popups are not opened as if they belonged
        // to the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QObject *popup : popupsUnder(window->contentItem()).second)
            open(route, popup);
    }
    return opened;
}

// The notice of an edit that could not be saved never covers a control of another surface, at the window's
// smallest size: each step of the first run, then every sheet and dialog the window's tree holds on each
// route, opened in turn.
TEST_F(RootViewRenderTest, theNoticeOfUnsavedEditsCoversNoControlOfTheFirstRunOrAnySheetOrDialog)
{
    // Declared before the owed edits and the root's services. It has to outlive the window, which
    // is therefore taken down in the test body.
    FirstRunOnScreen shown(rig);
    FirstRunWizardState *&wizard = shown.wizard;
    PrivateOwedEdits kept(rig.clock);
    // Neither makeRoot() nor showOver() will do here: the test needs the wizard and the owed edits
    // in one root.
    RootViewServices services{rig.service, rig.projects, rig.themes, rig.standard, rig.notifications,
                              QStringList{u"/usr/bin/tuvo-cortivane"_s}, [] { return true; },
                              [this](const BackendUser &) { return rig.wizardWanted; }, [] {}, [] {},
                              [](const QStringList &) {}, [this] { return rig.makeWizard ? rig.makeWizard() : nullptr; },
                              &kept.owed};
    root = std::make_unique<RootViewState>(std::move(services));
    showRoot(rootHost);
    ASSERT_NE(window, nullptr);
    window->resize(900, 600);
    signInToWindow();
    ASSERT_TRUE(shows(u"firstRunWizard"_s));
    ASSERT_NE(wizard, nullptr);

    const QUuid noteId = QUuid::fromString(u"C17ED000-0000-4000-8000-0000000000F3"_s);
    // Raises the notice once, and it stays up through the whole test, over the wizard first and
    // later over each sheet.
    kept.owed.refusedAsChangedElsewhere(noteId, OwedEdits::title, nlohmann::ordered_json("My title, typed offline"),
                                        std::make_exception_ptr(OwedEditConflict(u"Planning"_s, nlohmann::ordered_json("Phone title"))));
    ASSERT_TRUE(waitUntil([&] { return item(u"editsNotice"_s) && item(u"editsNotice"_s)->height() > 0; }, 5000));
    // Looked up at each use, since the notice's popup may be made anew as the window changes from
    // the wizard to the main view.
    const auto noticePopup = [&] { return popupItemOf(harness->find(u"editsNoticePopup"_s)); };
    // The notice settles after the frames that place it.
    const auto settled = [&](const QQuickItem *surface) {
        for (int frame = 0; frame < 3; ++frame)
            (void)harness->grab();
        // The frames let the notice move and the events deliver what follows from the move; only
        // then are the rectangles compared.
        pump();
        return controlsUnderNotice(surface, item(u"editsNotice"_s), noticePopup());
    };

    window->setPosition(100, 100);
    // Two passes, because the notice has two places: at the top when nothing hangs over it, and at
    // the bottom when the card does.
    for (const bool underCard : {false, true}) {
        // The first run's coach card kept on top over the window's top sends the notice to the bottom, where
        // the first run's Continue is.
        std::unique_ptr<QWindow> card;
        if (underCard) {
            card = std::make_unique<QWindow>();
            card->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
            const QRect drawn = globalRectOf(item(u"editsNotice"_s));
            // The same placement as in the test above: over the right half of the notice and past
            // its lower edge.
            card->setGeometry(drawn.center().x(), drawn.top() - 200, 392, 320);
            card->show();
            // The steps are checked once the notice has left the card's area; measured earlier, it
            // would still be in its first place.
            ASSERT_TRUE(waitUntil([&] { return !globalRectOf(item(u"editsNotice"_s)).intersects(card->geometry()); }, 5000));
        }
        for (int step = 0; step <= wizard->lastIndex(); ++step) {
            wizard->state()->setIndex(step);
            EXPECT_EQ(settled(item(u"firstRunWizard"_s)), QStringList())
                << "first-run step " << step << (underCard ? " under the coach card" : "");
        }
    }
    // Ends the wizard so the sidebar and its pages exist for the walk that follows; the notice has
    // not been dismissed.
    click(u"firstRunWizardFinish"_s);
    ASSERT_TRUE(waitUntil([&] { return shows(u"mainToolbar"_s); }));

    // Every sheet and dialog the window holds, route by route.
    const QStringList opened = openEachSheetAndDialog(window, *root, pump, [&](const std::string &where, QQuickItem *surface) {
        EXPECT_EQ(settled(surface), QStringList()) << where;
    });
    // Guards against a walk that finds nothing, which would pass every check above.
    EXPECT_GE(opened.size(), 3) << "the window's sheets and dialogs were found";
    std::cout << "sheets and dialogs opened: " << opened.join(u", "_s).toStdString() << '\n';
    // The root reads the owed edits and the wizard's services, all locals here, so the notice, the
    // window and the root go before the test body ends.
    kept.owed.dismissNotice();
    window = nullptr;
    harness.reset();
    root.reset();
    setAppOnboardingViews(nullptr);
}

// A change dropped because its note was deleted elsewhere is said once over the window, until dismissed.
TEST_F(RootViewRenderTest, aChangeToANoteDeletedElsewhereIsSaidOnceOverTheWindow)
{
    PrivateOwedEdits kept(rig.clock);
    OwedEdits &owed = kept.owed;
    showOver(owed);
    ASSERT_NE(window, nullptr);
    signInToWindow();
    EXPECT_EQ(item(u"editsNotice"_s), nullptr);

    const QUuid gone = QUuid::fromString(u"C17ED000-0000-4000-8000-0000000000F1"_s);
    // The edit is owed and then reported as failed for a missing note, which is the order the
    // service sees when a save is turned down.
    owed.owe(gone, OwedEdits::title, nlohmann::ordered_json("Renamed"));
    owed.failed(gone, OwedEdits::title, std::make_exception_ptr(EntryManualEditError::notFound()));
    ASSERT_TRUE(test::waitUntil([&] { return item(u"editsNotice"_s) && item(u"editsNotice"_s)->isVisible(); }, 5000));
    EXPECT_EQ(item(u"editsNoticeText"_s)->property("text").toString(),
              u"A note you changed was deleted elsewhere, so your last changes to it couldn't be saved."_s);
    render(u"edits-notice"_s);
    // A changed title is kept word for word, so the user can still get at it after the note is
    // gone.
    EXPECT_EQ(item(u"editsNoticeWords"_s)->property("text").toString(), u"Renamed"_s) << "the owed words are at hand";
    click(u"editsNoticeDismiss"_s);
    pump();
    EXPECT_EQ(item(u"editsNotice"_s), nullptr);

    // A note whose page named it and whose words were owed: the sentence names it, the words are shown and
    // one click makes them a note of their own.
    QStringList made;
    // Stands in for making a real note: it records title and text and completes at once.
    owed.setNoteMaker([&made](QString title, QString text) -> QCoro::Task<> {
        made << title << text;
        co_return;
    });
    // The name travels with the owed edit. The first edit had none, so its sentence spoke of “a
    // note you changed”; this one can say which.
    OwedEdits::Basis named;
    named.name = u"Planning"_s;
    owed.owe(gone, OwedEdits::body, nlohmann::ordered_json("The agenda, typed offline"), named);
    owed.failed(gone, OwedEdits::body, std::make_exception_ptr(EntryManualEditError::notFound()));
    ASSERT_TRUE(test::waitUntil([&] { return item(u"editsNotice"_s) && item(u"editsNotice"_s)->isVisible(); }, 5000));
    EXPECT_EQ(item(u"editsNoticeText"_s)->property("text").toString(),
              u"The note \u201CPlanning\u201D was deleted elsewhere, so your last changes to it couldn't be saved."_s);
    EXPECT_EQ(item(u"editsNoticeWords"_s)->property("text").toString(), u"The agenda, typed offline"_s);
    EXPECT_TRUE(item(u"editsNoticeCopy"_s)->isVisible());
    // With the note gone there is nothing to put the change back on, so the notice offers a copy
    // or a new note.
    EXPECT_FALSE(item(u"editsNoticeApply"_s)->isVisible());
    render(u"edits-notice-named"_s);
    // The button of the notice on screen (the dismissed one's may linger until deleted).
    QMetaObject::invokeMethod(item(u"editsNoticeNewNote"_s), "clicked");
    // Making the note answers the notice, which closes without a separate dismissal.
    ASSERT_TRUE(test::waitUntil([&] { return item(u"editsNotice"_s) == nullptr; }, 5000));
    // The new note takes its title from the name owed with the edit and its text from the owed
    // body.
    EXPECT_EQ(made, (QStringList{u"Planning"_s, u"The agenda, typed offline"_s}));
    // Gone with the window before the service it reads.
    window = nullptr;
    // The bindings on the owed edits go with the harness and the root, before `kept` leaves the
    // test body.
    harness.reset();
    root.reset();
}

} // namespace

// At the window's smallest size every sheet and dialog the window holds, on each page, lies inside the window,
// with nothing of it past its edges but what a view inside it scrolls to.
TEST_F(RootViewRenderTest, everySheetAndDialogFitsTheSmallestWindow)
{
    show();
    ASSERT_NE(window, nullptr);
    window->resize(900, 600);
    // The size is in force before the sign-in, so each page and sheet is first laid out at the
    // smallest size.
    ASSERT_TRUE(waitUntil([&] { return window->contentItem()->size() == QSizeF(900, 600); }));
    signInToWindow();
    ASSERT_TRUE(waitUntil([&] { return shows(u"mainToolbar"_s); }));
    const QRectF inside(0, 0, 900, 600);
    const QStringList opened = openEachSheetAndDialog(window, *root, pump, [&](const std::string &where, QQuickItem *surface) {
        // Two frames, so that a sheet that has just opened has its final place before it is
        // measured.
        for (int frame = 0; frame < 2; ++frame)
            (void)harness->grab();
        pump();
        const QRectF drawn = surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height()));
        // Half a pixel on each side is allowed for rounding; a sheet that starts at -0.4 still
        // counts as inside.
        EXPECT_TRUE(inside.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn))
            << where << " lies at " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "×" << drawn.height();
        EXPECT_EQ(WindowReadability::unreachable(surface), QStringList()) << where;
    });
    // This sheet is made the first time it shows, so finding it proves that the walk also reaches
    // such sheets.
    EXPECT_TRUE(std::any_of(opened.cbegin(), opened.cend(), [](const QString &key) { return key.endsWith(u"/sendNotetakerSheet"_s); }))
        << opened.join(u", "_s).toStdString();
    // Lists what was opened, as the number and names come from the walk and appear nowhere in the
    // test.
    std::cout << "sheets and dialogs opened: " << opened.join(u", "_s).toStdString() << '\n';
}

// The split view is made at each start. Its own sheets and dialogs (not those of the page it shows) are made the
// first time each shows, not with the window's first frame; each then opens as before.
TEST_F(RootViewRenderTest, theSplitViewMakesEachOfItsSheetsTheFirstTimeItShows)
{
    show();
    signInToWindow();
    ASSERT_TRUE(waitUntil([&] { return shows(u"mainToolbar"_s) && item(u"detailColumn"_s) != nullptr; }));
    QQuickItem *split = item(u"mainSplitView"_s);
    QQuickItem *page = item(u"detailColumn"_s);
    ASSERT_NE(split, nullptr);
    // Names the modal popups that belong to the split view itself. A popup with the detail column
    // among its parents belongs to the page on show and is left out, and so are menus and tips
    // that are not modal.
    const auto splitViewSheets = [&] {
        QList<QQuickItem *> items;
        QList<QObject *> popups;
        walkTree(split, items, popups);
        QStringList made;
        for (QObject *popup : std::as_const(popups)) {
            bool onThePage = false;
            for (QObject *at = popup->parent(); at && !onThePage; at = at->parent())
                onThePage = at == page;
            if (!onThePage && popup->property("modal").toBool())
                made << (popup->objectName().isEmpty() ? QString::fromLatin1(popup->metaObject()->className()) : popup->objectName());
        }
        return made;
    };
    EXPECT_EQ(splitViewSheets(), QStringList()) << "made before anything showed them";

    root->setShowSendNotetaker(true);
    QObject *sheet = nullptr;
    // The lookup is part of the wait, because the sheet does not exist until the request has been
    // handled.
    EXPECT_TRUE(waitUntil([&] {
        sheet = object(u"sendNotetakerSheet"_s);
        return sheet && sheet->property("opened").toBool();
    }));
    EXPECT_EQ(splitViewSheets(), QStringList{u"sendNotetakerSheet"_s});
    root->setShowSendNotetaker(false);
    // The pointer is used again after closing: the sheet is expected to be hidden and kept, not
    // deleted.
    EXPECT_TRUE(waitUntil([&] { return !sheet->property("visible").toBool(); }));
    root->setShowSendNotetaker(true);
    EXPECT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); })) << "kept, and opened again";
    // Still one entry, so the second opening used the sheet already made.
    EXPECT_EQ(splitViewSheets(), QStringList{u"sendNotetakerSheet"_s});
}

// A failed read must not be taken for a profile without languages: no question, no write, a notice
// with a retry, and a window that can still be used. Once the read succeeds, the question that was
// put off is asked.
TEST_F(RootViewRenderTest, aProfileThatCannotBeReadIsNotAskedAboutNorWrittenAndThePagesStayUsable)
{
    // SetUp() marks the question as answered; without that mark the prompt would be due, so its
    // absence below can come from the failed read alone.
    rig.standard.remove(FirstRunPromptKeys::recordingLanguageAsked);
    rig.backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(500, {{"message", "upstream timed out"}}));
    show();
    signInToWindow();
    // Not being busy is also true before the read has started, so at least one recorded request is
    // needed as well.
    const auto readEnded = [&] { return !root->profileRead()->busy() && !rig.backend.requestsTo("GET", "/rest/v1/profiles").isEmpty(); };
    // Ends early when the prompt appears, so that mistake is reported by the check below and not
    // by a timeout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readEnded() || root->showLanguagePrompt(); }, 10000));
    pump();
    const QString serverSentence = u"Couldn't read your profile. The server had a problem. Try again in a moment."_s;
    EXPECT_FALSE(root->showLanguagePrompt()) << "an unread profile is not one without languages";
    // Made only once it shows.
    QObject *prompt = object(u"recordingLanguagePrompt"_s);
    EXPECT_TRUE(!prompt || !prompt->property("opened").toBool());
    EXPECT_TRUE(shows(u"profileReadBanner"_s));
    EXPECT_EQ(text(u"profileReadBannerText"_s), serverSentence);

    // The pages take clicks: no sheet stands over them.
    QQuickItem *actionsRow = item(u"sidebarRow_actions"_s);
    ASSERT_NE(actionsRow, nullptr);
    // A real click at the row's place: a sheet over the page would take it, and the selection
    // would not change.
    QTest::mouseClick(window, Qt::LeftButton, {}, actionsRow->mapToScene(QPointF(actionsRow->width() / 2, actionsRow->height() / 2)).toPoint());
    pump();
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(SidebarRoute::Kind::actions));
    EXPECT_TRUE(shows(u"actionsView"_s));

    // A retry the server refuses again says the server's sentence, not the connection's.
    const qsizetype readsBefore = rig.backend.requestsTo("GET", "/rest/v1/profiles").size();
    click(u"profileReadBannerRetry"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root->profileRead()->busy() && rig.backend.requestsTo("GET", "/rest/v1/profiles").size() > readsBefore; }, 10000));
    pump();
    EXPECT_EQ(text(u"profileReadBannerText"_s), serverSentence);
    EXPECT_FALSE(text(u"profileReadBannerText"_s).contains(u"Check your connection"_s));
    EXPECT_FALSE(root->showLanguagePrompt());
    // Goes through the requests of the whole test so far, the retry included; anything but a read
    // would be a write based on a profile nobody has seen.
    for (const RecordedRequest &request : rig.backend.requests())
        EXPECT_EQ(request.method, QByteArray("GET")) << "nothing is written over a profile never read: " << request.path.toStdString();
    // The mark is still missing, so the question stays open for a later successful read.
    EXPECT_FALSE(rig.standard.boolValue(FirstRunPromptKeys::recordingLanguageAsked).value_or(false));

    // Once the profile reads, the question is asked of it, and the notice goes.
    rig.backend.replace("GET", "/rest/v1/profiles", [](const RecordedRequest &) { return ScriptedReply::json(200, RootViewRig::profileRow()); });
    click(u"profileReadBannerRetry"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->showLanguagePrompt(); }, 10000));
    pump();
    EXPECT_FALSE(shows(u"profileReadBanner"_s));
    // The flag comes first and the sheet follows: it is made when it first shows and then has to
    // finish opening, so it is looked up again on each try.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            prompt = object(u"recordingLanguagePrompt"_s);
            return prompt && prompt->property("opened").toBool();
        },
        10000));
}
