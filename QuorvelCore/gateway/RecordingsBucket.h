#pragma once

#include "support/Json.h"
#include "support/Logger.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class StorageBucket;
class SupabaseService;
class UuidSource;

// Where a document and its optional plain-text companion were stored.
struct DocumentUploadPaths
{
    QString documentPath;
    std::optional<QString> textPath;
};

// The objects of notes in the "journal-recordings" bucket: uploads, single removals, media addresses.
// Capture recordings go under the upper-case ids, everything else under the lower-case ids; the two
// forms are never mixed. Every upload overwrites and sends cache-control 3600. Files are streamed, never
// read whole. Errors of the backend client pass through unchanged.
// Uploads go through `StorageBucket::uploadFile` or `uploadDevice`, read while sending, so memory stays flat for
// long recordings; the bucket's clean-up is `StorageFolderWalk`.
class RecordingsBucket
{
public:
    static constexpr auto bucketName = u"journal-recordings";
    static constexpr int signedUrlLifetimeSeconds = 3600;

    explicit RecordingsBucket(SupabaseService &service, UuidSource &uuids);

    // {USER-ID}/{ENTRY-ID}.m4a, after a bucket check; a listing afterwards only logs.
    QCoro::Task<QString> uploadAudioFile(QString filePath, QUuid entryId);
    // No suffix: uploadAudioFile. With one (even empty): {user-id}/{entry-id}{suffix}.m4a, no checks.
    QCoro::Task<QString> uploadEntryAudio(QString filePath, QUuid entryId, std::optional<QString> suffix);
    // {USER-ID}/{ENTRY-ID}-{suffix}, no extension added.
    QCoro::Task<QString> uploadAudioData(QByteArray bytes, QUuid entryId, QString suffix, QString contentType);
    // {user-id}/images/{entry-id}-{random-id}.jpg
    QCoro::Task<QString> uploadImageAttachment(QByteArray jpeg, QUuid entryId);
    // {user-id}/documents/{entry-id}-{random-id}.{ext} and, with text, the same stem + ".txt". When the
    // text fails, the stored document is removed again before the failure is thrown.
    QCoro::Task<DocumentUploadPaths> uploadDocumentAttachment(QByteArray bytes, QString fileExtension,
                                                              QString contentType, std::optional<QString> extractedText,
                                                              QUuid entryId);
    QCoro::Task<> removeStorageFile(QString path);
    // A remote procedure with `parameters` as its JSON body; the reply is not read.
    QCoro::Task<> callProcedure(QString name, Json parameters);
    // True when the bucket's top level can be listed; never throws.
    QCoro::Task<bool> verifyStorageBucket();

    std::optional<QUuid> signedInUserId() const;
    // The account whose folder `path` lies in (its first segment, in either letter case), or none.
    static std::optional<QUuid> ownerOf(const QString &path);

    // A loadable address: outside https addresses unchanged, bucket objects as a signed address. Throws
    // UrlError(badUrl), SupabaseError(notAuthenticated), CancellationError when the account changed
    // while signing, or the signing error.
    QCoro::Task<QUrl> mediaSource(QString reference);
    // The bytes of a bucket object; an outside address is refused with UrlError(badUrl).
    QCoro::Task<QByteArray> downloadMedia(QString reference);

private:
    StorageBucket bucket() const;
    QCoro::Task<QString> uploadBytes(QString path, QByteArray bytes, QString contentType);
    QCoro::Task<QString> uploadFromFile(QString path, QString filePath, QString contentType);
    QCoro::Task<> logVerification(QString userFolder, QString fileName);
    // The signed-in user's id for a bucket object, or notAuthenticated.
    QUuid requireUserForMedia() const;
    void ensureSameUser(const QUuid &userId) const;

    SupabaseService &m_service;
    UuidSource &m_uuids;
    Logger m_log{QStringLiteral("SupabaseService")};
};

} // namespace quorvel
