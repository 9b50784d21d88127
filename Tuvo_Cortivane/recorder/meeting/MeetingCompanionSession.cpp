/*
 * Turns images, documents and links attached to a meeting into a draft and stores the images and
 * documents in a bucket. An image or document add is prepared on a worker thread, waits for its
 * turn by ticket number, then enters the draft and starts an upload that nobody awaits. Payload
 * bytes stay in memory by id, so a failed upload can be repeated. The session's members are
 * touched outside the workers only, and `workSettled` wakes whoever waits for a turn or for quiet.
 * `finish()` and `discard()` first wait for that quiet, then read the draft.
 */
#include "MeetingCompanionSession.h"

#include "DocumentTextExtractor.h"
#include "gateway/RecordingsBucket.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/PostgresTimestamp.h"
#include "support/SignalWake.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtCore/QPointer>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel {

// What a worker made of an add: a refusal sentence, prepared image bytes or a read document.
struct PreparedCompanionAdd
{
    // When set, the add is turned down with this sentence and apply() reads no other field.
    std::optional<QString> refusal;
    // Decides which half of apply() runs. An image fills `bytes` only; name, extension, mime, text
    // and count belong to documents.
    bool isDocument = false;
    // Freshly encoded JPEG for an image, the file's own unchanged bytes for a document.
    QByteArray bytes;
    QString name;
    QString extension;
    QString mime;
    // Empty when extraction threw or found nothing; the document is added all the same.
    QString text;
    // Counts the text that was kept after cutting to the limit, not the whole document.
    qint64 charCount = 0;
    // Nothing to add and nothing to say (an open-panel image that cannot be read).
    bool skipped = false;
};

