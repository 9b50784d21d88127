/*
 * Holds what the capture box contains and turns it into a saved note, task or link, or hands a
 * question back to the caller. submit() picks the route by content: a held link first, then
 * attachments, then the typed text according to the mode. The typed and link routes share one
 * order: mark the box as submitting, clear the error, await the store, check that the composer
 * still exists, then either show the failure and keep the content or empty the box. A held link
 * and attachments exclude each other, so each way of adding one checks for the other.
 */
#include "capture/CaptureComposer.h"

#include "capture/CaptureComposerError.h"
#include "capture/CaptureDocumentReading.h"
#include "capture/CaptureNoteEntry.h"
#include "capture/LinkPaste.h"
#include "editing/EntryManualEditError.h"
#include "notes/EntryDataStore.h"
#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "support/Clock.h"
#include "support/OffThread.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/TaskDataStore.h"
#include "tasks/TaskReorder.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString composerRefusal(CaptureComposerErrorKind kind)
{
    return CaptureComposerError::withoutPayload(kind).sentence();
}

// The link save runs in this frame, which holds the saver: closing the card while "Saving…" shows
// neither stops the save nor leaves it working on a freed saver.
QCoro::Task<SharedLinkSaveOutcome> saveLinkHoldingSaver(std::shared_ptr<SharedLinkSaver> saver, QUrl url, QString note)
{
    QCoro::Task<SharedLinkSaveOutcome> saving = saver->save(std::move(url), std::move(note));
    co_return co_await std::move(saving);
}

} // namespace

