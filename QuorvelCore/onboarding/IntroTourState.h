#pragma once

#include "onboarding/IntroStory.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QSet>

#include <optional>

namespace quorvel {

// Where the intro tour's playback is: the story, the position, why it is held, whether the story
// ended. `revision` grows with every change of story; a step scheduled for an older revision (a video
// end, a delayed move on) is ignored. Pure: a player drives it with events and reads it back.
struct IntroTourState
{
    enum class PauseReason { user, hold, background, chapters, presentation, interruption, notVisible };
    friend size_t qHash(PauseReason reason, size_t seed = 0) noexcept { return ::qHash(int(reason), seed); }

    int index = 0;
    double seconds = 0;
    int revision = 0;
    bool isAtEnd = false;
    QSet<PauseReason> pauses;
    QList<IntroStory> stories;

    // Starts at the story with `storyID` (the first when none has it), at `seconds` held inside the
    // story (up to 0.1 s before its end; 0 when not finite). No stories at all make a tour of the welcome.
    IntroTourState(const std::optional<QString> &storyID, double seconds, QList<IntroStory> stories);

    const IntroStory &story() const { return stories.at(index); }
    bool isPlaying() const { return pauses.isEmpty() && !isAtEnd; }
    bool isPaused(PauseReason reason) const { return pauses.contains(reason); }
    void setPaused(PauseReason reason, bool paused);

    void select(int storyIndex);
    // Moves on for the current `forRevision` (any revision with `force`); true when there is no next story.
    bool next(int forRevision, bool force);
    void previous();
    void tick(double time);
    // True when it moved on to the next story.
    bool storyEnded(int forRevision, bool autoAdvance);

    friend bool operator==(const IntroTourState &, const IntroTourState &) = default;

private:
    void showStory(int storyIndex);
};

} // namespace quorvel