namespace {

const QString companionUnreadableImage = u"Couldn't read that image."_s;

Logger &companionLog()
{
    static Logger log(u"MeetingCompanionSession"_s);
    return log;
}

// A limit of 5 with "images" gives "Up to 5 images per meeting."
QString companionCountSentence(int limit, const QString &things)
{
    return u"Up to "_s + QString::number(limit) + QLatin1Char(' ') + things + u" per meeting."_s;
}

QString companionUnreadableFile(const QString &fileName)
{
    return u"Couldn't read "_s + fileName + QLatin1Char('.');
}

PreparedCompanionAdd companionRefusal(QString sentence)
{
    PreparedCompanionAdd refused;
    refused.refusal = std::move(sentence);
    return refused;
}

QString companionSupportedFiles()
{
    QStringList extensions = DocumentTextExtractor::supportedExtensions().values();
    // Sorted so that the sentence lists the extensions in the same order each time.
    std::sort(extensions.begin(), extensions.end());
    return u"Supported files: "_s + extensions.join(u", "_s) + QLatin1Char('.');
}

// Runs on a worker thread, as do the other prepare functions, so it works from its argument alone
// and reports problems as a refusal instead of touching the session.
PreparedCompanionAdd prepareCompanionImage(const QImage &image)
{
    std::optional<QByteArray> jpeg = MeetingCompanionSession::downscaledJPEG(
        image, MeetingCompanionSession::maxImageSide, MeetingCompanionSession::jpegQuality);
    if (!jpeg)
        return companionRefusal(companionUnreadableImage);
    PreparedCompanionAdd prepared;
    prepared.bytes = std::move(*jpeg);
    return prepared;
}

PreparedCompanionAdd prepareCompanionDocument(const QUrl &file)
{
    const QString fileName = file.fileName();
    // Lower case, so "Report.PDF" is looked up as "pdf". The extension is judged before the file
    // is opened: an unsupported type gets the list of supported ones even if it could not be read.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (!DocumentTextExtractor::supportedExtensions().contains(extension))
        return companionRefusal(companionSupportedFiles());
    QFile source(file.toLocalFile());
    if (!file.isLocalFile() || !source.open(QIODevice::ReadOnly))
        return companionRefusal(companionUnreadableFile(fileName));
    // The size is checked before the bytes are read, so a huge file is never held whole.
    if (source.size() > MeetingCompanionSession::maxDocumentBytes)
        return companionRefusal(u"Documents up to 20 MB."_s);
    PreparedCompanionAdd prepared;
    // One byte more than the limit is asked for. A file that grew after the size check then yields
    // limit + 1 bytes and is refused below, instead of being cut off silently.
    prepared.bytes = source.read(MeetingCompanionSession::maxDocumentBytes + 1);
    if (source.error() != QFileDevice::NoError)
        return companionRefusal(companionUnreadableFile(fileName));
    if (prepared.bytes.size() > MeetingCompanionSession::maxDocumentBytes)
        return companionRefusal(u"Documents up to 20 MB."_s);
    QString text;
    // A document without readable text is still worth attaching, so a failed extraction is only
    // logged and leaves `text` empty with a count of 0.
    try {
        text = DocumentTextExtractor::extract(file);
    } catch (...) {
        companionLog().warning(u"⚠️", u"No text from %1: %2"_s.arg(Logger::content(fileName),
                                                                   failureDescription(std::current_exception())));
    }
    prepared.isDocument = true;
    prepared.text = graphemePrefix(text, MeetingCompanionSession::maxDocumentCharacters);
    prepared.charCount = graphemeCount(prepared.text);
    prepared.name = fileName;
    prepared.extension = extension;
    prepared.mime = DocumentTextExtractor::mimeType(extension);
    return prepared;
}

PreparedCompanionAdd prepareCompanionFile(const QUrl &file)
{
    const QString fileName = file.fileName();
    // The type comes from the file name alone, without opening the file: "photo.png" takes the
    // image path, and a name that doesn't map to an image type falls to the document rules. A text
    // file named "photo.png" is therefore refused as an unreadable image.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.name().startsWith(u"image/"_s))
        return prepareCompanionDocument(file);
    QFile source(file.toLocalFile());
    if (!file.isLocalFile() || !source.open(QIODevice::ReadOnly))
        return companionRefusal(companionUnreadableFile(fileName));
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return companionRefusal(companionUnreadableFile(fileName));
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return companionRefusal(companionUnreadableImage);
    return prepareCompanionImage(image);
}

// A file picked as an image: one that cannot be read is passed over in silence.
PreparedCompanionAdd prepareCompanionPickedImage(const QUrl &file)
{
    QFile source(file.toLocalFile());
    if (!file.isLocalFile() || !source.open(QIODevice::ReadOnly)) {
        PreparedCompanionAdd skipped;
        skipped.skipped = true;
        return skipped;
    }
    const QImage image = QImage::fromData(source.readAll());
    // Only a file that can't be opened is skipped silently; one that opens but doesn't decode as
    // an image gets the sentence.
    if (image.isNull())
        return companionRefusal(companionUnreadableImage);
    return prepareCompanionImage(image);
}

RecordingsBucket &sharedCompanionStorage()
{
    // Process-wide, so an upload still running after its session ended finds its bucket.
    static RecordingsBucket bucket(SupabaseService::shared(), UuidSource::system());
    return bucket;
}

// Only the account that stored a file may delete it: after a sign-out or another sign-in the request
// would carry someone else's token, so the file is left where it is.
bool inSignedInFolder(const RecordingsBucket &storage, const QString &path)
{
    // With nobody signed in this is false, so a signed-out session deletes nothing.
    const std::optional<QUuid> user = storage.signedInUserId();
    return user && RecordingsBucket::ownerOf(path) == user;
}

// Stored while another account was signed in: the note will belong to the signed-in one, which cannot
// read that copy.
bool storedForAnotherAccount(const RecordingsBucket &storage, const std::optional<QString> &path)
{
    // Needs a signed-in user to compare with: signed out, the answer is false and finish() keeps
    // the path it has.
    return path && storage.signedInUserId() && !inSignedInFolder(storage, *path);
}

// Deletions whose failure leaves the file in storage and nothing else.
QCoro::Task<> deleteCompanionFiles(RecordingsBucket &storage, QStringList paths)
{
    for (const QString &path : paths) {
        // Asked again for each path, because the account can change while the previous deletion is
        // awaited.
        if (!inSignedInFolder(storage, path)) {
            companionLog().warning(u"⚠️", u"Left %1 in storage: the account that stored it is not signed in"_s.arg(path));
            continue;
        }
        QCoro::Task<> removal = storage.removeStorageFile(path);
        const CallFailure failure = co_await failureOf(std::move(removal));
        // One failed deletion doesn't stop the loop; the remaining paths still get their try.
        if (failure.error)
            companionLog().warning(u"⚠️",
                                   u"Could not delete %1: %2"_s.arg(path, failureDescription(failure.error)));
    }
}

// An escaped failure becomes `failureSentence`: every add must reach its turn, or later ones would wait forever.
QCoro::Task<PreparedCompanionAdd> prepareCompanionOnWorker(std::function<PreparedCompanionAdd()> work,
                                                           QString failureSentence)
{
    // Awaiting the future rethrows here whatever `work` threw on its thread, which is how the
    // catch below sees it.
    QFuture<PreparedCompanionAdd> running = QtConcurrent::run(std::move(work));
    try {
        co_return co_await std::move(running);
    } catch (...) {
        companionLog().warning(u"⚠️", u"Preparing an attachment failed: %1"_s.arg(
                                          failureDescription(std::current_exception())));
    }
    co_return companionRefusal(std::move(failureSentence));
}

// The stored path, or nothing when the upload failed (a failure shows only as the item's state).
QCoro::Task<std::optional<QString>> storeCompanionImage(RecordingsBucket &storage, QByteArray jpeg, QUuid entryId)
{
    try {
        QCoro::Task<QString> upload = storage.uploadImageAttachment(std::move(jpeg), entryId);
        co_return co_await std::move(upload);
    } catch (...) {
        companionLog().warning(u"⚠️",
                               u"Image upload failed: %1"_s.arg(failureDescription(std::current_exception())));
    }
    co_return std::nullopt;
}

// Works as storeCompanionImage() does: a throw is logged and becomes an empty result, so callers
// test the optional and need no try block. The byte, string and id arguments are taken by value
// because they must outlive the caller's suspension.
QCoro::Task<std::optional<DocumentUploadPaths>> storeCompanionDocument(RecordingsBucket &storage, QByteArray bytes,
                                                                       QString extension, QString mime,
                                                                       std::optional<QString> text, QUuid entryId)
{
    try {
        QCoro::Task<DocumentUploadPaths> upload =
            storage.uploadDocumentAttachment(std::move(bytes), extension, mime, std::move(text), entryId);
        co_return co_await std::move(upload);
    } catch (...) {
        companionLog().warning(u"⚠️",
                               u"Document upload failed: %1"_s.arg(failureDescription(std::current_exception())));
    }
    co_return std::nullopt;
}

} // namespace

