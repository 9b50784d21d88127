#include "EventWait.h"
#include "ManualClock.h"
#include "QmlHarness.h"

#include "AppAppearance.h"
#include "CallAppIcons.h"
#include "CornerPanelHost.h"
#include "DetectedCallCardState.h"
#include "DetectedCallPanelController.h"
#include "meetings/CallDetectionService.h"
#include "meetings/CallDetectionSettingsStore.h"
#include "meetings/DetectedCallCoordinator.h"
#include "desktopapps/DesktopAppLookup.h"
#include "preferences/InMemoryPreferences.h"
#include "../shell/CardDrag.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

CalendarMeetingPreview meetingTitled(QString title)
{
    CalendarMeetingPreview meeting;
    meeting.id = u"m1"_s;
    meeting.title = std::move(title);
    meeting.start = u"2026-03-02T10:00:00Z"_s;
    meeting.meetingURL = u"https://meet.google.com/abc-defg-hij"_s;
    meeting.platform = MeetingPlatform::googleMeet;
    return meeting;
}

// The service's coordinator with its real card and panel offscreen; the capture is scripted.
class DetectedCallCardTest : public ::testing::Test
{
protected:
    DetectedCallCardTest()
    {
        // Nothing of this machine's installed programs.
        CallAppIcons::shared().reset(apps);
        service.coordinator().setPanelFactory([this](DetectedCallCoordinator &) {
            auto panel = std::make_unique<DetectedCallPanelController>(&harness.engine(), card);
            controller = panel.get();
            return panel;
        });
    }

    ~DetectedCallCardTest() override
    {
        // A lookup still running reads `apps`.
        EXPECT_TRUE(test::waitUntil([] { return CallAppIcons::shared().isIdle(); }, 5000));
        CallAppIcons::shared().reset(XdgDesktopAppLookup::session());
    }
    // The card's icon once its program's lookup ended.
    QString settledIconSource()
    {
        EXPECT_TRUE(test::waitUntil([] { return CallAppIcons::shared().isIdle(); }, 5000));
        QCoreApplication::processEvents();
        return card.iconSource();
    }

    DetectedCallCoordinator &coordinator() { return service.coordinator(); }
    QQuickWindow *panel()
    {
        QQuickWindow *window = controller ? controller->panel() : nullptr;
        if (window && QTest::qWaitForWindowExposed(window))
            harness.adopt(window);
        return window;
    }
    QString textOf(const char *name) const
    {
        QQuickItem *found = harness.findItem(QString::fromLatin1(name));
        return found ? found->property("text").toString() : QString();
    }
    bool shown(const char *name) const
    {
        QQuickItem *found = harness.findItem(QString::fromLatin1(name));
        return found && found->isVisible();
    }

    InMemoryDesktopAppLookup apps;
    ManualClock clock;
    InMemoryPreferences preferences;
    CallDetectionSettingsStore settings{preferences};
    CallDetectionService::CapturePhase phase = CallDetectionService::CapturePhase::idle;
    int starts = 0;
    int stops = 0;
    int settingsOpened = 0;
    CallDetectionService service{{
        .clock = &clock,
        .settings = &settings,
        .capturePhase = [this] { return phase; },
        .startMeeting = [this](MeetingCaptureContext) { return ++starts, true; },
        .toggleCapture = [this] { ++stops; },
    }};
    QmlHarness harness;
    DetectedCallCardState card{service.coordinator(), [this] { ++settingsOpened; }};
    DetectedCallPanelController *controller = nullptr;
};

TEST(DetectedCallPanelPlacementTest, TopRightOfThePrimaryScreensFreeArea)
{
    struct Case
    {
        QRect available;
        QSize panel;
        QPoint expected;
    };
    const std::vector<Case> cases{
        {{0, 27, 1920, 1053}, {340, 110}, {1920 - 16 - 340, 27 + 12}}, // a top bar
        {{1920, 0, 1280, 1024}, {340, 96}, {1920 + 1280 - 356, 12}},   // a screen right of another
        {{0, 0, 1280, 800}, {340, 140}, {924, 12}},                   // a taller card
        {{-1280, -200, 1280, 1024}, {340, 96}, {-356, -188}},          // a screen above and left
    };
    for (const Case &c : cases)
        EXPECT_EQ(CornerPanelHost::placement(c.available, c.panel), c.expected);
}

