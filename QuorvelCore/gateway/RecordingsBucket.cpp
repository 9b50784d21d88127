#include "gateway/RecordingsBucket.h"

#include "gateway/JournalMediaSource.h"
#include "gateway/SupabaseService.h"
#include "gateway/VoiceEntryUploadError.h"
#include "support/CancellationError.h"
#include "support/FileReadError.h"
#include "support/QuorvelError.h"
#include "support/UrlError.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include "backend/BackendClient.h"
#include "backend/PostgrestQuery.h"
#include "backend/StorageBucket.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString banner(40, QLatin1Char('='));

// Every upload overwrites and may be cached for an hour.
UploadOptions uploadOptions(const QString &contentType)
{
    return UploadOptions{.contentType = contentType, .cacheControl = u"3600"_s, .upsert = true};
}


} // namespace

RecordingsBucket::RecordingsBucket(SupabaseService &service, UuidSource &uuids)
    : m_service(service)
    , m_uuids(uuids)
{
}

StorageBucket RecordingsBucket::bucket() const
{
    return m_service.client().storage(QString::fromUtf16(bucketName));
}

QCoro::Task<QString> RecordingsBucket::uploadBytes(QString path, QByteArray bytes, QString contentType)
{
    const StorageBucket storage = bucket();
    QCoro::Task<QString> upload = storage.upload(path, std::move(bytes), uploadOptions(contentType));
    co_await std::move(upload);
    co_return path;
}

QCoro::Task<QString> RecordingsBucket::uploadFromFile(QString path, QString filePath, QString contentType)
{
    auto file = std::make_shared<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw FileReadError();
    const StorageBucket storage = bucket();
    QCoro::Task<QString> upload = storage.uploadDevice(path, std::move(file), uploadOptions(contentType));
    co_await std::move(upload);
    co_return path;
}

QCoro::Task<QString> RecordingsBucket::uploadAudioFile(QString filePath, QUuid entryId)
{
    m_log.info(u"📤", banner);
    m_log.info(u"📤", u"UPLOAD AUDIO FILE: uploadAudioFile(file, entry %1)"_s.arg(upperText(entryId)));
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId) {
        m_log.error(u"❌", u"User not authenticated (user: nil, isAuthenticated: %1)"_s
                                 .arg(m_service.isAuthenticated() ? u"true"_s : u"false"_s));
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    }

    QCoro::Task<bool> check = verifyStorageBucket();
    if (!co_await std::move(check)) {
        m_log.warning(u"⚠️", u"Storage bucket verification failed - upload will likely fail"_s);
        m_log.warning(u"⚠️", u"Create the bucket 'journal-recordings' in the backend project"_s);
    }

    // The path names the account read before the check: another one may have signed in meanwhile, and
    // its token must not write into this folder.
    if (m_service.currentUserId() != userId) {
        m_log.error(u"❌", u"The account changed while the bucket was checked - not uploading"_s);
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    }

    const QFileInfo info(filePath);
    if (!info.exists()) {
        m_log.error(u"❌", u"File does not exist at path: %1"_s.arg(filePath));
        throw SupabaseError(SupabaseErrorKind::fileNotFound);
    }
    m_log.info(u"📁", u"File size: %1 bytes (%2 KB)"_s.arg(info.size()).arg(info.size() / 1024));

    const QString userFolder = upperText(*userId);
    const QString fileName = upperText(entryId) + u".m4a"_s;
    const QString path = userFolder + QLatin1Char('/') + fileName;
    m_log.info(u"📤", u"UPLOADING TO STORAGE: %1/%2"_s.arg(QString::fromUtf16(bucketName), path));
    try {
        QCoro::Task<QString> upload = uploadFromFile(path, filePath, u"audio/m4a"_s);
        co_await std::move(upload);
    } catch (...) {
        m_log.error(u"❌", banner);
        m_log.error(u"❌", u"UPLOAD FAILED! %1"_s.arg(describeError(std::current_exception())));
        m_log.error(u"❌", u"Upload failed - throwing error"_s);
        throw;
    }
    m_log.info(u"✅", u"Upload API call succeeded! Stored at %1"_s.arg(path));

    QCoro::Task<> verification = logVerification(userFolder, fileName);
    co_await std::move(verification);
    m_log.info(u"✅", u"Upload complete - returning path: %1"_s.arg(path));
    co_return path;
}

