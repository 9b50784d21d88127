/*
 * Follows a practice note from the recorder to its finished result. Recorder signals and a polling
 * coroutine both become events for apply, which runs them through the reducer and announces a
 * changed phase. A new note id starts the poll, which fetches the entry until it is completed,
 * failed or out of passes. Two guards hold this together: m_ownsTake limits which recording
 * deactivate may cancel, and m_pollGeneration ends polls that were stopped or replaced.
 */
#include "QuickNoteTrial.h"

#include "assistant/TuvoCallIntro.h"
#include "VoiceCaptureCoordinator.h"
#include "notes/JournalEntry.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <QtCore/QPointer>

#include <cmath>
#include <utility>

namespace quorvel {

namespace {

QuickNoteResult sampleResult()
{
    return QuickNoteResult{
        QStringLiteral("Website relaunch this week"),
        QStringLiteral("The relaunch is close: the copy is late, Sam owns the hero section and the pricing page "
                       "needs a decision by Thursday."),
        {QStringLiteral("Chase Sam for the hero copy"), QStringLiteral("Decide the pricing page by Thursday"),
         QStringLiteral("Send the deck after the call")}};
}

const QString sampleTranscript = QStringLiteral(
    "So the website relaunch is this week. The copy is running late, Sam owns the hero section, the pricing "
    "page still needs a final decision by Thursday, and I have to send the deck after the call.");

} // namespace

QuickNoteTrial::QuickNoteTrial(Services services, std::optional<QString> demoState, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    if (demoState) {
        applyDemo(*demoState);
        // A staged phase returns before any connection is made, so live recorder signals cannot
        // replace it. If the phase is still idle, the trial follows the recorder as usual.
        if (m_phase.kind() != QuickNoteTrialPhase::Kind::idle)
            return;
    }
    VoiceCaptureCoordinator &voice = m_services.voice;
    connect(&voice, &VoiceCaptureCoordinator::phaseChanged, this, &QuickNoteTrial::handleCapturePhase);
    connect(&voice, &VoiceCaptureCoordinator::captureKindChanged, this, &QuickNoteTrial::handleCapturePhase);
    connect(&voice, &VoiceCaptureCoordinator::lastVoiceNoteEntryIdChanged, this, &QuickNoteTrial::handleNewVoiceNote);
    connect(&voice, &VoiceCaptureCoordinator::recordingDurationChanged, this, &QuickNoteTrial::followRecordingSeconds);
    // A note recorded before this try-out began is not its practice note: only later ones are watched.
    m_seenCaptureState = int(voice.phaseState());
    // The signals report only later changes, so the present state is taken in here. It is already
    // marked as seen, so a recording under way is not claimed as this trial's own.
    handleCapturePhase();
}

QuickNoteTrial::~QuickNoteTrial() = default;

void QuickNoteTrial::applyDemo(const QString &state)
{
    if (state == QStringLiteral("recording"))
        m_phase = QuickNoteTrialPhase::recording(12);
    else if (state == QStringLiteral("saving"))
        m_phase = QuickNoteTrialPhase::saving();
    else if (state == QStringLiteral("processing"))
        m_phase = QuickNoteTrialPhase::processing(QUuid::createUuid());
    else if (state == QStringLiteral("transcribed"))
        m_phase = QuickNoteTrialPhase::transcribed(QUuid::createUuid(), sampleTranscript);
    else if (state == QStringLiteral("ready"))
        m_phase = QuickNoteTrialPhase::ready(QUuid::createUuid(), sampleResult());
}

bool QuickNoteTrial::isRecordingVoiceNote() const
{
    const VoiceCaptureCoordinator &voice = m_services.voice;
    return voice.phaseState() == VoiceCaptureCoordinator::PhaseState::recording && !voice.isMeeting();
}

void QuickNoteTrial::activate()
{
    m_active = true;
}

void QuickNoteTrial::deactivate()
{
    m_active = false;
    // The exchange comes first, so the claim is dropped even when nothing is recording and is
    // already gone when cancelCapture runs. Unclaimed recordings and meetings go on.
    if (!std::exchange(m_ownsTake, false) || !isRecordingVoiceNote())
        return;
    m_services.voice.cancelCapture();
}

void QuickNoteTrial::handleCapturePhase()
{
    VoiceCaptureCoordinator &voice = m_services.voice;
    // This handler also runs when only the capture kind changes, so ownership is settled once per
    // change of state. A recording begun while inactive stays unowned: calling activate during it
    // does not let a later deactivate cancel it.
    if (const int state = int(voice.phaseState()); state != m_seenCaptureState) {
        m_seenCaptureState = state;
        m_ownsTake = m_active && voice.phaseState() == VoiceCaptureCoordinator::PhaseState::recording;
    }
    switch (voice.phaseState()) {
    case VoiceCaptureCoordinator::PhaseState::idle: apply(QuickNoteTrialEvent::coordinatorIdle()); return;
    case VoiceCaptureCoordinator::PhaseState::recording: followRecordingSeconds(); return;
    case VoiceCaptureCoordinator::PhaseState::uploading:
        if (!voice.isMeeting())
            apply(QuickNoteTrialEvent::uploading());
        return;
    case VoiceCaptureCoordinator::PhaseState::error: apply(QuickNoteTrialEvent::failed(voice.phase().message)); return;
    }
}

void QuickNoteTrial::followRecordingSeconds()
{
    if (isRecordingVoiceNote())
        apply(QuickNoteTrialEvent::recording(int(std::trunc(m_services.voice.recordingDuration()))));
}

void QuickNoteTrial::handleNewVoiceNote()
{
    if (const std::optional<QUuid> id = m_services.voice.lastVoiceNoteEntryId(); id && !id->isNull())
        watchEntry(*id);
}

void QuickNoteTrial::watchEntry(const QUuid &id)
{
    // The same id reported again must not restart the poll or record the note twice.
    if (m_watchedEntryId == id)
        return;
    m_watchedEntryId = id;
    if (const std::optional<QUuid> user = m_services.currentUserId ? m_services.currentUserId() : std::nullopt)
        TuvoCallIntro::recordFirstRunNote(id, *user, m_services.preferences);
    apply(QuickNoteTrialEvent::uploaded(id));
    startPolling(id);
}

void QuickNoteTrial::startPolling(const QUuid &id)
{
    // A poll keeps the number it was started with. If it holds 1 and the counter moves to 2, its
    // next check fails and it ends without reporting.
    const quint64 generation = ++m_pollGeneration;
    m_polling = true;
    fireAndForget(poll(QPointer(this), id, generation), QStringLiteral("practice note poll"));
}

void QuickNoteTrial::stopPolling()
{
    ++m_pollGeneration;
    m_polling = false;
}

QCoro::Task<> QuickNoteTrial::poll(QPointer<QuickNoteTrial> self, QUuid id, quint64 generation)
{
    // Checked after each co_await, since the trial may have been destroyed or the poll replaced
    // meanwhile. self is tested before its counter is read.
    const auto current = [&] { return self && self->m_pollGeneration == generation; };
    for (int pass = 0; pass < maxPolls; ++pass) {
        co_await self->m_services.clock.sleep(pollInterval);
        if (!current())
            co_return;
        std::optional<JournalEntry> entry;
        try {
            entry = co_await self->m_services.fetchEntry(id);
        } catch (...) {
            // An exception counts as a missing entry: the pass is used up and the next one tries
            // again, up to maxPolls.
            entry.reset();
        }
        if (!current())
            co_return;
        if (!entry)
            continue;
        switch (entry->processingStatus) {
        case ProcessingStatus::completed:
            self->m_polling = false;
            self->apply(QuickNoteTrialEvent::entryReady(resultFrom(*entry)));
            co_return;
        case ProcessingStatus::failed:
            self->m_polling = false;
            self->apply(QuickNoteTrialEvent::entryFailed());
            co_return;
        case ProcessingStatus::pending:
        case ProcessingStatus::processing:
            // The words can arrive before processing ends. They are shown early, and polling goes
            // on for the title, summary and tasks.
            if (QuickNoteResult::isFinalTitle(entry->rawContent))
                self->apply(QuickNoteTrialEvent::entryTranscribed(entry->rawContent));
            else
                self->apply(QuickNoteTrialEvent::entryStillProcessing());
            break;
        }
    }
    // When the passes run out the phase stays as it was. A listener to the last apply may have
    // replaced this poll, and m_polling then belongs to the newer one.
    if (current())
        self->m_polling = false;
}

QuickNoteResult QuickNoteTrial::resultFrom(const JournalEntry &entry)
{
    QuickNoteResult result;
    result.title = entry.title && !entry.title->isEmpty() ? *entry.title : QStringLiteral("Untitled note");
    result.summary = QuickNoteResult::summaryPreview(entry.aiSummary.value_or(QString()), summaryLimit);
    for (const JournalTask &task : entry.generatedTasks)
        result.tasks.append(task.title);
    return result;
}

void QuickNoteTrial::apply(const QuickNoteTrialEvent &event)
{
    // The new phase is stored before the signal, so listeners that read it back get the new one.
    // An event that changes nothing stays silent.
    QuickNoteTrialPhase next = QuickNoteTrialReducer::reduce(m_phase, event);
    if (next == m_phase)
        return;
    m_phase = std::move(next);
    Q_EMIT phaseChanged();
}

} // namespace quorvel