MeetingCompanionSession::MeetingCompanionSession(QObject *parent)
    : MeetingCompanionSession(sharedCompanionStorage(), Clock::system(), UuidSource::system(), parent)
{
}

// The bucket, clock and id source are borrowed and must outlive the session; the bucket must also
// outlive uploads and deletions still running after it. The entry id is drawn once, so all uploads
// of this session, repeats included, go under the same one.
MeetingCompanionSession::MeetingCompanionSession(RecordingsBucket &storage, Clock &clock, UuidSource &uuids,
                                                 QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_clock(clock)
    , m_uuids(uuids)
    , m_entryId(uuids.next())
{
}

// Uploads under way are neither cancelled nor awaited. They find their QPointer cleared when they
// resume and leave without touching a member.
MeetingCompanionSession::~MeetingCompanionSession() = default;

void MeetingCompanionSession::clearLastActionError()
{
    if (!m_lastActionError)
        return;
    m_lastActionError.reset();
    Q_EMIT lastActionErrorChanged();
}

void MeetingCompanionSession::setNoteText(const QString &text)
{
    // Unchanged text sends no signal, so a text field bound in both directions doesn't set off a
    // loop.
    if (m_draft.noteText == text)
        return;
    m_draft.noteText = text;
    Q_EMIT draftChanged();
}

void MeetingCompanionSession::removeLink(const QUuid &id)
{
    m_draft.removeLink(id);
    Q_EMIT draftChanged();
}

// Fits the image within `longestSide` and encodes it as JPEG; empty when there is nothing to draw
// or encoding fails. Smaller images keep their size and are never enlarged.
std::optional<QByteArray> MeetingCompanionSession::downscaledJPEG(const QImage &image, int longestSide, int quality)
{
    const qint64 width = image.width();
    const qint64 height = image.height();
    if (image.isNull() || width <= 0 || height <= 0 || longestSide <= 0)
        return std::nullopt;
    const qint64 longest = std::max(width, height);
    // Whole-number arithmetic: 4000 × (2048 / 4000) in floating point lands just under 2048.
    const auto side = [&](qint64 length) {
        // With a limit of 2048, 4000 × 3000 becomes 2048 × 1536 (3000 * 2048 / 4000). A 10000 × 2
        // strip would get height 0 from the division, hence the minimum of 1. The 64-bit lengths
        // keep the product from overflowing.
        return longest <= longestSide ? length : std::max<qint64>(1, length * longestSide / longest);
    };
    const QSize target(int(side(width)), int(side(height)));
    QImage drawn = target == image.size() ? image
                                          : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // JPEG has no alpha channel, so the pixels are brought to plain RGB first. A failed scaling
    // also ends up as a null image here, and the next check catches both cases.
    drawn = drawn.convertToFormat(QImage::Format_RGB888);
    if (drawn.isNull())
        return std::nullopt;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!drawn.save(&buffer, "JPEG", quality) || jpeg.isEmpty())
        return std::nullopt;
    return jpeg;
}

