/*
 * Tracks a tour's position as plain state changed by player events. Moves go through showStory,
 * which resets position and end mark but leaves revision to its callers and keeps the pauses.
 */
#include "onboarding/IntroTourState.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

IntroTourState::IntroTourState(const std::optional<QString> &storyID, double startSeconds, QList<IntroStory> tour)
    : stories(std::move(tour))
{
    // The tour is never empty: without stories it is the welcome alone.
    if (stories.isEmpty())
        stories = {IntroStory::welcome()};
    if (storyID) {
        const auto found = std::find_if(stories.cbegin(), stories.cend(),
                                        [&](const IntroStory &story) { return story.id == *storyID; });
        if (found != stories.cend())
            index = int(found - stories.cbegin());
    }
    // For the 15.05 s welcome the latest start is 14.95; the check below keeps std::clamp's upper
    // bound from falling under its lower one.
    const double latest = story().duration - 0.1;
    if (std::isfinite(startSeconds) && latest > 0)
        seconds = std::clamp(startSeconds, 0.0, latest);
}

void IntroTourState::setPaused(PauseReason reason, bool paused)
{
    if (paused)
        pauses.insert(reason);
    else
        pauses.remove(reason);
}

void IntroTourState::showStory(int storyIndex)
{
    index = std::clamp(storyIndex, 0, int(stories.size()) - 1);
    seconds = 0;
    isAtEnd = false;
}

void IntroTourState::select(int storyIndex)
{
    showStory(storyIndex);
    ++revision;
}

bool IntroTourState::next(int forRevision, bool force)
{
    if (!force && forRevision != revision)
        return false;
    // At the last story nothing changes, revision included, so the caller decides how the tour
    // finishes.
    if (index == stories.size() - 1)
        return true;
    showStory(index + 1);
    ++revision;
    return false;
}

void IntroTourState::previous()
{
    // On the first story the index clamps to 0, so this restarts it under a new revision.
    showStory(index - 1);
    ++revision;
}

void IntroTourState::tick(double time)
{
    if (std::isfinite(time))
        seconds = std::clamp(time, 0.0, story().duration);
}

bool IntroTourState::storyEnded(int forRevision, bool autoAdvance)
{
    if (forRevision != revision)
        return false;
    // Any pause reason blocks the move; the story then rests at its end.
    if (autoAdvance && pauses.isEmpty() && !isAtEnd && index < stories.size() - 1) {
        showStory(index + 1);
        revision = forRevision + 1;
        return true;
    }
    seconds = story().duration;
    isAtEnd = true;
    return false;
}

} // namespace quorvel
