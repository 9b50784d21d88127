/*
 * Implements the voice interface with plain fields: the getters return what a test has set, and
 * the commands only count or record their calls. No command changes the phase, so a test moves the
 * state on with publish().
 */
#pragma once

#include "recorder/voice/CaptureIslandVoice.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel::test {

// The capture coordinator as the card sees it, set by hand.
class ScriptedIslandVoice final : public CaptureIslandVoice
{
public:
    Phase phase() const override { return currentPhase; }
    bool isMeeting() const override { return meeting; }
    float audioLevel() const override { return level; }
    double recordingDuration() const override { return duration; }
    QString diskFullSentence() const override { return diskFull; }
    void setInlineWindowIsHandlingRecordingUI(bool handling) override { inlineHandling.append(handling); }
    void toggleVoiceNote() override { ++toggles; }
    void cancelCapture() override { ++cancels; }
    void showCompanion() override { ++companionShows; }

    // Sets the fields before the signal, so listeners read the new values. Leaving out the level
    // or duration resets it to 0; meeting and diskFull keep theirs.
    void publish(Phase phase, float newLevel = 0, double newDuration = 0)
    {
        currentPhase = phase;
        level = newLevel;
        duration = newDuration;
        Q_EMIT changed();
    }

    Phase currentPhase = Phase::idle;
    bool meeting = false;
    int companionShows = 0;
    float level = 0;
    double duration = 0;
    QString diskFull;
    // The arguments in call order, so a test can check the whole sequence.
    QList<bool> inlineHandling;
    int toggles = 0;
    int cancels = 0;
};

} // namespace quorvel::test
