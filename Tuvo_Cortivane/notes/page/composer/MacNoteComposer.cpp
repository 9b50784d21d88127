/*
 * Drives the bar through its phases. A spoken take goes from idle to recording, transcribing and
 * composing, while typing goes from idle straight to composing; `send` then moves to saving, and
 * from there to idle on success or back to composing on failure. The slow work runs in detached
 * coroutines, each of which holds a guarded pointer to the composer and tests it after waiting,
 * before touching members. `setDraft` also hands the text to the kept draft, from which the
 * constructor restores it.
 */
#include "MacNoteComposer.h"

#include "ChatDetailViewModel.h"
#include "MacVoiceRecorder.h"

#include "capture/CaptureComposer.h"
#include "editing/EntryConversationError.h"
#include "notes/NoteDisplay.h"
#include "notes/NoteTextFormat.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/RecordingDiskNotice.h"
#include "support/UuidText.h"

#include <QtCore/QFile>

#include <utility>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Named coroutines over the shared service: their arguments live in their frames.
QCoro::Task<QString> sharedTranscribe(QUuid entryId, QUrl recording)
{
    co_return co_await EntryConversationService::shared().transcribeVoice(entryId, recording);
}

QCoro::Task<EntryConversationService::AddResult> sharedAdd(QUuid entryId, QString text, bool isVoice,
                                                           EntryConversationService::Progress progress)
{
    co_return co_await EntryConversationService::shared().addText(entryId, text, isVoice, std::move(progress));
}

// Rethrows to learn the type of the exception. The pointer must not be null, which holds because
// `runTranscription` asks only once a failure was caught.
bool isEmptyTranscription(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EntryConversationError &failure) {
        return failure.kind() == EntryConversationErrorKind::emptyTranscription;
    } catch (...) {
    }
    return false;
}

