/*
 * Saves a note page's title and body after typing pauses, and keeps unsaved values in a store of
 * owed edits that outlives the page. Setting a draft records it there at once; a timer or a retry
 * then starts a save loop, which writes through writeEdit and goes round again while the autosave
 * field hands back another value. Success marks the value as taken, a conflict gives way to the
 * text stored elsewhere, and another failure leaves it owed. Drafts, autosave fields and the
 * page's entry must move together, or settled text would count as unsaved.
 */
#include "ChatDetailAutosave.h"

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

// Both autosave fields start from the note as loaded, which is what later drafts are compared
// with. The title's field reads m_titleDraft, so that member has to be declared ahead of it.
ChatDetailAutosave::ChatDetailAutosave(ChatDetailViewModel &page, const JournalEntry &entry)
    : m_page(page)
    , m_titleDraft(entry.title.value_or(QString()))
    , m_bodyMarkdown(entry.rawContent)
    , m_titleAutosave(m_titleDraft, historyLimit)
    , m_bodyAutosave(entry.rawContent, historyLimit)
{
}

// Restores drafts left owed earlier. The autosave fields keep the loaded note's values as saved,
// so a restored text that differs from them counts as unsaved and can be written.
void ChatDetailAutosave::takeOwedEdits()
{
    OwedEdits &owed = m_page.m_owed;
    const QUuid entryId = m_page.entry().id;
    owed.hold(entryId);
    if (const std::optional<Json> title = owed.owed(entryId, OwedEdits::title); title && title->is_string()) {
        m_titleDraft = QString::fromStdString(title->get<std::string>());
        // An edit that carries the version it was made over is sent with that version next time;
        // see resendOverOf.
        if (owed.madeOverOf(entryId, OwedEdits::title))
            m_resendOver.insert(OwedEdits::title);
    }
    if (const std::optional<Json> body = owed.owed(entryId, OwedEdits::body); body && body->is_string()) {
        m_bodyMarkdown = QString::fromStdString(body->get<std::string>());
        if (owed.madeOverOf(entryId, OwedEdits::body))
            m_resendOver.insert(OwedEdits::body);
    }
    // Artifact drafts live in m_extraDrafts, but their owed values and resend marks are kept like
    // those of title and body.
    for (ArtifactKind kind : {ArtifactKind::linkedIn, ArtifactKind::email, ArtifactKind::handoff}) {
        if (const std::optional<Json> draft = owed.owed(entryId, OwedEdits::extra(kind)); draft && draft->is_string()) {
            m_page.m_extraDrafts.restoreDraft(kind, QString::fromStdString(draft->get<std::string>()));
            if (owed.madeOverOf(entryId, OwedEdits::extra(kind)))
                m_resendOver.insert(OwedEdits::extra(kind));
        }
    }
    // The page is the context object, so these connections end with it. The store signals for
    // other notes too, hence the id checks below.
    QObject::connect(&owed, &OwedEdits::changed, &m_page, &ChatDetailViewModel::unsavedNoticeChanged);
    QObject::connect(&owed, &OwedEdits::retryDue, &m_page, [this](QUuid noteId) {
        if (noteId == m_page.entry().id)
            retryOwedEdits();
    });
    QObject::connect(&owed, &OwedEdits::recordGone, &m_page, [this](QUuid noteId) {
        if (noteId == m_page.entry().id)
            letNoteGo();
    });
}

void ChatDetailAutosave::cancelPendingSaves()
{
    // Drops the timers alone: a write already under way goes on, and the owed values stay recorded
    // for a later retry.
    m_titleSaveTask.reset();
    m_bodySaveTask.reset();
}

void ChatDetailAutosave::setTitleDraft(const QString &title)
{
    // The draft is set first because oweTitle reads it, and the signal comes last so that its
    // listeners find the owed state up to date.
    m_titleDraft = title;
    oweTitle();
    Q_EMIT m_page.titleDraftChanged();
}

void ChatDetailAutosave::setBodyMarkdown(const QString &markdown)
{
    m_bodyMarkdown = markdown;
    oweBody();
    Q_EMIT m_page.bodyMarkdownChanged();
}

void ChatDetailAutosave::setManualEntryError(std::optional<QString> error)
{
    // Title and body share this one sentence, so the later outcome of either replaces the other's.
    // The signal goes out even when the value stays the same.
    m_manualEntryError = std::move(error);
    Q_EMIT m_page.manualEntryErrorChanged();
}

// Describes what an edit was made on: the note's time, the text stored before and the title to
// show. A note without a valid time or a field without a known stored text simply leaves that part
// out.
OwedEdits::Basis ChatDetailAutosave::owedBasis(std::optional<QString> stored) const
{
    OwedEdits::Basis basis;
    if (m_page.entry().updatedAt.isValid())
        basis.updatedAt = DateCoding::formatInternetDateTimeWithFraction(m_page.entry().updatedAt);
    if (stored)
        basis.was = Json(stored->toStdString());
    basis.name = displayTitle(m_page.entry());
    return basis;
}

