#include "../settings/InlineWindow.h"
#include "EventWait.h"
#include "IdleFrames.h"
#include "QmlHarness.h"
#include "StandInCaptureCoordinator.h"
#include "WindowReadability.h"

#include "RecordingPanelController.h"
#include "RecordingPanelState.h"

#include "appearance/AppAppearance.h"

#include <QtCore/QPointer>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using namespace Qt::StringLiterals;
using Phase = test::StandInCaptureCoordinator::Phase;

namespace {

class RecordingPanelTest : public ::testing::Test
{
protected:
    // Null means the controller made no window. A window that is not exposed in time is still
    // returned but not adopted, so item() would not look in it.
    QQuickWindow *showPanel()
    {
        controller.show();
        QQuickWindow *panel = controller.panel();
        if (panel && QTest::qWaitForWindowExposed(panel))
            harness.adopt(panel);
        return panel;
    }

    QQuickItem *item(const char *name) const { return harness.findItem(QString::fromLatin1(name)); }
    QString text(const char *name) const
    {
        QQuickItem *found = item(name);
        // A missing item gives a text holding its name, so a failed comparison says which item was
        // absent instead of showing an empty string.
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
    }
    bool shown(const char *name) const
    {
        QQuickItem *found = item(name);
        // isVisible() is the effective visibility: an item inside a hidden parent counts as not
        // shown.
        return found && found->isVisible();
    }

    // Sets all four fields before the one publish(), so listeners never see a new level with an
    // old duration. The error message is left as it was.
    void record(bool meeting, double seconds, float level)
    {
        coordinator.phase = Phase::recording;
        coordinator.isMeeting = meeting;
        coordinator.recordingDuration = seconds;
        coordinator.audioLevel = level;
        coordinator.publish();
    }

    test::StandInCaptureCoordinator coordinator;
    test::QmlHarness harness;
    // Declared last because it takes the coordinator and the engine; members are destroyed in
    // reverse order, so it goes before both.
    RecordingPanelController controller{&coordinator, harness.engine()};
};

// Whether the item's whole box lies inside the window.
bool insideWindow(QQuickItem *item)
{
    // Scene coordinates start at the window's top left corner, so the mapped box can be compared
    // with a rectangle from 0,0. A box that touches the edge still counts as inside.
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRectF(0, 0, item->window()->width(), item->window()->height()).contains(box);
}

} // namespace

