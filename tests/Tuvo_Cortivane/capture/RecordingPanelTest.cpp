#include "QmlHarness.h"
#include "StandInCaptureCoordinator.h"

#include "RecordingPanelController.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace quorvel;
using Phase = test::StandInCaptureCoordinator::Phase;

namespace {

class RecordingPanelTest : public ::testing::Test
{
protected:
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
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
    }
    bool shown(const char *name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }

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
    RecordingPanelController controller{&coordinator, harness.engine()};
};

// Whether the item's whole box lies inside the window.
bool insideWindow(QQuickItem *item)
{
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRectF(0, 0, item->window()->width(), item->window()->height()).contains(box);
}

} // namespace

TEST_F(RecordingPanelTest, ShowBuildsATopmostToolPanelAndHideDropsIt)
{
    EXPECT_FALSE(controller.hasPanel());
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the hidden panel is dropped";
    controller.hide();

    QQuickWindow *second = showPanel();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(text("recordingPanelDuration"), QStringLiteral("0:05"));
}

TEST_F(RecordingPanelTest, StatusFollowsTheCoordinator)
{
    ASSERT_NE(showPanel(), nullptr);
    struct Step
    {
        const char *name;
        Phase phase;
        bool meeting;
        bool paused;
        bool silent;
        const char *status;
        bool stopEnabled;
        bool discardEnabled;
    };
    const Step steps[] = {
        {"voice note", Phase::recording, false, false, false, "Recording", true, true},
        {"meeting", Phase::recording, true, false, false, "Recording meeting", true, true},
        {"paused meeting", Phase::recording, true, true, false, "Paused", true, true},
        {"silent voice note", Phase::recording, false, false, true, "Recording — no sound is coming in", true, true},
        {"silent meeting", Phase::recording, true, false, true, "Recording meeting — no sound is coming in", true, true},
        {"saving", Phase::uploading, true, false, false, "Saving…", false, false},
    };
    for (const Step &step : steps) {
        coordinator.phase = step.phase;
        coordinator.isMeeting = step.meeting;
        coordinator.isPaused = step.paused;
        coordinator.isSilent = step.silent;
        coordinator.publish();
        EXPECT_EQ(text("recordingPanelStatus"), QString::fromUtf8(step.status)) << step.name;
        EXPECT_EQ(item("recordingPanelStop")->isEnabled(), step.stopEnabled) << step.name;
        EXPECT_EQ(item("recordingPanelDiscard")->isEnabled(), step.discardEnabled) << step.name;
    }

    // The longest status beside a ten-hour time still fits the panel.
    coordinator.phase = Phase::recording;
    coordinator.isMeeting = true;
    coordinator.isPaused = false;
    coordinator.isSilent = true;
    coordinator.recordingDuration = 36123;
    coordinator.publish();
    // The grab lays the panel out again for the wider time.
    harness.saveGrab(QStringLiteral("recording-panel-silent-meeting"));
    EXPECT_EQ(text("recordingPanelDuration"), QStringLiteral("602:03"));
    EXPECT_FALSE(item("recordingPanelStatus")->property("truncated").toBool());
    for (const char *name : {"recordingPanelStatus", "recordingPanelDuration"})
        EXPECT_TRUE(insideWindow(item(name))) << name;
}

TEST_F(RecordingPanelTest, LongMeetingCountsMinutesAndStopsThroughTheToggle)
{
    coordinator.isPaused = false;
    record(true, 3723, 0.8f);
    QQuickWindow *panel = showPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(text("recordingPanelStatus"), QStringLiteral("Recording meeting"));
    EXPECT_EQ(text("recordingPanelDuration"), QStringLiteral("62:03"));
    QQuickItem *bars = item("recordingPanelWaveBars");
    ASSERT_NE(bars, nullptr);
    EXPECT_TRUE(bars->isVisible());
    EXPECT_NEAR(bars->property("level").toDouble(), 0.8, 1e-6);
    EXPECT_DOUBLE_EQ(bars->property("time").toDouble(), 3723);
    for (const char *name : {"recordingPanelStatus", "recordingPanelDuration", "recordingPanelStop", "recordingPanelDiscard"})
        EXPECT_TRUE(insideWindow(item(name))) << name;
    harness.saveGrab(QStringLiteral("recording-panel-meeting"));

    QQuickItem *stop = item("recordingPanelStop");
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, stop->mapToScene(QPointF(stop->width() / 2, stop->height() / 2)).toPoint());
    EXPECT_EQ(coordinator.toggles, 1);
    EXPECT_EQ(coordinator.cancels, 0);

    coordinator.recordingDuration = 3724;
    coordinator.publish();
    EXPECT_EQ(text("recordingPanelDuration"), QStringLiteral("62:04"));
}

TEST_F(RecordingPanelTest, ErrorWrapsInsideThePanelAndOnlyDiscardRemains)
{
    const QString sentence = QStringLiteral(
        "The microphone stopped supplying audio during this recording — only 0:42 of 12:05 was actually captured. "
        "The missing audio was never written and can't be recovered.");
    coordinator.phase = Phase::error;
    coordinator.errorMessage = sentence;
    coordinator.recordingDuration = 725;
    coordinator.publish();
    QQuickWindow *panel = showPanel();
    ASSERT_NE(panel, nullptr);

    QQuickItem *status = item("recordingPanelStatus");
    EXPECT_EQ(status->property("text").toString(), sentence);
    EXPECT_GT(status->property("lineCount").toInt(), 1);
    EXPECT_FALSE(status->property("truncated").toBool()) << "the whole sentence is readable";
    EXPECT_TRUE(insideWindow(status));
    EXPECT_FALSE(shown("recordingPanelDuration"));
    EXPECT_FALSE(shown("recordingPanelWaveBars"));
    EXPECT_FALSE(shown("recordingPanelStop"));
    EXPECT_TRUE(insideWindow(item("recordingPanelDiscard")));
    harness.saveGrab(QStringLiteral("recording-panel-error"));

    // In the error phase the coordinator's toggle would start a new capture: Stop asks nothing.
    QMetaObject::invokeMethod(item("recordingPanelStop"), "clicked");
    EXPECT_EQ(coordinator.toggles, 0);
    QQuickItem *discard = item("recordingPanelDiscard");
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier,
                      discard->mapToScene(QPointF(discard->width() / 2, discard->height() / 2)).toPoint());
    EXPECT_EQ(coordinator.cancels, 1);
}

TEST_F(RecordingPanelTest, AMeetingOffersItsCompanionAgain)
{
    record(false, 12, 0.3f);
    QQuickWindow *panel = showPanel();
    ASSERT_NE(panel, nullptr);
    QQuickItem *companion = item("recordingPanelCompanion");
    ASSERT_NE(companion, nullptr);
    EXPECT_FALSE(companion->isVisible()) << "a voice note has no companion";

    record(true, 12, 0.3f);
    ASSERT_TRUE(companion->isVisible());
    EXPECT_TRUE(insideWindow(companion));
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier,
                      companion->mapToScene(QPointF(companion->width() / 2, companion->height() / 2)).toPoint());
    EXPECT_EQ(coordinator.companionShows, 1);
}
