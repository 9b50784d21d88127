/*
 * Checks the transcript of a meeting at two levels: the state object that picks the active turn
 * and its colours, and the QML view drawn from it. The state tests feed it segments, a source and
 * a scripted player, then move the player's time and watch the active row and the requests to
 * centre it. The view tests load a small host window whose transcript property starts as null and
 * is set from C++, wait until the rows exist, and read colours and text from the live items.
 * Segment times are in milliseconds while the player works in seconds, so a turn at 4500 means a
 * seek to 4.5.
 */
#include "MacMeetingTranscriptState.h"
#include "NoteViewHost.h"
#include "EventWait.h"
#include "WindowReadability.h"

#include "AppAppearance.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvel;

namespace {

using Source = MacNotePlayer::Source;
// The recording the transcript belongs to; playback counts as its own only while the player has
// this source and is presented.
const Source meetingRecording{QStringLiteral("user/meeting.m4a"), Source::Kind::recording, 600.0};

// Speaker, start, end and text. There is a gap from 4000 to 4500, the third turn starts exactly
// where the second ends, and the last has a long name and a text that wraps.
QList<SpeakerSegment> turns()
{
    return {{QStringLiteral("Speaker 1"), 0, 4000, QStringLiteral("Good morning, everyone. Let's start with the launch plan.")},
            {QStringLiteral("Speaker 2"), 4500, 9000, QStringLiteral("The build is green; we ship on Friday 🚀.")},
            {QStringLiteral("Speaker 3"), 9000, 12000, QStringLiteral("Same start as the turn before.")},
            {QStringLiteral("Dr. Maximiliane Alexandra von Hohenzollern-Sigmaringen"), 15000, 30000,
             QStringLiteral("A much longer turn that wraps over several lines so the reader can see how a long "
                            "paragraph of a meeting transcript sits under its speaker and start time.")}};
}

TEST(MacMeetingTranscript, speakerColoursByNameHash)
{
    const QList<Color> &palette = MacMeetingTranscriptState::speakerPalette();
    ASSERT_EQ(palette.size(), 8);
    // Colour 0 is pinned because blank names fall back to it.
    EXPECT_EQ(palette[0], Color::brandPink());
    // Case and surrounding white space do not count: the three spellings of the first speaker all
    // give colour 1. An empty name and one of white space alone give colour 0.
    const struct
    {
        const char *name;
        int colour;
    } cases[] = {{"abc", 3},        {"Speaker 1", 1},   {"Speaker 2", 2}, {"Speaker 3", 3},
                 {"SPEAKER 1", 1},  {"  speaker 1\n", 1}, {"", 0},         {" \t ", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(MacMeetingTranscriptState::speakerColor(QString::fromUtf8(c.name)), palette[c.colour]) << c.name;
}

TEST(MacMeetingTranscript, activeTurnIsTheLastThatHasStarted)
{
    QList<SpeakerSegment> segments = turns();
    // Rows 1 and 2 now both start at 4.5 seconds, and the later row wins the tie, so the table
    // expects 2.
    segments[2].startMs = 4500; // two turns at the same millisecond
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double elapsed;
        // A start counts from its exact time: 4.4999 is still row 0. Ends are ignored, so row 2
        // stays active at 14.9 although it ended at 12, and the last row stays for good. NaN, and
        // a time far too large for a millisecond count, give no row.
        std::optional<int> active;
    } cases[] = {{0, 0}, {4.4999, 0}, {4.5, 2}, {14.9, 2}, {15, 3}, {999, 3}, {nan, std::nullopt}, {1e300, std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(MacMeetingTranscriptState::activeIndex(segments, c.elapsed), c.active) << c.elapsed;
    // With the first start at 1000 ms, half a second in is 500 ms and no turn has begun.
    segments[0].startMs = 1000;
    EXPECT_EQ(MacMeetingTranscriptState::activeIndex(segments, 0.5), std::nullopt) << "before the first turn";
}

TEST(MacMeetingTranscript, followsOnlyThisRecordingWhileShown)
{
    test::ScriptedNotePlayer rig;
    MacMeetingTranscriptState transcript;
    transcript.setPlayer(rig.player.get());
    transcript.setSegments(turns());
    transcript.setSource(meetingRecording);
    QSignalSpy centring(&transcript, &MacMeetingTranscriptState::centreOnRow);

    // Opens the player with the transcript's own source and seeks to the start of row 1, 4500 ms,
    // so 4.5 seconds.
    transcript.playFromHere(1);
    EXPECT_TRUE(rig.player->isPresented());
    EXPECT_EQ(rig.platform()->seeks.first(), 4.5);
    EXPECT_TRUE(transcript.isCurrentSource());
    EXPECT_EQ(transcript.activeIndex(), 1);
    EXPECT_EQ(centring.count(), 0) << "the clicked turn was already active before playback began";

    // 16 seconds is past the last start at 15, so the highlight jumps from row 1 to row 3 and the
    // view is asked once to centre it.
    rig.platform()->tick(16);
    EXPECT_EQ(transcript.activeIndex(), 3);
    ASSERT_EQ(centring.count(), 1);
    EXPECT_EQ(centring.first().first().toInt(), 3);

    rig.player->pause();
    // Only a change of the active row during playback scrolls. While paused the highlight follows
    // the seek and the reader's scroll position is left alone.
    rig.player->seek(0);
    EXPECT_EQ(transcript.activeIndex(), 0) << "a seek while paused moves the highlight";
    EXPECT_EQ(centring.count(), 1) << "but does not scroll";

    // Putting the player away ends the highlight at once, even though its source is still the
    // recording.
    rig.player->setPresented(false);
    EXPECT_FALSE(transcript.isCurrentSource());
    EXPECT_EQ(transcript.activeIndex(), std::nullopt);

    rig.player->setSource(Source{QStringLiteral("user/summary.mp3"), Source::Kind::audioSummary, std::nullopt});
    EXPECT_FALSE(transcript.isCurrentSource());

    // Without a recording the click must not disturb what the player has, here the audio summary,
    // and the row offers no tip.
    transcript.setSource(std::nullopt);
    transcript.playFromHere(0);
    EXPECT_EQ(rig.player->source()->kind, Source::Kind::audioSummary) << "no recording: clicks do nothing";
    EXPECT_EQ(transcript.turns()->index(0).data(MacMeetingTurns::tipRole).toString(), QString());
}

const QByteArray transcriptHost = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 520
    height: 420
    visible: true
    property MacMeetingTranscriptState transcriptState: null
    MacMeetingTranscript {
        objectName: "transcript"
        anchors.fill: parent
        anchors.margins: 20
        transcript: transcriptState
    }
}
)";

TEST(MacMeetingTranscriptView, dimsAllButTheSpokenTurn)
{
    test::ScriptedNotePlayer rig;
    MacMeetingTranscriptState transcript;
    transcript.setPlayer(rig.player.get());
    transcript.setSegments(turns());
    transcript.setSource(meetingRecording);

    test::QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = test::loadNoteViewHost(harness, folder, transcriptHost);
    ASSERT_NE(window, nullptr);
    window->setProperty("transcriptState", QVariant::fromValue(&transcript));
    // The rows are built only after the state arrives, so wait for the last of the four before
    // reading any of them.
    ASSERT_TRUE(test::waitUntil(
        [&] { return test::findVisualItem(window, QStringLiteral("transcriptText3")) != nullptr; }, 10000));
    QQuickItem *firstText = test::findVisualItem(window, QStringLiteral("transcriptText0"));
    ASSERT_NE(firstText, nullptr);
    EXPECT_EQ(test::findVisualItem(window, QStringLiteral("transcriptTime0"))->property("text").toString(), QStringLiteral("0:00"));
    EXPECT_EQ(test::findVisualItem(window, QStringLiteral("transcriptTime3"))->property("text").toString(), QStringLiteral("0:15"));
    // With nothing playing no turn is singled out, so the text has its full colour.
    EXPECT_DOUBLE_EQ(firstText->property("color").value<QColor>().alphaF(), 1.0);

    // A click on the second turn opens the recording from its start.
    QQuickItem *row = test::findVisualItem(window, QStringLiteral("transcriptRow1"));
    ASSERT_NE(row, nullptr);
    // The point is given in the row's own coordinates and mapped to the window, so it lands on the
    // row wherever the layout puts it.
    QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(20, 8)).toPoint());
    ASSERT_TRUE(rig.player->isPlaying());
    EXPECT_EQ(transcript.activeIndex(), 1);
    // The colours fade; wait for the fade itself to end.
    const auto firstAlpha = [&] {
        // Looks the item up on every call, so the wait never holds on to a pointer to a row that
        // has been rebuilt.
        return test::findVisualItem(window, QStringLiteral("transcriptText0"))->property("color").value<QColor>().alphaF();
    };
    test::waitUntil([&] { return std::abs(firstAlpha() - 0.55) < 0.01; }, 3000);
    // The result of the wait is not used: if the fade does not arrive, this check fails and
    // reports the alpha that was reached.
    EXPECT_NEAR(firstAlpha(), 0.55, 0.01);
    EXPECT_DOUBLE_EQ(test::findVisualItem(window, QStringLiteral("transcriptText1"))->property("color").value<QColor>().alphaF(), 1.0);
    EXPECT_FALSE(harness.saveGrab(QStringLiteral("meeting-transcript-active-turn")).isEmpty());
}

