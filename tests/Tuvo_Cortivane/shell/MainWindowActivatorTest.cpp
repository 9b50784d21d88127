/*
 * Drives a main-window activator with real Qt Quick windows, a clock moved by hand and a screen
 * area chosen by the test, then checks which window it picks, where it puts it, what it logs and
 * what picture it writes. The fixture hands the activator callbacks that read the fixture's
 * present windows and screen area, so a test may add a window or take the screen away after the
 * activator exists. Presentation is a coroutine: a test starts it, moves the clock through any
 * waits, then runs the task to its end. The reminder tests put a notification delegate in front of
 * the same activator and follow a click through to the focused window.
 */
#include "MainWindowActivator.h"
#include "dictation/DictationHistoryView.h"
#include "AppAppearance.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "QmlHarness.h"
#include "TaskRunner.h"
#include "preferences/InMemoryPreferences.h"
#include "support/NotificationCenter.h"
#include "notifications/MacNotificationDelegate.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {
namespace {

struct ActivatorLaunchCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold nothing but
    // letters, digits or underscores.
    const char *name;
    QStringList arguments;
    bool requests;
};

class LaunchRequestTable : public ::testing::TestWithParam<ActivatorLaunchCase>
{
};

TEST_P(LaunchRequestTable, RouteSwitchesBringTheMainWindowUp)
{
    EXPECT_EQ(MainWindowActivator::launchRequestsMainWindow(GetParam().arguments), GetParam().requests);
}

