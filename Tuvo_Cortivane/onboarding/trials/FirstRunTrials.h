#pragma once

namespace quorvel {

class DictationTrial;
class QuickNoteTrial;
class SystemAudioProbe;

// The try-out runs of one coached beat; not owned.
struct FirstRunTrials
{
    DictationTrial *dictation = nullptr;
    QuickNoteTrial *quickNote = nullptr;
    SystemAudioProbe *systemAudio = nullptr;
};

} // namespace quorvel
