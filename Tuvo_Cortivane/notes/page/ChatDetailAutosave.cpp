#include "ChatDetailViewModel.h"

#include "editing/EntryManualEditService.h"
#include "editing/OwedEditConflict.h"
#include "editing/OwedEdits.h"
#include "notes/NoteDisplay.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/TextRules.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString detailTag = u"ChatDetailVM"_s;

} // namespace

OwedEdits::Basis ChatDetailViewModel::owedBasis(std::optional<QString> stored) const
{
    OwedEdits::Basis basis;
    if (m_entry.updatedAt.isValid())
        basis.updatedAt = DateCoding::formatInternetDateTimeWithFraction(m_entry.updatedAt);
    if (stored)
        basis.was = Json(stored->toStdString());
    basis.name = displayTitle(m_entry);
    return basis;
}

std::optional<EditMadeOver> ChatDetailViewModel::resendOverOf(const QString &field) const
{
    if (!m_resendOver.contains(field))
        return std::nullopt;
    return m_owed.madeOverOf(m_entry.id, field);
}

QString ChatDetailViewModel::localTitle() const
{
    const QString trimmed = trimmedWhitespaceAndNewlines(m_titleDraft);
    return trimmed.isEmpty() ? m_titleAutosave.saved() : trimmed;
}

void ChatDetailViewModel::scheduleTitleSave()
{
    // While processing or without edit rights a pending save stays as it is.
    if (isInProgress(m_entry.processingStatus) || !canEdit())
        return;
    QPointer<ChatDetailViewModel> self(this);
    m_titleSaveTask = m_clock.singleShot(titleSaveDelay, [self] {
        if (self)
            fireAndForget(self->saveManualEntry(), detailTag);
    });
}

void ChatDetailViewModel::scheduleBodySave()
{
    if (!canEditBody())
        return;
    QPointer<ChatDetailViewModel> self(this);
    m_bodySaveTask = m_clock.singleShot(bodySaveDelay, [self] {
        if (self)
            fireAndForget(self->saveBody(), detailTag);
    });
}

void ChatDetailViewModel::oweTitle()
{
    if (!canEdit())
        return;
    const QString title = localTitle();
    if (m_titleAutosave.isDirty(title))
        m_owed.owe(m_entry.id, OwedEdits::title, Json(title.toStdString()), owedBasis(m_titleAutosave.saved()));
    else
        m_owed.settle(m_entry.id, OwedEdits::title);
}

void ChatDetailViewModel::oweBody()
{
    if (!canEditBody())
        return;
    if (m_bodyAutosave.isDirty(m_bodyMarkdown))
        m_owed.owe(m_entry.id, OwedEdits::body, Json(m_bodyMarkdown.toStdString()), owedBasis(m_bodyAutosave.saved()));
    else
        m_owed.settle(m_entry.id, OwedEdits::body);
}

void ChatDetailViewModel::retryOwedEdits()
{
    const auto owedText = [this](const QString &field) -> std::optional<QString> {
        const std::optional<Json> owed = m_owed.owed(m_entry.id, field);
        if (!owed || !owed->is_string())
            return std::nullopt;
        return QString::fromStdString(owed->get<std::string>());
    };
    // Words owed from outside the page (Use My Change in the window's notice) come into an editor that
    // holds nothing unsaved, and are written from here like the rest.
    if (const std::optional<QString> title = owedText(OwedEdits::title);
        title && *title != localTitle() && !m_titleAutosave.isDirty(localTitle()) && canEdit()) {
        m_titleDraft = *title;
        Q_EMIT titleDraftChanged();
    }
    if (const std::optional<QString> body = owedText(OwedEdits::body);
        body && *body != m_bodyMarkdown && !m_bodyAutosave.isDirty(m_bodyMarkdown) && canEditBody()) {
        m_bodyMarkdown = *body;
        Q_EMIT bodyMarkdownChanged();
    }
    for (ArtifactKind kind : {ArtifactKind::linkedIn, ArtifactKind::email, ArtifactKind::handoff}) {
        const std::optional<QString> draft = owedText(OwedEdits::extra(kind));
        const AutosaveField<QString> *field = m_extraDrafts.artifactAutosave(kind);
        if (draft && field && isOwner() && !extrasInFlight().contains(kind) && *draft != m_extraDrafts.artifactAutosaveValue(kind)
            && !field->isDirty(m_extraDrafts.artifactAutosaveValue(kind))) {
            m_extraDrafts.restoreDraft(kind, *draft);
        }
    }
    // Only what this page shows is the newest value: a page left over with an older one writes nothing.
    const auto shows = [&owedText](const QString &field, const QString &local) { return owedText(field) == local; };
    if (shows(OwedEdits::title, localTitle()))
        fireAndForget(saveManualEntry(), detailTag);
    if (shows(OwedEdits::body, m_bodyMarkdown))
        fireAndForget(saveBody(), detailTag);
    for (ArtifactKind kind : {ArtifactKind::linkedIn, ArtifactKind::email, ArtifactKind::handoff}) {
        if (shows(OwedEdits::extra(kind), m_extraDrafts.artifactAutosaveValue(kind)))
            fireAndForget(m_extraDrafts.flushArtifactAutosave(kind), detailTag);
    }
}

