// The attachment branch of the capture box: photos read, uploaded, the note inserted and its metadata
// attached; a failure after something was stored takes it back.
#include "capture/CaptureComposer.h"

#include "ai/OpenAIChatProviding.h"
#include "capture/CaptureComposerError.h"
#include "capture/CaptureNoteEntry.h"
#include "notes/EntryDataStore.h"
#include "notes/JournalEntry.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/Json.h"
#include "support/Logger.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Length is counted in graphemes, so the cut can't split a visible character. The truncation mark
// is added on top of the limit.
QString documentBlock(const CaptureAttachment &document)
{
    QString text = document.documentText;
    if (graphemeCount(text) > CaptureComposer::maxDocumentCharacters)
        text = graphemePrefix(text, CaptureComposer::maxDocumentCharacters) + u"\n\n[document truncated]"_s;
    return u"📄 From "_s + document.name + u":\n"_s + text;
}

// photo counts from 1.
QString readingLabel(int photo, int photos)
{
    if (photos == 1)
        return u"Reading photo…"_s;
    return u"Reading photo %1 of %2…"_s.arg(photo).arg(photos);
}

// Builds the update that follows the insert. It carries the metadata and the pending status
// together, so the row doesn't turn pending before its metadata is there. Without uploaded images
// both image fields are left out, and an empty capture note is left out as well.
Json attachmentNoteColumns(const QString &userId, const QString &captureNote, const QStringList &paths,
                           const QString &date)
{
    Json metadata = Json::object();
    metadata["user_id"] = userId.toStdString();
    if (!captureNote.isEmpty())
        metadata["capture_note"] = captureNote.toStdString();
    if (!paths.isEmpty()) {
        Json images = Json::array();
        for (const QString &path : paths) {
            Json image = Json::object();
            image["path"] = path.toStdString();
            image["uploaded_at"] = date.toStdString();
            images.push_back(std::move(image));
        }
        metadata["image_attachments"] = std::move(images);
    }
    Json columns = Json::object();
    columns["metadata"] = std::move(metadata);
    columns["processing_status"] = "pending";
    columns["updated_at"] = date.toStdString();
    // The first uploaded image also goes into its own column; if the first photo's upload failed,
    // this is the next one that succeeded.
    if (!paths.isEmpty())
        columns["source_image_url"] = paths.first().toStdString();
    return columns;
}

} // namespace