TEST(DetectedCallCardTextTest, TitleNamesTheMeetingOrTheProgram)
{
    struct Case
    {
        const char *appKey; // empty: none
        std::optional<QString> meetingTitle;
        QString title;
        QString symbol;
    };
    const std::vector<Case> cases{
        {"us.zoom.xos", std::nullopt, u"In a Zoom call?"_s, u"camera.fill"_s},
        {"com.microsoft.teams2", std::nullopt, u"In a Microsoft Teams call?"_s, {}},
        {"com.apple.Safari", std::nullopt, u"On a call in Safari?"_s, {}},
        {"com.google.Chrome", u"  \n "_s, u"On a call in Chrome?"_s, {}},
        {"com.google.Chrome", u" Design review "_s, u" Design review "_s, {}},
        {"org.example.Unknown", std::nullopt, u"In a a call app call?"_s, u"phone.fill"_s},
    };
    ManualClock clock;
    CallDetectionService service{{.clock = &clock}};
    DetectedCallCardState card(service.coordinator(), {});
    for (const Case &c : cases) {
        service.coordinator().showPrompt(QString::fromLatin1(c.appKey),
                                         c.meetingTitle ? std::optional(meetingTitled(*c.meetingTitle)) : std::nullopt);
        EXPECT_EQ(card.title(), c.title) << c.appKey;
        if (!c.symbol.isEmpty())
            EXPECT_EQ(card.badgeSymbol(), c.symbol) << c.appKey;
    }
    EXPECT_EQ(card.stopAskingText(), u"Don't ask for a call app again"_s);
    service.coordinator().showPrompt(u"us.zoom.xos"_s, std::nullopt);
    EXPECT_EQ(card.releasedText(), u"Zoom released the microphone"_s);
    EXPECT_EQ(card.stopAskingText(), u"Don't ask for Zoom again"_s);
}

TEST_F(DetectedCallCardTest, ThePromptAndTheCallEndedCardInTheirPanel)
{
    coordinator().showPrompt(u"us.zoom.xos"_s, std::nullopt);
    QQuickWindow *window = panel();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), u"DetectedCallPanel"_s);
    EXPECT_EQ(window->width(), 340);
    EXPECT_GE(window->height(), 96);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window->position(), CornerPanelHost::placement(area, window->size()));
    EXPECT_TRUE(controller->observesScreens());
    EXPECT_EQ(textOf("cardTitle"), u"In a Zoom call?"_s);
    EXPECT_EQ(textOf("cardSubtitle"), u"Nothing joins the call — recorded on this computer"_s);
    EXPECT_TRUE(shown("recordButton"));
    EXPECT_TRUE(shown("notNowButton"));
    EXPECT_FALSE(shown("stopAndSaveButton"));
    harness.saveGrab(u"detected-call-prompt"_s);

    // Another offer while the card is up: the same panel, new content.
    coordinator().showPrompt(u"com.google.Chrome"_s,
                             meetingTitled(u"Quarterly planning with the platform, payments and growth teams"_s));
    EXPECT_EQ(controller->panel(), window);
    EXPECT_EQ(textOf("cardTitle"), u"Quarterly planning with the platform, payments and growth teams"_s);
    harness.saveGrab(u"detected-call-prompt-meeting"_s);

    // The screens change: the panel goes back to its corner.
    window->setPosition(5, 5);
    QScreen *screen = QGuiApplication::primaryScreen();
    Q_EMIT screen->availableGeometryChanged(screen->availableGeometry());
    EXPECT_EQ(window->position(), CornerPanelHost::placement(screen->availableGeometry(), window->size()));

    coordinator().showCallEnded();
    EXPECT_EQ(textOf("cardTitle"), u"Call ended — stop recording?"_s);
    EXPECT_EQ(textOf("cardSubtitle"), u"Chrome released the microphone"_s);
    EXPECT_TRUE(shown("stopAndSaveButton"));
    EXPECT_TRUE(shown("keepRecordingButton"));
    EXPECT_FALSE(shown("recordButton"));
    EXPECT_FALSE(shown("notNowButton")) << "the call-ended card has no close button";
    harness.saveGrab(u"detected-call-ended"_s);
}