void ChatDetailViewModel::letNoteGo()
{
    if (m_noteGone)
        return;
    // A write to a deleted note changes nothing and would only bring the notice back; saved as a new note
    // or dismissed, the words are dealt with there.
    m_noteGone = true;
    m_titleSaveTask.reset();
    m_bodySaveTask.reset();
    m_extraDrafts.cancelAllArtifactAutosaves();
    m_resendOver.clear();
    setManualEntryError(std::nullopt);
    // The editors turn read-only.
    Q_EMIT entryChanged();
}

QString ChatDetailViewModel::unsavedNotice() const
{
    return m_owed.unsavedNotice(m_entry.id);
}

void ChatDetailViewModel::updateSavingFlag()
{
    const bool writing = m_titleAutosave.isWriting() || m_bodyAutosave.isWriting();
    if (writing == m_isSavingManualEntry)
        return;
    m_isSavingManualEntry = writing;
    Q_EMIT isSavingManualEntryChanged();
}

QCoro::Task<> ChatDetailViewModel::saveManualEntry()
{
    // Held until the loop ends: a closed page's model finishes what it started.
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    if (isInProgress(m_entry.processingStatus) || !canEdit())
        co_return;
    std::optional<QString> value = m_titleAutosave.beginSave(localTitle());
    if (!value)
        co_return;
    updateSavingFlag();
    while (value) {
        QCoro::Task<bool> writing = writeTitle(*value);
        const bool saved = co_await std::move(writing);
        value = m_titleAutosave.finishSave(*value, saved, localTitle());
    }
    updateSavingFlag();
}

QCoro::Task<> ChatDetailViewModel::saveBody()
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    if (!canEditBody())
        co_return;
    // The text exactly as typed: an emptied text is a value like any other.
    std::optional<QString> value = m_bodyAutosave.beginSave(m_bodyMarkdown);
    if (!value)
        co_return;
    updateSavingFlag();
    while (value) {
        QCoro::Task<bool> writing = writeBody(*value);
        const bool saved = co_await std::move(writing);
        value = m_bodyAutosave.finishSave(*value, saved, m_bodyMarkdown);
    }
    updateSavingFlag();
}

QCoro::Task<bool> ChatDetailViewModel::writeTitle(QString title)
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    const QUuid entryId = m_entry.id;
    EntryManualEditService *edits = &m_manualEdits;
    const std::optional<EditMadeOver> over = resendOverOf(OwedEdits::title);
    QCoro::Task<bool> writing = writeEdit([edits, entryId, title, over] { return edits->updateTitle(entryId, title, over); },
                                          OwedEdits::title, title, u"title save failed: "_s,
                                          u"Couldn't save the title. Check your connection. Your text is still here."_s);
    if (!co_await std::move(writing))
        co_return false;
    JournalEntry changed = m_entry;
    changed.title = title;
    changed.updatedAt = m_clock.now();
    setEntry(std::move(changed));
    setManualEntryError(std::nullopt);
    announceEntriesChanged();
    co_return true;
}

