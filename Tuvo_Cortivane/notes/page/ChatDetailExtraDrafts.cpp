/*
 * Keeps what the user types over a note's generated texts, saves it after a pause and reconciles
 * it with regenerated or server text. An edit goes into the draft, is recorded as owed while it
 * differs from the saved text, and restarts that kind's timer; the timer starts a loop that writes
 * until the autosave field has nothing further to send. A counter per kind tells a returning write
 * whether the text was replaced while it ran, in which case its outcome is ignored. Listen has
 * audio instead of text, so the draft and save paths turn it away.
 */
#include "ChatDetailExtraDrafts.h"

#include "ChatDetailViewModel.h"

#include "MacExtrasInFlight.h"

#include "assistant/EntryActionError.h"
#include "assistant/HandoffBriefLimit.h"
#include "editing/EntryArtifacts.h"
#include "editing/OwedEditConflict.h"
#include "editing/OwedEdits.h"
#include "notes/NoteDisplay.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

std::optional<QString> storedText(const JournalEntry &entry, ArtifactKind kind)
{
    switch (kind) {
    case ArtifactKind::linkedIn:
        return entry.linkedInPost;
    case ArtifactKind::email:
        return entry.emailDraft;
    case ArtifactKind::handoff:
        return entry.handoffBrief;
    case ArtifactKind::listen:
        return std::nullopt;
    }
    return std::nullopt;
}

void setStoredText(JournalEntry &entry, ArtifactKind kind, std::optional<QString> text)
{
    switch (kind) {
    case ArtifactKind::linkedIn:
        entry.linkedInPost = std::move(text);
        break;
    case ArtifactKind::email:
        entry.emailDraft = std::move(text);
        break;
    case ArtifactKind::handoff:
        entry.handoffBrief = std::move(text);
        break;
    case ArtifactKind::listen:
        break;
    }
}

// Listen would come out as a LinkedIn write here, so the caller must turn it away first, as
// writeArtifact does.
EntryArtifactWrite textWrite(ArtifactKind kind, const QString &text)
{
    switch (kind) {
    case ArtifactKind::email:
        return EntryArtifactWrite::email(text);
    case ArtifactKind::handoff:
        return EntryArtifactWrite::handoff(text);
    case ArtifactKind::linkedIn:
    case ArtifactKind::listen:
        break;
    }
    return EntryArtifactWrite::linkedIn(text);
}

// An input error's own sentence (the brief's length limit); nothing for any other failure.
std::optional<QString> inputReason(const std::exception_ptr &error)
{
    // Rethrowing is the way to learn the type behind an exception_ptr; the pointer must not be
    // null.
    try {
        std::rethrow_exception(error);
    } catch (const EntryActionError &action) {
        if (action.kind() == EntryActionErrorKind::invalidInput)
            return action.sentence();
    } catch (...) {
    }
    return std::nullopt;
}

QString storedTextOrEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

} // namespace

ChatDetailExtraDrafts::ChatDetailExtraDrafts(ChatDetailViewModel &page, const JournalEntry &entry)
    : m_page(page)
{
    // Listen gets no field, so lookups by kind must allow for a missing one. A missing stored text
    // starts as an empty saved value.
    constexpr int limit = ChatDetailAutosave::historyLimit;
    m_artifactAutosaves.emplace(ArtifactKind::linkedIn, AutosaveField<QString>(storedTextOrEmpty(entry.linkedInPost), limit));
    m_artifactAutosaves.emplace(ArtifactKind::email, AutosaveField<QString>(storedTextOrEmpty(entry.emailDraft), limit));
    m_artifactAutosaves.emplace(ArtifactKind::handoff, AutosaveField<QString>(storedTextOrEmpty(entry.handoffBrief), limit));
}

// Pending debounces end with the page; writes that started hold the model until they end.
ChatDetailExtraDrafts::~ChatDetailExtraDrafts() = default;