QCoro::Task<> RecordingsBucket::logVerification(QString userFolder, QString fileName)
{
    // Advisory only: the path is returned whatever the listing shows.
    try {
        const StorageBucket storage = bucket();
        // Searched by the file's name: a folder of more files than one listing holds still shows it.
        QCoro::Task<QList<StorageObject>> listing = storage.list(userFolder, ListOptions{.search = fileName});
        const QList<StorageObject> objects = co_await std::move(listing);
        m_log.info(u"🔍", u"Listing shows %1 file(s)"_s.arg(objects.size()));
        QStringList names;
        bool found = false;
        for (const StorageObject &object : objects) {
            names.append(object.name);
            found = found || object.name == fileName;
        }
        if (found)
            m_log.info(u"✅", u"Upload VERIFIED - file exists in storage"_s);
        else
            m_log.warning(u"⚠️", u"Uploaded file not in the listing; expected %1, listed: %2"_s
                                     .arg(fileName, names.join(u", "_s)));
    } catch (const std::exception &error) {
        m_log.warning(u"⚠️", u"Could not verify upload: %1"_s.arg(QString::fromUtf8(error.what())));
    }
}

QCoro::Task<QString> RecordingsBucket::uploadEntryAudio(QString filePath, QUuid entryId, std::optional<QString> suffix)
{
    if (!suffix)
    {
        QCoro::Task<QString> upload = uploadAudioFile(std::move(filePath), entryId);
        co_return co_await std::move(upload);
    }

    // The file is opened before the user is looked at: a read error wins over being signed out.
    auto file = std::make_shared<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw FileReadError();
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        throw VoiceEntryUploadError(VoiceEntryUploadErrorKind::notAuthenticated);
    const QString path = lowerText(*userId) + QLatin1Char('/') + lowerText(entryId) + *suffix + u".m4a"_s;
    const StorageBucket storage = bucket();
    QCoro::Task<QString> upload = storage.uploadDevice(path, std::move(file), uploadOptions(u"audio/m4a"_s));
    co_await std::move(upload);
    co_return path;
}

QCoro::Task<QString> RecordingsBucket::uploadAudioData(QByteArray bytes, QUuid entryId, QString suffix,
                                                       QString contentType)
{
    m_log.info(u"🎙️", u"uploadAudioData() suffix=%1 bytes=%2"_s.arg(suffix).arg(bytes.size()));
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    const QString path = upperText(*userId) + QLatin1Char('/') + upperText(entryId) + QLatin1Char('-') + suffix;
    try {
        QCoro::Task<QString> upload = uploadBytes(path, std::move(bytes), contentType);
        co_await std::move(upload);
    } catch (...) {
        m_log.error(u"❌", u"uploadAudioData failed: %1"_s.arg(describeError(std::current_exception())));
        throw;
    }
    m_log.info(u"✅", u"uploadAudioData stored at %1"_s.arg(path));
    co_return path;
}

QCoro::Task<QString> RecordingsBucket::uploadImageAttachment(QByteArray jpeg, QUuid entryId)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    // A fresh id per image: the images of one note never replace each other.
    const QString path = lowerText(*userId) + u"/images/"_s + lowerText(entryId) + QLatin1Char('-')
                         + lowerText(m_uuids.next()) + u".jpg"_s;
    QCoro::Task<QString> upload = uploadBytes(path, std::move(jpeg), u"image/jpeg"_s);
    co_return co_await std::move(upload);
}