QCoro::Task<> MeetingCompanionSession::addImage(QImage image)
{
    // The lambda holds its own copy of the image, since it runs on another thread and may outlast
    // this call.
    return addPrepared([image] { return prepareCompanionImage(image); }, companionUnreadableImage);
}

QCoro::Task<> MeetingCompanionSession::addFile(QUrl file)
{
    return addPrepared([file] { return prepareCompanionFile(file); }, companionUnreadableFile(file.fileName()));
}

QCoro::Task<> MeetingCompanionSession::addDocument(QUrl file)
{
    return addPrepared([file] { return prepareCompanionDocument(file); }, companionUnreadableFile(file.fileName()));
}

QCoro::Task<> MeetingCompanionSession::addPickedImage(QUrl file)
{
    return addPrepared([file] { return prepareCompanionPickedImage(file); }, companionUnreadableImage);
}

void MeetingCompanionSession::startAddingPickedImage(const QUrl &file)
{
    fireAndForget(addPickedImage(file), u"MeetingCompanionSession"_s);
}

void MeetingCompanionSession::startAddingImage(const QImage &image)
{
    fireAndForget(addImage(image), u"MeetingCompanionSession"_s);
}

void MeetingCompanionSession::startAddingFile(const QUrl &file)
{
    fireAndForget(addFile(file), u"MeetingCompanionSession"_s);
}

void MeetingCompanionSession::startAddingDocument(const QUrl &file)
{
    fireAndForget(addDocument(file), u"MeetingCompanionSession"_s);
}

QCoro::Task<> MeetingCompanionSession::addPrepared(std::function<PreparedCompanionAdd()> work, QString failureSentence)
{
    // The ticket is drawn before the first suspension, and a QCoro task runs eagerly up to there,
    // so ticket order is call order.
    const quint64 ticket = m_nextTicket++;
    QPointer<MeetingCompanionSession> self(this);
    QCoro::Task<PreparedCompanionAdd> preparing = prepareCompanionOnWorker(std::move(work), std::move(failureSentence));
    const PreparedCompanionAdd prepared = co_await std::move(preparing);
    // Workers may finish out of order; results land in the order the adds were asked for.
    while (self && m_nextToApply != ticket)
        co_await SignalWake(this, &MeetingCompanionSession::workSettled);
    if (!self)
        co_return;
    // Say adds 4 and 5 are under way and 5 is prepared first: it waits while `m_nextToApply` is 4.
    // Once 4 is applied the number becomes 5 and the signal wakes it. The number must move before
    // the signal, or the woken add would see the old one and wait on. Refused and skipped adds
    // pass here too, since a ticket left unused would block all later ones.
    apply(prepared);
    ++m_nextToApply;
    Q_EMIT workSettled();
}

