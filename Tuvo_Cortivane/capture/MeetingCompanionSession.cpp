/*
 * Collects a meeting's images, documents, links and note in a draft and uploads the files while
 * the meeting runs. An add takes a ticket, is prepared on a worker thread, is applied to the draft
 * in ticket order and then starts its upload; prepared bytes stay in the payload maps so that
 * previews and a second upload attempt can use them. The workSettled signal ties this together: it
 * wakes adds waiting for their turn and settle(), on which finish() and discard() wait before they
 * read the draft. Coroutines check a QPointer after waiting, since the session may be destroyed
 * meanwhile.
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
    // When set, the add failed and the other fields mean nothing; apply() looks here first.
    std::optional<QString> refusal;
    bool isDocument = false;
    QByteArray bytes;
    QString name;
    QString extension;
    QString mime;
    // Empty when the document gave no text or could not be parsed; the document is still added.
    QString text;
    // Graphemes in the shortened text, not in the whole document and not bytes.
    qint64 charCount = 0;
};

namespace {

const QString unreadableImageSentence = u"Couldn't read that image."_s;

Logger &companionLog()
{
    static Logger log(u"MeetingCompanionSession"_s);
    return log;
}

// For example, countSentence(3, "links") gives "Up to 3 links per meeting."
QString countSentence(int limit, const QString &things)
{
    return u"Up to "_s + QString::number(limit) + QLatin1Char(' ') + things + u" per meeting."_s;
}

QString unreadableFileSentence(const QString &fileName)
{
    return u"Couldn't read "_s + fileName + QLatin1Char('.');
}

PreparedCompanionAdd refusedAdd(QString sentence)
{
    PreparedCompanionAdd refused;
    refused.refusal = std::move(sentence);
    return refused;
}

QString supportedFilesSentence()
{
    QStringList extensions = DocumentTextExtractor::supportedExtensions().values();
    // Sorted so that the sentence lists the extensions in the same order each time.
    std::sort(extensions.begin(), extensions.end());
    return u"Supported files: "_s + extensions.join(u", "_s) + QLatin1Char('.');
}

// Runs on a worker thread, so it touches no session: downscaledJPEG is static and works on its
// arguments alone.
PreparedCompanionAdd prepareCompanionImage(const QImage &image)
{
    std::optional<QByteArray> jpeg = MeetingCompanionSession::downscaledJPEG(
        image, MeetingCompanionSession::maxImageSide, MeetingCompanionSession::jpegQuality);
    if (!jpeg)
        return refusedAdd(unreadableImageSentence);
    PreparedCompanionAdd prepared;
    prepared.bytes = std::move(*jpeg);
    return prepared;
}

// Runs on a worker thread. The checks go from cheap to costly: extension, access, size, bytes,
// then text. Everything up to the bytes refuses the add when it fails; a failed text extraction
// does not.
PreparedCompanionAdd prepareCompanionDocument(const QUrl &file)
{
    const QString fileName = file.fileName();
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (!DocumentTextExtractor::supportedExtensions().contains(extension))
        return refusedAdd(supportedFilesSentence());
    QFile source(file.toLocalFile());
    if (!file.isLocalFile() || !source.open(QIODevice::ReadOnly))
        return refusedAdd(unreadableFileSentence(fileName));
    // The size is checked before the bytes are read, so a huge file is never held whole.
    if (source.size() > MeetingCompanionSession::maxDocumentBytes)
        return refusedAdd(u"Documents up to 20 MB."_s);
    PreparedCompanionAdd prepared;
    // Asks for one byte more than the limit: a file that grew after the size check then yields
    // maxDocumentBytes + 1 bytes and is refused below, instead of being cut off unnoticed.
    prepared.bytes = source.read(MeetingCompanionSession::maxDocumentBytes + 1);
    if (source.error() != QFileDevice::NoError)
        return refusedAdd(unreadableFileSentence(fileName));
    if (prepared.bytes.size() > MeetingCompanionSession::maxDocumentBytes)
        return refusedAdd(u"Documents up to 20 MB."_s);
    QString text;
    try {
        text = DocumentTextExtractor::extract(file);
    } catch (...) {
        // The failure is only logged. The text stays empty, and the document goes on with its
        // bytes and a character count of 0.
        companionLog().warning(u"⚠️", u"No text from %1: %2"_s.arg(Logger::content(fileName),
                                                                   failureDescription(std::current_exception())));
    }
    prepared.isDocument = true;
    // Cut by grapheme rather than by QChar, so the limit never splits an accented letter or an
    // emoji.
    prepared.text = graphemePrefix(text, MeetingCompanionSession::maxDocumentCharacters);
    prepared.charCount = graphemeCount(prepared.text);
    prepared.name = fileName;
    prepared.extension = extension;
    prepared.mime = DocumentTextExtractor::mimeType(extension);
    return prepared;
}

// Sorts a file into image or document by its name. A file named as an image that fails to decode
// is refused, not tried as a document.
PreparedCompanionAdd prepareCompanionFile(const QUrl &file)
{
    const QString fileName = file.fileName();
    // MatchExtension looks at the name alone, so the file is not opened to choose the branch.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.name().startsWith(u"image/"_s))
        return prepareCompanionDocument(file);
    QFile source(file.toLocalFile());
    if (!file.isLocalFile() || !source.open(QIODevice::ReadOnly))
        return refusedAdd(unreadableFileSentence(fileName));
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return refusedAdd(unreadableFileSentence(fileName));
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return refusedAdd(unreadableImageSentence);
    return prepareCompanionImage(image);
}

RecordingsBucket &sharedCompanionStorage()
{
    // Process-wide, so an upload still running after its session ended finds its bucket.
    static RecordingsBucket bucket(SupabaseService::shared(), UuidSource::system());
    return bucket;
}

// Deletions whose failure leaves the file in storage and nothing else.
QCoro::Task<> deleteStoredQuietly(RecordingsBucket &storage, QStringList paths)
{
    for (const QString &path : paths) {
        QCoro::Task<> removal = storage.removeStorageFile(path);
        // The failure comes back as a value instead of an exception, so one file that can't be
        // deleted doesn't keep the later ones from being tried.
        const CallFailure failure = co_await failureOf(std::move(removal));
        if (failure.error)
            companionLog().warning(u"⚠️", u"Could not delete %1: %2"_s.arg(path, failureDescription(failure.error)));
    }
}

// Writes through a pointer, so the caller must keep *result alive until this task is done; the add
// methods hold it in their own coroutine frame and await the task there.
QCoro::Task<> runOnWorker(std::function<PreparedCompanionAdd()> work, PreparedCompanionAdd *result)
{
    QFuture<PreparedCompanionAdd> running = QtConcurrent::run(std::move(work));
    *result = co_await std::move(running);
}

} // namespace

MeetingCompanionSession::MeetingCompanionSession(QObject *parent)
    : MeetingCompanionSession(sharedCompanionStorage(), Clock::system(), UuidSource::system(), parent)
{
}

// Draws the entry id once. Each upload of this session is filed under it, including the repeated
// ones in finish().
MeetingCompanionSession::MeetingCompanionSession(RecordingsBucket &storage, Clock &clock, UuidSource &uuids,
                                                 QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_clock(clock)
    , m_uuids(uuids)
    , m_entryId(uuids.next())
{
}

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
    // An unchanged text emits nothing, so setting the value just read causes no further round of
    // updates.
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

// Shrinks an image so that its longer side fits longestSide, keeping the proportions, and never
// enlarges it. With a limit of 2048, 4000 × 3000 becomes 2048 × 1536, since 3000 * 2048 / 4000 =
// 1536. Returns nothing for an empty image, a limit of zero or less, or a failed conversion or
// encoding.
std::optional<QByteArray> MeetingCompanionSession::downscaledJPEG(const QImage &image, int longestSide, int quality)
{
    const qint64 width = image.width();
    const qint64 height = image.height();
    if (image.isNull() || width <= 0 || height <= 0 || longestSide <= 0)
        return std::nullopt;
    const qint64 longest = std::max(width, height);
    // Whole-number arithmetic: 4000 × (2048 / 4000) in floating point lands just under 2048.
    const auto side = [&](qint64 length) {
        // The lower bound of 1 keeps very thin images drawable: at 10000 × 2 with a limit of 2048,
        // the short side would be 2 * 2048 / 10000 = 0. The lengths are qint64 so that the product
        // can't overflow an int.
        return longest <= longestSide ? length : std::max<qint64>(1, length * longestSide / longest);
    };
    const QSize target(int(side(width)), int(side(height)));
    QImage drawn = target == image.size() ? image : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // JPEG has no alpha channel, so the pixels are brought to plain RGB before encoding.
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
    // Taken before the first await, so ticket numbers follow the order of the calls and not the
    // order in which workers finish.
    const quint64 ticket = m_nextTicket++;
    QPointer<MeetingCompanionSession> self(this);
    PreparedCompanionAdd prepared;
    // The lambda holds its own copy of the image and no pointer to the session, so the worker can
    // run to its end after the session is gone.
    QCoro::Task<> work = runOnWorker([image] { return prepareCompanionImage(image); }, &prepared);
    co_await std::move(work);
    if (!self)
        co_return;
    QCoro::Task<> applying = applyInTurn(std::move(prepared), ticket);
    co_await std::move(applying);
}

QCoro::Task<> MeetingCompanionSession::addFile(QUrl file)
{
    const quint64 ticket = m_nextTicket++;
    QPointer<MeetingCompanionSession> self(this);
    PreparedCompanionAdd prepared;
    // Unlike addDocument, this goes through prepareCompanionFile, which may turn the file into an
    // image.
    QCoro::Task<> work = runOnWorker([file] { return prepareCompanionFile(file); }, &prepared);
    co_await std::move(work);
    if (!self)
        co_return;
    QCoro::Task<> applying = applyInTurn(std::move(prepared), ticket);
    co_await std::move(applying);
}

QCoro::Task<> MeetingCompanionSession::addDocument(QUrl file)
{
    const quint64 ticket = m_nextTicket++;
    QPointer<MeetingCompanionSession> self(this);
    PreparedCompanionAdd prepared;
    // Goes straight to the document path, so an image file is refused here unless its extension is
    // among the supported ones.
    QCoro::Task<> work = runOnWorker([file] { return prepareCompanionDocument(file); }, &prepared);
    co_await std::move(work);
    if (!self)
        co_return;
    QCoro::Task<> applying = applyInTurn(std::move(prepared), ticket);
    co_await std::move(applying);
}

// Lets one add through at a time. If tickets 4 and 5 are open and 5 is prepared first, it waits
// here until 4 has been applied and m_nextToApply is 5. Refused adds pass through too, because a
// ticket that never came would block all later ones.
QCoro::Task<> MeetingCompanionSession::applyInTurn(PreparedCompanionAdd prepared, quint64 ticket)
{
    QPointer<MeetingCompanionSession> self(this);
    // Workers may finish out of order; results land in the order the adds were asked for.
    while (m_nextToApply != ticket) {
        co_await SignalWake(this, &MeetingCompanionSession::workSettled);
        if (!self)
            co_return;
    }
    // Applying comes before the ticket count moves on: apply() registers the upload in
    // m_uploading, so busy() has no gap between the two in which it would report false. The signal
    // comes last, when waiting adds can already see their number.
    apply(prepared);
    ++m_nextToApply;
    Q_EMIT workSettled();
}

// Puts one prepared add into the draft, or turns it into an error sentence. Must run on the
// session's thread and in ticket order, as it decides which add is the one that exceeds a limit.
void MeetingCompanionSession::apply(const PreparedCompanionAdd &prepared)
{
    if (prepared.refusal) {
        setError(*prepared.refusal);
        return;
    }
    const QUuid id = m_uuids.next();
    if (!prepared.isDocument) {
        // The draft refuses an image beyond its limit; returning here leaves no payload and no
        // upload behind for it.
        if (!m_draft.addImage(id)) {
            setError(countSentence(MeetingCompanionDraft::maxImages, u"images"_s));
            return;
        }
        // Stored before the upload starts, because uploadImage finds the bytes by id.
        m_imagePayloads.insert(id, prepared.bytes);
        Q_EMIT draftChanged();
        startImageUpload(id);
        return;
    }
    if (!m_draft.addDocument(id, prepared.name, prepared.mime, prepared.bytes.size(), prepared.charCount, nowISO())) {
        setError(countSentence(MeetingCompanionDraft::maxDocuments, u"documents"_s));
        return;
    }
    // An empty text is passed on as no text at all.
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
    // The draft gives no reason for a refusal, so it is worked out from the count: with the list
    // full the limit is named, even if the address was bad as well.
    if (m_draft.links.size() >= MeetingCompanionDraft::maxLinks)
        setError(countSentence(MeetingCompanionDraft::maxLinks, u"links"_s));
    else
        setError(u"That doesn't look like a web link."_s);
}

// Drops the image at once. A finished upload is deleted from storage here; one still running has
// no path yet, and uploadImage deletes its copy when it finds the image gone.
void MeetingCompanionSession::removeImage(const QUuid &id)
{
    // Also tells a repeated upload in finish() that the image was removed, as that loop checks the
    // payload map.
    m_imagePayloads.remove(id);
    const std::optional<QString> path = m_draft.removeImage(id);
    Q_EMIT draftChanged();
    if (path)
        fireAndForget(deleteStoredQuietly(m_storage, {*path}), u"MeetingCompanionSession"_s);
}

void MeetingCompanionSession::removeDocument(const QUuid &id)
{
    m_documentPayloads.remove(id);
    const auto paths = m_draft.removeDocument(id);
    Q_EMIT draftChanged();
    if (!paths)
        return;
    // The first path is the document itself, the second its extracted text, which may be absent.
    QStringList stored{paths->first};
    if (paths->second)
        stored.append(*paths->second);
    fireAndForget(deleteStoredQuietly(m_storage, stored), u"MeetingCompanionSession"_s);
}

// Decodes the prepared JPEG at each call, so the preview has the reduced size. Gives nothing for
// an unknown or removed id.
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
    // Entered before the coroutine starts, so that busy() is true from the first moment of the
    // upload.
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

// Uploads one image and records the outcome in the draft. An exception is logged and leaves path
// empty, which marks the image as failed; finish() tries such images again.
QCoro::Task<> MeetingCompanionSession::uploadImage(QUuid id)
{
    QPointer<MeetingCompanionSession> self(this);
    RecordingsBucket &storage = m_storage;
    std::optional<QString> path;
    try {
        QCoro::Task<QString> upload = storage.uploadImageAttachment(m_imagePayloads.value(id), m_entryId);
        path = co_await std::move(upload);
    } catch (...) {
        companionLog().warning(u"⚠️", u"Image upload failed: %1"_s.arg(failureDescription(std::current_exception())));
    }
    if (!self)
        co_return;
    m_uploading.remove(id);
    // The user may have removed the image during the await, so the draft is asked again instead of
    // relying on the state at the start.
    const bool held = std::any_of(m_draft.images.cbegin(), m_draft.images.cend(),
                                  [&](const auto &image) { return image.id == id; });
    if (!held && path) {
        // Removed while it uploaded: nothing will refer to the stored copy.
        fireAndForget(deleteStoredQuietly(storage, {*path}), u"MeetingCompanionSession"_s);
    } else if (path) {
        m_draft.markImageUploaded(id, *path, nowISO());
    } else {
        m_draft.markImageFailed(id);
    }
    Q_EMIT draftChanged();
    changeUploadsInFlight(-1);
    // Comes after the id has left m_uploading and the draft is up to date: settle() checks busy()
    // on this signal, and finish() then reads the draft.
    Q_EMIT workSettled();
}

QCoro::Task<> MeetingCompanionSession::uploadDocument(QUuid id)
{
    QPointer<MeetingCompanionSession> self(this);
    RecordingsBucket &storage = m_storage;
    // A copy in the coroutine frame, because removeDocument can erase the map entry while the
    // upload still runs.
    const DocumentPayload payload = m_documentPayloads.value(id);
    std::optional<DocumentUploadPaths> paths;
    try {
        QCoro::Task<DocumentUploadPaths> upload = storage.uploadDocumentAttachment(
            payload.bytes, payload.extension, payload.mime, payload.text, m_entryId);
        paths = co_await std::move(upload);
    } catch (...) {
        companionLog().warning(u"⚠️",
                               u"Document upload failed: %1"_s.arg(failureDescription(std::current_exception())));
    }
    if (!self)
        co_return;
    m_uploading.remove(id);
    const bool held = std::any_of(m_draft.documents.cbegin(), m_draft.documents.cend(),
                                  [&](const auto &document) { return document.id == id; });
    if (!held && paths) {
        // One upload can leave two files, the document and its text; both have to go.
        QStringList stored{paths->documentPath};
        if (paths->textPath)
            stored.append(*paths->textPath);
        fireAndForget(deleteStoredQuietly(storage, stored), u"MeetingCompanionSession"_s);
    } else if (paths) {
        m_draft.markDocumentUploaded(id, paths->documentPath, paths->textPath);
    } else {
        m_draft.markDocumentFailed(id);
    }
    Q_EMIT draftChanged();
    changeUploadsInFlight(-1);
    Q_EMIT workSettled();
}

// True while an add has a ticket but is not applied yet, or while a started upload has not ended.
// Both parts are needed: an add still on its worker has no entry in m_uploading.
bool MeetingCompanionSession::busy() const
{
    return m_nextToApply != m_nextTicket || !m_uploading.isEmpty();
}

QCoro::Task<> MeetingCompanionSession::settle()
{
    QPointer<MeetingCompanionSession> self(this);
    // A loop, because workSettled reports one finished step and others may remain. The pointer is
    // tested first, since busy() reads members.
    while (self && busy())
        co_await SignalWake(this, &MeetingCompanionSession::workSettled);
}

// Waits for running work, uploads once more what has failed, and builds the result from the draft.
// Files that fail again are marked failed and don't stop the finish. If the session is destroyed
// on the way, the result comes from the meeting context alone, without a first image.
QCoro::Task<MeetingCompanionFinish> MeetingCompanionSession::finish(MeetingCaptureContext context,
                                                                    double durationSeconds)
{
    QPointer<MeetingCompanionSession> self(this);
    RecordingsBucket &storage = m_storage;
    // Uses the coroutine's own parameters and no member, so it still works after the session is
    // gone.
    const auto withoutCompanion = [&] {
        return MeetingCompanionFinish{context.metadataSeed(durationSeconds), std::nullopt};
    };
    // Without this wait, an upload still running would have no path yet and the loops below would
    // send the same file again.
    QCoro::Task<> settling = settle();
    co_await std::move(settling);
    if (!self)
        co_return withoutCompanion();

    // Iterates over a copy: marking changes m_draft.images, and a removal during an await could
    // change it under the loop.
    const QList<MeetingCompanionDraft::ImageDraft> images = m_draft.images;
    for (const MeetingCompanionDraft::ImageDraft &image : images) {
        // Skips images that are already stored, and those removed since the copy was taken.
        if (image.uploadedPath() || !m_imagePayloads.contains(image.id))
            continue;
        std::optional<QString> path;
        try {
            QCoro::Task<QString> upload = storage.uploadImageAttachment(m_imagePayloads.value(image.id), m_entryId);
            path = co_await std::move(upload);
        } catch (...) {
            companionLog().warning(u"⚠️",
                                   u"Image upload failed again: %1"_s.arg(failureDescription(std::current_exception())));
        }
        if (!self)
            co_return withoutCompanion();
        // The payload disappears only when the image is removed, so a missing one means that
        // nothing refers to the new copy.
        if (path && !m_imagePayloads.contains(image.id))
            fireAndForget(deleteStoredQuietly(storage, {*path}), u"MeetingCompanionSession"_s);
        else if (path)
            m_draft.markImageUploaded(image.id, *path, nowISO());
        else
            m_draft.markImageFailed(image.id);
        Q_EMIT draftChanged();
    }

    // The same second attempt for documents, again over a copy and with the payload map showing
    // what was removed.
    const QList<MeetingCompanionDraft::DocumentDraft> documents = m_draft.documents;
    for (const MeetingCompanionDraft::DocumentDraft &document : documents) {
        if (document.uploadedPath() || !m_documentPayloads.contains(document.id))
            continue;
        const DocumentPayload payload = m_documentPayloads.value(document.id);
        std::optional<DocumentUploadPaths> paths;
        try {
            QCoro::Task<DocumentUploadPaths> upload = storage.uploadDocumentAttachment(
                payload.bytes, payload.extension, payload.mime, payload.text, m_entryId);
            paths = co_await std::move(upload);
        } catch (...) {
            companionLog().warning(
                u"⚠️", u"Document upload failed again: %1"_s.arg(failureDescription(std::current_exception())));
        }
        if (!self)
            co_return withoutCompanion();
        if (paths && !m_documentPayloads.contains(document.id)) {
            QStringList stored{paths->documentPath};
            if (paths->textPath)
                stored.append(*paths->textPath);
            fireAndForget(deleteStoredQuietly(storage, stored), u"MeetingCompanionSession"_s);
        } else if (paths) {
            m_draft.markDocumentUploaded(document.id, paths->documentPath, paths->textPath);
        } else {
            m_draft.markDocumentFailed(document.id);
        }
        Q_EMIT draftChanged();
    }

    co_return MeetingCompanionFinish{m_draft.metadataSeed(context, durationSeconds), m_draft.firstImagePath()};
}

// Deletes what this session has stored. It settles first, because an upload still running would
// add a file after the paths were collected.
QCoro::Task<> MeetingCompanionSession::discard()
{
    QPointer<MeetingCompanionSession> self(this);
    RecordingsBucket &storage = m_storage;
    QCoro::Task<> settling = settle();
    co_await std::move(settling);
    if (!self)
        co_return;
    QStringList stored;
    for (const MeetingCompanionDraft::ImageDraft &image : std::as_const(m_draft.images))
        if (const std::optional<QString> path = image.uploadedPath())
            stored.append(*path);
    for (const MeetingCompanionDraft::DocumentDraft &document : std::as_const(m_draft.documents)) {
        if (const std::optional<QString> path = document.uploadedPath())
            stored.append(*path);
        // The extracted text is a file of its own and is listed beside the document.
        if (document.textPath)
            stored.append(*document.textPath);
    }
    QCoro::Task<> deleting = deleteStoredQuietly(storage, stored);
    // Awaited, unlike the deletions after a removal, so the caller knows that each one has been
    // tried when discard() ends.
    co_await std::move(deleting);
}

void MeetingCompanionSession::setError(const QString &sentence)
{
    m_lastActionError = sentence;
    Q_EMIT lastActionErrorChanged();
}

// Called with 1 when an upload starts and -1 when it ends, also after a failure. The second
// attempts in finish() are not counted.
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