TEST_F(RecordingPanelTest, ShowBuildsATopmostToolPanelAndHideDropsIt)
{
    EXPECT_FALSE(controller.hasPanel());
    // Published before any panel exists, so the window has to pick up the current state when it is
    // built, not wait for the next signal.
    record(false, 5, 0.2f);
    QPointer<QQuickWindow> first = showPanel();
    ASSERT_TRUE(first);
    EXPECT_TRUE(controller.hasPanel());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->size(), QSize(360, 180));
    EXPECT_TRUE(first->flags().testFlag(Qt::Tool));
    EXPECT_TRUE(first->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(first->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

    controller.show();
    EXPECT_EQ(controller.panel(), first.data()) << "a second show brings the same panel forward";

    controller.hide();
    EXPECT_FALSE(controller.hasPanel());
    EXPECT_FALSE(first->isVisible());
    // Handles the pending deletion at once; without it the QPointer could still point to the
    // hidden window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the hidden panel is dropped";
    // Hiding again with no panel must do nothing.
    controller.hide();

    QQuickWindow *second = showPanel();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    // Nothing was published since the first panel, so the new window took the 5 seconds from the
    // coordinator itself.
    EXPECT_EQ(text("recordingPanelDuration"), QStringLiteral("0:05"));
}

TEST_F(RecordingPanelTest, EachPhaseShowsItsRowAndButtons)
{
    QQuickWindow *panel = showPanel();
    ASSERT_NE(panel, nullptr);
    auto *state = panel->property("panelState").value<RecordingPanelState *>();
    ASSERT_NE(state, nullptr);
    struct Case
    {
        const char *name;
        Phase phase;
        bool meeting;
        float level;
        const char *symbol;
        const char *tone;
        const char *title;
        bool elapsed;
        const char *stop;
        const char *stopSymbol;
        bool stopEnabled;
        // Stop toggles only while recording. In the failed row the same button reads Dismiss and
        // cancels, so that row expects 0 toggles and 2 cancels: one from Dismiss, one from Cancel.
        int toggles; // after a click on Stop
        int cancels; // after a click on Stop, then one on Cancel
        // While recording, the scale is 0.7 at level 0 and 1.6 at level 1. The other phases stay
        // at 0.7 although their rows publish a level of 0.5.
        double dotScale;
        // At time 0 the first bar stands at the middle of the wave, where the sine is 0. Level 1
        // gives 4 + 40 × 0.5 = 24, level 0 gives the minimum of 4, and a panel that is not
        // recording rests at 3.
        double firstBar;
        double barOpacity;
    };
    const Case cases[] = {
        {"idle", Phase::idle, false, 0.5f, "mic", "secondary", "Ready", false, "Stop", "stop.fill", false, 0, 1, 0.7, 3, 0.35},
        {"voice note", Phase::recording, false, 1.0f, "mic.fill", "brand", "Recording quick note", true, "Stop", "stop.fill", true, 1, 1, 1.6, 24, 0.9},
        {"silent meeting", Phase::recording, true, 0.0f, "mic.fill", "brand", "Recording meeting — mic + system audio", true, "Stop", "stop.fill", true, 1, 1, 0.7, 4, 0.55},
        {"saving a note", Phase::uploading, false, 0.5f, "arrow.up.circle", "secondary", "Saving quick note…", true, "Saving…", "stop.fill", false, 0, 1, 0.7, 3, 0.35},
        {"saving a meeting", Phase::uploading, true, 0.5f, "arrow.up.circle", "secondary", "Saving meeting…", true, "Saving…", "stop.fill", false, 0, 1, 0.7, 3, 0.35},
        {"failed", Phase::error, false, 0.5f, "exclamationmark.triangle.fill", "orange", "No microphone.", false, "Dismiss", "xmark.circle", true, 0, 2, 0.7, 3, 0.35},
    };
    for (const Case &c : cases) {
        coordinator.phase = c.phase;
        coordinator.isMeeting = c.meeting;
        coordinator.audioLevel = c.level;
        // The wave moves with the duration, so a fixed 0 makes the first bar's height predictable.
        coordinator.recordingDuration = 0;
        // Set in every row, so the titles also show that the message appears in the error phase
        // alone.
        coordinator.errorMessage = QStringLiteral("No microphone.");
        // The rows share one coordinator, so the counts start again from zero for each.
        coordinator.toggles = coordinator.cancels = 0;
        coordinator.publish();
        EXPECT_EQ(item("recordingPanelSymbol")->property("name").toString(), QLatin1String(c.symbol)) << c.name;
        EXPECT_EQ(state->symbolTone(), QLatin1String(c.tone)) << c.name;
        EXPECT_EQ(text("recordingPanelStatus"), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(shown("recordingPanelDuration"), c.elapsed) << c.name;
        EXPECT_EQ(text("recordingPanelStop"), QString::fromUtf8(c.stop)) << c.name;
        EXPECT_EQ(state->stopSymbol(), QLatin1String(c.stopSymbol)) << c.name;
        EXPECT_EQ(item("recordingPanelStop")->isEnabled(), c.stopEnabled) << c.name;
        EXPECT_TRUE(item("recordingPanelCancel")->isEnabled()) << c.name;
        EXPECT_NEAR(item("recordingPanelLevelDot")->property("levelScale").toDouble(), c.dotScale, 1e-6) << c.name;
        const QList<double> bars = state->barHeights();
        ASSERT_EQ(bars.size(), 32) << c.name;
        EXPECT_NEAR(bars.first(), c.firstBar, 1e-6) << c.name;
        EXPECT_NEAR(state->barOpacity(), c.barOpacity, 1e-6) << c.name;
        // The bars and the dot ease towards their targets; the picture shows where they settle.
        QQuickItem *lastBar = nullptr;
        for (QQuickItem *child : item("recordingPanelBarRow")->childItems())
            if (child->objectName() == QLatin1String("recordingPanelBar31"))
                lastBar = child;
        ASSERT_NE(lastBar, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(lastBar->height() - bars.last()) < 0.01; }, 5000)) << c.name;
        // Spaces become hyphens, so "voice note" is saved as recording-panel-voice-note.
        harness.saveGrab(QStringLiteral("recording-panel-%1").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));

        // The clicks go through the window rather than to a handler, so a disabled Stop really has
        // to ignore its click. The order matters for the counts in the table.
        for (const char *name : {"recordingPanelStop", "recordingPanelCancel"}) {
            QQuickItem *button = item(name);
            QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier,
                              button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        }
        EXPECT_EQ(coordinator.toggles, c.toggles) << c.name << ": Stop never starts a recording";
        EXPECT_EQ(coordinator.cancels, c.cancels) << c.name;
    }
}

