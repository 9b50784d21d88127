#include "ReadyTask.h"
#include "ManualClock.h"
#include "QmlHarness.h"
#include "../capture/StandInCaptureCoordinator.h"

#include "CompanionDragProbe.h"
#include "CompanionKeyPanel.h"
#include "CompanionPanelChrome.h"
#include "MeetingCompanionPanelController.h"
#include "MeetingCompanionPanelState.h"
#include "MeetingCompanionSession.h"

#include "dictation/DictationCoordinator.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QFile>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

namespace Geometry = CompanionPanelGeometry;

// The controller over displays set by hand, in-memory preferences and virtual time.
class MeetingCompanionPanelControllerTest : public ::testing::Test
{
protected:
    MeetingCompanionPanelControllerTest() { coordinator.isMeeting = true; }

    MeetingCompanionPanelController &controller(QStringList arguments = {u"tuvo-cortivane"_s})
    {
        MeetingCompanionPanelController::Setup setup;
        setup.engine = &harness.engine();
        setup.coordinator = &coordinator;
        setup.dictation = &dictation;
        setup.preferences = &preferences;
        setup.clock = &clock;
        setup.arguments = std::move(arguments);
        // Displays and button state are read from the fixture at each call, so a test can change
        // them while the controller lives. A changed display list still has to be announced
        // through displaysChanged().
        setup.displays = [this] { return displays; };
        setup.primaryButtonHeld = [this] { return buttonHeld; };
        setup.readClipboardText = [] { return test::readyText({}); };
        // The new controller is built before the assignment destroys the one before it, so in a
        // loop of cases the two exist side by side for a moment, over the same preferences and
        // clock.
        made = std::make_unique<MeetingCompanionPanelController>(std::move(setup));
        return *made;
    }
    // Virtual time in small steps, with the window system's events delivered between them.
    void run(std::chrono::milliseconds span)
    {
        // One big jump could fire a timer before the window's move events arrive. Steps of at most
        // 50 ms keep the two in order: 120 ms runs as 50, 50 and 20, and the call after the loop
        // delivers what the last step queued.
        for (auto passed = 0ms; passed < span; passed += 50ms) {
            QCoreApplication::processEvents();
            clock.advance(std::min(50ms, span - passed));
        }
        QCoreApplication::processEvents();
    }
    QRectF frame() const
    {
        QCoreApplication::processEvents();
        return QRectF(made->panel()->geometry());
    }
    // The window as a user's drag leaves it.
    void drag(QPoint to)
    {
        // The controller did not ask for this move, so it counts as the user's and leaves a settle
        // pending once the event is delivered.
        made->panel()->setPosition(to);
        QCoreApplication::processEvents();
    }

    static Geometry::Displays laptop(double visibleHeight = 875)
    {
        // The first rectangle is the whole display, the second its visible area, which starts 25
        // below the top. With the default height it ends at 25 + 875 = 900.
        return {{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, visibleHeight)}}, 0};
    }

    QmlHarness harness;
    StandInCaptureCoordinator coordinator;
    DictationCoordinator dictation;
    InMemoryPreferences preferences;
    ManualClock clock;
    Geometry::Displays displays = laptop();
    bool buttonHeld = false;
    MeetingCompanionSession session;
    // Declared last and so destroyed first, while the engine, the preferences, the clock and the
    // session it was given pointers to are still alive.
    std::unique_ptr<MeetingCompanionPanelController> made;
};