std::optional<EditMadeOver> ChatDetailAutosave::resendOverOf(const QString &field) const
{
    // A first write goes out without a condition. After a failure or a restore the field is in
    // m_resendOver, and the write names the version it was made over.
    if (!m_resendOver.contains(field))
        return std::nullopt;
    return m_page.m_owed.madeOverOf(m_page.entry().id, field);
}

QString ChatDetailAutosave::localTitle() const
{
    // " Trip " gives "Trip". A draft of blanks alone gives the last saved title, so clearing the
    // title field neither owes nor writes an empty title.
    const QString trimmed = trimmedWhitespaceAndNewlines(m_titleDraft);
    return trimmed.isEmpty() ? m_titleAutosave.saved() : trimmed;
}

void ChatDetailAutosave::scheduleTitleSave()
{
    // While processing or without edit rights a pending save stays as it is.
    if (isInProgress(m_page.entry().processingStatus) || !m_page.canEdit())
        return;
    // The page may be gone when the timer fires, so the callback holds a guarded pointer instead
    // of keeping the page alive for the delay.
    QPointer<ChatDetailViewModel> self(&m_page);
    m_titleSaveTask = m_page.m_clock.singleShot(titleSaveDelay, [self] {
        if (self)
            fireAndForget(self->autosave().saveManualEntry(), detailTag);
    });
}

void ChatDetailAutosave::scheduleBodySave()
{
    // The right is checked here and again in saveBody, since it can change before the timer fires.
    if (!m_page.canEditBody())
        return;
    QPointer<ChatDetailViewModel> self(&m_page);
    m_bodySaveTask = m_page.m_clock.singleShot(bodySaveDelay, [self] {
        if (self)
            fireAndForget(self->autosave().saveBody(), detailTag);
    });
}

void ChatDetailAutosave::oweTitle()
{
    if (!m_page.canEdit())
        return;
    const QString title = localTitle();
    OwedEdits &owed = m_page.m_owed;
    // With "Trip" saved, typing "Trips" owes it; going back to "Trip" settles the field, so
    // nothing is left to retry.
    if (m_titleAutosave.isDirty(title))
        owed.owe(m_page.entry().id, OwedEdits::title, Json(title.toStdString()), owedBasis(m_titleAutosave.saved()));
    else
        owed.settle(m_page.entry().id, OwedEdits::title);
}

void ChatDetailAutosave::oweBody()
{
    if (!m_page.canEditBody())
        return;
    OwedEdits &owed = m_page.m_owed;
    // Unlike the title, the body is compared untrimmed, so a change of blanks alone is owed too.
    if (m_bodyAutosave.isDirty(m_bodyMarkdown))
        owed.owe(m_page.entry().id, OwedEdits::body, Json(m_bodyMarkdown.toStdString()),
                 owedBasis(m_bodyAutosave.saved()));
    else
        owed.settle(m_page.entry().id, OwedEdits::body);
}

// Works in two passes: owed text that came from elsewhere is first taken into editors without
// unsaved words, then the fields whose owed text matches what is shown are written. With "A" shown
// and saved and "B" owed, the editor turns to "B" and "B" is written; with an unsaved "C" shown,
// "C" stays and "B" isn't written from here.
void ChatDetailAutosave::retryOwedEdits()
{
    const auto owedText = [this](const QString &field) -> std::optional<QString> {
        const std::optional<Json> owed = m_page.m_owed.owed(m_page.entry().id, field);
        if (!owed || !owed->is_string())
            return std::nullopt;
        return QString::fromStdString(owed->get<std::string>());
    };
    // Words owed from outside the page (Use My Change in the window's notice) come into an editor that
    // holds nothing unsaved, and are written from here like the rest.
    if (const std::optional<QString> title = owedText(OwedEdits::title);
        title && *title != localTitle() && !m_titleAutosave.isDirty(localTitle()) && m_page.canEdit()) {
        m_titleDraft = *title;
        Q_EMIT m_page.titleDraftChanged();
    }
    if (const std::optional<QString> body = owedText(OwedEdits::body);
        body && *body != m_bodyMarkdown && !m_bodyAutosave.isDirty(m_bodyMarkdown) && m_page.canEditBody()) {
        m_bodyMarkdown = *body;
        Q_EMIT m_page.bodyMarkdownChanged();
    }
    for (ArtifactKind kind : {ArtifactKind::linkedIn, ArtifactKind::email, ArtifactKind::handoff}) {
        const std::optional<QString> draft = owedText(OwedEdits::extra(kind));
        const AutosaveField<QString> *field = m_page.m_extraDrafts.artifactAutosave(kind);
        const QString shown = m_page.m_extraDrafts.artifactAutosaveValue(kind);
        // An artifact draft also waits while its kind is in flight, and only the owner's page
        // takes it in.
        if (draft && field && m_page.isOwner() && !m_page.extrasInFlight().contains(kind) && *draft != shown
            && !field->isDirty(shown)) {
            m_page.m_extraDrafts.restoreDraft(kind, *draft);
        }
    }
    // Only what this page shows is the newest value: a page left over with an older one writes nothing.
    const auto shows = [&owedText](const QString &field, const QString &local) { return owedText(field) == local; };
    // A field with nothing owed yields no value, which never equals a text, not even an empty one,
    // so it is skipped.
    if (shows(OwedEdits::title, localTitle()))
        fireAndForget(saveManualEntry(), detailTag);
    if (shows(OwedEdits::body, m_bodyMarkdown))
        fireAndForget(saveBody(), detailTag);
    for (ArtifactKind kind : {ArtifactKind::linkedIn, ArtifactKind::email, ArtifactKind::handoff}) {
        if (shows(OwedEdits::extra(kind), m_page.m_extraDrafts.artifactAutosaveValue(kind)))
            fireAndForget(m_page.m_extraDrafts.flushArtifactAutosave(kind), detailTag);
    }
}

