/*
 * Reduces each snapshot of conditions and inputs to one slot for the island's right ear and
 * derives row names and texts from it. update() stores the slot and the inputs, then signals; the
 * text getters compute from that stored pair on demand, so they change only through update().
 * Level and time bypass the snapshot: they are read live from the recorder or the voice
 * coordinator, whose signals are forwarded as meterChanged. The call's ear object lives only while
 * the call holds the slot.
 */
#include "IslandLiveStatesState.h"

#include "MacVoiceRecorder.h"
#include "TuvoCallCoordinator.h"
#include "TuvoCallIslandEarState.h"
#include "FallbackReasonTexts.h"
#include "CompanionCaptureReading.h"

namespace quorvel {

namespace {

using DictationPhase = DictationCoordinator::Phase;
using VoicePhase = VoiceCaptureCoordinator::PhaseState;

} // namespace

IslandLiveStatesState::IslandLiveStatesState(IslandServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Either source may be null. Its meter signals are then not forwarded, and level() and time()
    // answer 0 for it.
    if (MacVoiceRecorder *recorder = m_services.dictationRecorder) {
        connect(recorder, &MacVoiceRecorder::audioLevelChanged, this, &IslandLiveStatesState::meterChanged);
        connect(recorder, &MacVoiceRecorder::recordingDurationChanged, this, &IslandLiveStatesState::meterChanged);
    }
    if (VoiceCaptureCoordinator *voice = m_services.voice) {
        connect(voice, &VoiceCaptureCoordinator::audioLevelChanged, this, &IslandLiveStatesState::meterChanged);
        connect(voice, &VoiceCaptureCoordinator::recordingDurationChanged, this, &IslandLiveStatesState::meterChanged);
    }
}

IslandLiveStatesState::~IslandLiveStatesState() = default;

// The order of the tests is the precedence. Every dictation phase except idle holds the slot,
// results and errors included, so a recording that runs meanwhile shows only once the dictation is
// idle again.
IslandLiveStatesState::Slot IslandLiveStatesState::slotFor(const IslandConditions &conditions, const IslandInputs &inputs)
{
    if (inputs.dictation != DictationPhase::idle)
        return Slot::dictation;
    if (inputs.voice == VoicePhase::recording || inputs.voice == VoicePhase::uploading)
        return Slot::recording;
    if (conditions.showsCallInIsland)
        return Slot::call;
    return Slot::none;
}

void IslandLiveStatesState::update(const IslandConditions &conditions, const IslandInputs &inputs)
{
    const Slot slot = slotFor(conditions, inputs);
    // Made on the first update that gives the call the slot and kept while it stays there. Without
    // a call service or a clock the slot is still "call" but callEar() is null.
    if (slot == Slot::call && !m_callEar && m_services.call && m_services.clock)
        m_callEar = std::make_unique<TuvoCallIslandEarState>(*m_services.call, *m_services.clock);
    const bool dropEar = slot != Slot::call && m_callEar;
    // Conditions are not compared: the slot is all that is taken from them here.
    if (slot == m_slot && inputs == m_inputs && !dropEar)
        return;
    m_slot = slot;
    m_inputs = inputs;
    // Deleted once the view that shows it has gone.
    if (dropEar)
        m_callEar.release()->deleteLater();
    // Emitted after all members are written, so a handler already reads the new slot and, for a
    // dropped ear, a null callEar().
    Q_EMIT changed();
    // level() and time() choose their source by slot, so a new slot can change both without any
    // signal from a recorder.
    Q_EMIT meterChanged();
}

QString IslandLiveStatesState::diskFullSentence() const
{
    switch (m_slot) {
    case Slot::dictation: return m_inputs.dictationDiskFull;
    case Slot::recording: return m_inputs.captureDiskFull;
    default: return {};
    }
}

QString IslandLiveStatesState::slot() const
{
    switch (m_slot) {
    case Slot::dictation: return QStringLiteral("dictation");
    case Slot::recording: return QStringLiteral("recording");
    case Slot::call: return QStringLiteral("call");
    case Slot::none: break;
    }
    return {};
}

QString IslandLiveStatesState::dictationRow() const
{
    switch (m_inputs.dictation) {
    case DictationPhase::listening: return QStringLiteral("listening");
    case DictationPhase::transcribing:
    case DictationPhase::inserting: return QStringLiteral("busy");
    case DictationPhase::success: return QStringLiteral("success");
    case DictationPhase::copiedFallback: return QStringLiteral("copied");
    case DictationPhase::error: return QStringLiteral("error");
    case DictationPhase::idle: break;
    }
    return {};
}

// Every phase but inserting gives the transcribing text, so the answer means something only while
// dictationRow() is "busy".
QString IslandLiveStatesState::busyText() const
{
    return m_inputs.dictation == DictationPhase::inserting ? QStringLiteral("Inserting…") : QStringLiteral("Transcribing…");
}

bool IslandLiveStatesState::looksIncomplete() const
{
    return m_inputs.dictationPartial;
}

// A partial result replaces the preview with the fixed warning; the preview itself is not shown
// then.
QString IslandLiveStatesState::successText() const
{
    return looksIncomplete() ? incompleteText : m_inputs.dictationPreview;
}

QString IslandLiveStatesState::copiedHeadline() const
{
    // The coordinator always names a reason; without one the words went to the clipboard as asked.
    return FallbackReasonTexts::of(m_inputs.dictationFallbackReason.value_or(DictationFallbackReason::byPreference)).headline;
}

QString IslandLiveStatesState::copiedHint() const
{
    // An empty optional never equals a reason, so a missing reason still gets the paste keys, in
    // line with the fallback in copiedHeadline().
    if (m_inputs.dictationFallbackReason == DictationFallbackReason::notCopied)
        return {};
    return FallbackReasonTexts::pasteHint(m_inputs.copiedPasteChord);
}

QString IslandLiveStatesState::recordingRow() const
{
    return m_inputs.voice == VoicePhase::uploading ? QStringLiteral("saving") : QStringLiteral("recording");
}

QString IslandLiveStatesState::savingText() const
{
    return m_inputs.isMeeting ? QStringLiteral("Saving meeting…") : QStringLiteral("Saving quick note…");
}

double IslandLiveStatesState::level() const
{
    if (m_slot == Slot::dictation)
        return m_services.dictationRecorder ? double(m_services.dictationRecorder->audioLevel()) : 0;
    // Reached for every slot but dictation, so the voice coordinator is read even for "call" or no
    // slot.
    return m_services.voice ? double(m_services.voice->audioLevel()) : 0;
}

double IslandLiveStatesState::time() const
{
    if (m_slot == Slot::dictation)
        return m_services.dictationRecorder ? m_services.dictationRecorder->recordingDuration() : 0;
    return m_services.voice ? m_services.voice->recordingDuration() : 0;
}

QString IslandLiveStatesState::elapsedText() const
{
    return elapsedTextFor(time());
}

QString IslandLiveStatesState::elapsedTextFor(double seconds)
{
    return companionElapsedText(seconds);
}

void IslandLiveStatesState::cancelDictation()
{
    if (m_services.dictation)
        m_services.dictation->cancel();
}

void IslandLiveStatesState::showMeetingCompanion()
{
    if (m_services.voice)
        m_services.voice->showCompanion();
}

} // namespace quorvel