QCoro::Task<bool> ChatDetailViewModel::writeBody(QString text)
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    const QUuid entryId = m_entry.id;
    EntryManualEditService *edits = &m_manualEdits;
    const std::optional<EditMadeOver> over = resendOverOf(OwedEdits::body);
    QCoro::Task<bool> writing = writeEdit([edits, entryId, text, over] { return edits->updateText(entryId, text, over); },
                                          OwedEdits::body, text, u"description save failed: "_s,
                                          u"Couldn't save your changes. Check your connection. Your text is still here."_s);
    if (!co_await std::move(writing))
        co_return false;
    JournalEntry changed = applyingBody(m_entry, text);
    changed.updatedAt = m_clock.now();
    setEntry(std::move(changed));
    setManualEntryError(std::nullopt);
    announceEntriesChanged();
    co_return true;
}

QCoro::Task<bool> ChatDetailViewModel::writeEdit(std::function<QCoro::Task<>()> operation, QString field, QString value,
                                                 QString failureLog, QString failureSentence)
{
    const QUuid entryId = m_entry.id;
    std::exception_ptr failure;
    try {
        // Named, not a temporary inside the co_await: g++ 12 destroys such temporaries twice.
        QCoro::Task<> write = runDetachedWrite(std::move(operation));
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        m_resendOver.remove(field);
        m_owed.taken(entryId, field, Json(value.toStdString()));
        co_return true;
    }
    if (const std::optional<QString> current = OwedEditConflict::currentTextOf(failure)) {
        // The newer change made elsewhere stays; the user gets their words back in the window's notice.
        m_resendOver.remove(field);
        m_owed.refusedAsChangedElsewhere(entryId, field, Json(value.toStdString()), failure);
        keepServerValue(field, value, *current);
        co_return false;
    }
    Logger(detailTag).warning(u"", failureLog + describeError(failure));
    // Found deleted while this write was out: its words are the notice's already.
    if (m_noteGone)
        co_return false;
    // Kept until the backend takes it, whatever becomes of this page.
    const std::optional<QString> stored = field == OwedEdits::title  ? std::optional<QString>(m_titleAutosave.saved())
                                          : field == OwedEdits::body ? std::optional<QString>(m_bodyAutosave.saved())
                                                                     : std::nullopt;
    m_owed.owe(entryId, field, Json(value.toStdString()), owedBasis(stored));
    m_owed.failed(entryId, field, failure);
    // Sent again from now on, the edit holds only over the version it was made on.
    m_resendOver.insert(field);
    setManualEntryError(failureSentence);
    co_return false;
}

void ChatDetailViewModel::keepServerValue(const QString &field, const QString &refused, const QString &current)
{
    // The lists read the note again: its copy there is older still than the page's.
    announceEntriesChanged();
    // Words typed since the refused ones are the user's newest and stay in the editor.
    if (field == OwedEdits::title && localTitle() == refused) {
        m_titleAutosave.markSaved(current);
        m_titleDraft = current;
        Q_EMIT titleDraftChanged();
        JournalEntry changed = m_entry;
        changed.title = current;
        setEntry(std::move(changed));
    } else if (field == OwedEdits::body && m_bodyMarkdown == refused) {
        m_bodyAutosave.markSaved(current);
        m_bodyMarkdown = current;
        Q_EMIT bodyMarkdownChanged();
        setEntry(applyingBody(m_entry, current));
    }
    setManualEntryError(std::nullopt);
}

JournalEntry ChatDetailViewModel::applyingBody(JournalEntry entry, const QString &text)
{
    if (text == entry.rawContent)
        return entry;
    entry.rawContent = text;
    // The first block is the note's own text; blocks added later stay.
    if (entry.allRawContent.isEmpty())
        entry.allRawContent = QStringList{text};
    else
        entry.allRawContent.first() = text;
    return entry;
}

QCoro::Task<> ChatDetailViewModel::runDetachedWrite(std::function<QCoro::Task<>()> operation)
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    // Nothing cancels the write once started: it runs to its end and its outcome reaches the caller.
    QCoro::Task<> running = operation();
    co_await std::move(running);
}

} // namespace quorvel
