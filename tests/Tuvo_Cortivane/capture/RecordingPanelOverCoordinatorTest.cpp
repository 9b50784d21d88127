/*
 * Runs the recording panel against the capture coordinator, with the desktop's surfaces put in
 * place of the base fixture's own. Each test starts a capture, lets panel() hand the window to the
 * harness, then reads the QML items by object name and clicks their buttons with mouse events. The
 * outcome is checked on three sides: the coordinator's phase, whether a panel still exists, and
 * what the store holds.
 */
#include "QmlHarness.h"
#include "../recorder/VoiceCaptureCoordinatorFixture.h"

#include "DesktopCaptureSurfaces.h"
#include "RecordingPanelController.h"

#include <QtCore/QPointer>
#include <QtQuick/QQuickWindow>

using namespace quorvel;

namespace {

// The capture coordinator with the desktop's own surfaces: its panel is a real window of a QML engine.
class RecordingPanelOverCoordinatorTest : public test::VoiceCaptureCoordinatorTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the desktop surfaces are built from its coordinator.
        VoiceCaptureCoordinatorTest::SetUp();
        desktop = std::make_unique<DesktopCaptureSurfaces>(coordinator.get(), harness.engine(), DesktopBeep::Setup{"pulse", {}});
        coordinator->setSurfaces(desktop.get());
    }
    void TearDown() override
    {
        // The coordinator gets the base fixture's surfaces back before the desktop's are
        // destroyed; otherwise it would hold a dangling pointer during the base tear-down.
        coordinator->setSurfaces(&surfaces);
        desktop.reset();
        VoiceCaptureCoordinatorTest::TearDown();
    }

    // Gives null when there is no panel or its window is not exposed in time. A new window is
    // adopted once, so call this before text() or click().
    QQuickWindow *panel()
    {
        RecordingPanelController *controller = desktop->recordingPanel();
        QQuickWindow *window = controller ? controller->panel() : nullptr;
        if (window && window != harness.window()) {
            if (!QTest::qWaitForWindowExposed(window))
                return nullptr;
            harness.adopt(window);
        }
        return window;
    }
    QString text(const char *name) const
    {
        // A missing item reads as an empty string, just like an item without text.
        QObject *item = harness.find(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }
    void click(const char *name)
    {
        QQuickItem *item = harness.findItem(QString::fromLatin1(name));
        // A failed ASSERT here leaves only click(); the calling test runs on with the failure
        // recorded.
        ASSERT_NE(item, nullptr) << name;
        QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    test::QmlHarness harness;
    std::unique_ptr<DesktopCaptureSurfaces> desktop;
};

} // namespace

TEST_F(RecordingPanelOverCoordinatorTest, AVoiceNoteShowsItsTimeAndCancelEndsIt)
{
    startLiveVoiceNote();
    QPointer<QQuickWindow> window = panel();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(text("recordingPanelStatus"), QStringLiteral("Recording quick note"));
    runFor(std::chrono::milliseconds(2000));
    // The expected text comes from the coordinator's own duration, so no exact number of seconds
    // is assumed.
    EXPECT_EQ(text("recordingPanelDuration"), MacVoiceRecorder::durationText(coordinator->recordingDuration()));
    EXPECT_NE(text("recordingPanelDuration"), QStringLiteral("0:00"));

    click("recordingPanelCancel");
    settle();
    EXPECT_EQ(phase(), VoiceCaptureCoordinator::PhaseState::idle);
    EXPECT_FALSE(desktop->recordingPanel()->hasPanel());
    // A window released with deleteLater() dies only when this event is handled, and the QPointer
    // turns null only then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(store->all().isEmpty()) << "a discarded note is not queued";
}

TEST_F(RecordingPanelOverCoordinatorTest, AMeetingStopsFromThePanelAndIsQueued)
{
    startLiveMeeting();
    deliverMeetingSecond();
    settle();
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(text("recordingPanelStatus"), QStringLiteral("Recording meeting — mic + system audio"));

    click("recordingPanelStop");
    // Both idle and error end this wait; the phase check after it tells them apart and prints the
    // error.
    ASSERT_TRUE(runUntil([this] { return phase() != VoiceCaptureCoordinator::PhaseState::uploading
                                         && phase() != VoiceCaptureCoordinator::PhaseState::recording; }));
    EXPECT_EQ(phase(), VoiceCaptureCoordinator::PhaseState::idle) << coordinator->errorMessage().toStdString();
    EXPECT_FALSE(desktop->recordingPanel()->hasPanel());
    EXPECT_EQ(store->all().size(), 1);
}

TEST_F(RecordingPanelOverCoordinatorTest, AFailedStartKeepsThePanelWithTheSentence)
{
    microphone.available = false;
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    ASSERT_TRUE(runUntil([this] { return phase() == VoiceCaptureCoordinator::PhaseState::error; }));
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(text("recordingPanelStatus"), coordinator->errorMessage());
    // Rules out that the two texts above matched because both were empty.
    EXPECT_FALSE(coordinator->errorMessage().isEmpty());
    harness.saveGrab(QStringLiteral("recording-panel-start-failed"));

    click("recordingPanelCancel");
    settle();
    EXPECT_EQ(phase(), VoiceCaptureCoordinator::PhaseState::idle);
    EXPECT_FALSE(desktop->recordingPanel()->hasPanel());
}
