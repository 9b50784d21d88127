/*
 * Checks the player bar at two levels: its state object called directly, and the QML bar shown in
 * a real window. Both run on a scripted player, whose resolver and platform the tests steer by
 * hand, so loading, playing and failing happen on command. Button presses and drags go through the
 * bar to the player, and the tests read back the bar's texts and the seeks the platform received.
 * The view fixture loads the window first and hands it the player afterwards.
 */
#include "MacPlayerBarState.h"
#include "NoteViewHost.h"
#include "SceneAtRest.h"
#include "notes/NoteTextFormat.h"

#include <QtCore/QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvel;

namespace {

using Source = MacNotePlayer::Source;
// The length of 754 seconds is 12 minutes and 34 seconds, which the bar shows as 12:34.
const Source barRecording{QStringLiteral("user/note.m4a"), Source::Kind::recording, 754.0};

TEST(MacPlayerBarState, speedTextFollowsTheLocale)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Whole speeds lose their decimals and the others take the locale's decimal mark, so 1.25
    // reads with a point in English and a comma in German. The multiplication sign is not ASCII,
    // hence the fromUtf8 below.
    const struct
    {
        float rate;
        const char *english;
        const char *german;
    } cases[] = {{1.0f, "1×", "1×"},       {1.25f, "1.25×", "1,25×"}, {1.5f, "1.5×", "1,5×"},
                 {2.0f, "2×", "2×"},       {1.1f, "1.1×", "1,1×"},    {0.5f, "0.5×", "0,5×"}};
    for (const auto &c : cases) {
        EXPECT_EQ(MacPlayerBarState::rateText(c.rate, english), QString::fromUtf8(c.english));
        EXPECT_EQ(MacPlayerBarState::rateText(c.rate, german), QString::fromUtf8(c.german));
    }
}

TEST(MacPlayerBarState, trackFractionIsClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(MacPlayerBarState::trackFraction(30, 120), 0.25);
    EXPECT_EQ(MacPlayerBarState::trackFraction(130, 120), 1.0);
    EXPECT_EQ(MacPlayerBarState::trackFraction(-3, 120), 0.0);
    // NaN compares false with any number, so a plain range check could let it through; a length of
    // zero on the next line must likewise give 0 instead of a division by zero.
    EXPECT_EQ(MacPlayerBarState::trackFraction(nan, 120), 0.0);
    EXPECT_EQ(MacPlayerBarState::trackFraction(30, 0), 0.0);
}

TEST(MacPlayerBarState, scrubShowsThePointerAndSeeksOnceOnRelease)
{
    test::ScriptedNotePlayer rig;
    MacPlayerBarState bar;
    bar.setPlayer(rig.player.get());
    EXPECT_EQ(bar.durationText(), QStringLiteral("--:--"));
    bar.scrubChanged(50, 100);
    EXPECT_FALSE(bar.isScrubbing()) << "nothing to scrub without a length";
    EXPECT_EQ(bar.accessibleValue(), QStringLiteral("0:00 of 0:00"));

    rig.player->setSource(barRecording);
    ASSERT_TRUE(rig.player->isPlaying());
    // Counted after the source is set, so a seek made while loading is not mistaken for one made
    // by the drag.
    const qsizetype seeksBefore = rig.platform()->seeks.size();
    bar.scrubChanged(25, 100);
    // The pointer is past the right end, so the fraction 150/100 is held at 1 and the shown
    // position is the full 754 seconds. Further down, -20 is held at 0, and that last position is
    // the one sought on release.
    bar.scrubChanged(150, 100);
    EXPECT_EQ(bar.shownPosition(), 754);
    EXPECT_EQ(bar.knobDiameter(), 13);
    EXPECT_EQ(bar.trackFraction(), 1.0);
    EXPECT_EQ(rig.platform()->seeks.size(), seeksBefore) << "no seek during the drag";
    EXPECT_TRUE(rig.player->isPlaying());
    bar.scrubChanged(-20, 100);
    EXPECT_EQ(bar.elapsedText(), QStringLiteral("0:00"));
    bar.scrubEnded();
    EXPECT_EQ(rig.platform()->seeks.size(), seeksBefore + 1);
    EXPECT_EQ(rig.platform()->seeks.last(), 0);
    EXPECT_FALSE(bar.isScrubbing());
    EXPECT_EQ(bar.knobDiameter(), 9);
}

TEST(MacPlayerBarState, buttonsDriveThePlayer)
{
    test::ScriptedNotePlayer rig;
    MacPlayerBarState bar;
    bar.setPlayer(rig.player.get());
    rig.player->setSource(barRecording);
    EXPECT_EQ(bar.playSymbol(), QStringLiteral("pause.fill"));
    EXPECT_EQ(bar.playTip(), QStringLiteral("Pause (Space)"));
    bar.togglePlayback();
    EXPECT_FALSE(rig.player->isPlaying());
    EXPECT_EQ(bar.playTip(), QStringLiteral("Play (Space)"));
    bar.cycleRate();
    EXPECT_EQ(bar.rateText(), MacPlayerBarState::rateText(1.25f, QLocale()));
    // Playback is started again so that the stop checked after close is the work of close and not
    // of the earlier toggle.
    bar.togglePlayback();
    bar.close();
    EXPECT_FALSE(rig.player->isPlaying());
    EXPECT_FALSE(rig.player->isPresented());
    EXPECT_TRUE(rig.player->hasSource()) << "closing keeps the source for the next play";
}