TEST_F(DetectedCallCardTest, TheInstalledIconIsLookedUpOnceElseThePlatformBadgeStays)
{
    QTemporaryDir folder;
    const QString iconPath = folder.filePath(u"zoom.png"_s);
    QImage blue(48, 48, QImage::Format_ARGB32);
    blue.fill(QColor(u"#2d8cff"_s));
    ASSERT_TRUE(blue.save(iconPath));
    // Zoom under its Flatpak id; Teams installed with an icon file that is not there.
    apps.add(u"us.zoom.Zoom"_s, {u"us.zoom.Zoom"_s, u"Zoom"_s, iconPath});
    apps.add(u"teams-for-linux"_s, {u"teams-for-linux"_s, u"Teams"_s, folder.filePath(u"missing.png"_s)});

    coordinator().showPrompt(u"us.zoom.xos"_s, std::nullopt);
    ASSERT_TRUE(panel());
    EXPECT_EQ(settledIconSource(), u"image://callAppIcon/us.zoom.xos"_s);
    EXPECT_TRUE(shown("appIcon"));
    EXPECT_FALSE(shown("appBadge"));
    harness.saveGrab(u"detected-call-prompt-icon"_s);
    const int lookups = apps.lookups();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(card.iconSource().isEmpty());
    EXPECT_EQ(apps.lookups(), lookups) << "a key is looked up once per run";

    struct Case
    {
        QString appKey;
        QString symbol;
    };
    // Not found, found without a readable icon, no Linux program at all.
    const std::vector<Case> badges{
        {u"com.microsoft.teams2"_s, u"person.2.fill"_s},
        {u"com.hnc.Discord"_s, {}},
        {u"com.apple.FaceTime"_s, {}},
    };
    for (const Case &c : badges) {
        coordinator().showPrompt(c.appKey, std::nullopt);
        EXPECT_TRUE(settledIconSource().isEmpty()) << c.appKey.toStdString();
        EXPECT_FALSE(shown("appIcon"));
        EXPECT_TRUE(shown("appBadge"));
    }

    // Installed later: the badge stays for the run.
    apps.add(u"com.discordapp.Discord"_s, {u"com.discordapp.Discord"_s, u"Discord"_s, iconPath});
    coordinator().showPrompt(u"com.hnc.Discord"_s, std::nullopt);
    EXPECT_TRUE(settledIconSource().isEmpty());

    // The ended call shows its stop sign, never the icon.
    coordinator().showPrompt(u"us.zoom.xos"_s, std::nullopt);
    coordinator().showCallEnded();
    EXPECT_FALSE(shown("appIcon"));
    EXPECT_TRUE(shown("appBadge"));
}

TEST_F(DetectedCallCardTest, BothFormsInDark)
{
    AppAppearance::shared().setForced(ColorAppearance::dark);
    coordinator().showPrompt(u"com.microsoft.teams2"_s, std::nullopt);
    ASSERT_TRUE(panel());
    harness.saveGrab(u"detected-call-prompt-dark"_s);
    coordinator().showCallEnded();
    EXPECT_EQ(textOf("cardTitle"), u"Call ended — stop recording?"_s);
    harness.saveGrab(u"detected-call-ended-dark"_s);
    AppAppearance::shared().setForced(ColorAppearance::light);
}

TEST_F(DetectedCallCardTest, TheCardMovesByItsBackgroundAndLetsGoOnRelease)
{
    coordinator().showPrompt(u"us.zoom.xos"_s, std::nullopt);
    QQuickWindow *window = panel();
    ASSERT_TRUE(window);
    const CardDrag drag = dragByBackground(*window, QPoint(window->width() / 2, window->height() - 5));
    EXPECT_TRUE(drag.reachedHandle);
    EXPECT_EQ(drag.released, QPoint(60, 40));
    EXPECT_EQ(drag.afterRelease, QPoint(60, 40));
}

TEST_F(DetectedCallCardTest, EachControlDoesItsOneThing)
{
    coordinator().showPrompt(u"us.zoom.xos"_s, std::nullopt);
    ASSERT_TRUE(panel());
    card.openSettings();
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_TRUE(controller->panel()) << "the settings entry leaves the card up";

    QMetaObject::invokeMethod(&card, "record");
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(controller->panel()) << "Record closes the card";
    EXPECT_FALSE(controller->observesScreens());

    coordinator().showCallEnded();
    QQuickWindow *window = panel();
    ASSERT_TRUE(window) << "a new panel after the last one closed";
    card.keepRecording();
    EXPECT_FALSE(controller->panel());
    EXPECT_EQ(service.policy().endTrackingAppKey(), u"us.zoom.xos"_s) << "keep recording does not tell the policy";
    EXPECT_EQ(stops, 0);

    coordinator().showCallEnded();
    phase = CallDetectionService::CapturePhase::recording;
    card.stopAndSave();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(controller->panel());

    coordinator().showPrompt(u"com.microsoft.teams2"_s, std::nullopt);
    card.disableApp();
    EXPECT_EQ(settings.disabledAppKeyList(), QStringList{u"com.microsoft.teams2"_s});
    EXPECT_FALSE(controller->panel());
}

} // namespace
} // namespace quorvel::test