TEST_F(RecordingPanelTest, LevelDrivesTheWaveAndTheDot)
{
    record(false, 0, 1.0f);
    QQuickWindow *panel = showPanel();
    ASSERT_NE(panel, nullptr);
    // The window exposes its state object as a property; value() gives null if the property is
    // absent or of another type.
    auto *state = panel->property("panelState").value<RecordingPanelState *>();
    // At full level the halo reaches 1.15 × 1.6 and the tallest bars 44.
    EXPECT_NEAR(state->dotScale() * 1.15, 1.84, 1e-6);
    double tallest = 0;
    // Samples the wave at 20 times from 0 to 1.9 seconds, since a single moment need not have a
    // bar at its peak.
    for (int t = 0; t < 20; ++t) {
        record(false, t * 0.1, 1.0f);
        for (double h : state->barHeights()) {
            EXPECT_GE(h, 4.0);
            EXPECT_LE(h, 44.0);
            tallest = std::max(tallest, h);
        }
    }
    // At full level a bar is 4 + 40 × (0.5 + 0.5 × sine), so passing 43.5 takes a sine above
    // 0.975.
    EXPECT_GT(tallest, 43.5);
    // Neighbouring bars are a phase step apart, and time moves the wave.
    record(false, 0, 0.5f);
    // These are the target heights from the state, not the drawn ones, so there is no easing to
    // wait for.
    const QList<double> atZero = state->barHeights();
    // Level 0.5 halves the swing of 40 to 20, and each bar lies 0.55 further along the sine. Bar 3
    // has sin(1.65), about 0.997, which gives a height of about 23.97.
    EXPECT_NEAR(atZero[3], 4 + 20 * (0.5 + 0.5 * std::sin(0.55 * 3)), 1e-9);
    record(false, 0.25, 0.5f);
    EXPECT_NE(state->barHeights()[3], atZero[3]);
}

TEST_F(RecordingPanelTest, TheLevelDrawsOneFramePerLevelTheCapturePublishes)
{
    record(false, 0, 0.3f);
    QQuickWindow *panel = showPanel();
    ASSERT_NE(panel, nullptr);
    // The capture publishes its level every 50 ms; an easing between two levels drew every frame it could.
    int fed = 0;
    const double perSecond = test::framesWhileFed(panel, [&] {
        ++fed;
        // The time advances by 0.05 and the level swings between 0.05 and 0.95, so each feed
        // leaves something new to draw.
        record(false, fed * 0.05, float(0.5 + 0.45 * std::sin(fed * 0.9)));
    }, 50, 2000);
    ASSERT_GE(perSecond, 0) << "the panel never held still";
    // One level every 50 ms is 20 a second; the limit leaves room for a few extra frames but not
    // for an animation running at the display's rate.
    EXPECT_LE(perSecond, 23);
    // The lower bound catches a panel that stays under the limit by hardly drawing at all.
    EXPECT_GE(perSecond, 5) << "the level was not drawn";
    for (const char *name : {"recordingPanelLevelDot", "recordingPanelLevelBars"}) {
        QQuickItem *meter = item(name);
        ASSERT_NE(meter, nullptr) << name;
        QObject *marker = nullptr;
        // The marker is searched among the QObject children and recognised by its class name in
        // the meta-object, namespace included.
        for (QObject *child : meter->children()) {
            if (child->inherits("quorvel::LiveDisplay"))
                marker = child;
        }
        ASSERT_NE(marker, nullptr) << name << " carries no LiveDisplay marker";
        EXPECT_TRUE(marker->property("live").toBool()) << name;
    }
}