// The near misses fix how each switch is matched. Anything beginning with "--open-" counts, even
// an unknown ending, while "--new-project" and "--edit-first-project" must match whole:
// "--new-projects" and "--edit-first-project=1" do not count. The first argument is tested like
// the rest, so a program path of "--open-here" is a request.
INSTANTIATE_TEST_SUITE_P(
    Arguments, LaunchRequestTable,
    ::testing::Values(ActivatorLaunchCase{"none", {u"/usr/bin/tuvo-cortivane"_s}, false},
                      ActivatorLaunchCase{"openEntry", {u"app"_s, u"--open-entry"_s, u"8E1D7A0B-5C3E-4F7A-9B1D-2E6F8A9C0D1E"_s}, true},
                      ActivatorLaunchCase{"openAnything", {u"app"_s, u"--open-whatever-comes"_s}, true},
                      ActivatorLaunchCase{"openDictionary", {u"app"_s, u"--open-dictionary"_s}, true},
                      ActivatorLaunchCase{"newProject", {u"app"_s, u"--new-project"_s}, true},
                      ActivatorLaunchCase{"newProjectLonger", {u"app"_s, u"--new-projects"_s}, false},
                      ActivatorLaunchCase{"editFirstProject", {u"app"_s, u"--edit-first-project"_s}, true},
                      ActivatorLaunchCase{"editFirstProjectLonger", {u"app"_s, u"--edit-first-project=1"_s}, false},
                      ActivatorLaunchCase{"programPathCounts", {u"--open-here"_s}, true},
                      ActivatorLaunchCase{"singleDash", {u"app"_s, u"-open-actions"_s}, false},
                      ActivatorLaunchCase{"snapshotAlone", {u"app"_s, u"--snapshot"_s, u"x"_s}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MainWindowFrameTest, CentredOnTheFreeAreaAtMostFourteenFortyByNineSixty)
{
    // The size is the free area less 40 on each side, capped at 1440 by 960, and the rest is split
    // evenly. For 1920 by 1080 the room is 1840 by 1000, so both caps apply and the origin is
    // (1920 - 1440) / 2 = 240 and (1080 - 960) / 2 = 60. For 1280 by 800 neither cap applies,
    // which leaves 1200 by 720 at 40, 40.
    EXPECT_EQ(MainWindowActivator::presentedFrame(QRect(0, 0, 1920, 1080)), QRect(240, 60, 1440, 960));
    EXPECT_EQ(MainWindowActivator::presentedFrame(QRect(0, 0, 1280, 800)), QRect(40, 40, 1200, 720));
    // A panel at the top and a second screen to the left: the free area's own middle.
    EXPECT_EQ(MainWindowActivator::presentedFrame(QRect(-1366, 32, 1366, 736)), QRect(-1366 + 40, 32 + 40, 1286, 656));
    EXPECT_EQ(MainWindowActivator::frameText(QRect(240, 60, 1440, 960)), u"{{240, 60}, {1440, 960}}"_s);
}

// The activator's own lines (the offscreen platform adds warnings of its own, such as one about raise()).
QStringList activatorLines(const test::LogCapture &log)
{
    // Picking by the tag lets the tests compare whole lists, so an extra or repeated line from the
    // activator fails them as well.
    return log.lines().filter(u"[MainWindowActivator]"_s);
}

class MainWindowActivatorTest : public ::testing::Test
{
protected:
    // The fixture owns the window; the returned pointer is good until the fixture goes. The window
    // is not shown here, so a test that finds it visible knows that something else showed it.
    QQuickWindow *addWindow(const QString &objectName, Qt::WindowType type = Qt::Window)
    {
        auto window = std::make_unique<QQuickWindow>();
        window->setObjectName(objectName);
        window->setFlags(type);
        window->resize(400, 300);
        QQuickWindow *raw = window.get();
        windows.push_back(std::move(window));
        return raw;
    }

    // Built afresh on each call, so a window added while a presentation is waiting is found when
    // the activator looks again.
    QList<QWindow *> windowList() const
    {
        QList<QWindow *> list;
        for (const auto &window : windows)
            list.append(window.get());
        return list;
    }

    // Whether the application counts as active depends on the platform the tests run on, so the
    // expected log line takes the state from Qt instead of fixing it to one value.
    static QString activeText()
    {
        return QGuiApplication::applicationState() == Qt::ApplicationActive ? u"true"_s : u"false"_s;
    }

    test::ManualClock clock;
    NotificationCenter notifications;
    // An empty value stands for having no screen to place the window on.
    std::optional<QRect> screenArea = QRect(0, 0, 1920, 1080);
    std::vector<std::unique_ptr<QQuickWindow>> windows;
    // Declared last because it is built from the members above: they exist before it and outlive
    // it. Its callbacks capture the fixture itself, so later changes to the windows or the screen
    // area reach it.
    MainWindowActivator activator{{clock, notifications, [this] { return windowList(); }, [this] { return screenArea; }}};
};

// Windows are added in the order that would mislead a simple search: the tool window comes first
// and has "main" in its name, and the properly named window comes last, after an unnamed one has
// already been chosen. The name need not be exact, since "tuvo-mainWindow" is accepted.
TEST_F(MainWindowActivatorTest, TheMainWindowIsTheFirstNamedMainThatCanBecomeMainElseTheFirstThatCan)
{
    EXPECT_EQ(activator.mainWindow(), nullptr);
    QQuickWindow *panel = addWindow(u"mainPanel"_s, Qt::Tool);
    QQuickWindow *unnamed = addWindow(QString());
    EXPECT_EQ(activator.mainWindow(), unnamed); // the panel never counts
    QQuickWindow *main = addWindow(u"tuvo-mainWindow"_s);
    EXPECT_EQ(activator.mainWindow(), main);
    Q_UNUSED(panel);
}

TEST_F(MainWindowActivatorTest, PresentingAfterLaunchFindsTheWindowAndLogsItsFrame)
{
    QQuickWindow *main = addWindow(u"mainWindow"_s);
    test::LogCapture log;
    // The clock is never moved in this test, so the task can finish only if a window that is
    // already there is presented without waiting on that clock.
    QCoro::Task<> presenting = activator.presentAfterLaunch({u"app"_s, u"--open-actions"_s});
    test::runTask(std::move(presenting));

    EXPECT_EQ(main->geometry(), QRect(240, 60, 1440, 960));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(activatorLines(log), QStringList{u"🪟 [MainWindowActivator] presented window=mainWindow visible=true "
                                       "frame={{240, 60}, {1440, 960}} active="_s + activeText()});
}

TEST_F(MainWindowActivatorTest, WithoutAWindowItWaitsTwoSecondsOpensOneAndPresentsItHalfASecondLater)
{
    int opened = 0;
    activator.setOpenMainWindow([&] {
        ++opened;
        addWindow(u"mainWindow"_s);
    });
    test::LogCapture log;
    const QDateTime start = clock.now();
    // A QCoro task runs at once up to its first suspension, so the two-second wait is already
    // under way before the clock is first moved.
    QCoro::Task<> presenting = activator.presentAfterLaunch({u"app"_s, u"--open-media"_s});

    // Each wait is checked one millisecond before its end and again at its end: 1999 + 1 reaches
    // the opening at 2000, and 499 + 1 reaches the presentation at 2500.
    clock.advance(1999ms);
    EXPECT_EQ(opened, 0);
    clock.advance(1ms);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(activatorLines(log), QStringList{u"🪟 [MainWindowActivator] no window after launch — opening one"_s});
    clock.advance(499ms);
    EXPECT_EQ(activatorLines(log).size(), 1);
    clock.advance(1ms);
    test::runTask(std::move(presenting));
    EXPECT_EQ(start.msecsTo(clock.now()), 2500);
    ASSERT_EQ(activatorLines(log).size(), 2);
    EXPECT_EQ(activatorLines(log)[1], u"🪟 [MainWindowActivator] presented window=mainWindow visible=true "
                              "frame={{240, 60}, {1440, 960}} active="_s + activeText());
}

TEST_F(MainWindowActivatorTest, AWindowThatNeverComesIsOneFailureLineAndNoScreenKeepsTheFrame)
{
    test::LogCapture log;
    QCoro::Task<> presenting = activator.presentAfterLaunch({u"app"_s, u"--open-actions"_s});
    clock.advance(2500ms); // no opener set: it still waits the half second
    test::runTask(std::move(presenting));
    EXPECT_EQ(activatorLines(log), (QStringList{u"🪟 [MainWindowActivator] no window after launch — opening one"_s,
                                        u"🪟 [MainWindowActivator] FAILED — still no main window"_s}));

    // With no area to centre on, presenting must leave the position and size alone yet still show
    // the window.
    screenArea.reset();
    QQuickWindow *main = addWindow(u"mainWindow"_s);
    main->setGeometry(10, 20, 400, 300);
    activator.present(main);
    EXPECT_EQ(main->geometry(), QRect(10, 20, 400, 300));
    EXPECT_TRUE(main->isVisible());
}

TEST_F(MainWindowActivatorTest, ASnapshotWithNoDelayIsWrittenRightAfterThePresentation)
{
    QQuickWindow *main = addWindow(u"mainWindow"_s);
    auto *content = new QQuickItem(main->contentItem());
    Q_UNUSED(content);
    main->setColor(QColor(u"#e51195"_s));
    // The margins of 40 turn this area into a 720 by 520 window, the size the picture is checked
    // against below.
    screenArea = QRect(0, 0, 800, 600);
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + u"/Quorvel/snapshots/launch-actions.png"_s;
    // A picture left by an earlier run would satisfy the wait for the file before this run had
    // written anything.
    QFile::remove(path);
    test::LogCapture log;

    QCoro::Task<> presenting = activator.presentAfterLaunch(
        {u"app"_s, u"--open-actions"_s, u"--snapshot"_s, u"launch-actions"_s, u"--snapshot-delay"_s, u"0"_s});
    test::runTask(std::move(presenting));
    // Even a delay of zero is measured on the manual clock, so the clock is given a turn without
    // moving the time.
    clock.advance(0ms);
    // The picture waits for the window's content to take its new size (a few event-loop turns).
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(path); }, 5000)) << log.lines().join(u'\n').toStdString();
    const QImage picture(path);
    // The picture is in device pixels, so the window's size is scaled by its pixel ratio. The log
    // line is likewise expected to give the picture's own size.
    EXPECT_EQ(picture.size(), QSize(720, 520) * main->devicePixelRatio());
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(u"#e51195"_s));
    EXPECT_TRUE(log.lines().contains(u"📸 [WindowSnapshot] wrote %1x%2 → "_s.arg(picture.width()).arg(picture.height()) + path))
        << log.lines().join(u'\n').toStdString();
}

