/*
 * Checks the intro tour from its data up to its playback: the table of stories and captions, the
 * state that steps through them, and the choice of a story to start from. The state tests mostly
 * use tour(), which puts the welcome story in front, so a feature's index is one higher there than
 * in the feature list. A state joins a position and a time with pause reasons and a revision,
 * which lets it tell a late call from a current one.
 */
#include "onboarding/IntroStory.h"
#include "onboarding/IntroTourRouting.h"
#include "onboarding/IntroTourState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

using Reason = IntroTourState::PauseReason;

QList<IntroStory> tour()
{
    return QList<IntroStory>{IntroStory::welcome()} + IntroStory::featureStories();
}

TEST(IntroStory, TableAndCaptions)
{
    const QList<IntroStory> &features = IntroStory::featureStories();
    QStringList ids;
    for (const IntroStory &story : features)
        ids.append(story.id);
    EXPECT_EQ(ids, (QStringList{u"capture"_s, u"save"_s, u"watch"_s, u"connections"_s, u"mac-island"_s, u"meetings"_s,
                                u"offload"_s}));
    for (const IntroStory &story : tour()) {
        EXPECT_EQ(story.videoURL.scheme(), u"https"_s) << qPrintable(story.id);
        EXPECT_TRUE(story.videoURL.path().endsWith(story.id + u".mp4"_s)) << qPrintable(story.id);
        EXPECT_LE(story.captions.last().end, story.duration) << qPrintable(story.id);
    }
    EXPECT_EQ(features.at(2).posterAssetName, u"IntroPoster-watch"_s);
    EXPECT_EQ(IntroStory::welcome().posterAssetName, u"IntroPoster-welcome"_s);
    EXPECT_EQ(IntroStory::welcome().captions.at(1).text, u"I\u2019m Nilo."_s);
    EXPECT_EQ(features.at(1).instructions.first(), u"Share a link, video or post to Tuvo from the app you\u2019re using."_s);
    EXPECT_EQ(features.at(2).captions.first().text, u"Got an idea, but don't want to reach for your phone?"_s);

    const IntroStory &welcome = IntroStory::welcome();
    struct Case
    {
        double seconds;
        std::optional<QString> caption;
        // Outlives the caption's own span: at 1.36 s no caption is current, yet the first one is
        // still the last shown.
        std::optional<QString> lastCaption;
    };
    // NaN compares false with every number, so a check that merely rejects times outside a range
    // would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<Case> cases = {
        {0, u"Too much going on in your head?"_s, u"Too much going on in your head?"_s},
        {1.36, std::nullopt, u"Too much going on in your head?"_s},
        {1.5, std::nullopt, u"Too much going on in your head?"_s},
        {1.96, u"I\u2019m Nilo."_s, u"I\u2019m Nilo."_s},
        {14, std::nullopt, u"Tap below to create your Cortivane."_s},
        {15.05, std::nullopt, u"Tap below to create your Cortivane."_s},
        {15.06, std::nullopt, std::nullopt},
        {-0.5, std::nullopt, std::nullopt},
        {nan, std::nullopt, std::nullopt},
    };
    // The rows cross the edges of the captions. At 14 s the final one is over but still counts as
    // the last; that holds at 15.05 s and has stopped by 15.06 s.
    for (const Case &c : cases) {
        EXPECT_EQ(welcome.caption(c.seconds), c.caption) << c.seconds;
        EXPECT_EQ(welcome.lastCaption(c.seconds), c.lastCaption) << c.seconds;
    }
    EXPECT_EQ(features.at(2).lastCaption(0.1), std::nullopt);
}

TEST(IntroTourState, Creation)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        std::optional<QString> id;
        double seconds;
        int index;
        double expectedSeconds;
    };
    // A missing or unknown id lands on index 0. A start past the end is held 0.1 s short of it:
    // watch ends at 12 s in the Playback table, so 20 becomes 11.9. Infinity is treated like NaN
    // and gives 0, not 11.9.
    const QList<Case> cases = {
        {std::nullopt, 3, 0, 3},
        {u"nowhere"_s, 3, 0, 3},
        {u"watch"_s, 20, 3, 11.9},
        {u"watch"_s, -4, 3, 0},
        {u"watch"_s, std::nan(""), 3, 0},
        {u"watch"_s, infinity, 3, 0},
    };
    for (const Case &c : cases) {
        const IntroTourState state(c.id, c.seconds, tour());
        EXPECT_EQ(state.index, c.index) << c.seconds;
        EXPECT_DOUBLE_EQ(state.seconds, c.expectedSeconds) << c.seconds;
        EXPECT_EQ(state.revision, 0);
        EXPECT_TRUE(state.isPlaying());
    }
    IntroStory blink = IntroStory::welcome();
    // In a story of 0.05 s, a point 0.1 s before the end would be negative, so the start time has
    // to stop at 0.
    blink.duration = 0.05;
    EXPECT_EQ(IntroTourState(std::nullopt, 0.02, {blink}).seconds, 0);
    EXPECT_EQ(IntroTourState(u"capture"_s, 1, {}).story(), IntroStory::welcome());
}

