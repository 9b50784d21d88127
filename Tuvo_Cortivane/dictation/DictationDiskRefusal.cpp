/*
 * Recomputes the dictation's disk notice from the current state whenever the recorder's refusal
 * flag, the coordinator's phase or its retained failure changes. The signals carry nothing into
 * the decision, so their order does not matter.
 */
#include "DictationDiskRefusal.h"

#include "MacVoiceRecorder.h"
#include "dictation/DictationCoordinator.h"
#include "support/RecordingDiskNotice.h"

namespace quorvel {

namespace {

void tell(const DictationCoordinator &coordinator, const MacVoiceRecorder &recorder, RecordingDiskNotice &notice)
{
    using Refusal = RecordingDiskNotice::Refusal;
    constexpr auto dictation = RecordingDiskNotice::Recording::dictation;
    // The recorder's flag stays with its last recording: only a dictation under way is held by it.
    const DictationCoordinator::Phase phase = coordinator.phase();
    const bool underWay = phase == DictationCoordinator::Phase::listening || phase == DictationCoordinator::Phase::transcribing;
    const std::optional<DictationCoordinator::RetainedFailure> &retained = coordinator.retainedFailure();
    // A dictation under way wins over an older retained failure. A retained failure without audio
    // raises no notice, as there is no recording to lose.
    if (underWay && recorder.diskRefused())
        notice.refuse(dictation, Refusal::dictationHeld);
    else if (retained && !retained->audio.isEmpty())
        notice.refuse(dictation, Refusal::retained);
    else
        notice.clear(dictation);
}

} // namespace

void followDictationDiskRefusal(DictationCoordinator &coordinator, MacVoiceRecorder &recorder, RecordingDiskNotice &notice)
{
    // Captures references, so the objects must outlive the connections; the call at the end covers
    // a refusal that was already there before wiring.
    auto follow = [&coordinator, &recorder, &notice] { tell(coordinator, recorder, notice); };
    QObject::connect(&recorder, &MacVoiceRecorder::diskRefusedChanged, &notice, follow);
    QObject::connect(&coordinator, &DictationCoordinator::phaseChanged, &notice, follow);
    QObject::connect(&coordinator, &DictationCoordinator::retainedFailureChanged, &notice, follow);
    follow();
}

} // namespace quorvel