TEST_F(RecordingPanelTest, ElapsedTimeTruncatesToWholeSeconds)
{
    ASSERT_NE(showPanel(), nullptr);
    // 59.9 must not round up to 1:00, and minutes run on past 59 without an hours part: 3725 is 62
    // × 60 + 5, so 62:05.
    const std::pair<double, const char *> cases[] = {{59.9, "0:59"}, {61, "1:01"}, {65, "1:05"}, {3600, "60:00"}, {3725, "62:05"}};
    // Here shown is the expected text and hides the fixture's method of that name.
    for (const auto &[seconds, shown] : cases) {
        record(true, seconds, 0.3f);
        EXPECT_EQ(text("recordingPanelDuration"), QLatin1String(shown)) << seconds;
    }
}

TEST_F(RecordingPanelTest, AnErrorIsCutAfterTwoLines)
{
    // The error is published before the panel is shown, so the long text is there from the
    // window's first layout.
    coordinator.phase = Phase::error;
    coordinator.errorMessage = QStringLiteral(
        "The microphone stopped supplying audio during this recording — only 0:42 of 12:05 was actually captured. "
        "The missing audio was never written and can't be recovered.");
    coordinator.publish();
    QQuickWindow *panel = showPanel();
    ASSERT_NE(panel, nullptr);
    QQuickItem *status = item("recordingPanelStatus");
    EXPECT_EQ(status->property("lineCount").toInt(), 2);
    // Two lines alone would also fit a text that just fills them; truncated shows that some of it
    // was cut.
    EXPECT_TRUE(status->property("truncated").toBool());
    // A long message must not push the buttons or the bars out of the window.
    for (const char *name : {"recordingPanelStatus", "recordingPanelStop", "recordingPanelCancel", "recordingPanelLevelBars"})
        EXPECT_TRUE(insideWindow(item(name))) << name;
    harness.saveGrab(QStringLiteral("recording-panel-long-error"));
}

// The panel that says the microphone records reads in both appearances and every phase: its headline,
// the time, Cancel and Stop at 4.5:1 on the card, Cancel's × at 3:1.
TEST_F(RecordingPanelTest, TheHeadlineAndCancelReadInBothAppearancesAndEveryPhase)
{
    // The forced appearance belongs to a shared object that outlives this test, so the earlier
    // value is kept here and put back after the loops.
    const std::optional<ColorAppearance> before = AppAppearance::shared().forced();
    struct Case
    {
        const char *name;
        Phase phase;
        bool meeting;
    };
    const Case cases[] = {{"quick-note", Phase::recording, false},
                          {"meeting", Phase::recording, true},
                          {"saving", Phase::uploading, false},
                          {"failed", Phase::error, false}};
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        // A panel made after the appearance was applied, as each recording makes its own.
        AppAppearance::shared().setForced(look);
        // The old window must be gone before showPanel(), which would otherwise bring the same
        // panel forward. In the first round there is none and hide() does nothing.
        controller.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_NE(showPanel(), nullptr);
        const QString appearance = look == ColorAppearance::dark ? u"dark"_s : u"light"_s;
        for (const Case &c : cases) {
            coordinator.phase = c.phase;
            coordinator.isMeeting = c.meeting;
            coordinator.audioLevel = 0.4f;
            coordinator.recordingDuration = 65;
            coordinator.errorMessage = QStringLiteral("Tuvo couldn't open the microphone.");
            coordinator.publish();
            // Lets work queued by the publish run before the picture is taken.
            QCoreApplication::processEvents();
            const std::string what = appearance.toStdString() + " " + c.name;
            const QImage picture = harness.grab();
            // Hidden items are skipped: in the failed phase the duration is not shown, so there is
            // nothing to measure. An empty list from the check means that no text fell below the
            // ratio.
            for (const char *name : {"recordingPanelStatus", "recordingPanelDuration", "recordingPanelCancel", "recordingPanelStop"})
                if (QQuickItem *shownItem = item(name); shownItem && shownItem->isVisible())
                    EXPECT_EQ(test::WindowReadability::unreadable(shownItem, picture, test::WindowReadability::textRatio),
                              QStringList())
                        << what << " " << name;
            EXPECT_EQ(test::WindowReadability::faintSymbols(item("recordingPanelCancel"), picture), QStringList()) << what;
            harness.saveGrab(u"recording-panel-"_s + appearance + u'-' + QString::fromLatin1(c.name));
        }
    }
    AppAppearance::shared().setForced(before);
}