const QByteArray speakersHost = R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Notes
import QtQuick

Window {
    width: 520
    height: 760
    visible: true
    color: Palette.window
    property MacMeetingTranscriptState transcriptState: null
    MacMeetingTranscript {
        anchors.fill: parent
        anchors.margins: 20
        transcript: transcriptState
    }
}
)";

// A turn for each colour a speaker can be given, in Light and in Dark: every speaker's name, and every line
// of the transcript, reads at 4.5:1 on the page.
TEST(MacMeetingTranscriptView, everySpeakersNameReadsInBothAppearances)
{
    const QList<Color> &palette = MacMeetingTranscriptState::speakerPalette();
    QList<SpeakerSegment> segments;
    QList<qsizetype> given;
    // Tries numbered names until each of the eight colours has come up once. The limit ends the
    // search if a colour is never hit, and the assertion after the loop then reports it.
    for (int n = 1; given.size() < palette.size() && n < 1000; ++n) {
        const QString name = QStringLiteral("Speaker %1").arg(n);
        const qsizetype colour = palette.indexOf(MacMeetingTranscriptState::speakerColor(name));
        if (given.contains(colour))
            continue;
        given << colour;
        // The size is read before the new row is added, so the rows start at 0, 3000, 6000 and so
        // on, each 2.5 seconds long.
        segments.append({name, qint64(segments.size()) * 3000, qint64(segments.size()) * 3000 + 2500, QStringLiteral("Noted.")});
    }
    ASSERT_EQ(given.size(), palette.size()) << "a name for each colour";
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        // The forced look belongs to the whole application, so it is set back to light after the
        // loop for the tests that follow.
        AppAppearance::shared().setForced(look);
        // Declared before the harness, so it is destroyed after it and the QML never outlives the
        // state it points at.
        MacMeetingTranscriptState transcript;
        transcript.setSegments(segments);
        test::QmlHarness harness;
        QTemporaryDir folder;
        // On the page's own ground, as a note page draws it.
        QQuickWindow *window = test::loadNoteViewHost(harness, folder, speakersHost);
        ASSERT_NE(window, nullptr);
        window->setProperty("transcriptState", QVariant::fromValue(&transcript));
        // The last row's name is waited for, so the contrast check sees all the rows.
        const QString last = QStringLiteral("transcriptSpeaker%1").arg(segments.size() - 1);
        ASSERT_TRUE(test::waitUntil([&] { return test::findVisualItem(window, last) != nullptr; }, 10000));
        // Returns the texts that are too faint, so an empty list is a pass and a failure names
        // them. The picture is saved only in that case.
        const QStringList faint = test::WindowReadability::belowTextContrast(window->contentItem(), window->grabWindow());
        EXPECT_EQ(faint, QStringList()) << (look == ColorAppearance::dark ? "dark" : "light");
        if (!faint.isEmpty())
            harness.saveGrab(QStringLiteral("meeting-transcript-speakers"));
    }
    AppAppearance::shared().setForced(ColorAppearance::light);
}

} // namespace