TEST_F(MeetingCompanionPanelControllerTest, FirstOpeningSitsBelowTheTopRightOfTheMainDisplay)
{
    MeetingCompanionPanelController &companion = controller();
    companion.show(&session);
    ASSERT_TRUE(companion.panel());
    // The right edge is 16 inside the display, 1440 - 16 - 360 = 1064, and the top is 128 below
    // the visible top, 25 + 128 = 153.
    EXPECT_EQ(frame(), QRectF(1064, 153, 360, 520));
    EXPECT_TRUE(companion.panel()->isVisible());
    const Qt::WindowFlags flags = companion.panel()->flags();
    for (Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_FALSE(companion.chrome()->isCollapsed());
    EXPECT_TRUE(preferences.value(MeetingCompanionPanelController::topRightKey).isNull()) << "opening saves nothing";
    EXPECT_FALSE(companion.settlePending()) << "the controller's own placing is no user move";
}

TEST_F(MeetingCompanionPanelControllerTest, TheFullHeightFollowsTheDisplay)
{
    struct Case
    {
        double visibleHeight;
        QRectF frame;
    };
    // The height is 520 where it fits, otherwise the visible height less 8 at each end, but not
    // under 300. For 400 that gives 384, and the top moves from 153 to 425 - 8 - 384 = 33. For 250
    // it would give 234, so 300 is used and the bottom runs past the visible area.
    const Case cases[] = {
        // 384 tall: pushed up to stay 8 above the visible bottom.
        {400, QRectF(1064, 33, 360, 384)},
        // 300 tall on a 250 area: the top stays 8 below the visible top.
        {250, QRectF(1064, 33, 360, 300)},
    };
    for (const Case &c : cases) {
        displays = laptop(c.visibleHeight);
        MeetingCompanionPanelController &companion = controller();
        companion.show(&session);
        EXPECT_EQ(frame(), c.frame) << c.visibleHeight;
    }
}

TEST_F(MeetingCompanionPanelControllerTest, CollapsingAndExpandingKeepTheCornerAndAreRemembered)
{
    MeetingCompanionPanelController &companion = controller();
    companion.show(&session);
    QPointer<MeetingCompanionPanelState> panelState = companion.panelState();
    ASSERT_TRUE(panelState);
    companion.collapse();
    // The right edge stays at 1424, so the narrower pill starts at 1424 - 236 = 1188 with the same
    // top.
    EXPECT_EQ(frame(), QRectF(1188, 153, 236, 44));
    EXPECT_TRUE(panelState.isNull()) << "the panel's view state goes with it";
    EXPECT_EQ(preferences.value(MeetingCompanionPanelController::collapsedKey), QVariant(true));
    companion.expand();
    EXPECT_EQ(frame(), QRectF(1064, 153, 360, 520));
    EXPECT_EQ(preferences.value(MeetingCompanionPanelController::collapsedKey), QVariant(false));
    ASSERT_TRUE(companion.panelState()) << "a fresh one";

    // A pill near the bottom grows upward until the panel's bottom is 8 above the visible bottom.
    companion.collapse();
    drag({1188, 800});
    companion.settle();
    companion.expand();
    // The pill's top at 800 leaves too little room below: the lowest allowed bottom is 900 - 8 =
    // 892, so the panel's top becomes 892 - 520 = 372. The anchor moves with it, so the next
    // collapse would start from 372 and not from 800.
    EXPECT_EQ(frame(), QRectF(1064, 372, 360, 520));
    EXPECT_EQ(companion.anchorTopRight(), QPointF(1424, 372));
}

TEST_F(MeetingCompanionPanelControllerTest, AMoveSettlesInsideTheVisibleAreaOnceTheButtonIsUp)
{
    MeetingCompanionPanelController &companion = controller();
    companion.show(&session);
    buttonHeld = true;
    drag({1300, 300});
    EXPECT_TRUE(companion.settlePending());
    run(1000ms);
    EXPECT_EQ(frame().topLeft(), QPointF(1300, 300)) << "not while the button is held";
    EXPECT_TRUE(companion.settlePending());

    // Checked at 0.35, 0.70 and 1.05 s.
    buttonHeld = false;
    // Virtual time goes to 1040 ms here, just short of the third check, and to 1060 ms with the
    // next step, just past it.
    run(40ms);
    EXPECT_EQ(frame().topLeft(), QPointF(1300, 300));
    run(20ms);
    // Left at 1300 the right edge would be 1660. It is pulled back to 1440 - 8 = 1432, which gives
    // x = 1072 and is also the corner that gets saved.
    EXPECT_EQ(frame(), QRectF(1072, 300, 360, 520));
    EXPECT_EQ(preferences.value(MeetingCompanionPanelController::topRightKey), QVariant(u"{1432, 300}"_s));
    EXPECT_FALSE(companion.settlePending());
    run(1000ms);
    EXPECT_FALSE(companion.settlePending()) << "the settling move is the controller's own";

    // The end of a drag on the content settles at once.
    drag({-100, 300});
    // No virtual time passes here, so the settle comes from the signal and not from the timer.
    QMetaObject::invokeMethod(companion.root(), "dragEnded");
    EXPECT_EQ(frame().topLeft(), QPointF(8, 300)) << frame().y();
    EXPECT_FALSE(companion.settlePending());
}

TEST_F(MeetingCompanionPanelControllerTest, ASavedCornerAndFormAreUsedWhenADisplayStillMeetsThem)
{
    struct Case
    {
        const char *what;
        QVariant topRight;
        QVariant origin;
        QVariant collapsed;
        QRectF frame;
    };
    // A saved corner is used if a display still meets it, and is then clamped: {1439, 2} becomes
    // 1432 and 33. The fallback origin is the bottom left corner, so {100, 700} puts the top at
    // 700 - 520 = 180. A value that cannot be read as two finite numbers is treated as if nothing
    // had been saved.
    const Case cases[] = {
        {"saved corner, collapsed", u"{900, 400}"_s, {}, true, QRectF(664, 400, 236, 44)},
        {"saved corner clamped", u"{1439, 2}"_s, {}, false, QRectF(1072, 33, 360, 520)},
        {"only the fallback origin", {}, u"{100, 700}"_s, {}, QRectF(100, 180, 360, 520)},
        {"a corner on a display that is gone", u"{3000, 400}"_s, {}, {}, QRectF(1064, 153, 360, 520)},
        {"a corner that is not text", QVariant(42), {}, {}, QRectF(1064, 153, 360, 520)},
        {"a corner that is not two numbers", u"{inf, 400}"_s, {}, {}, QRectF(1064, 153, 360, 520)},
    };
    for (const Case &c : cases) {
        // Each case starts from empty preferences, so a key set by one case cannot decide the
        // next.
        preferences = InMemoryPreferences();
        if (c.topRight.isValid())
            preferences.setValue(MeetingCompanionPanelController::topRightKey, c.topRight);
        if (c.origin.isValid())
            preferences.setValue(MeetingCompanionPanelController::originKey, c.origin);
        if (c.collapsed.isValid())
            preferences.setValue(MeetingCompanionPanelController::collapsedKey, c.collapsed);
        MeetingCompanionPanelController &companion = controller();
        companion.show(&session);
        EXPECT_EQ(frame(), c.frame) << c.what;
    }
}

TEST_F(MeetingCompanionPanelControllerTest, ClosingSavesTheCornerAndShowingAgainReopensThere)
{
    MeetingCompanionPanelController &companion = controller();
    companion.show(&session);
    drag({500, 300});
    companion.settle();
    companion.collapse();
    QPointer<CompanionKeyPanel> first = companion.panel();
    QMetaObject::invokeMethod(companion.root(), "closeRequested");
    EXPECT_EQ(companion.panel(), nullptr);
    // The corner is that of the dragged panel, 500 + 360 = 860. Collapsing kept it, so the pill
    // reopens at 860 - 236 = 624.
    EXPECT_EQ(preferences.value(MeetingCompanionPanelController::topRightKey), QVariant(u"{860, 300}"_s));
    // The controller lets go of the window at once but the window is deleted later. Deferred
    // deletions are sent explicitly, because processEvents() outside a running event loop may
    // leave them queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // Closing with nothing open must change nothing: the corner saved by the first close is still
    // the one used below.
    companion.close();

    companion.show(&session);
    EXPECT_EQ(frame(), QRectF(624, 300, 236, 44)) << "the saved corner, in the saved form";
    companion.show(&session);
    EXPECT_FALSE(companion.chrome()->isCollapsed()) << "showing an open pill expands it";
}

TEST_F(MeetingCompanionPanelControllerTest, TheDemonstrationWritesNoPreferencesAndMayOpenAsThePill)
{
    MeetingCompanionPanelController &companion =
        controller({u"tuvo-cortivane"_s, u"--demo-companion-panel"_s, u"--demo-companion-collapsed"_s});
    companion.show(&session);
    EXPECT_TRUE(companion.chrome()->isCollapsed());
    // Goes through the actions that would otherwise save: both changes of form, a move left for
    // longer than the 350 ms settle check, a direct settle and the close.
    companion.expand();
    companion.collapse();
    drag({300, 300});
    run(400ms);
    companion.settle();
    companion.close();
    EXPECT_FALSE(preferences.contains(MeetingCompanionPanelController::topRightKey));
    EXPECT_FALSE(preferences.contains(MeetingCompanionPanelController::collapsedKey));
}

TEST_F(MeetingCompanionPanelControllerTest, ADisplayChangeReclampsOrMovesTheWindowToTheDefaultCorner)
{
    MeetingCompanionPanelController &companion = controller();
    companion.show(&session);
    drag({200, 200});
    companion.settle();

    displays = laptop(400);
    companion.displaysChanged();
    // The new height is 384 and the lowest allowed bottom 425 - 8 = 417, so the top goes from 200
    // to 33. The right edge stays at 560.
    EXPECT_EQ(frame(), QRectF(200, 33, 360, 384)) << "kept where it overlaps, with the new height";

    displays = {{{QRectF(2000, 0, 1280, 800), QRectF(2000, 0, 1280, 800)}}, 0};
    companion.displaysChanged();
    // The default corner is worked out from the new display: 2000 + 1280 - 16 - 360 = 2904, and 0
    // + 128 for the top.
    EXPECT_EQ(frame(), QRectF(2904, 128, 360, 520)) << "on no display any more: the default corner";
    // The settled drag saved {560, 200}. Neither display change overwrites it, so the user's own
    // corner is kept for a later opening.
    EXPECT_EQ(preferences.value(MeetingCompanionPanelController::topRightKey), QVariant(u"{560, 200}"_s)) << "nothing saved";
}

TEST_F(MeetingCompanionPanelControllerTest, TheWindowTakesTheKeyboardOnlyForTheEditorsAndNeverFromADictation)
{
    MeetingCompanionPanelController &companion = controller();
    companion.show(&session);
    CompanionKeyPanel *panel = companion.panel();
    companion.setEditorFocus(true);
    EXPECT_TRUE(panel->keyboardFocusEnabled());
    EXPECT_FALSE(panel->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    companion.setEditorFocus(false);
    EXPECT_TRUE(panel->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

    companion.setEditorFocus(true);
    dictation.setPhase(DictationCoordinator::Phase::listening);
    EXPECT_TRUE(panel->keyboardFocusEnabled()) << "the watch is delivered later";
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->keyboardFocusEnabled()) << "a dictation started while the notes had focus";
    // No events are processed inside this loop, so the refusal comes from setEditorFocus() looking
    // at the phase itself. The watch alone would be too late for a request made right after a
    // dictation starts.
    for (DictationCoordinator::Phase busy : {DictationCoordinator::Phase::listening, DictationCoordinator::Phase::transcribing,
                                             DictationCoordinator::Phase::inserting}) {
        dictation.setPhase(busy);
        companion.setEditorFocus(true);
        EXPECT_FALSE(panel->keyboardFocusEnabled()) << int(busy);
    }
    dictation.setPhase(DictationCoordinator::Phase::idle);
    companion.setEditorFocus(true);
    EXPECT_TRUE(panel->keyboardFocusEnabled());
    // Nobody gives the focus back first: collapsing has to switch the keyboard off by itself.
    companion.collapse();
    EXPECT_FALSE(panel->keyboardFocusEnabled()) << "the pill has nothing to type into";
}

TEST_F(MeetingCompanionPanelControllerTest, TheProbeReportsFramesAndHitsOverTheDisplaySeam)
{
    QTemporaryDir data;
    // Set before the controller is built, so the probe's report goes into the temporary directory
    // and not into the user's own data.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString report = data.filePath(u"Quorvel/snapshots/companion-drag.txt"_s);
    QFile::remove(report);
    MeetingCompanionPanelController &companion =
        controller({u"tuvo-cortivane"_s, u"--demo-companion-panel"_s, u"--probe-companion-drag"_s});
    companion.show(&session);
    // The report is written only when the whole sequence is done, so it is missing at 1.4 s and
    // has to be there at 5.1 s of virtual time.
    run(1400ms);
    EXPECT_FALSE(QFile::exists(report));
    run(3700ms);
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no report";
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    qunsetenv("XDG_DATA_HOME");

    const QString handle = u"quorvel::PanelDragHandle  [DRAG HANDLE]"_s;
    // Hit points are measured from the window's top left corner, frames from the display's. The
    // last two frames show the settle: the right edge goes from 1740 to 1432 and the top from -465
    // to 33. The list is compared whole, so even a newline at the end of the report would add an
    // empty entry and fail.
    const QStringList expected = {
        QSysInfo::prettyProductName(),
        u"expanded: frame {{1064, 153}, {360, 520}} topRight (1424,153) fullyOnScreen=true"_s,
        u"  header dot @(20,25 from top) → "_s + handle,
        u"  header title @(60,25 from top) → "_s + handle,
        u"  left margin @(6,260 from top) → "_s + handle,
        u"  bottom margin @(180,515 from top) → "_s + handle,
        u"  notes editor @(180,150 from top) → QQuickTextArea"_s,
        u"  close button @(336,25 from top) → QQuickAbstractButton"_s,
        u"collapsed: frame {{1188, 153}, {236, 44}} topRight (1424,153) fullyOnScreen=true"_s,
        u"  pill label @(40,22 from top) → "_s + handle,
        // Nothing records in the demonstration: the disabled stop button lets the press through.
        u"  pill stop @(186,22 from top) → "_s + handle,
        u"  pill edge @(118,4 from top) → "_s + handle,
        u"re-expanded: frame {{1064, 153}, {360, 520}} topRight (1424,153) fullyOnScreen=true"_s,
        u"dragged off edge: frame {{1380, -465}, {360, 520}} topRight (1740,-465) fullyOnScreen=false"_s,
        u"settled: frame {{1072, 33}, {360, 520}} topRight (1432,33) fullyOnScreen=true"_s,
    };
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(preferences.contains(MeetingCompanionPanelController::topRightKey)) << "the demonstration saves nothing";
}

TEST_F(MeetingCompanionPanelControllerTest, TheProbeNeedsTheDemonstration)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    MeetingCompanionPanelController &companion = controller({u"tuvo-cortivane"_s, u"--probe-companion-drag"_s});
    companion.show(&session);
    // Longer than the 5.1 s within which the other test finds its report, so a probe that had
    // started would have written one by now.
    run(6000ms);
    qunsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(QFile::exists(data.filePath(u"Quorvel/snapshots/companion-drag.txt"_s)));
}

// A click on one of the companion's own controls, as the pointer gives it to the window.
void clickControl(MeetingCompanionPanelController &companion, const QString &name)
{
    // Pending events go first, so that the control's position is up to date when its centre is
    // taken.
    QCoreApplication::processEvents();
    auto *control = companion.root()->findChild<QQuickItem *>(name);
    ASSERT_TRUE(control && control->isVisible()) << qPrintable(name);
    const QPoint centre = control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint();
    // The click enters through the window and has to find the control by position, so the
    // control's own handler is on the stack while the content is swapped or closed. Calling the
    // controller directly would not cover that.
    QTest::mouseClick(companion.panel(), Qt::LeftButton, {}, centre);
}

// A meeting stopped at each moment of the companion's showing and hiding: its window goes, and the window's content
// goes before it, while the window is whole (torn down after it, the content's items outlived their scene). The
// controls' own clicks swap or close the content from inside their handlers; the asan preset runs it too.
TEST_F(MeetingCompanionPanelControllerTest, AMeetingStoppedAtAnyMomentTearsTheContentDownBeforeItsWindow)
{
    // Stopped as a meeting stops, from the close control's own click, or by dropping the controller with it open.
    enum class How { stop, closeClick, dropController };
    const struct
    {
        const char *moment;
        // Brings the opened companion to the moment under test; how then says which way it ends.
        std::function<void(MeetingCompanionPanelController &)> reach;
        How how;
    } moments[] = {
        {"just opened", [](MeetingCompanionPanelController &) {}, How::stop},
        {"drawn", [this](MeetingCompanionPanelController &) { run(200ms); }, How::stop},
        {"collapsed to the pill", [](MeetingCompanionPanelController &companion) { companion.collapse(); },
         How::stop},
        {"expanded again", [](MeetingCompanionPanelController &companion) {
             companion.collapse();
             companion.expand();
         }, How::stop},
        {"with its menu open", [this](MeetingCompanionPanelController &companion) {
             // A Qt Quick Controls menu is a QObject but not an item, so a search for QQuickItem
             // would not find it.
             QObject *menu = companion.root()->findChild<QObject *>(u"companionMoreMenu"_s);
             ASSERT_TRUE(menu);
             QMetaObject::invokeMethod(menu, "open");
             run(100ms);
         }, How::stop},
        {"collapsed by its own control", [this](MeetingCompanionPanelController &companion) {
             clickControl(companion, u"companionCollapse"_s);
             ASSERT_TRUE(companion.chrome()->isCollapsed());
             run(100ms);
         }, How::stop},
        // The panel the click came from outlives its own handler (its Loader deletes it later) and still waits for
        // its deletion as the meeting stops.
        {"collapsed by its own control, stopped before the next turn", [](MeetingCompanionPanelController &companion) {
             QCoreApplication::processEvents();
             const QPointer<QQuickItem> form = companion.root()->findChild<QQuickItem *>(u"meetingCompanionPanel"_s);
             ASSERT_TRUE(form);
             // Looked at as the pill replaces it, inside the control's click.
             bool formThereThen = false;
             QObject::connect(companion.chrome(), &CompanionPanelChrome::isCollapsedChanged,
                              [&form, &formThereThen] { formThereThen = !form.isNull(); });
             // No events are run after this click, so the replaced panel is still queued for
             // deletion when the loop below closes the companion.
             clickControl(companion, u"companionCollapse"_s);
             EXPECT_TRUE(formThereThen) << "the panel was deleted inside its own click";
         }, How::stop},
        {"expanded again by the pill's own control", [this](MeetingCompanionPanelController &companion) {
             clickControl(companion, u"companionCollapse"_s);
             run(100ms);
             clickControl(companion, u"pillExpand"_s);
             ASSERT_FALSE(companion.chrome()->isCollapsed());
             run(100ms);
         }, How::stop},
        {"shown again while the window it closed waits to go", [this](MeetingCompanionPanelController &companion) {
             // The first window is still waiting for its deletion when the second opens, so two
             // windows exist for a while and the new one must not be taken down with the old.
             companion.close();
             companion.show(&session);
             ASSERT_TRUE(companion.panel() && companion.root());
         }, How::stop},
        {"from its close control", [this](MeetingCompanionPanelController &) { run(100ms); }, How::closeClick},
        {"open as the app ends", [this](MeetingCompanionPanelController &) { run(100ms); }, How::dropController},
    };
    for (const auto &moment : moments) {
        SCOPED_TRACE(moment.moment);
        // Each moment opens the full panel, whatever form the one before left remembered.
        preferences.remove(MeetingCompanionPanelController::collapsedKey);
        MeetingCompanionPanelController &companion = controller();
        companion.show(&session);
        ASSERT_TRUE(companion.panel() && companion.root());
        moment.reach(companion);
        // Taken after the moment is reached, because reaching it may have replaced the window. The
        // root below is read late for the same reason.
        QPointer<CompanionKeyPanel> window = companion.panel();
        bool contentGone = false;
        bool windowWholeThen = false;
        // Qt clears a QPointer before the object emits destroyed() or deletes its children.
        // Content that went down as a child of its dying window would therefore find the pointer
        // null and record false. The flags are locals captured by reference, so the content has to
        // be gone before this round of the loop ends.
        QObject::connect(companion.root(), &QObject::destroyed, [&] {
            contentGone = true;
            windowWholeThen = !window.isNull();
        });
        if (moment.how == How::closeClick) {
            clickControl(companion, u"companionClose"_s);
            EXPECT_FALSE(companion.panel()) << "the close control's click closed it";
            // The controller goes while the window it closed may still be queued for deletion, so
            // that deletion must not depend on the controller.
            made.reset();
        } else if (moment.how == How::stop) {
            companion.close();
            made.reset();
        } else {
            // Nothing closes the window beforehand, so the controller's destructor has to take the
            // content and the window down in the right order by itself.
            made.reset();
        }
        // A null receiver sends the deferred deletions of all objects, so the window is really
        // gone before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(contentGone);
        EXPECT_TRUE(windowWholeThen) << "the content outlived its window";
    }
}

} // namespace
} // namespace quorvel::test
