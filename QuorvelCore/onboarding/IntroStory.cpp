/*
 * Holds the intro videos' texts and caption timings as built-in data and finds the caption for a
 * playback time. The welcome and the feature stories are built once, on first use, and handed out
 * by reference. Video addresses come from the story id and the build setting, so the id also names
 * a file. Two look-ups read the same caption list: one leaves gaps empty, the other keeps the
 * previous line up through them.
 */
#include "onboarding/IntroStory.h"

#include <cmath>

using namespace Qt::StringLiterals;

#ifndef TUVO_INTRO_VIDEO_BASE_URL
#error "TUVO_INTRO_VIDEO_BASE_URL is set in this folder's CMakeLists.txt"
#endif

namespace quorvel {

namespace {

// The id follows the base address directly, with no separator added, so the setting has to end in
// its own slash. The macro must be a string literal, since QStringLiteral is applied to it. The id
// "capture" gives the base followed by "capture.mp4".
QUrl videoFor(const QString &id)
{
    return QUrl(QStringLiteral(TUVO_INTRO_VIDEO_BASE_URL) + id + u".mp4"_s);
}

// Builds a feature story, deriving the video address and the poster name from the id: "save" gives
// "save.mp4" and "IntroPoster-save". Changing an id therefore changes both names, and
// IntroTourRouting finds stories by the same ids.
IntroStory story(const QString &id, const QString &title, const QString &platform, const QString &icon, double duration,
                 QStringList instructions, QList<IntroCaption> captions)
{
    // The values follow the member order of IntroStory. Several neighbours are all QString, so a
    // swapped pair would still compile.
    return IntroStory{id,       title, platform, icon, duration, videoFor(id), u"IntroPoster-"_s + id,
                      std::move(instructions), std::move(captions)};
}

} // namespace

const IntroStory &IntroStory::welcome()
{
    // Written out in full instead of through story(), because the poster name here is not
    // "IntroPoster-" plus the id; the video name still is derived from the id.
    static const IntroStory welcome{
        u"welcome-overwhelm"_s,
        u"Meet your Cortivane"_s,
        u"Tuvo"_s,
        u"dodor"_s,
        15.05,
        videoFor(u"welcome-overwhelm"_s),
        u"IntroPoster-welcome"_s,
        {u"Tuvo captures your ideas, meetings and notes, and connects them to your projects."_s},
        {{0, 1.36, u"Too much going on in your head?"_s},
         {1.96, 2.56, u"I\u2019m Nilo."_s},
         {3.52, 4.52, u"I built Tuvo"_s},
         {4.98, 6.02, u"to capture ideas,"_s},
         {6.44, 7.38, u"meetings and notes,"_s},
         {7.8, 9.18, u"and connect them to my projects."_s},
         {10.02, 12.32, u"Tap below to create your Cortivane."_s}}};
    return welcome;
}

// The list is shared and constant; callers that need their own story or tour copy from it. The
// order matters: IntroTourRouting falls back to the first entry, and a tour made from this list
// plays in this order.
const QList<IntroStory> &IntroStory::featureStories()
{
    // Each story's captions are sorted by start, do not overlap and end within the duration.
    // lastCaption depends on the sorting, so a new line belongs at its place in time, not at the
    // end. Spans may touch, as at 10.56 in "save", or leave a gap, as between 1.8 and 2.06 in
    // "capture".
    static const QList<IntroStory> stories{
        story(u"capture"_s, u"Capture your first thought"_s, u"iPhone"_s, u"mic.fill"_s, 11.291667,
              {u"Tap the pink record button at the bottom right of your iPhone screen."_s,
               u"Speak freely, then tap Save. Tuvo turns your thought into a clear note."_s},
              {{0, 1.8, u"Let\u2019s capture your first thought."_s},
               {2.06, 4.0, u"Tap the pink button at the bottom right."_s},
               {4.92, 5.95, u"Speak freely,"_s},
               {6.16, 7.25, u"then tap Save."_s},
               {8.14, 10.3, u"Your thought becomes a clear note."_s}}),
        story(u"save"_s, u"Save something useful"_s, u"iPhone"_s, u"square.and.arrow.down"_s, 13.041667,
              {u"Share a link, video or post to Tuvo from the app you\u2019re using."_s,
               u"Add why it matters and save. AI extracts the context and connects it to your Cortivane."_s},
              {{0, 1.3, u"Found something useful?"_s},
               {1.84, 3.95, u"Share a link or video to Tuvo."_s},
               {4.7, 6.05, u"Add why it matters."_s},
               {6.78, 7.95, u"Then Save."_s},
               {8.34, 10.56, u"AI extracts context from videos and posts,"_s},
               {10.56, 13.0, u"and connects it to your Cortivane for later."_s}}),
        story(u"watch"_s, u"Capture from your wrist"_s, u"Apple Watch"_s, u"applewatch"_s, 12,
              {u"Open Tuvo on your Apple Watch and tap the pink microphone to record."_s,
               u"Capture an idea or even a two-hour meeting. Stop and save, then find the transcript and summary on your iPhone and this computer."_s},
              {{0.24, 2.5, u"Got an idea, but don't want to reach for your phone?"_s},
               {3.06, 5.12, u"With Tuvo Cortivane, capture thoughts,"_s},
               {5.6, 7.8, u"even two-hour meetings, from your wrist."_s},
               {8.14, 9.9, u"Find the transcript and summary later"_s},
               {9.9, 11.52, u"on your phone and this computer."_s}}),
        story(u"connections"_s, u"Everything connected and findable"_s, u"All devices"_s,
              u"point.3.connected.trianglepath.dotted"_s, 12,
              {u"Your ideas, saved links and meetings connect around your projects."_s,
               u"Open My Dodor and ask a question. Expand Sources to see what informed the answer. Start with your first thought."_s},
              {{0, 2.22, u"Your ideas, links, and meetings"_s},
               {2.22, 3.8, u"connect around your projects."_s},
               {4.48, 6.4, u"Choose My Dodor and ask a question."_s},
               {7.06, 8.78, u"See the sources behind the answer."_s},
               {9.2, 10.85, u"Start by recording your first thought."_s}}),
        story(u"mac-island"_s, u"Meet your capture island"_s, u"This computer"_s, u"laptopcomputer"_s, 10,
              {u"Hover over the island at the top of your screen."_s,
               u"Dictate into any app, save a Quick Note, or record a call or meeting. Use the island controls or your configured shortcuts."_s},
              {{0, 1.04, u"Meet your capture island."_s},
               {1.16, 1.78, u"Hover at the top"_s},
               {1.78, 3.02, u"to dictate into any app,"_s},
               {3.34, 4.08, u"capture a thought,"_s},
               {4.24, 5.54, u"or record calls and meetings."_s},
               {5.66, 6.38, u"Click a control,"_s},
               {6.63, 7.7, u"or use your shortcuts."_s}}),
        story(u"meetings"_s, u"Meetings, your way"_s, u"This computer"_s, u"person.2.fill"_s, 13.041667,
              {u"Click Record on this computer to capture both sides of a meeting without a bot joining."_s,
               u"Or invite a notetaker to join for you. Review the notes and next steps afterwards."_s},
              {{0, 1.6, u"Two ways to capture meetings."_s},
               {2.3, 3.4, u"Click Record on this computer"_s},
               {3.4, 4.65, u"to capture both sides,"_s},
               {4.95, 5.95, u"without a bot joining."_s},
               {7.2, 9.15, u"Or send a notetaker instead."_s},
               {10.08, 11.56, u"Get clear notes and next steps,"_s},
               {11.8, 12.7, u"ready to review."_s}}),
        story(u"offload"_s, u"Stop carrying it all"_s, u"All devices"_s, u"dodor.head.profile"_s, 14,
              {u"Capture on iPhone, Apple Watch or this computer. Tuvo holds your ideas, connects them to your projects and finds them when you need them."_s,
               u"Your dodor wasn't made for holding ideas. It was made for having them."_s},
              {{0, 1.04, u"Too much in your head?"_s},
               {1.68, 2.22, u"Not anymore."_s},
               {2.94, 4.88, u"Capture it on iPhone, Watch or this computer."_s},
               {5.42, 6.24, u"Tuvo holds it,"_s},
               {6.74, 8.38, u"connects it and finds it for you."_s},
               {8.8, 10.84, u"Because your dodor wasn't made for holding ideas."_s},
               {11.7, 12.86, u"It was made for having them."_s}}),
    };
    return stories;
}

std::optional<QString> IntroStory::caption(double seconds) const
{
    for (const IntroCaption &line : captions) {
        // The end is excluded, so where two spans touch the later line wins: at 10.56 in "save"
        // the line starting there is shown, not the one ending there. A NaN time fails both
        // comparisons and yields nothing.
        if (line.start <= seconds && seconds < line.end)
            return line.text;
    }
    return std::nullopt;
}

std::optional<QString> IntroStory::lastCaption(double seconds) const
{
    // The duration itself is allowed, because a story that has ended rests exactly there and its
    // last line should stay up.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > duration)
        return std::nullopt;
    std::optional<QString> shown;
    // Runs through the whole list and lets each begun line replace the one before. At 1.5 s in the
    // welcome, caption finds nothing, as the first line ended at 1.36, while this still returns
    // that line. Before the first start, such as 0.1 s in "watch" whose first line begins at 0.24,
    // the result is empty.
    for (const IntroCaption &line : captions) {
        if (line.start <= seconds)
            shown = line.text;
    }
    return shown;
}

} // namespace quorvel