void ChatDetailAutosave::letNoteGo()
{
    // The signal may come more than once. The flag also tells writeEdit not to owe the words again
    // when a write still out fails later.
    if (m_noteGone)
        return;
    // A write to a deleted note changes nothing and would only bring the notice back; saved as a new note
    // or dismissed, the words are dealt with there.
    m_noteGone = true;
    m_titleSaveTask.reset();
    m_bodySaveTask.reset();
    m_page.m_extraDrafts.cancelAllArtifactAutosaves();
    m_resendOver.clear();
    setManualEntryError(std::nullopt);
    // The editors turn read-only.
    Q_EMIT m_page.entryChanged();
}

QString ChatDetailAutosave::unsavedNotice() const
{
    return m_page.m_owed.unsavedNotice(m_page.entry().id);
}

void ChatDetailAutosave::updateSavingFlag()
{
    // One flag covers both fields: if the title finishes while the body is still being written, it
    // stays true and no signal goes out.
    const bool writing = m_titleAutosave.isWriting() || m_bodyAutosave.isWriting();
    if (writing == m_isSavingManualEntry)
        return;
    m_isSavingManualEntry = writing;
    Q_EMIT m_page.isSavingManualEntryChanged();
}

QCoro::Task<> ChatDetailAutosave::saveManualEntry()
{
    // Held until the loop ends: a closed page's model finishes what it started.
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    if (isInProgress(m_page.entry().processingStatus) || !m_page.canEdit())
        co_return;
    // The title is saved in its trimmed form, the same one that oweTitle records, so the two can
    // be matched later.
    std::optional<QString> value = m_titleAutosave.beginSave(localTitle());
    if (!value)
        co_return;
    updateSavingFlag();
    while (value) {
        QCoro::Task<bool> writing = writeTitle(*value);
        const bool saved = co_await std::move(writing);
        // The draft is read again after the wait, so words typed meanwhile are taken into account.
        // A returned value is written in the next turn; none ends the loop.
        value = m_titleAutosave.finishSave(*value, saved, localTitle());
    }
    updateSavingFlag();
}

QCoro::Task<> ChatDetailAutosave::saveBody()
{
    // Keeps the page, and this object reached through it, alive across the waits. It needs a page
    // owned by a shared_ptr: shared_from_this throws otherwise, so a save can't start in the
    // page's constructor.
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    if (!m_page.canEditBody())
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

QCoro::Task<bool> ChatDetailAutosave::writeTitle(QString title)
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    // The id, the service pointer and the condition are read before the write and captured by
    // value, so the operation doesn't depend on what the page shows later.
    const QUuid entryId = m_page.entry().id;
    EntryManualEditService *edits = &m_page.m_manualEdits;
    const std::optional<EditMadeOver> over = resendOverOf(OwedEdits::title);
    QCoro::Task<bool> writing = writeEdit([edits, entryId, title, over] { return edits->updateTitle(entryId, title, over); },
                                          OwedEdits::title, title, u"title save failed: "_s,
                                          u"Couldn't save the title. Check your connection. Your text is still here."_s);
    if (!co_await std::move(writing))
        co_return false;
    // Copied after the wait, not before it, so changes made to the page's note during the write
    // are kept. The new time is this machine's clock, not one returned by the service.
    JournalEntry changed = m_page.entry();
    changed.title = title;
    changed.updatedAt = m_page.m_clock.now();
    m_page.setEntry(std::move(changed));
    setManualEntryError(std::nullopt);
    m_page.announceEntriesChanged();
    co_return true;
}

