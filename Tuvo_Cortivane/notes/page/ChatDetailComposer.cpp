// The note page's composer, made on first use.
#include "ChatDetailViewModel.h"
#include "MacNoteComposer.h"
#include "MacVoiceRecorder.h"

#include "audio/PulseAudioInput.h"
#include "support/Clock.h"

namespace quorvel {

namespace {

// The composers' own microphone, apart from the capture coordinator's; never destroyed, as a take's
// tasks may still use it while the process ends.
AudioInput &composerMicrophone()
{
    static auto *microphone = new PulseAudioInput;
    return *microphone;
}

} // namespace

MacNoteComposer &ChatDetailViewModel::composer()
{
    if (!m_composer) {
        m_composer = new MacNoteComposer(
            *this,
            MacNoteComposer::Collaborators{.microphone = composerMicrophone(),
                                           .clock = m_clock,
                                           .workingFolder = MacVoiceRecorder::defaultWorkingFolder(),
                                           .drafts = m_composerDrafts},
            this);
    }
    return *m_composer;
}

} // namespace quorvel