// Runs one save from the user's side: checks the sign-in, shows the busy state, awaits the save
// and then either shows the error or clears what was sent. After a failure the text, the
// attachments and m_unsentId are left as they are, so the same capture can be submitted again.
QCoro::Task<std::optional<CaptureResult>> CaptureComposer::submitAttachments()
{
    const std::optional<QUuid> userId = m_entryStore.currentUserId();
    if (!userId) {
        setErrorMessage(CaptureComposerError::notAuthenticated().sentence());
        co_return std::nullopt;
    }
    setSubmitting(true);
    setErrorMessage(std::nullopt);
    // The composer can be destroyed while the save is suspended, so it is checked through this
    // pointer before any member is touched again.
    const QPointer<CaptureComposer> self(this);
    // A copy, because m_attachments may change during the save.
    const QList<CaptureAttachment> sent = m_attachments;
    const QString note = trimmedText();
    std::optional<CaptureResult> result;
    std::exception_ptr failure;
    try {
        result = co_await saveAttachmentNote(*userId, note, sent);
    } catch (...) {
        // Kept for later so that the check on self comes before the error is shown.
        failure = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    if (failure) {
        setErrorMessage(userMessage(failure));
        setSubmitting(false);
        setProgressLabel(std::nullopt);
        co_return std::nullopt;
    }
    m_unsentId.reset();
    setText(QString());
    // Removes only what was sent, by id; an attachment added during the save stays for the next
    // note.
    QList<CaptureAttachment> remaining = m_attachments;
    remaining.removeIf([&sent](const CaptureAttachment &attachment) {
        return std::any_of(sent.cbegin(), sent.cend(),
                           [&attachment](const CaptureAttachment &gone) { return gone.id == attachment.id; });
    });
    setAttachments(std::move(remaining));
    setSubmitting(false);
    setProgressLabel(std::nullopt);
    co_return result;
}

// Not a coroutine itself: it reads the members right away, packs them into the save and returns
// the task. Text and attachments are passed by value, so the task owns them across its
// suspensions.
QCoro::Task<CaptureResult> CaptureComposer::saveAttachmentNote(QUuid userId, QString text,
                                                               QList<CaptureAttachment> attachments)
{
    // The id is requested for the word files, the text and each attachment id, one per line, so
    // the order of the attachments counts too.
    QStringList capture{u"files"_s, text};
    for (const CaptureAttachment &attachment : std::as_const(attachments))
        capture.append(lowerText(attachment.id));
    const QUuid entryId = idFor(capture.join(u'\n'));
    return runAttachmentSave(AttachmentSave{&m_entryStore, m_imageTextExtractor, &m_clock, &m_uuids, entryId, this},
                             userId, std::move(text), std::move(attachments));
}

// Does nothing once save.composer is null, so the save can go on without anyone to show its
// progress.
void CaptureComposer::reportProgress(const AttachmentSave &save, std::optional<QString> label)
{
    if (save.composer)
        save.composer->setProgressLabel(std::move(label));
}

// All photos are read before anything is stored, so a failed read needs no clean-up. After that
// each stage undoes the ones before it: a failed insert removes the uploads, and a failed update
// removes the row and then the uploads. A failed upload alone doesn't stop the save.
QCoro::Task<CaptureResult> CaptureComposer::runAttachmentSave(AttachmentSave save, QUuid userId, QString text,
                                                              QList<CaptureAttachment> attachments)
{
    const int photos = int(std::count_if(attachments.cbegin(), attachments.cend(),
                                         [](const CaptureAttachment &attachment) { return attachment.isImage(); }));
    // Checked up front so that no work is done in vain; documents alone need no extractor.
    if (photos > 0 && !save.imageTextExtractor)
        throw CaptureComposerError::withoutPayload(CaptureComposerErrorKind::imageTextExtractionUnavailable);

    QStringList blocks;
    QList<QByteArray> uploads;
    int photo = 0;
    for (const CaptureAttachment &attachment : attachments) {
        if (!attachment.isImage()) {
            blocks.append(documentBlock(attachment));
            continue;
        }
        reportProgress(save, readingLabel(++photo, photos));
        QString read;
        std::exception_ptr readFailure;
        try {
            read = co_await save.imageTextExtractor->extractImageText(attachment.imageData);
        } catch (...) {
            readFailure = std::current_exception();
        }
        if (readFailure)
            throw CaptureComposerError::aboutFile(CaptureComposerErrorKind::photoReadFailed, attachment.name,
                                                  failureReason(readFailure));
        read = trimmedWhitespaceAndNewlines(read);
        // An answer of nothing but whitespace counts as a failed read, since the note would
        // otherwise hold a heading without text.
        if (read.isEmpty())
            throw CaptureComposerError::aboutFile(CaptureComposerErrorKind::photoReadFailed, attachment.name,
                                                  u"the model returned nothing"_s);
        blocks.append(u"📸 From "_s + attachment.name + u":\n"_s + read);
        uploads.append(attachment.imageData);
    }
    // Photo and document blocks keep the order of the attachments. The user's own text is not in
    // the body; it goes into the metadata as capture_note.
    const QString body = blocks.join(u"\n\n"_s);
    reportProgress(save, u"Saving…"_s);
    const QUuid entryId = save.entryId;

    QStringList paths;
    for (const QByteArray &jpeg : std::as_const(uploads)) {
        try {
            QString path = co_await save.entryStore->uploadImageAttachment(jpeg, entryId);
            paths.append(std::move(path));
        } catch (...) {
            // The photo's text stays in the body; only its image is not attached.
            Logger(u"CaptureComposer"_s).warning(u"⚠️"_s, u"photo upload failed, saving the note without it: "_s
                                                              + failureReason(std::current_exception()));
        }
    }

    const QString lowerUserId = lowerText(userId);
    // Read once, so the entry and the later update carry the same time.
    const QDateTime now = save.clock->now();
    const JournalEntry entry = JournalEntry::make(
        captureNoteEntry(entryId, lowerUserId, now, body, ProcessingStatus::processing, EntrySourceType::text));

    std::optional<JournalEntry> saved;
    // C++ doesn't allow co_await inside a catch handler, so the exception is kept and the clean-up
    // is awaited after it. The update below does the same.
    std::exception_ptr insertFailure;
    try {
        saved = co_await save.entryStore->insertEntry(entry);
    } catch (...) {
        insertFailure = std::current_exception();
    }
    if (insertFailure) {
        co_await removeUploads(save.entryStore, paths);
        throw CaptureComposerError::saveFailed(failureReason(insertFailure));
    }

    const QString date = DateCoding::formatInternetDateTime(now);
    Json columns = attachmentNoteColumns(lowerUserId, text, paths, date);
    std::exception_ptr updateFailure;
    try {
        // From here on the id comes from the row the store returned.
        co_await save.entryStore->updateEntry(saved->id, std::move(columns));
    } catch (...) {
        updateFailure = std::current_exception();
    }
    if (updateFailure) {
        // A failed delete is only logged; the uploads are still removed, and the error reported is
        // the one from the update.
        try {
            co_await save.entryStore->deleteEntry(saved->id);
        } catch (...) {
            Logger(u"CaptureComposer"_s).warning(u"⚠️"_s, u"couldn't delete the half-saved note: "_s
                                                              + failureReason(std::current_exception()));
        }
        co_await removeUploads(save.entryStore, paths);
        throw CaptureComposerError::saveFailed(failureReason(updateFailure));
    }
    // Counts every attachment, including photos whose image could not be uploaded.
    co_return CaptureResult::processingNote(saved->id, int(attachments.size()));
}

// Tries each path on its own, so one failure doesn't keep the rest from being removed, and lets no
// removal error replace the save error the caller is about to throw. The list is taken by value
// because the coroutine outlives the call expression's temporaries when it suspends.
QCoro::Task<> CaptureComposer::removeUploads(EntryDataStore *store, QStringList paths)
{
    for (const QString &path : std::as_const(paths)) {
        try {
            co_await store->removeStorageFile(path);
        } catch (...) {
            // Left behind in storage; nothing refers to it.
        }
    }
}

} // namespace quorvel