QCoro::Task<bool> ChatDetailAutosave::writeBody(QString text)
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    const QUuid entryId = m_page.entry().id;
    EntryManualEditService *edits = &m_page.m_manualEdits;
    const std::optional<EditMadeOver> over = resendOverOf(OwedEdits::body);
    QCoro::Task<bool> writing = writeEdit([edits, entryId, text, over] { return edits->updateText(entryId, text, over); },
                                          OwedEdits::body, text, u"description save failed: "_s,
                                          u"Couldn't save your changes. Check your connection. Your text is still here."_s);
    if (!co_await std::move(writing))
        co_return false;
    // Built from the entry as it is after the write, for the same reason as in writeTitle.
    JournalEntry changed = applyingBody(m_page.entry(), text);
    changed.updatedAt = m_page.m_clock.now();
    m_page.setEntry(std::move(changed));
    setManualEntryError(std::nullopt);
    m_page.announceEntriesChanged();
    co_return true;
}

// Runs one write and sorts its outcome: taken gives true, while refused over a newer change and
// failed both give false. An exception from the operation ends here, so the save loops see just
// that bool.
QCoro::Task<bool> ChatDetailAutosave::writeEdit(std::function<QCoro::Task<>()> operation, QString field, QString value,
                                                 QString failureLog, QString failureSentence)
{
    const QUuid entryId = m_page.entry().id;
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
        // The store is given the value that was sent, not the present draft, which may have moved
        // on during the write.
        m_page.m_owed.taken(entryId, field, Json(value.toStdString()));
        co_return true;
    }
    // Checked ahead of the general failure path, so a conflict is neither logged, shown as a
    // connection problem nor owed again by the code below.
    if (const std::optional<QString> current = OwedEditConflict::currentTextOf(failure)) {
        // The newer change made elsewhere stays; the user gets their words back in the window's notice.
        m_resendOver.remove(field);
        m_page.m_owed.refusedAsChangedElsewhere(entryId, field, Json(value.toStdString()), failure);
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
    // For a field other than title and body no stored text is known here, so its basis goes
    // without one.
    m_page.m_owed.owe(entryId, field, Json(value.toStdString()), owedBasis(stored));
    m_page.m_owed.failed(entryId, field, failure);
    // Sent again from now on, the edit holds only over the version it was made on.
    m_resendOver.insert(field);
    // The draft itself isn't touched, which is what lets the sentence say that the text is still
    // there.
    setManualEntryError(failureSentence);
    co_return false;
}

// With "Trip" refused and "Tour" stored, a draft still at "Trip" becomes "Tour"; a draft that has
// moved on to "Trip 2" stays, and so does the field's saved value.
void ChatDetailAutosave::keepServerValue(const QString &field, const QString &refused, const QString &current)
{
    // The lists read the note again: its copy there is older still than the page's.
    m_page.announceEntriesChanged();
    // Words typed since the refused ones are the user's newest and stay in the editor.
    if (field == OwedEdits::title && localTitle() == refused) {
        // Saved value and draft both take the stored text; changing the draft alone would make it
        // look like a new unsaved edit.
        m_titleAutosave.markSaved(current);
        m_titleDraft = current;
        Q_EMIT m_page.titleDraftChanged();
        JournalEntry changed = m_page.entry();
        changed.title = current;
        m_page.setEntry(std::move(changed));
    } else if (field == OwedEdits::body && m_bodyMarkdown == refused) {
        m_bodyAutosave.markSaved(current);
        m_bodyMarkdown = current;
        Q_EMIT m_page.bodyMarkdownChanged();
        m_page.setEntry(applyingBody(m_page.entry(), current));
    }
    setManualEntryError(std::nullopt);
}

JournalEntry ChatDetailAutosave::applyingBody(JournalEntry entry, const QString &text)
{
    // An unchanged text leaves the blocks alone as well, even if the first one differs from it.
    if (text == entry.rawContent)
        return entry;
    // Both copies of the text change together: blocks ["old", "added"] with the text "new" become
    // ["new", "added"].
    entry.rawContent = text;
    // The first block is the note's own text; blocks added later stay.
    if (entry.allRawContent.isEmpty())
        entry.allRawContent = QStringList{text};
    else
        entry.allRawContent.first() = text;
    return entry;
}

QCoro::Task<> ChatDetailAutosave::runDetachedWrite(std::function<QCoro::Task<>()> operation)
{
    // The operation is a parameter of this coroutine, so its captures live until the write it
    // started has ended.
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    // Nothing cancels the write once started: it runs to its end and its outcome reaches the caller.
    QCoro::Task<> running = operation();
    // A failed write throws here, and the exception travels through this task to the catch in
    // writeEdit.
    co_await std::move(running);
}

} // namespace quorvel