// Each row acts on the state left by the rows before it.
TEST(IntroTourState, Playback)
{
    IntroTourState state(u"offload"_s, 0, tour());
    const int last = int(state.stories.size()) - 1;
    struct Step
    {
        const char *name;
        // Calls without a result, such as tick and select, return false from their lambda so that
        // all rows share one signature.
        std::function<bool(IntroTourState &)> act;
        // storyEnded gives true where it moves to another story. next gives true on the last
        // story, where there is nothing to move to, and false when it moves or ignores the call.
        bool result;
        int index;
        double seconds;
        int revision;
        bool atEnd;
        bool playing;
    };
    // The revision, traced: select(-3) makes it 1 and previous() makes it 2, even though the index
    // stays 0. A storyEnded for revision 1 is then dropped, while one for 2 moves on and makes it
    // 3. Now next(2, false) is stale, but next(2, true) moves regardless and makes it 4. Holding
    // at the end of a story leaves the revision alone.
    const QList<Step> steps = {
        {"tick", [](IntroTourState &s) { s.tick(5.5); return false; }, false, last, 5.5, 0, false, true},
        {"tick past the end is held at the duration", [](IntroTourState &s) { s.tick(99); return false; }, false, last, 14, 0, false, true},
        {"tick of not a number", [](IntroTourState &s) { s.tick(std::nan("")); return false; }, false, last, 14, 0, false, true},
        {"the last story ends with auto-advance", [](IntroTourState &s) { return s.storyEnded(0, true); }, false, last, 14, 0, true, false},
        {"next on the last story", [](IntroTourState &s) { return s.next(0, false); }, true, last, 14, 0, true, false},
        {"select below the first", [](IntroTourState &s) { s.select(-3); return false; }, false, 0, 0, 1, false, true},
        {"previous on the first still bumps", [](IntroTourState &s) { s.tick(4); s.previous(); return false; }, false, 0, 0, 2, false, true},
        {"a late end of an older revision is ignored", [](IntroTourState &s) { s.tick(3); return s.storyEnded(1, true); }, false, 0, 3, 2, false, true},
        {"the story ends and moves on", [](IntroTourState &s) { return s.storyEnded(2, true); }, true, 1, 0, 3, false, true},
        {"a stale next is ignored", [](IntroTourState &s) { return s.next(2, false); }, false, 1, 0, 3, false, true},
        {"a forced next moves on", [](IntroTourState &s) { return s.next(2, true); }, false, 2, 0, 4, false, true},
        {"paused by the user", [](IntroTourState &s) { s.setPaused(Reason::user, true); return false; }, false, 2, 0, 4, false, false},
        {"an end while paused holds at the end", [](IntroTourState &s) { return s.storyEnded(4, true); }, false, 2, 13.041667, 4, true, false},
        {"resumed at the end stays at the end", [](IntroTourState &s) { s.setPaused(Reason::user, false); return false; }, false, 2, 13.041667, 4, true, false},
        {"an end at the end does not move on", [](IntroTourState &s) { return s.storyEnded(4, true); }, false, 2, 13.041667, 4, true, false},
        {"next leaves the end", [](IntroTourState &s) { return s.next(4, false); }, false, 3, 0, 5, false, true},
        {"an end without auto-advance holds", [](IntroTourState &s) { return s.storyEnded(5, false); }, false, 3, 12, 5, true, false},
        {"select past the last", [](IntroTourState &s) { s.select(99); return false; }, false, last, 0, 6, false, true},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(step.act(state), step.result) << step.name;
        EXPECT_EQ(state.index, step.index) << step.name;
        EXPECT_DOUBLE_EQ(state.seconds, step.seconds) << step.name;
        EXPECT_EQ(state.revision, step.revision) << step.name;
        EXPECT_EQ(state.isAtEnd, step.atEnd) << step.name;
        EXPECT_EQ(state.isPlaying(), step.playing) << step.name;
    }
}

// Playback needs every reason cleared. With one shared flag, clearing background would also resume
// a tour that is still not visible.
TEST(IntroTourState, PauseReasonsAreIndependent)
{
    IntroTourState state(std::nullopt, 0, tour());
    state.setPaused(Reason::background, true);
    state.setPaused(Reason::notVisible, true);
    state.setPaused(Reason::background, false);
    EXPECT_FALSE(state.isPlaying());
    EXPECT_TRUE(state.isPaused(Reason::notVisible));
    EXPECT_FALSE(state.isPaused(Reason::background));
    state.setPaused(Reason::notVisible, false);
    EXPECT_TRUE(state.isPlaying());
}

TEST(IntroTourRouting, StartStory)
{
    struct Case
    {
        QStringList useCases;
        QString story;
    };
    // The first use case that has a story decides: saved_content before ideas gives save, while
    // other is passed over so that projects can give connections. An empty answer gets capture.
    const QList<Case> cases = {
        {{u"journaling"_s, u"saved_content"_s}, u"capture"_s},
        {{u"saved_content"_s, u"ideas"_s}, u"save"_s},
        {{}, u"capture"_s},
        {{u"other"_s, u"projects"_s}, u"connections"_s},
        {{u"meetings"_s}, u"meetings"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IntroTourRouting::startStory(c.useCases).id, c.story) << qPrintable(c.useCases.join(u','));
}

} // namespace
} // namespace quorvel