namespace {

// The panel's state with a whole list of the bars' heights, its reads counted: a bar that took its height
// from such a list would read and convert all of it at each change of the level.
class HeightListPanelState : public RecordingPanelState
{
    Q_OBJECT
    Q_PROPERTY(QList<double> barHeights READ countedBarHeights NOTIFY changed)
public:
    using RecordingPanelState::RecordingPanelState;
    // Serves the redeclared barHeights property, so a QML read by that name is counted. C++ code
    // that calls barHeights() reaches the base method and adds nothing to the count.
    QList<double> countedBarHeights() const
    {
        ++reads;
        return barHeights();
    }
    // Mutable because the property's read method is const.
    mutable int reads = 0;
};

} // namespace

TEST(RecordingPanelBars, EachLevelChangeSetsEveryBarWithoutReadingAListOfHeights)
{
    // The order of these three matters: the harness is destroyed first, so the QML that refers to
    // the state is gone before the state and the coordinator.
    test::StandInCaptureCoordinator coordinator;
    HeightListPanelState state(&coordinator);
    test::QmlHarness harness;
    // Has to be set before the window is loaded, since its panelState binding looks up this name.
    harness.engine().rootContext()->setContextProperty(u"testPanelState"_s, &state);
    QQuickWindow *window = test::loadInlineWindow(harness, R"(
        import TuvoCortivane.Capture
        RecordingPanel { panelState: testPanelState; visible: true }
    )");
    ASSERT_NE(window, nullptr);
    QQuickItem *row = harness.findItem(u"recordingPanelBarRow"_s);
    ASSERT_NE(row, nullptr);
    // Finds a bar by its number and gives null when the row has none with it.
    const auto bar = [&](int index) -> QQuickItem * {
        for (QQuickItem *child : row->childItems()) {
            if (child->objectName() == u"recordingPanelBar"_s + QString::number(index))
                return child;
        }
        return nullptr;
    };
    ASSERT_NE(bar(RecordingPanelState::barCountValue - 1), nullptr);
    // The last index exists and the one after it does not, so the row has no bar too many.
    EXPECT_EQ(bar(RecordingPanelState::barCountValue), nullptr);

    // Polls until every bar is within 0.01 of its target, because the drawn heights ease towards
    // it; false means they had not settled in time.
    const auto settlesAt = [&](const QList<double> &heights) {
        return test::waitUntil([&] {
            for (int i = 0; i < heights.size(); ++i) {
                if (std::abs(bar(i)->height() - heights[i]) > 0.01)
                    return false;
            }
            return true;
        }, 5000);
    };
    coordinator.phase = Phase::recording;
    // Loading the window may already have read the list, so only reads from here on are counted.
    const int reads = state.reads;
    // A second of recording at the meter's rate: the level and the time move at every tick.
    for (int tick = 1; tick <= 100; ++tick) {
        // 100 ticks of 0.01 make one second. The last one leaves the time at 1.0 and the level at
        // about 0.89, the values the bars must settle to below.
        coordinator.recordingDuration = tick * 0.01;
        coordinator.audioLevel = float(0.5 + 0.5 * std::sin(tick * 0.7));
        coordinator.publish();
    }
    EXPECT_EQ(state.reads - reads, 0) << "reads of the whole list of heights in 100 level changes";
    EXPECT_TRUE(settlesAt(state.barHeights())) << "each bar at its height of the last level and time";

    // Saving: every bar rests at the low height, though neither the level nor the time changed.
    coordinator.phase = Phase::uploading;
    coordinator.publish();
    // A list with 3.0 for each bar. That is below the 4 a recording bar never goes under, so
    // leftover recording heights cannot pass.
    EXPECT_TRUE(settlesAt(QList<double>(RecordingPanelState::barCountValue, 3.0)));
}

#include "RecordingPanelTest.moc"