TEST_F(MainWindowActivatorTest, ASnapshotShowsTheContentLaidOutForThePresentedSize)
{
    test::QmlHarness harness;
    QQuickWindow *window = harness.loadInline(R"(
import QtQuick
Window {
    objectName: "mainWindow"; width: 400; height: 300; color: "white"
    Rectangle { anchors.right: parent.right; anchors.top: parent.top; width: 40; height: 40; color: "#e51195" }
}
)");
    // The first QML of a process may load asynchronously.
    if (!window && test::waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_TRUE(window);
    screenArea = QRect(0, 0, 800, 600);
    // A second activator is needed because the fixture's own one sees just the windows made by
    // addWindow, not the one loaded from QML.
    MainWindowActivator onHarness({clock, notifications, [window] { return QList<QWindow *>{window}; }, [this] { return screenArea; }});
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + u"/Quorvel/snapshots/laid-out.png"_s;
    QFile::remove(path);

    QCoro::Task<> presenting = onHarness.presentAfterLaunch(
        {u"app"_s, u"--open-media"_s, u"--snapshot"_s, u"laid-out"_s, u"--snapshot-delay"_s, u"0"_s});
    test::runTask(std::move(presenting));
    clock.advance(0ms);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(path); }, 5000));

    const QImage picture(path);
    const qreal ratio = window->devicePixelRatio();
    ASSERT_EQ(picture.size(), QSize(720, 520) * ratio);
    // The corner square follows the new right edge, not the 400-pixel one the window was loaded with.
    EXPECT_EQ(picture.pixelColor(int(700 * ratio), int(10 * ratio)), QColor(u"#e51195"_s));
    // The 40-pixel square spans 680 to 720 in the presented window, so 700 falls inside it. At
    // load it spanned 360 to 400, so 380 would still show its colour if the picture had been taken
    // before the new layout.
    EXPECT_EQ(picture.pixelColor(int(380 * ratio), int(10 * ratio)), QColor(Qt::white));
}