// Puts one prepared result into the draft and starts its upload. It doesn't suspend, so the next
// ticket can't cut in between.
void MeetingCompanionSession::apply(const PreparedCompanionAdd &prepared)
{
    if (prepared.refusal) {
        setError(*prepared.refusal);
        return;
    }
    if (prepared.skipped)
        return;
    const QUuid id = m_uuids.next();
    if (!prepared.isDocument) {
        if (!m_draft.addImage(id)) {
            setError(companionCountSentence(MeetingCompanionDraft::maxImages, u"images"_s));
            return;
        }
        // The payload is stored before the signal and the upload, because imagePreview() and
        // uploadImage() look it up by id. It stays after a successful upload, for the preview and
        // for a repeat in finish().
        m_imagePayloads.insert(id, prepared.bytes);
        Q_EMIT draftChanged();
        startImageUpload(id);
        return;
    }
    if (!m_draft.addDocument(id, prepared.name, prepared.mime, prepared.bytes.size(), prepared.charCount, nowISO())) {
        setError(companionCountSentence(MeetingCompanionDraft::maxDocuments, u"documents"_s));
        return;
    }
    // Empty text is passed on as no text at all, so the upload can tell a document without text
    // from one that has some.
    std::optional<QString> text;
    if (!prepared.text.isEmpty())
        text = prepared.text;
    m_documentPayloads.insert(id, DocumentPayload{prepared.bytes, prepared.extension, prepared.mime, text});
    Q_EMIT draftChanged();
    startDocumentUpload(id);
}

void MeetingCompanionSession::addLink(const QString &address, const QString &title)
{
    std::optional<QString> givenTitle;
    if (!title.isEmpty())
        givenTitle = title;
    if (m_draft.addLink(address, givenTitle, nowISO())) {
        Q_EMIT draftChanged();
        return;
    }
    // The draft answers only yes or no, so the reason is worked out from the count. With the list
    // full, the limit sentence wins even if the address is bad as well.
    if (m_draft.links.size() >= MeetingCompanionDraft::maxLinks)
        setError(companionCountSentence(MeetingCompanionDraft::maxLinks, u"links"_s));
    else
        setError(u"That doesn't look like a web link."_s);
}

void MeetingCompanionSession::removeImage(const QUuid &id)
{
    m_imagePayloads.remove(id);
    // A path comes back only if the image was already stored. During an upload there is none yet;
    // recordImageUpload() then finds the image gone and deletes the fresh copy.
    const std::optional<QString> path = m_draft.removeImage(id);
    Q_EMIT draftChanged();
    if (path)
        fireAndForget(deleteCompanionFiles(m_storage, {*path}), u"MeetingCompanionSession"_s);
}

void MeetingCompanionSession::removeDocument(const QUuid &id)
{
    m_documentPayloads.remove(id);
    const auto paths = m_draft.removeDocument(id);
    Q_EMIT draftChanged();
    if (!paths)
        return;
    // A document can occupy two stored files, itself and its extracted text, and both have to go.
    QStringList stored{paths->first};
    if (paths->second)
        stored.append(*paths->second);
    fireAndForget(deleteCompanionFiles(m_storage, stored), u"MeetingCompanionSession"_s);
}

// Decodes the kept JPEG anew on each call; empty once the image has been removed.
std::optional<QImage> MeetingCompanionSession::imagePreview(const QUuid &id) const
{
    const auto found = m_imagePayloads.constFind(id);
    if (found == m_imagePayloads.constEnd())
        return std::nullopt;
    QImage image = QImage::fromData(*found, "JPEG");
    if (image.isNull())
        return std::nullopt;
    return image;
}

void MeetingCompanionSession::startImageUpload(const QUuid &id)
{
    // Marked as uploading before the task starts. A task that finished at once would otherwise
    // remove the id before it was inserted, and busy() would stay true for good.
    m_uploading.insert(id);
    changeUploadsInFlight(1);
    fireAndForget(uploadImage(id), u"MeetingCompanionSession"_s);
}

void MeetingCompanionSession::startDocumentUpload(const QUuid &id)
{
    m_uploading.insert(id);
    changeUploadsInFlight(1);
    fireAndForget(uploadDocument(id), u"MeetingCompanionSession"_s);
}

