#include "QmlHarness.h"
#include "StandInCaptureCoordinator.h"

#include "DesktopCaptureSurfaces.h"
#include "CompanionKeyPanel.h"
#include "MeetingCompanionPanelController.h"
#include "MeetingCompanionSession.h"
#include "QuickActionsCoordinator.h"
#include "RecordingPanelController.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

class DesktopCaptureSurfacesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No sound server and no X display: the beep has nowhere to go.
        m_pulseServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/tuvo-no-sound-server");
    }
    // The process's own address again: unset, the sound library would look for the machine's server.
    void TearDown() override { qputenv("PULSE_SERVER", m_pulseServer); }

    QByteArray m_pulseServer;

    // Declared before surfaces, which takes a pointer to coordinator and the harness's engine:
    // members are destroyed in reverse order, so both outlive it.
    test::StandInCaptureCoordinator coordinator;
    test::QmlHarness harness;
    DesktopCaptureSurfaces surfaces{&coordinator, harness.engine(), DesktopBeep::Setup{"pulse", {}}};
};

} // namespace

TEST_F(DesktopCaptureSurfacesTest, RecordingPanelIsBuiltOnFirstNeedAndRebuiltAfterHiding)
{
    surfaces.hideRecordingPanel();
    EXPECT_EQ(surfaces.recordingPanel(), nullptr) << "hiding before any show builds nothing";

    coordinator.phase = test::StandInCaptureCoordinator::Phase::recording;
    coordinator.publish();
    surfaces.showRecordingPanel();
    RecordingPanelController *controller = surfaces.recordingPanel();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->coordinator(), &coordinator);
    QPointer<QQuickWindow> first = controller->panel();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());

    surfaces.hideRecordingPanel();
    EXPECT_FALSE(controller->hasPanel());
    // Hiding leaves the window to a deferred delete, which a test without a running event loop has
    // to deliver itself before the QPointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    surfaces.showRecordingPanel();
    EXPECT_EQ(surfaces.recordingPanel(), controller) << "the controller stays";
    ASSERT_TRUE(controller->hasPanel());
    EXPECT_TRUE(controller->panel()->isVisible());
}

TEST_F(DesktopCaptureSurfacesTest, CompanionPanelOpensOnceAndCloses)
{
    surfaces.closeCompanionPanel();
    EXPECT_EQ(surfaces.companionPanel(), nullptr);

    auto session = std::make_unique<MeetingCompanionSession>();
    surfaces.openCompanionPanel(session.get());
    ASSERT_NE(surfaces.companionPanel(), nullptr);
    EXPECT_EQ(surfaces.companionPanel()->session(), session.get());
    QPointer<QQuickWindow> panel = surfaces.companionPanel()->panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->flags().testFlag(Qt::Tool));
    EXPECT_TRUE(panel->flags().testFlag(Qt::WindowStaysOnTopHint));
    surfaces.openCompanionPanel(session.get());
    EXPECT_EQ(surfaces.companionPanel()->panel(), panel.data()) << "a second open brings the same panel forward";
    // The test owns the session and destroys it while the panel is still open; the controller must
    // survive that and answer null, not the old address.
    session.reset();
    EXPECT_EQ(surfaces.companionPanel()->session(), nullptr) << "a session that went first is not kept";

    surfaces.closeCompanionPanel();
    EXPECT_EQ(surfaces.companionPanel(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}

TEST_F(DesktopCaptureSurfacesTest, BeepWithoutSoundServerOrDisplayPassesQuietly)
{
    surfaces.beep();
    surfaces.beep();
    EXPECT_EQ(surfaces.lastBeepRoute(), BeepRoute::none);
}

TEST(QuickActionsCoordinator, ShowAndHideTellWhetherTheIslandIsVisible)
{
    QuickActionsCoordinator island(nullptr);
    QSignalSpy changes(&island, &QuickActionsCoordinator::isVisibleChanged);
    EXPECT_FALSE(island.isVisible());
    island.show();
    EXPECT_TRUE(island.isVisible());
    island.hide();
    EXPECT_FALSE(island.isVisible());
    // One change for show and one for hide; reading the flag in between adds none.
    EXPECT_EQ(changes.count(), 2);
    // create() gives the shared instance, not a new one and not the local island above.
    EXPECT_EQ(QuickActionsCoordinator::create(nullptr, nullptr), &QuickActionsCoordinator::shared());
}