void ChatDetailExtraDrafts::setArtifactDrafts(std::map<ArtifactKind, QString> drafts)
{
    m_artifactDrafts = std::move(drafts);
    Q_EMIT m_page.artifactDraftsChanged();
}

// Only shows the text: unlike updateArtifactDraft it neither records an owed edit nor starts a
// save timer.
void ChatDetailExtraDrafts::restoreDraft(ArtifactKind kind, const QString &text)
{
    m_artifactDrafts[kind] = text;
    Q_EMIT m_page.artifactDraftsChanged();
}

// The value that autosave compares and sends: the trimmed draft, or the saved text when the draft
// is blank, so clearing the editor never writes an empty text. With "Hello" saved, a draft of "
// Hi " gives "Hi", while a draft of spaces gives "Hello" and counts as unchanged.
QString ChatDetailExtraDrafts::artifactAutosaveValue(ArtifactKind kind) const
{
    const auto field = m_artifactAutosaves.find(kind);
    if (field == m_artifactAutosaves.cend())
        return QString();
    const auto draft = m_artifactDrafts.find(kind);
    if (draft != m_artifactDrafts.cend()) {
        const QString trimmed = trimmedWhitespaceAndNewlines(draft->second);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return field->second.saved();
}

// Drops the timers only; a write already under way goes on.
void ChatDetailExtraDrafts::cancelAllArtifactAutosaves()
{
    m_artifactSaveTasks.clear();
}

void ChatDetailExtraDrafts::markArtifactSaved(ArtifactKind kind, const QString &text)
{
    // at() throws for a kind without a field, so this must not be called for listen.
    m_artifactAutosaves.at(kind).markSaved(text);
    ++m_artifactTextGenerations[kind];
}

// Returns the draft exactly as typed, blank or untrimmed, so the editor does not jump back to the
// stored text while the user clears it.
QString ChatDetailExtraDrafts::artifactText(ArtifactKind kind) const
{
    if (kind == ArtifactKind::listen)
        return QString();
    const auto draft = m_artifactDrafts.find(kind);
    if (draft != m_artifactDrafts.cend())
        return draft->second;
    return storedText(m_page.entry(), kind).value_or(QString());
}

// Edits are ignored for someone who is not the owner, for a note that is gone, and while this kind
// is in flight, when a new text may be about to replace the draft.
void ChatDetailExtraDrafts::updateArtifactDraft(ArtifactKind kind, const QString &text)
{
    if (kind == ArtifactKind::listen || !m_page.isOwner() || m_page.autosave().isNoteGone()
        || m_page.extrasInFlight().contains(kind))
        return;
    m_artifactDrafts[kind] = text;
    // Kept past the page until the backend takes it.
    const QString value = artifactAutosaveValue(kind);
    // Typing back to the saved text settles the owed edit, so nothing is left to send again. The
    // basis carries the saved text that the edit was made over.
    if (const AutosaveField<QString> *field = artifactAutosave(kind); field && field->isDirty(value))
        m_page.m_owed.owe(m_page.entry().id, OwedEdits::extra(kind), Json(value.toStdString()),
                          m_page.autosave().owedBasis(field->saved()));
    else
        m_page.m_owed.settle(m_page.entry().id, OwedEdits::extra(kind));
    Q_EMIT m_page.artifactDraftsChanged();
    scheduleArtifactAutosave(kind);
    if (kind == ArtifactKind::handoff)
        m_page.handoff().requestHandoffReview(false);
}

void ChatDetailExtraDrafts::scheduleArtifactAutosave(ArtifactKind kind)
{
    // Each keystroke restarts the wait, so a save starts only once typing has paused for
    // artifactSaveDelay.
    cancelArtifactAutosave(kind);
    QPointer<ChatDetailViewModel> self(&m_page);
    m_artifactSaveTasks[kind] = m_page.m_clock.singleShot(artifactSaveDelay, [self, kind] {
        if (self)
            fireAndForget(self->extraDrafts().flushArtifactAutosave(kind), u"ChatDetailVM"_s);
    });
}

void ChatDetailExtraDrafts::cancelArtifactAutosave(ArtifactKind kind)
{
    m_artifactSaveTasks.erase(kind);
}

bool ChatDetailExtraDrafts::hasPendingArtifactSave(ArtifactKind kind) const
{
    const auto task = m_artifactSaveTasks.find(kind);
    return task != m_artifactSaveTasks.cend() && task->second && task->second->isActive();
}

const AutosaveField<QString> *ChatDetailExtraDrafts::artifactAutosave(ArtifactKind kind) const
{
    const auto field = m_artifactAutosaves.find(kind);
    return field == m_artifactAutosaves.cend() ? nullptr : &field->second;
}

// A kind without a field counts as saved, having nothing to write. During a write the answer is
// false even if the texts match, since the outcome is still open.
bool ChatDetailExtraDrafts::isArtifactSaved(ArtifactKind kind) const
{
    const AutosaveField<QString> *field = artifactAutosave(kind);
    if (!field)
        return true;
    if (field->isWriting())
        return false;
    return field->saved() == artifactAutosaveValue(kind);
}

QCoro::Task<> ChatDetailExtraDrafts::flushArtifactAutosave(ArtifactKind kind)
{
    // A write that started finishes after its page closed; its outcome then goes to the note's next page.
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    // Checked again here because the note may have gone, or ownership changed, between the edit
    // and the timer firing.
    if (kind == ArtifactKind::listen || !m_page.isOwner() || m_page.autosave().isNoteGone())
        co_return;
    // This iterator is used across the awaits below, so the field must not be erased while a save
    // runs.
    const auto field = m_artifactAutosaves.find(kind);
    if (field == m_artifactAutosaves.end())
        co_return;
    // An empty result means there is nothing to start now, and the loop is not entered.
    std::optional<QString> value = field->second.beginSave(artifactAutosaveValue(kind));
    while (value) {
        QCoro::Task<ArtifactWriteResult> writing = writeArtifact(*value, kind);
        // The user may type during this await, so the draft's value is worked out again for
        // finishSave instead of being reused from before.
        const ArtifactWriteResult result = co_await std::move(writing);
        std::optional<QString> next =
            field->second.finishSave(*value, result == ArtifactWriteResult::saved, artifactAutosaveValue(kind));
        // A skipped write tells nothing about the current draft, so the field is asked once more
        // whether that draft needs saving.
        if (!next && result == ArtifactWriteResult::skipped)
            next = field->second.beginSave(artifactAutosaveValue(kind));
        value = std::move(next);
    }
}

QCoro::Task<ChatDetailExtraDrafts::ArtifactWriteResult> ChatDetailExtraDrafts::writeArtifact(QString text, ArtifactKind kind)
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    if (kind == ArtifactKind::listen || trimmedWhitespaceAndNewlines(text).isEmpty())
        co_return ArtifactWriteResult::skipped;
    const EntryArtifactWrite write = textWrite(kind, text);
    const QUuid entryId = m_page.entry().id;
    // A missing counter is kept apart from a number: if none existed when the write began and one
    // replacement sets it to 1, the two differ and the write's outcome is dropped.
    const auto counterOf = [this, kind]() -> std::optional<int> {
        const auto counter = m_artifactTextGenerations.find(kind);
        return counter == m_artifactTextGenerations.cend() ? std::nullopt : std::optional<int>(counter->second);
    };
    const std::optional<int> generation = counterOf();
    const QString owedField = OwedEdits::extra(kind);
    // Read before the write starts, since the outcome branches below change whether the field is
    // marked as a resend.
    const std::optional<EditMadeOver> over = m_page.autosave().resendOverOf(owedField);

    std::exception_ptr failure;
    try {
        QCoro::Task<> saving = m_page.m_backend.saveArtifact(write, entryId, over);
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    // Regenerated or adopted meanwhile: that text wins, this outcome is dropped.
    if (counterOf() != generation)
        co_return ArtifactWriteResult::skipped;

    if (!failure) {
        m_page.autosave().sentOrSettled(owedField);
        // Reports the text that was sent, which may be older than the draft by now.
        m_page.m_owed.taken(entryId, owedField, Json(text.toStdString()));
        if (isSaveFailureBanner(m_page.sheets().topBanner(), kind))
            m_page.setTopBanner(std::nullopt);
        // The write is applied to the entry as it stands after the await, and only if the page
        // still shows the same note.
        if (m_page.entry().id == entryId) {
            JournalEntry changed = m_page.entry();
            applyArtifactWrite(changed, write, m_page.m_clock);
            m_page.setEntry(std::move(changed));
            m_page.announceEntriesChanged();
        }
        co_return ArtifactWriteResult::saved;
    }

    // A conflict is the one failure that brings back the text the note holds now; it is handled
    // before the failures that keep the edit owed.
    if (const std::optional<QString> current = OwedEditConflict::currentTextOf(failure)) {
        // The newer change made elsewhere stays; the user gets their words back in the window's notice.
        m_page.autosave().sentOrSettled(owedField);
        m_page.m_owed.refusedAsChangedElsewhere(entryId, owedField, Json(text.toStdString()), failure);
        // The page takes the newer text only while the draft still equals what was refused. If "A"
        // was refused and the user has since typed "B", "B" stays in the editor.
        if (m_page.entry().id == entryId && artifactAutosaveValue(kind) == text) {
            JournalEntry changed = m_page.entry();
            setStoredText(changed, kind, *current);
            m_page.setEntry(std::move(changed));
            recordArtifactSaved(kind, *current);
        }
        co_return ArtifactWriteResult::failed;
    }
    const std::optional<QString> reason = inputReason(failure);
    // Refused for its content, sending it again cannot help; any other failure leaves it owed.
    if (reason)
        m_page.m_owed.settle(entryId, OwedEdits::extra(kind));
    else
        m_page.m_owed.failed(entryId, owedField, failure);
    // Sent again from now on, the draft holds only over the version it was made on.
    if (!reason)
        m_page.autosave().resendNextWrite(owedField);
    // The banner is used only while this page is the note's live one; otherwise the failure goes
    // through the shared registry, as a closed page could not show it.
    if (m_page.m_extrasInFlight.livePage(entryId) == &m_page) {
        m_page.setTopBanner(reason.value_or(saveFailureBanner(kind)));
    } else {
        m_page.m_extrasInFlight.reportFailure(entryId, reason ? lastChangeFailureText(kind, *reason) : lastChangeOfflineText(kind));
    }
    co_return ArtifactWriteResult::failed;
}

// Makes `text` the settled value for this kind: the draft goes, the field's saved text moves, and
// a save-failure banner for the kind is cleared.
void ChatDetailExtraDrafts::recordArtifactSaved(ArtifactKind kind, const QString &text)
{
    // A regenerated or adopted text replaces the draft: nothing of it is owed any more.
    m_page.m_owed.settle(m_page.entry().id, OwedEdits::extra(kind));
    if (m_artifactDrafts.erase(kind) > 0)
        Q_EMIT m_page.artifactDraftsChanged();
    const auto field = m_artifactAutosaves.find(kind);
    if (field != m_artifactAutosaves.end())
        field->second.markSaved(text);
    // Outdates any write still running: one that began at 2 finds 3 on its return and reports
    // skipped, so it cannot put its older text back.
    ++m_artifactTextGenerations[kind];
    if (isSaveFailureBanner(m_page.sheets().topBanner(), kind))
        m_page.setTopBanner(std::nullopt);
}

// Changes the page's entry without calling the backend. The kind is taken from `copy`, or cleared
// when there is no copy.
void ChatDetailExtraDrafts::setArtifactLocally(ArtifactKind kind, const std::optional<JournalEntry> &copy)
{
    JournalEntry changed = m_page.entry();
    changed.updatedAt = m_page.m_clock.now();
    if (kind == ArtifactKind::listen) {
        changed.audioSummaryURL = copy ? copy->audioSummaryURL : std::nullopt;
        changed.audioSummaryDuration = copy ? copy->audioSummaryDuration : std::nullopt;
        // Passed as a copy because the same entry is handed on in the next statement.
        m_page.setEntry(changed);
        m_page.m_serverCopies.recordListenLanded(changed);
        return;
    }
    const std::optional<QString> text = copy ? storedText(*copy, kind) : std::nullopt;
    setStoredText(changed, kind, text);
    m_page.setEntry(std::move(changed));
    recordArtifactSaved(kind, text.value_or(QString()));
}

// Acts only while the page has nothing of this kind, so something made since the removal is not
// overwritten by the old version.
void ChatDetailExtraDrafts::putBackRemovedArtifact(ArtifactKind kind, const JournalEntry &removedFrom)
{
    if (!hasArtifact(m_page.entry(), kind))
        setArtifactLocally(kind, removedFrom);
}

// Decides for each text kind whether the server's text or the page's wins, editing `adopted` in
// place. The field makes the choice from the incoming text and the current draft value.
void ChatDetailExtraDrafts::adoptServerArtifacts(JournalEntry &adopted, const JournalEntry &incoming)
{
    bool draftsChanged = false;
    for (ArtifactKind kind : {ArtifactKind::linkedIn, ArtifactKind::email, ArtifactKind::handoff}) {
        const auto field = m_artifactAutosaves.find(kind);
        if (field == m_artifactAutosaves.end())
            continue;
        const QString incomingText = storedText(incoming, kind).value_or(QString());
        if (field->second.decideIncoming(incomingText, artifactAutosaveValue(kind))
            == AutosaveField<QString>::IncomingDecision::adopt) {
            // The erase stands first so that it runs for each adopted kind; after the || it would
            // be skipped once an earlier kind had set the flag, leaving a stale draft.
            draftsChanged = m_artifactDrafts.erase(kind) > 0 || draftsChanged;
        } else {
            // The page's own stored text goes into the adopted entry, so taking the rest of the
            // server's copy does not change the text under the draft.
            setStoredText(adopted, kind, storedText(m_page.entry(), kind));
        }
    }
    if (draftsChanged)
        Q_EMIT m_page.artifactDraftsChanged();
}

// isSaveFailureBanner recognises this banner by comparing whole sentences, so both must keep
// getting the wording from here.
QString ChatDetailExtraDrafts::saveFailureBanner(ArtifactKind kind)
{
    return u"Couldn't save the "_s + phrase(kind) + u". Check your connection. Your text is still here."_s;
}

QString ChatDetailExtraDrafts::lastChangeFailureText(ArtifactKind kind, const QString &reason)
{
    return u"Couldn\u2019t save your last change to the "_s + phrase(kind) + u". "_s + reason;
}

QString ChatDetailExtraDrafts::lastChangeOfflineText(ArtifactKind kind)
{
    return u"Couldn't save your last change to the "_s + phrase(kind) + u". Check your connection."_s;
}

bool ChatDetailExtraDrafts::isSaveFailureBanner(const std::optional<QString> &text, ArtifactKind kind)
{
    if (!text)
        return false;
    // The brief's length-limit sentence counts too, because writeArtifact shows an input error's
    // own sentence as the banner. Banners about anything else do not match and stay up after a
    // save.
    return *text == saveFailureBanner(kind) || (kind == ArtifactKind::handoff && *text == HandoffBriefLimit::message);
}

} // namespace quorvel