QCoro::Task<> MeetingCompanionSession::uploadImage(QUuid id)
{
    QPointer<MeetingCompanionSession> self(this);
    // The bytes are handed over as a copy, so removing the image meanwhile doesn't disturb the
    // running upload.
    QCoro::Task<std::optional<QString>> storing = storeCompanionImage(m_storage, m_imagePayloads.value(id), m_entryId);
    const std::optional<QString> path = co_await std::move(storing);
    // The session may have been destroyed during the wait, so no member may be used before this
    // check.
    if (!self)
        co_return;
    m_uploading.remove(id);
    recordImageUpload(id, path);
    changeUploadsInFlight(-1);
    // Sent last, so that whoever wakes finds the result recorded and the id no longer counted as
    // uploading.
    Q_EMIT workSettled();
}

QCoro::Task<> MeetingCompanionSession::uploadDocument(QUuid id)
{
    QPointer<MeetingCompanionSession> self(this);
    const DocumentPayload payload = m_documentPayloads.value(id);
    QCoro::Task<std::optional<DocumentUploadPaths>> storing = storeCompanionDocument(
        m_storage, payload.bytes, payload.extension, payload.mime, payload.text, m_entryId);
    const std::optional<DocumentUploadPaths> paths = co_await std::move(storing);
    if (!self)
        co_return;
    m_uploading.remove(id);
    recordDocumentUpload(id, paths);
    changeUploadsInFlight(-1);
    Q_EMIT workSettled();
}

void MeetingCompanionSession::recordImageUpload(const QUuid &id, const std::optional<QString> &path)
{
    // The draft is searched again because the user may have removed the image while the upload
    // ran.
    const bool held = std::any_of(m_draft.images.cbegin(), m_draft.images.cend(),
                                  [&](const MeetingCompanionDraft::ImageDraft &image) { return image.id == id; });
    if (!held && path) {
        // Removed while it uploaded: nothing will refer to the stored copy.
        fireAndForget(deleteCompanionFiles(m_storage, {*path}), u"MeetingCompanionSession"_s);
        return;
    }
    // An image gets its timestamp when the upload succeeds, so a repeat in finish() gives a later
    // one; a document got its own when it was added. A failed item stays in the draft and finish()
    // tries it again.
    if (path)
        m_draft.markImageUploaded(id, *path, nowISO());
    else
        m_draft.markImageFailed(id);
    Q_EMIT draftChanged();
}

void MeetingCompanionSession::recordDocumentUpload(const QUuid &id, const std::optional<DocumentUploadPaths> &paths)
{
    const bool held =
        std::any_of(m_draft.documents.cbegin(), m_draft.documents.cend(),
                    [&](const MeetingCompanionDraft::DocumentDraft &document) { return document.id == id; });
    if (!held && paths) {
        // The text file's path is optional, as a document may have been stored without one.
        QStringList stored{paths->documentPath};
        if (paths->textPath)
            stored.append(*paths->textPath);
        fireAndForget(deleteCompanionFiles(m_storage, stored), u"MeetingCompanionSession"_s);
        return;
    }
    if (paths)
        m_draft.markDocumentUploaded(id, paths->documentPath, paths->textPath);
    else
        m_draft.markDocumentFailed(id);
    Q_EMIT draftChanged();
}

bool MeetingCompanionSession::busy() const
{
    // Two kinds of work count: adds whose ticket hasn't been applied, and uploads. With next
    // ticket 3 and next to apply 2, one add is still being prepared or waiting. The repeats in
    // finish() are in neither count.
    return m_nextToApply != m_nextTicket || !m_uploading.isEmpty();
}

QCoro::Task<> MeetingCompanionSession::settle()
{
    QPointer<MeetingCompanionSession> self(this);
    // One signal means only that one piece of work ended, so the condition is tested again each
    // time. The loop also ends when the session is gone, which is why callers check their own
    // pointer afterwards.
    while (self && busy())
        co_await SignalWake(this, &MeetingCompanionSession::workSettled);
}