TEST_F(MainWindowActivatorTest, OpeningTheDictionaryMarksTheTabAndPostsOnALaterTurn)
{
    addWindow(u"mainWindow"_s);
    QObject context;
    int posted = 0;
    notifications.addObserver(u"Quorvel.OpenDictionary"_s, &context, [&](const Notification &) { ++posted; });

    // The flag is static and outlives a single test, so it is cleared before the call to prove
    // that the call sets it, and cleared again at the end.
    DictationHistoryView::pendingOpenDictionary = false;
    activator.openDictionary();
    EXPECT_TRUE(DictationHistoryView::pendingOpenDictionary);
    // Nothing may be posted inside the call itself: the flag is already set by the time observers
    // hear of the request, when the event loop next turns.
    EXPECT_EQ(posted, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(DictationHistoryView::pendingOpenDictionary) << "only the page that shows next takes it";
    DictationHistoryView::pendingOpenDictionary = false;
}

// A closed main window is hidden, not gone: a click on a reminder must bring it back, not only raise it.
struct HiddenWindowCase
{
    const char *name;
    bool minimised;
};

// The fixture is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ReminderReopensTheWindow : public MainWindowActivatorTest, public ::testing::WithParamInterface<HiddenWindowCase>
{
};

TEST_P(ReminderReopensTheWindow, AReminderClickShowsRaisesAndReachesTheWindow)
{
    QQuickWindow *main = addWindow(u"mainWindow"_s);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    if (GetParam().minimised)
        main->showMinimized();
    else
        main->close();
    // The window system may apply the change later, so the click waits until the window is really
    // hidden or minimised; otherwise the test could pass on a window that never left the screen.
    ASSERT_TRUE(test::waitUntil([&] { return !main->isVisible() || main->windowStates().testFlag(Qt::WindowMinimized); }));

    QStringList requests;
    // The window callbacks go to the real activator, and only the request to open an entry is
    // replaced by a recorder. That lambda is a coroutine which reads its captures through the
    // lambda object, so the delegate must live until the task has ended.
    MacNotificationDelegate delegate({
        .hasMainWindow = [this] { return activator.mainWindow() != nullptr; },
        .openMainWindow = [this] { activator.openMainWindow(); },
        .activate = [this] { activator.activate(); },
        .postOpenEntryRequest = [&](QUuid entry, std::optional<QUuid>) -> QCoro::Task<> {
            requests << entry.toString(QUuid::WithoutBraces);
            co_return;
        },
    });
    const QUuid entry = QUuid::fromString(u"0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d"_s);
    // The first identifier is random and the last is the entry's, so the recorded request shows
    // that the entry's was the one passed on.
    test::runTask(delegate.handleReminderAction(u"default"_s, QUuid::createUuid(), u"Send the deck"_s, entry));

    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->windowStates().testFlag(Qt::WindowMinimized));
    // Focus arrives through the event loop, so it is waited for, unlike visibility, which must
    // hold as soon as the task ends.
    EXPECT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == main; }, 5000)) << "the window is active";
    EXPECT_EQ(requests, QStringList{u"0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d"_s});
}

INSTANTIATE_TEST_SUITE_P(States, ReminderReopensTheWindow,
                         ::testing::Values(HiddenWindowCase{"closed", false}, HiddenWindowCase{"minimised", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainWindowActivatorTest, OpeningTheDictionaryShowsAClosedMainWindow)
{
    QQuickWindow *main = addWindow(u"mainWindow"_s);
    main->show();
    main->close();
    // No events are processed before the check, so the window must be shown within the call,
    // although the notification itself comes on a later turn.
    activator.openDictionary();
    EXPECT_TRUE(main->isVisible());
}

TEST_F(MainWindowActivatorTest, TheLaunchHookAppliesTheAppearanceAndPresentsOnlyForRouteSwitches)
{
    InMemoryPreferences preferences;
    preferences.setString(u"appearancePreference"_s, u"dark"_s);
    AppAppearance appearance(nullptr);
    QQuickWindow *main = addWindow(u"mainWindow"_s);

    activator.launchHook({u"app"_s}, preferences, appearance, [] {});
    EXPECT_EQ(appearance.forced(), ColorAppearance::dark);
    // Events are run before checking that the window is still hidden, so a presentation merely
    // queued by the hook would be caught too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(main->isVisible());

    // The switch alone decides: "--appearance light" wins over the stored dark.
    activator.launchHook({u"app"_s, u"--appearance"_s, u"light"_s, u"--open-actions"_s}, preferences, appearance, [] {});
    EXPECT_EQ(appearance.forced(), ColorAppearance::light);
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->isVisible());
}

} // namespace
} // namespace quorvel