// A take is never kept: whatever became of it, its file goes (a failure to delete is ignored).
void removeTake(const QString &path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace

MacNoteComposer::MacNoteComposer(ChatDetailViewModel &page, Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_page(&page)
    , m_recorder(std::make_unique<MacVoiceRecorder>(subdirectory, bitRate, collaborators.microphone,
                                                    collaborators.clock, collaborators.workingFolder))
    , m_transcribe(collaborators.transcribe ? std::move(collaborators.transcribe) : Transcribe(sharedTranscribe))
    , m_addText(collaborators.addText ? std::move(collaborators.addText) : AddText(sharedAdd))
    , m_keptDraft(ComposerDraft::notePage(lowerText(page.entry().id)), collaborators.drafts)
{
    connect(&page, &ChatDetailViewModel::composeTextRequestChanged, this, &MacNoteComposer::openTyping);
    connect(&page, &ChatDetailViewModel::entryChanged, this, &MacNoteComposer::pageChanged);
    // `savingLabel` and `canCompose` both notify through `pageChanged`, so a new step and a
    // changed entry each have them read again.
    connect(&page, &ChatDetailViewModel::composerStepChanged, this, &MacNoteComposer::pageChanged);
    connect(m_recorder.get(), &MacVoiceRecorder::recordingDurationChanged, this, &MacNoteComposer::recordingTextChanged);
    // The recorder cannot go on: what reached the file is transcribed, and the reason shown beside it.
    connect(m_recorder.get(), &MacVoiceRecorder::gaveUp, this, [this](const QString &sentence) {
        // A recorder that gives up after the take was cancelled or already stopped has nothing
        // left to end here.
        if (m_phase != Phase::recording)
            return;
        // A full disk is said in the one sentence every recording's view shows for it.
        if (m_recorder->diskRefused())
            RecordingDiskNotice::shared().refuse(RecordingDiskNotice::Recording::take, RecordingDiskNotice::Refusal::audioCut);
        const QString reason = m_recorder->diskRefused()
                                   ? RecordingDiskNotice::shared().sentenceFor(RecordingDiskNotice::Recording::take)
                                   : sentence;
        // Kept before the stop, because `runTranscription` picks it up to show with the result.
        // The error itself is set after `stopAndTranscribe`, which clears any error as it begins.
        m_takeEndedBecause = reason;
        stopAndTranscribe();
        // Said at once, not only once the words are back.
        setErrorText(reason);
    });
    // Text typed and not sent before the app ended is back in the field.
    if (const std::optional<QString> kept = m_keptDraft.restore()) {
        // Written straight to the members, since `setDraft` would store the same text again. The
        // voice flag stays false, so a restored draft is sent as typed text.
        m_draft = *kept;
        m_phase = Phase::composing;
    }
}

MacNoteComposer::~MacNoteComposer() = default;

QString MacNoteComposer::phaseName(Phase phase)
{
    switch (phase) {
    case Phase::idle:
        return u"idle"_s;
    case Phase::recording:
        return u"recording"_s;
    case Phase::transcribing:
        return u"transcribing"_s;
    case Phase::composing:
        return u"composing"_s;
    case Phase::saving:
        return u"saving"_s;
    }
    return u"idle"_s;
}

QString MacNoteComposer::phaseName() const
{
    return phaseName(m_phase);
}

void MacNoteComposer::setDraft(const QString &draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    // Clearing the field passes through here as well, so the kept draft is told of the empty text
    // after a send or a discard.
    m_keptDraft.keep(draft);
    Q_EMIT draftChanged();
}

void MacNoteComposer::setDraftCameFromVoice(bool fromVoice)
{
    if (m_draftCameFromVoice == fromVoice)
        return;
    m_draftCameFromVoice = fromVoice;
    Q_EMIT draftChanged();
}

bool MacNoteComposer::canSend() const
{
    return !m_draft.trimmed().isEmpty();
}

void MacNoteComposer::setErrorText(std::optional<QString> text)
{
    if (m_errorText == text)
        return;
    m_errorText = std::move(text);
    Q_EMIT errorTextChanged();
}

void MacNoteComposer::setFieldFocused(bool focused)
{
    if (m_fieldFocused == focused)
        return;
    m_fieldFocused = focused;
    Q_EMIT fieldFocusedChanged();
}

void MacNoteComposer::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
    // Composing counts as busy too: recording, transcribing and composing each report true, and
    // the return to idle reports false.
    Q_EMIT busyChanged(phase != Phase::idle);
}

bool MacNoteComposer::canCompose() const
{
    if (!m_page)
        return false;
    const JournalEntry &entry = m_page->entry();
    return entry.sourceType != EntrySourceType::meeting && !isTextWithoutSummary(entry) && m_page->canEdit();
}

QString MacNoteComposer::savingLabel(const std::optional<EntryConversationService::Step> &step)
{
    // No step is known between the press of Send and the first progress report.
    if (!step)
        return u"Updating the note…"_s;
    switch (*step) {
    case EntryConversationService::Step::uploading:
        return u"Uploading recording…"_s;
    case EntryConversationService::Step::transcribing:
        return u"Transcribing…"_s;
    case EntryConversationService::Step::updatingNote:
        return u"Updating summary and tasks…"_s;
    case EntryConversationService::Step::done:
        return u"Done."_s;
    }
    return u"Updating the note…"_s;
}

QString MacNoteComposer::savingLabel() const
{
    return savingLabel(m_page ? m_page->composerState().composerStep() : std::nullopt);
}

QString MacNoteComposer::recordingText() const
{
    return u"Recording "_s + formatNoteDuration(m_recorder->recordingDuration());
}

void MacNoteComposer::startVoice()
{
    setErrorText(std::nullopt);
    // A full disk reported for an earlier take must not stand beside the new one.
    RecordingDiskNotice::shared().clear(RecordingDiskNotice::Recording::take);
    // Counted before the coroutine starts, so `isStartingTake` is true from the press on. It is a
    // count because presses can overlap: with two under way, the first to end leaves 1, which
    // still reads as starting.
    ++m_startsInFlight;
    fireAndForget(runStartVoice(), u"NoteComposer"_s);
}

QCoro::Task<> MacNoteComposer::runStartVoice()
{
    QPointer<MacNoteComposer> self(this);
    // A shared pointer runs its deleter even when it holds null, so the count goes down on every
    // way out of this coroutine, early returns and exceptions included.
    const std::shared_ptr<void> settled(nullptr, [self](void *) {
        if (self)
            --self->m_startsInFlight;
    });
    bool granted = false;
    std::exception_ptr refusal;
    try {
        granted = co_await m_recorder->requestMicrophoneAccess();
    } catch (...) {
        refusal = std::current_exception();
    }
    // The refusal was only stored in the handler, as showing it touches members that may be gone
    // by now.
    if (!self)
        co_return;
    if (refusal) {
        // No sound server: its own sentence says what to check.
        setErrorText(describeError(refusal));
        co_return;
    }
    if (!granted) {
        setErrorText(RecorderError::permissionDenied().sentence());
        co_return;
    }
    // The bar can go away while the user is still being asked for the microphone; no recording is
    // started then.
    if (m_isGone)
        co_return;
    bool started = true;
    try {
        co_await m_recorder->startRecording();
    } catch (...) {
        started = false;
    }
    if (!self)
        co_return;
    if (!started) {
        setErrorText(u"Couldn't start recording. Try again."_s);
        co_return;
    }
    // The same test once more, because starting also waits. By now the recorder is running and has
    // to be cancelled.
    if (m_isGone) {
        m_recorder->cancelRecording();
        co_return;
    }
    // Set only once the recorder runs, so `stopAndTranscribe` does nothing while a take is still
    // starting.
    setPhase(Phase::recording);
}

void MacNoteComposer::cancelVoice()
{
    m_recorder->cancelRecording();
    setPhase(Phase::idle);
}

void MacNoteComposer::stopAndTranscribe()
{
    // Lets one take be transcribed once: when a press and the recorder's own giving up come
    // together, the second finds the phase already moved on.
    if (m_phase != Phase::recording || !m_page)
        return;
    setErrorText(std::nullopt);
    setPhase(Phase::transcribing);
    fireAndForget(runTranscription(m_page->entry().id), u"NoteComposer"_s);
}

QCoro::Task<> MacNoteComposer::runTranscription(QUuid entryId)
{
    QPointer<MacNoteComposer> self(this);
    // Read before the stop, because a stop that fails returns no path and the file would then be
    // left behind.
    const QString attempted = m_recorder->currentURL();
    QString take;
    std::exception_ptr failure;
    try {
        take = co_await m_recorder->stopRecording();
    } catch (...) {
        failure = std::current_exception();
    }
    std::optional<QString> transcript;
    if (!failure) {
        try {
            transcript = co_await m_transcribe(entryId, QUrl::fromLocalFile(take));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // After the transcription, which reads the file, but before the test of `self`, so the file
    // goes even when the composer was destroyed meanwhile.
    removeTake(take.isEmpty() ? attempted : take);
    if (!self)
        co_return;
    // Taken and emptied in one step, so the reason cannot be shown for a later take.
    const std::optional<QString> endedBecause = std::exchange(m_takeEndedBecause, std::nullopt);
    if (failure) {
        setPhase(Phase::idle);
        // A take the recorder ended keeps its reason: a failure of what little reached the file is its doing.
        if (endedBecause)
            setErrorText(endedBecause);
        else
            setErrorText(isEmptyTranscription(failure) ? u"Didn't catch anything. Try again."_s
                                                       : u"Couldn't transcribe that. Try again."_s);
        co_return;
    }
    if (endedBecause)
        setErrorText(endedBecause);
    // The transcript has a value here, since the block that fills it either assigned it or
    // recorded a failure.
    setDraft(*transcript);
    setDraftCameFromVoice(true);
    setPhase(Phase::composing);
    setFieldFocused(true);
}

void MacNoteComposer::send()
{
    // The draft stays in the field until the note is continued: a second Return meanwhile sends nothing.
    if (m_phase == Phase::saving)
        return;
    setErrorText(std::nullopt);
    // The trimmed copy is what is sent; the field keeps its text as typed, so a failed send leaves
    // it whole.
    const QString text = m_draft.trimmed();
    if (text.isEmpty() || !m_page)
        return;
    const bool fromVoice = m_draftCameFromVoice;
    setFieldFocused(false);
    setPhase(Phase::saving);
    fireAndForget(runSend(m_page->entry().id, text, fromVoice), u"NoteComposer"_s);
}

QCoro::Task<> MacNoteComposer::runSend(QUuid entryId, QString text, bool fromVoice)
{
    QPointer<MacNoteComposer> self(this);
    // The page model lives on until the add has ended, even when its page closed.
    const std::shared_ptr<ChatDetailViewModel> keep = m_page ? m_page->weak_from_this().lock() : nullptr;
    // The progress callback captures this pointer and not the composer, so steps can still be
    // reported to the page after the composer has gone.
    QPointer<ChatDetailViewModel> page = m_page;
    EntryConversationService::Progress progress = [page](EntryConversationService::Step step) {
        if (page)
            page->composerState().setComposerStep(step);
    };
    std::optional<EntryConversationService::AddResult> result;
    std::exception_ptr failure;
    try {
        result = co_await m_addText(entryId, text, fromVoice, std::move(progress));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The draft and its voice flag are left alone, so pressing Send again repeats the same
    // request.
    if (failure) {
        setPhase(Phase::composing);
        const std::optional<QString> connection = CaptureComposer::connectionReason(failure);
        // A connection reason gets its full stop here, while any other description is used as it
        // comes.
        setErrorText(u"Couldn't add that: "_s + (connection ? *connection + u'.' : failureDescription(failure)));
        if (page)
            page->composerState().setComposerStep(std::nullopt);
        co_return;
    }
    if (onSent) {
        try {
            // The phase is still saving during this wait, so another `send` is turned away until
            // the action has ended.
            co_await onSent();
        } catch (...) {
            // The note is continued; only its reload failed, and the next refresh brings it.
        }
        if (!self)
            co_return;
    }
    if (page)
        page->composerState().showComposerNotice(result->statusText());
    setDraft(QString());
    setDraftCameFromVoice(false);
    // Idle comes before the step is cleared: with no step, `savingLabel` falls back to "Updating
    // the note…", which would flash up while the bar still showed saving.
    setPhase(Phase::idle);
    if (page)
        page->composerState().setComposerStep(std::nullopt);
}

void MacNoteComposer::discard()
{
    setFieldFocused(false);
    setDraft(QString());
    setDraftCameFromVoice(false);
    setErrorText(std::nullopt);
    setPhase(Phase::idle);
}

void MacNoteComposer::openAsk()
{
    if (m_page)
        m_page->openAsk();
}

void MacNoteComposer::openTyping()
{
    // Anything but idle may hold words or a take, and the lines below empty the draft. A restored
    // draft puts the bar in composing, so a typing request leaves it untouched.
    if (m_phase != Phase::idle || !canCompose())
        return;
    setErrorText(std::nullopt);
    setDraft(QString());
    setDraftCameFromVoice(false);
    setPhase(Phase::composing);
    setFieldFocused(true);
}

void MacNoteComposer::handleAppear()
{
    if (!m_isGone)
        return;
    // Allows `runStartVoice` to record again; a start still waiting when the bar returns goes on
    // as normal.
    m_isGone = false;
    Q_EMIT isGoneChanged();
}

void MacNoteComposer::handleDisappear()
{
    if (!m_isGone) {
        m_isGone = true;
        Q_EMIT isGoneChanged();
    }
    Q_EMIT busyChanged(false);
    // Drops a take that is being recorded. One still starting finds `m_isGone` set, in
    // `runStartVoice`, and ends there, while a transcription or an add already under way goes on.
    if (m_recorder->isRecording())
        m_recorder->cancelRecording();
}

} // namespace quorvel