// The bar first exists with a null player, and the fixture sets notePlayer once the window has
// loaded, so the binding has to cope with both.
const QByteArray barHost = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 560
    height: 64
    visible: true
    color: "#ffffff"
    property MacNotePlayer notePlayer: null
    MacPlayerBar {
        objectName: "bar"
        anchors.centerIn: parent
        width: 520
        player: notePlayer
    }
}
)";

// Members are destroyed in reverse order, so the harness with its QML goes before the rig that
// owns the player the bar points to. Keep rig declared first.
class MacPlayerBarView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = test::loadNoteViewHost(harness, folder, barHost);
        ASSERT_NE(window, nullptr);
        window->setProperty("notePlayer", QVariant::fromValue(rig.player.get()));
    }

    QString text(const char *name) const
    {
        QObject *item = harness.find(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }
    // False for a hidden item as well as for one that is not there at all.
    bool visible(const char *name) const
    {
        QQuickItem *item = harness.findItem(QString::fromLatin1(name));
        return item && item->isVisible();
    }
    void render(const char *name)
    {
        ASSERT_TRUE(test::waitUntilAtRest(window));
        EXPECT_FALSE(harness.saveGrab(QString::fromLatin1(name)).isEmpty());
    }

    test::ScriptedNotePlayer rig;
    test::QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = nullptr;
};

TEST_F(MacPlayerBarView, showsLoadingPlayingFailedAndScrubbing)
{
    // The resolver keeps its answer back, so the bar stays in the loading state until answer(0) is
    // called. The start position of 65 seconds already shows as 1:05 meanwhile.
    rig.resolver.holds = true;
    rig.player->setSource(barRecording, 65);
    EXPECT_TRUE(visible("playerLoadingIndicator"));
    EXPECT_FALSE(harness.findItem(QStringLiteral("playerPlayButton"))->isEnabled());
    EXPECT_EQ(text("playerElapsed"), QStringLiteral("1:05"));
    EXPECT_EQ(text("playerDuration"), QStringLiteral("12:34"));
    render("player-bar-loading");

    rig.resolver.answer(0);
    // Moves the platform's position to 200 seconds, which is 3:20.
    rig.platform()->tick(200);
    ASSERT_TRUE(rig.player->isPlaying());
    EXPECT_FALSE(visible("playerLoadingIndicator"));
    EXPECT_EQ(harness.find(QStringLiteral("playerPlaySymbol"))->property("name").toString(), QStringLiteral("pause.fill"));
    EXPECT_EQ(text("playerElapsed"), QStringLiteral("3:20"));
    rig.player->cycleRate();
    EXPECT_EQ(text("playerSpeedText"), MacPlayerBarState::rateText(1.25f, QLocale()));
    render("player-bar-playing");

    // A click at a quarter of the track, held: the knob grows and follows the pointer.
    QQuickItem *track = harness.findItem(QStringLiteral("playerTrack"));
    ASSERT_NE(track, nullptr);
    const QPoint quarter = track->mapToScene(QPointF(track->width() / 4, track->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, quarter);
    EXPECT_EQ(harness.findItem(QStringLiteral("playerKnob"))->width(), 13);
    // The click was rounded to a whole pixel, so the expected time is worked out from that pixel
    // and not from the exact quarter, 188.5 seconds.
    EXPECT_EQ(text("playerElapsed"), formatNoteDuration(754.0 * (quarter.x() - track->mapToScene({0, 0}).x()) / track->width()));
    render("player-bar-scrubbing");
    QTest::mouseRelease(window, Qt::LeftButton, {}, quarter);
    // One pixel of the track is worth 754 divided by its width in seconds, so the tolerance is
    // that much plus a little for rounding.
    EXPECT_NEAR(rig.platform()->seeks.last(), 754.0 / 4, 754.0 / track->width() + 0.01);
    EXPECT_EQ(harness.findItem(QStringLiteral("playerKnob"))->width(), 9);

    rig.player->unload();
    // With the hold lifted and the failure immediate, the failed state can be asserted without
    // waiting. The play button must stay enabled in it, unlike while loading.
    rig.resolver.holds = false;
    rig.resolver.failsAtOnce = true;
    rig.player->setSource(barRecording);
    ASSERT_TRUE(rig.player->failed());
    EXPECT_TRUE(visible("playerFailure"));
    EXPECT_EQ(text("playerFailure"), QStringLiteral("Couldn't load the audio"));
    EXPECT_FALSE(visible("playerTrack"));
    EXPECT_FALSE(visible("playerSpeedButton"));
    EXPECT_TRUE(harness.findItem(QStringLiteral("playerPlayButton"))->isEnabled());
    render("player-bar-failed");
}

} // namespace