// The saver's clock callback captures the address of the clock itself, not of the collaborators
// parameter, which is gone once construction ends. The clock must therefore outlive each link save
// still running.
CaptureComposer::CaptureComposer(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_entryStore(collaborators.entryStore)
    , m_taskStore(collaborators.taskStore)
    , m_imageTextExtractor(collaborators.imageTextExtractor)
    , m_documentReader(collaborators.documentReader)
    , m_clock(collaborators.clock)
    , m_uuids(collaborators.uuids)
    , m_zone(collaborators.zone)
    , m_manualEdits({.dataStore = collaborators.entryStore, .clock = collaborators.clock, .uuids = collaborators.uuids})
    , m_linkSaver(std::make_shared<SharedLinkSaver>(
          collaborators.entryStore, [clock = &collaborators.clock] { return clock->now(); }, collaborators.uuids))
{
}

CaptureComposer::~CaptureComposer() = default;

// Like the setters below, it emits on each call, even when the value stays the same.
void CaptureComposer::setMode(CaptureMode mode)
{
    m_mode = mode;
    Q_EMIT modeChanged();
}

void CaptureComposer::setText(const QString &text)
{
    m_text = text;
    Q_EMIT textChanged();
}

void CaptureComposer::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void CaptureComposer::setSubmitting(bool submitting)
{
    m_isSubmitting = submitting;
    Q_EMIT isSubmittingChanged();
}

void CaptureComposer::setProgressLabel(std::optional<QString> label)
{
    m_progressLabel = std::move(label);
    Q_EMIT progressLabelChanged();
}

void CaptureComposer::setLink(std::optional<QUrl> link)
{
    m_link = std::move(link);
    Q_EMIT linkChanged();
}

void CaptureComposer::setAttachments(QList<CaptureAttachment> attachments)
{
    m_attachments = std::move(attachments);
    Q_EMIT attachmentsChanged();
}

// The shared last step of adding a photo or a document; limits and refusals are the caller's job.
// It switches to note mode because files are saved as a note, and clears the line left by an
// earlier refusal.
void CaptureComposer::appendAttachment(CaptureAttachment attachment)
{
    QList<CaptureAttachment> attachments = m_attachments;
    attachments.append(std::move(attachment));
    setAttachments(std::move(attachments));
    setMode(CaptureMode::note);
    setErrorMessage(std::nullopt);
}

bool CaptureComposer::refusedForHeldLink()
{
    if (m_link)
        setErrorMessage(composerRefusal(CaptureComposerErrorKind::linkHeld));
    return m_link.has_value();
}

qsizetype CaptureComposer::countOf(CaptureAttachment::Kind kind) const
{
    return std::count_if(m_attachments.cbegin(), m_attachments.cend(),
                         [kind](const CaptureAttachment &attachment) { return attachment.kind == kind; });
}

QString CaptureComposer::trimmedText() const
{
    return trimmedWhitespaceAndNewlines(m_text);
}

// Text made only of spaces or line breaks does not count, but one attachment or a held link is
// enough without any text.
bool CaptureComposer::canSubmit() const
{
    return (!trimmedText().isEmpty() || !m_attachments.isEmpty() || m_link) && !m_isSubmitting;
}

// A refusal during a save is silent; the others leave their reason in the error line. With 4
// photos held the next one passes (4 >= 5 is false), and the one after it is refused.
bool CaptureComposer::addPhoto(const QByteArray &imageData, const QString &name)
{
    if (m_isSubmitting)
        return false;
    if (refusedForHeldLink())
        return false;
    if (imageData.isEmpty()) {
        setErrorMessage(CaptureComposerError::aboutFile(CaptureComposerErrorKind::imageUnreadable, name).sentence());
        return false;
    }
    if (countOf(CaptureAttachment::Kind::image) >= maxPhotos) {
        setErrorMessage(composerRefusal(CaptureComposerErrorKind::tooManyPhotos));
        return false;
    }
    appendAttachment(CaptureAttachment::image(m_uuids.next(), name, imageData));
    return true;
}

// Checks the box, reads the file on a worker, then checks the box again before attaching the text.
// The url is taken by value so that it stays in the coroutine's frame across the wait.
QCoro::Task<bool> CaptureComposer::addDocument(QUrl file)
{
    if (m_isSubmitting)
        co_return false;
    if (refusedForHeldLink())
        co_return false;
    const QFileInfo info(file.path());
    const QString name = info.fileName();
    // The suffix is what follows the last dot, lowered because the reader lists lower-case
    // extensions: "Plan.PDF" is looked up as "pdf".
    if (!m_documentReader.supportedExtensions().contains(info.suffix().toLower())) {
        setErrorMessage(CaptureComposerError::aboutFile(CaptureComposerErrorKind::documentUnsupported, name).sentence());
        co_return false;
    }
    // Tested before the read so that a file over the limit costs no work.
    if (countOf(CaptureAttachment::Kind::document) >= maxDocuments) {
        setErrorMessage(composerRefusal(CaptureComposerErrorKind::tooManyDocuments));
        co_return false;
    }

    // A PDF or a long text file takes a while to read: never on the UI thread.
    const QPointer<CaptureComposer> self(this);
    // The worker gets the reader's address and a copy of the url, never `this`, since the composer
    // may be destroyed during the read. The reader has to outlive it.
    const CaptureDocumentReading *reader = &m_documentReader;
    QString text;
    // Kept rather than handled in the catch block, so that the single check of self below comes
    // before any use of a member, on success and on failure alike.
    std::exception_ptr failure;
    try {
        QCoro::Task<QString> reading =
            runOffThread([reader, file] { return trimmedWhitespaceAndNewlines(reader->extractText(file)); });
        text = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    // The QPointer is null once the composer has been destroyed; reading a member before this test
    // would touch freed memory.
    if (!self)
        co_return false;
    // The box may have changed while the file was read.
    if (m_isSubmitting)
        co_return false;
    if (refusedForHeldLink())
        co_return false;
    // Comes after the link check, so a link held during the read gives its own line even if the
    // read failed.
    if (failure) {
        setErrorMessage(userMessage(failure));
        co_return false;
    }
    // The worker has already trimmed the text, so a file with nothing but blanks counts as empty
    // too.
    if (text.isEmpty()) {
        setErrorMessage(CaptureComposerError::aboutFile(CaptureComposerErrorKind::documentEmpty, name).sentence());
        co_return false;
    }
    // Reads can overlap, since a running read does not mark the box as busy. With 2 documents
    // held, two more files both pass the first check; the one that finishes second finds 3 and is
    // refused here.
    if (countOf(CaptureAttachment::Kind::document) >= maxDocuments) {
        setErrorMessage(composerRefusal(CaptureComposerErrorKind::tooManyDocuments));
        co_return false;
    }
    appendAttachment(CaptureAttachment::document(m_uuids.next(), name, std::move(text)));
    co_return true;
}

// An unknown id leaves the list as it was, yet the change signal is still sent and the error line
// cleared.
void CaptureComposer::removeAttachment(const QUuid &id)
{
    if (m_isSubmitting)
        return;
    QList<CaptureAttachment> attachments = m_attachments;
    attachments.removeIf([&id](const CaptureAttachment &attachment) { return attachment.id == id; });
    setAttachments(std::move(attachments));
    setErrorMessage(std::nullopt);
}

// Returns false without a word during a save or when the url is no link LinkPaste accepts; only
// held files set the error line. A link already held is replaced, and the text stays as it is.
bool CaptureComposer::holdLink(const QUrl &url)
{
    if (m_isSubmitting)
        return false;
    const std::optional<QUrl> webLink = LinkPaste::link(url.toString());
    if (!webLink)
        return false;
    if (!m_attachments.isEmpty()) {
        setErrorMessage(composerRefusal(CaptureComposerErrorKind::filesHeld));
        return false;
    }
    // What is held is the link LinkPaste returned, not the argument.
    setLink(*webLink);
    m_releasedLink.reset();
    setMode(CaptureMode::note);
    setErrorMessage(std::nullopt);
    return true;
}

// Puts the link back at the end of the trimmed text: " read this " becomes "read this", a space
// and the link. With no text, the link stands alone.
void CaptureComposer::releaseLink()
{
    if (m_isSubmitting || !m_link)
        return;
    // A copy, because the next call empties m_link.
    const QUrl released = *m_link;
    setLink(std::nullopt);
    // Must be set before setText: its signal can lead to textDidChange, which would otherwise take
    // the returned link for a fresh paste and hold it again.
    m_releasedLink = released;
    const QString trimmed = trimmedText();
    const QString linkText = released.toString();
    setText(trimmed.isEmpty() ? linkText : trimmed + u' ' + linkText);
    setErrorMessage(std::nullopt);
}

bool CaptureComposer::textDidChange(const QString &oldText, const QString &newText)
{
    // Taken and cleared before any early return, so the released link is protected from one text
    // change only; pasting it again later holds it as usual.
    const std::optional<QUrl> released = std::exchange(m_releasedLink, std::nullopt);
    if (m_mode != CaptureMode::note || m_link || !m_attachments.isEmpty() || m_isSubmitting)
        return false;
    const std::optional<LinkPaste::Paste> paste = LinkPaste::pastedLink(oldText, newText);
    if (!paste)
        return false;
    if (released && paste->url == *released)
        return false; // the user has just given this link back to the text
    // The link goes first: if the signal from setText leads back into this method, the nested call
    // stops at the m_link test.
    setLink(paste->url);
    setText(paste->remainder);
    setErrorMessage(std::nullopt);
    return true;
}

QCoro::Task<std::optional<CaptureResult>> CaptureComposer::submit()
{
    if (m_isSubmitting)
        co_return std::nullopt;
    if (m_link) {
        const QUrl url = *m_link;
        co_return co_await submitLink(url);
    }
    if (!m_attachments.isEmpty())
        co_return co_await submitAttachments();
    const QString trimmed = trimmedText();
    if (trimmed.isEmpty()) {
        setErrorMessage(composerRefusal(CaptureComposerErrorKind::empty));
        co_return std::nullopt;
    }
    // A question is not saved here: the box is emptied at once and the text travels in the result,
    // without ever entering the submitting state.
    if (m_mode == CaptureMode::ask) {
        setText(QString());
        setErrorMessage(std::nullopt);
        co_return CaptureResult::ask(trimmed);
    }
    const CaptureMode mode = m_mode;
    co_return co_await submitTyped(mode, trimmed);
}

// Saves the text as a note or, in the other remaining mode, as a task. After a failure the text
// and the chosen id both stay, so the user can send the same capture again.
QCoro::Task<std::optional<CaptureResult>> CaptureComposer::submitTyped(CaptureMode mode, QString trimmed)
{
    setSubmitting(true);
    setErrorMessage(std::nullopt);
    const QPointer<CaptureComposer> self(this);
    std::optional<CaptureResult> result;
    std::exception_ptr failure;
    try {
        if (mode == CaptureMode::note) {
            const QString title = noteTitle(trimmed);
            result = co_await saveTypedNote(title, trimmed);
        } else {
            result = co_await saveTypedTask(trimmed);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing is returned even if the row was stored, because everything below writes to the
    // composer.
    if (!self)
        co_return std::nullopt;
    if (failure) {
        setErrorMessage(userMessage(failure));
        setSubmitting(false);
        co_return std::nullopt;
    }
    // Dropped only on success: the same words typed again later are a new capture and need an id
    // of their own.
    m_unsentId.reset();
    setText(QString());
    setSubmitting(false);
    co_return result;
}

// Remembers one capture at a time, and the key starts with its type. If "milk" fails as a note and
// is then sent as a task, "task\nmilk" differs from "note\nmilk", so a new id replaces the old
// one.
QUuid CaptureComposer::idFor(const QString &capture)
{
    if (!m_unsentId || m_unsentId->first != capture)
        m_unsentId = qMakePair(capture, m_uuids.next());
    return m_unsentId->second;
}

// Sends the trimmed text along as the link's note, which may be empty. On failure the link and the
// text stay in the box for another try.
QCoro::Task<std::optional<CaptureResult>> CaptureComposer::submitLink(QUrl url)
{
    setSubmitting(true);
    setErrorMessage(std::nullopt);
    const QPointer<CaptureComposer> self(this);
    const QString note = trimmedText();
    std::optional<SharedLinkSaveOutcome> outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await saveLinkHoldingSaver(m_linkSaver, url, note);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    if (failure) {
        setErrorMessage(userMessage(failure));
        setSubmitting(false);
        co_return std::nullopt;
    }
    setLink(std::nullopt);
    setText(QString());
    setSubmitting(false);
    // The await either assigned outcome or threw, and a failure has already returned above, so
    // outcome holds a value here.
    co_return CaptureResult::savedLink(outcome->entryId, url);
}

QCoro::Task<CaptureResult> CaptureComposer::saveTypedNote(QString title, QString body)
{
    EntryDataStore &store = m_manualEdits.dataStore();
    const std::optional<QUuid> userId = store.currentUserId();
    // Reaches the user as "Couldn't save the note: not signed in", since userMessage adds its
    // prefix to this error type.
    if (!userId)
        throw EntryManualEditError::notAuthenticated();
    const QDateTime now = m_clock.now();
    // Inserted as completed straight away, without the processing stage that an attachment note
    // goes through.
    JournalEntry fields = captureNoteEntry(idFor(u"note\n"_s + body), lowerText(*userId), now, body, ProcessingStatus::completed,
                                           EntrySourceType::text);
    fields.title = trimmedWhitespaceAndNewlines(title);
    const JournalEntry entry = JournalEntry::make(std::move(fields));

    std::optional<JournalEntry> saved;
    std::exception_ptr failure;
    try {
        saved = co_await store.insertEntry(entry);
    } catch (...) {
        failure = std::current_exception();
    }
    // Wrapped with its cause, because failureReason looks inside to tell a broken connection or a
    // refused sign-in from a write the database rejected.
    if (failure)
        throw EntryManualEditError::network(describeError(failure), failure);
    // After the await only values in this frame are used, so the coroutine can finish even if the
    // composer was destroyed meanwhile.
    co_return CaptureResult::note(saved->id, title);
}

QCoro::Task<CaptureResult> CaptureComposer::saveTypedTask(QString text)
{
    const std::optional<QUuid> userId = m_taskStore.currentUserId();
    // This type carries a complete sentence, so the user reads "Sign in to capture." with no
    // prefix.
    if (!userId)
        throw CaptureComposerError::notAuthenticated();
    JournalTask task;
    // The key uses the whole text although the title keeps 200 graphemes, so a resend with a
    // change beyond that point gets a new id.
    task.id = idFor(u"task\n"_s + text);
    task.title = graphemePrefix(text, 200);
    task.addedToTodoList = true;
    task.priority = TaskPriority::medium;
    task.order = 0;
    // Due on the user's own day: the row keeps a calendar day, not an instant.
    task.scheduledDate = TaskReorder::dayKey(m_clock.now(), m_zone);
    // Id and title are copied out first because the task is moved into the insert.
    const QUuid taskId = task.id;
    const QString title = task.title;
    co_await m_taskStore.insertTask(std::move(task), *userId);
    co_return CaptureResult::task(taskId, title);
}

} // namespace quorvel
