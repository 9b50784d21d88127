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
    try {
        std::rethrow_exception(error);
    } catch (const EntryActionError &action) {
        if (action.kind() == EntryActionErrorKind::invalidInput)
            return action.sentence();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

QString ChatDetailViewModel::artifactText(ArtifactKind kind) const
{
    if (kind == ArtifactKind::listen)
        return QString();
    const auto draft = m_artifactDrafts.find(kind);
    if (draft != m_artifactDrafts.cend())
        return draft->second;
    return storedText(m_entry, kind).value_or(QString());
}

void ChatDetailViewModel::updateArtifactDraft(ArtifactKind kind, const QString &text)
{
    if (kind == ArtifactKind::listen || !isOwner() || m_noteGone || extrasInFlight().contains(kind))
        return;
    m_artifactDrafts[kind] = text;
    // Kept past the page until the backend takes it.
    const QString value = artifactAutosaveValue(kind);
    if (const AutosaveField<QString> *field = artifactAutosave(kind); field && field->isDirty(value))
        m_owed.owe(m_entry.id, OwedEdits::extra(kind), Json(value.toStdString()), owedBasis(field->saved()));
    else
        m_owed.settle(m_entry.id, OwedEdits::extra(kind));
    Q_EMIT artifactDraftsChanged();
    scheduleArtifactAutosave(kind);
    if (kind == ArtifactKind::handoff)
        m_handoff.requestHandoffReview(false);
}

void ChatDetailViewModel::scheduleArtifactAutosave(ArtifactKind kind)
{
    cancelArtifactAutosave(kind);
    QPointer<ChatDetailViewModel> self(this);
    m_artifactSaveTasks[kind] = m_clock.singleShot(artifactSaveDelay, [self, kind] {
        if (self)
            fireAndForget(self->flushArtifactAutosave(kind), u"ChatDetailVM"_s);
    });
}

void ChatDetailViewModel::cancelArtifactAutosave(ArtifactKind kind)
{
    m_artifactSaveTasks.erase(kind);
}

bool ChatDetailViewModel::hasPendingArtifactSave(ArtifactKind kind) const
{
    const auto task = m_artifactSaveTasks.find(kind);
    return task != m_artifactSaveTasks.cend() && task->second && task->second->isActive();
}

const AutosaveField<QString> *ChatDetailViewModel::artifactAutosave(ArtifactKind kind) const
{
    const auto field = m_artifactAutosaves.find(kind);
    return field == m_artifactAutosaves.cend() ? nullptr : &field->second;
}

bool ChatDetailViewModel::isArtifactSaved(ArtifactKind kind) const
{
    const AutosaveField<QString> *field = artifactAutosave(kind);
    if (!field)
        return true;
    if (field->isWriting())
        return false;
    return field->saved() == artifactAutosaveValue(kind);
}

QCoro::Task<> ChatDetailViewModel::flushArtifactAutosave(ArtifactKind kind)
{
    // A write that started finishes after its page closed; its outcome then goes to the note's next page.
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    if (kind == ArtifactKind::listen || !isOwner() || m_noteGone)
        co_return;
    const auto field = m_artifactAutosaves.find(kind);
    if (field == m_artifactAutosaves.end())
        co_return;
    std::optional<QString> value = field->second.beginSave(artifactAutosaveValue(kind));
    while (value) {
        QCoro::Task<ArtifactWriteResult> writing = writeArtifact(*value, kind);
        const ArtifactWriteResult result = co_await std::move(writing);
        std::optional<QString> next =
            field->second.finishSave(*value, result == ArtifactWriteResult::saved, artifactAutosaveValue(kind));
        if (!next && result == ArtifactWriteResult::skipped)
            next = field->second.beginSave(artifactAutosaveValue(kind));
        value = std::move(next);
    }
}

QCoro::Task<ChatDetailViewModel::ArtifactWriteResult> ChatDetailViewModel::writeArtifact(QString text, ArtifactKind kind)
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    if (kind == ArtifactKind::listen || trimmedWhitespaceAndNewlines(text).isEmpty())
        co_return ArtifactWriteResult::skipped;
    const EntryArtifactWrite write = textWrite(kind, text);
    const QUuid entryId = m_entry.id;
    const auto counterOf = [this, kind]() -> std::optional<int> {
        const auto counter = m_artifactTextGenerations.find(kind);
        return counter == m_artifactTextGenerations.cend() ? std::nullopt : std::optional<int>(counter->second);
    };
    const std::optional<int> generation = counterOf();
    const QString owedField = OwedEdits::extra(kind);
    const std::optional<EditMadeOver> over = resendOverOf(owedField);

    std::exception_ptr failure;
    try {
        QCoro::Task<> saving = m_backend.saveArtifact(write, entryId, over);
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    // Regenerated or adopted meanwhile: that text wins, this outcome is dropped.
    if (counterOf() != generation)
        co_return ArtifactWriteResult::skipped;

    if (!failure) {
        m_resendOver.remove(owedField);
        m_owed.taken(entryId, owedField, Json(text.toStdString()));
        if (isSaveFailureBanner(m_topBanner, kind))
            setTopBanner(std::nullopt);
        if (m_entry.id == entryId) {
            JournalEntry changed = m_entry;
            applyArtifactWrite(changed, write, m_clock);
            setEntry(std::move(changed));
            announceEntriesChanged();
        }
        co_return ArtifactWriteResult::saved;
    }

    if (const std::optional<QString> current = OwedEditConflict::currentTextOf(failure)) {
        // The newer change made elsewhere stays; the user gets their words back in the window's notice.
        m_resendOver.remove(owedField);
        m_owed.refusedAsChangedElsewhere(entryId, owedField, Json(text.toStdString()), failure);
        if (m_entry.id == entryId && artifactAutosaveValue(kind) == text) {
            JournalEntry changed = m_entry;
            setStoredText(changed, kind, *current);
            setEntry(std::move(changed));
            recordArtifactSaved(kind, *current);
        }
        co_return ArtifactWriteResult::failed;
    }
    const std::optional<QString> reason = inputReason(failure);
    // Refused for its content, sending it again cannot help; any other failure leaves it owed.
    if (reason)
        m_owed.settle(entryId, OwedEdits::extra(kind));
    else
        m_owed.failed(entryId, owedField, failure);
    // Sent again from now on, the draft holds only over the version it was made on.
    if (!reason)
        m_resendOver.insert(owedField);
    if (m_extrasInFlight.livePage(entryId) == this) {
        setTopBanner(reason.value_or(saveFailureBanner(kind)));
    } else {
        m_extrasInFlight.reportFailure(entryId, reason ? lastChangeFailureText(kind, *reason) : lastChangeOfflineText(kind));
    }
    co_return ArtifactWriteResult::failed;
}

void ChatDetailViewModel::recordArtifactSaved(ArtifactKind kind, const QString &text)
{
    // A regenerated or adopted text replaces the draft: nothing of it is owed any more.
    m_owed.settle(m_entry.id, OwedEdits::extra(kind));
    if (m_artifactDrafts.erase(kind) > 0)
        Q_EMIT artifactDraftsChanged();
    const auto field = m_artifactAutosaves.find(kind);
    if (field != m_artifactAutosaves.end())
        field->second.markSaved(text);
    ++m_artifactTextGenerations[kind];
    if (isSaveFailureBanner(m_topBanner, kind))
        setTopBanner(std::nullopt);
}

void ChatDetailViewModel::setArtifactLocally(ArtifactKind kind, const std::optional<JournalEntry> &copy)
{
    JournalEntry changed = m_entry;
    changed.updatedAt = m_clock.now();
    if (kind == ArtifactKind::listen) {
        changed.audioSummaryURL = copy ? copy->audioSummaryURL : std::nullopt;
        changed.audioSummaryDuration = copy ? copy->audioSummaryDuration : std::nullopt;
        setEntry(changed);
        m_landedExtras.recordListenSaved(changed);
        return;
    }
    const std::optional<QString> text = copy ? storedText(*copy, kind) : std::nullopt;
    setStoredText(changed, kind, text);
    setEntry(std::move(changed));
    recordArtifactSaved(kind, text.value_or(QString()));
}

QString ChatDetailViewModel::saveFailureBanner(ArtifactKind kind)
{
    return u"Couldn't save the "_s + phrase(kind) + u". Check your connection. Your text is still here."_s;
}

QString ChatDetailViewModel::lastChangeFailureText(ArtifactKind kind, const QString &reason)
{
    return u"Couldn\u2019t save your last change to the "_s + phrase(kind) + u". "_s + reason;
}

QString ChatDetailViewModel::lastChangeOfflineText(ArtifactKind kind)
{
    return u"Couldn't save your last change to the "_s + phrase(kind) + u". Check your connection."_s;
}

bool ChatDetailViewModel::isSaveFailureBanner(const std::optional<QString> &text, ArtifactKind kind)
{
    if (!text)
        return false;
    return *text == saveFailureBanner(kind) || (kind == ArtifactKind::handoff && *text == HandoffBriefLimit::message);
}

} // namespace quorvel