// Waits for running work, repeats uploads that are missing or belong to another account, then
// builds the metadata from the draft. An upload that fails again doesn't stop it.
QCoro::Task<MeetingCompanionFinish> MeetingCompanionSession::finish(MeetingCaptureContext context,
                                                                    double durationSeconds)
{
    QPointer<MeetingCompanionSession> self(this);
    RecordingsBucket &storage = m_storage;
    // The answer if the session disappears during a wait: metadata from the capture context alone,
    // with no first image.
    const auto withoutCompanion = [&] {
        return MeetingCompanionFinish{context.metadataSeed(durationSeconds), std::nullopt};
    };
    QCoro::Task<> settling = settle();
    co_await std::move(settling);
    if (!self)
        co_return withoutCompanion();

    // One after another; an item removed meanwhile is skipped, or deleted again once stored.
    const QList<MeetingCompanionDraft::ImageDraft> images = m_draft.images;
    // Walks a copy of the list, because the draft can change during each awaited upload.
    for (const MeetingCompanionDraft::ImageDraft &image : images) {
        const bool stored = image.uploadedPath() && !storedForAnotherAccount(storage, image.uploadedPath());
        // removeImage() drops the payload, so a missing one means the image was removed since the
        // copy was made. An image stored under another account counts as not stored and is
        // uploaded again for the present one.
        if (stored || !m_imagePayloads.contains(image.id))
            continue;
        QCoro::Task<std::optional<QString>> storing =
            storeCompanionImage(storage, m_imagePayloads.value(image.id), m_entryId);
        const std::optional<QString> path = co_await std::move(storing);
        if (!self)
            co_return withoutCompanion();
        recordImageUpload(image.id, path);
    }
    const QList<MeetingCompanionDraft::DocumentDraft> documents = m_draft.documents;
    for (const MeetingCompanionDraft::DocumentDraft &document : documents) {
        const bool stored = document.uploadedPath() && !storedForAnotherAccount(storage, document.uploadedPath());
        if (stored || !m_documentPayloads.contains(document.id))
            continue;
        const DocumentPayload payload = m_documentPayloads.value(document.id);
        QCoro::Task<std::optional<DocumentUploadPaths>> storing = storeCompanionDocument(
            storage, payload.bytes, payload.extension, payload.mime, payload.text, m_entryId);
        const std::optional<DocumentUploadPaths> paths = co_await std::move(storing);
        if (!self)
            co_return withoutCompanion();
        recordDocumentUpload(document.id, paths);
    }

    // Read from the live draft and not from the copies, so removals and repeated uploads made
    // during the loops are included.
    co_return MeetingCompanionFinish{m_draft.metadataSeed(context, durationSeconds), m_draft.firstImagePath()};
}

QCoro::Task<> MeetingCompanionSession::discard()
{
    QPointer<MeetingCompanionSession> self(this);
    RecordingsBucket &storage = m_storage;
    // Waiting comes first because an upload in flight has no path yet; collected too early, its
    // file would be missed and stay in storage.
    QCoro::Task<> settling = settle();
    co_await std::move(settling);
    if (!self)
        co_return;
    QStringList stored;
    // No suspension happens while the paths are gathered, so the live lists can be walked
    // directly, unlike in finish().
    for (const MeetingCompanionDraft::ImageDraft &image : std::as_const(m_draft.images))
        if (const std::optional<QString> path = image.uploadedPath())
            stored.append(*path);
    for (const MeetingCompanionDraft::DocumentDraft &document : std::as_const(m_draft.documents)) {
        if (const std::optional<QString> path = document.uploadedPath())
            stored.append(*path);
        if (document.textPath)
            stored.append(*document.textPath);
    }
    // The deletion works on the bucket and its own list of paths, so it needs nothing from the
    // session from here on.
    QCoro::Task<> deleting = deleteCompanionFiles(storage, stored);
    co_await std::move(deleting);
}

// Signals even when the sentence is the same as before, so a second identical refusal is announced
// too.
void MeetingCompanionSession::setError(const QString &sentence)
{
    m_lastActionError = sentence;
    Q_EMIT lastActionErrorChanged();
}

void MeetingCompanionSession::changeUploadsInFlight(int delta)
{
    m_uploadsInFlight += delta;
    Q_EMIT uploadsInFlightChanged();
}

QString MeetingCompanionSession::nowISO() const
{
    return formatServerTimestamp(m_clock.now());
}

} // namespace quorvel