QCoro::Task<DocumentUploadPaths> RecordingsBucket::uploadDocumentAttachment(QByteArray bytes, QString fileExtension,
                                                                          QString contentType,
                                                                          std::optional<QString> extractedText,
                                                                          QUuid entryId)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    const QString stem = lowerText(*userId) + u"/documents/"_s + lowerText(entryId) + QLatin1Char('-')
                         + lowerText(m_uuids.next());
    DocumentUploadPaths paths;
    const QString documentPath = stem + QLatin1Char('.') + fileExtension.toLower();
    QCoro::Task<QString> documentUpload = uploadBytes(documentPath, std::move(bytes), contentType);
    paths.documentPath = co_await std::move(documentUpload);
    if (!extractedText || extractedText->isEmpty())
        co_return paths;
    std::exception_ptr textFailure;
    try {
        QCoro::Task<QString> textUpload = uploadBytes(stem + u".txt"_s, extractedText->toUtf8(), u"text/plain"_s);
        paths.textPath = co_await std::move(textUpload);
    } catch (...) {
        textFailure = std::current_exception();
    }
    if (!textFailure)
        co_return paths;
    // The caller counts the document as not stored and may send it again: the first copy would stay behind.
    try {
        QCoro::Task<> removal = removeStorageFile(paths.documentPath);
        co_await std::move(removal);
    } catch (...) {
        m_log.warning(u"⚠️", u"Could not remove %1 after its text failed: %2"_s.arg(
                                 paths.documentPath, describeError(std::current_exception())));
    }
    std::rethrow_exception(textFailure);
}

QCoro::Task<> RecordingsBucket::removeStorageFile(QString path)
{
    const StorageBucket storage = bucket();
    QCoro::Task<QList<StorageObject>> removal = storage.remove(QStringList{path});
    co_await std::move(removal);
}

QCoro::Task<> RecordingsBucket::callProcedure(QString name, Json parameters)
{
    const PostgrestQuery call = m_service.client().rpc(name, std::move(parameters));
    QCoro::Task<BackendResponse> reply = call.execute();
    co_await std::move(reply);
}

QCoro::Task<bool> RecordingsBucket::verifyStorageBucket()
{
    m_log.info(u"🔍", u"Verifying storage bucket..."_s);
    try {
        const StorageBucket storage = bucket();
        QCoro::Task<QList<StorageObject>> listing = storage.list(QString());
        co_await std::move(listing);
        m_log.info(u"✅", u"Storage bucket 'journal-recordings' exists and is accessible"_s);
        co_return true;
    } catch (const std::exception &error) {
        m_log.error(u"❌", u"Storage bucket verification failed: %1"_s.arg(QString::fromUtf8(error.what())));
        m_log.error(u"❌", u"This likely means:"_s);
        m_log.error(u"❌", u"1. Bucket 'journal-recordings' doesn't exist"_s);
        m_log.error(u"❌", u"2. RLS policies are not set correctly"_s);
        m_log.error(u"❌", u"3. User doesn't have permission to access bucket"_s);
    }
    co_return false;
}

std::optional<QUuid> RecordingsBucket::signedInUserId() const
{
    return m_service.currentUserId();
}

std::optional<QUuid> RecordingsBucket::ownerOf(const QString &path)
{
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return std::nullopt;
    const QUuid owner = QUuid::fromString(QStringView(path).left(slash));
    if (owner.isNull())
        return std::nullopt;
    return owner;
}

QUuid RecordingsBucket::requireUserForMedia() const
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    return *userId;
}

void RecordingsBucket::ensureSameUser(const QUuid &userId) const
{
    // Another account may have signed in while the request was out: its screens must not get this one's media.
    if (m_service.currentUserId() != std::optional<QUuid>(userId))
        throw CancellationError();
}

QCoro::Task<QUrl> RecordingsBucket::mediaSource(QString reference)
{
    const JournalMediaSource source = JournalMediaSource::parse(reference, m_service.config().projectURL);
    if (source.kind() == JournalMediaSource::Kind::remote)
        co_return source.url();
    const QUuid userId = requireUserForMedia();
    const StorageBucket storage = bucket();
    QCoro::Task<QUrl> signing = storage.createSignedUrl(source.path(), signedUrlLifetimeSeconds);
    const QUrl address = co_await std::move(signing);
    ensureSameUser(userId);
    co_return address;
}

QCoro::Task<QByteArray> RecordingsBucket::downloadMedia(QString reference)
{
    const JournalMediaSource source = JournalMediaSource::parse(reference, m_service.config().projectURL);
    if (source.kind() == JournalMediaSource::Kind::remote)
        throw UrlError(UrlErrorKind::badUrl);
    const QUuid userId = requireUserForMedia();
    const StorageBucket storage = bucket();
    QCoro::Task<QByteArray> download = storage.download(source.path());
    QByteArray bytes = co_await std::move(download);
    ensureSameUser(userId);
    co_return bytes;
}

} // namespace quorvel
