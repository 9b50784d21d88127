#pragma once

#include "meetings/EntryMetadataSeed.h"
#include "meetings/MeetingCompanionDraft.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class RecordingsBucket;
struct DocumentUploadPaths;
class UuidSource;
struct PreparedCompanionAdd;

// What a kept meeting's note gets from its companion.
struct MeetingCompanionFinish
{
    EntryMetadataSeed seed;
    std::optional<QString> firstImagePath;
};

// The companion of one meeting recording: the notes, links, images and documents the user adds while it
// records. Images and documents go to storage as soon as they are added, so the note is ready when the
// meeting ends. Lives on the UI thread; files are read, images shrunk and texts extracted on a worker.
class MeetingCompanionSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The capture coordinator makes one for each meeting.")
    Q_PROPERTY(QUuid entryId READ entryId CONSTANT)
    Q_PROPERTY(quorvel::MeetingCompanionDraft draft READ draft NOTIFY draftChanged)
    Q_PROPERTY(int uploadsInFlight READ uploadsInFlight NOTIFY uploadsInFlightChanged)
    Q_PROPERTY(QString lastActionError READ lastActionErrorText NOTIFY lastActionErrorChanged)

public:
    static constexpr qint64 maxDocumentBytes = 20'000'000;
    static constexpr qsizetype maxDocumentCharacters = 200'000;
    static constexpr int maxImageSide = 2048;
    static constexpr int jpegQuality = 70;

    // Over the shared backend service, the system clock and random ids.
    explicit MeetingCompanionSession(QObject *parent = nullptr);
    // `storage`, `clock` and `uuids` must outlive every upload the session starts.
    MeetingCompanionSession(RecordingsBucket &storage, Clock &clock, UuidSource &uuids, QObject *parent = nullptr);
    ~MeetingCompanionSession() override;

    // The id of the meeting's note; every stored file is named after it.
    QUuid entryId() const { return m_entryId; }
    const MeetingCompanionDraft &draft() const { return m_draft; }
    int uploadsInFlight() const { return m_uploadsInFlight; }
    // The sentence of the last refused or failed add; only the panel clears it.
    const std::optional<QString> &lastActionError() const { return m_lastActionError; }
    QString lastActionErrorText() const { return m_lastActionError.value_or(QString()); }
    Q_INVOKABLE void clearLastActionError();

    // The panel's edits of the draft itself.
    Q_INVOKABLE void setNoteText(const QString &text);
    Q_INVOKABLE void removeLink(const QUuid &id);

    // Each completes once the add is applied (or refused); its upload goes on. Adds are applied in the
    // order they were asked for.
    QCoro::Task<> addImage(QImage image);
    // An image file goes the image way, anything else the document way.
    QCoro::Task<> addFile(QUrl file);
    QCoro::Task<> addDocument(QUrl file);
    // An image chosen in an open panel: an unreadable file is skipped without a word, one that is not a
    // picture is refused as an image.
    QCoro::Task<> addPickedImage(QUrl file);
    // The panel's forms of the three adds: they start the add and return at once.
    Q_INVOKABLE void startAddingImage(const QImage &image);
    Q_INVOKABLE void startAddingFile(const QUrl &file);
    Q_INVOKABLE void startAddingDocument(const QUrl &file);
    Q_INVOKABLE void startAddingPickedImage(const QUrl &file);
    // An empty title means none.
    Q_INVOKABLE void addLink(const QString &address, const QString &title = QString());
    // Deletes what was stored for the item.
    Q_INVOKABLE void removeImage(const QUuid &id);
    Q_INVOKABLE void removeDocument(const QUuid &id);
    // The prepared picture of an image draft; nothing when the session holds none for the id.
    std::optional<QImage> imagePreview(const QUuid &id) const;

    // Waits for running adds and uploads, uploads once more what has not reached storage (or reached it
    // while another account was signed in), and answers the note's seed with the first stored image.
    // Only the signed-in account's files are ever deleted.
    QCoro::Task<MeetingCompanionFinish> finish(MeetingCaptureContext context, double durationSeconds);
    // Waits for running adds and uploads, then deletes everything that reached storage.
    QCoro::Task<> discard();

    // JPEG bytes of the image shrunk to `longestSide` (never enlarged, each side at least 1); nothing
    // for an empty image or when encoding fails. Any thread.
    static std::optional<QByteArray> downscaledJPEG(const QImage &image, int longestSide, int quality);

Q_SIGNALS:
    void draftChanged();
    void uploadsInFlightChanged();
    void lastActionErrorChanged();

private:
    struct DocumentPayload
    {
        QByteArray bytes;
        QString extension;
        QString mime;
        std::optional<QString> text;
    };
    QCoro::Task<> addPrepared(std::function<PreparedCompanionAdd()> work, QString failureSentence);
    void apply(const PreparedCompanionAdd &prepared);
    void setError(const QString &sentence);
    void changeUploadsInFlight(int delta);
    QString nowISO() const;
    void startImageUpload(const QUuid &id);
    void startDocumentUpload(const QUuid &id);
    QCoro::Task<> uploadImage(QUuid id);
    QCoro::Task<> uploadDocument(QUuid id);
    // The outcome of an upload; a copy stored for an item removed meanwhile is deleted.
    void recordImageUpload(const QUuid &id, const std::optional<QString> &path);
    void recordDocumentUpload(const QUuid &id, const std::optional<DocumentUploadPaths> &paths);
    // Awaits every add that is being prepared and every upload that runs.
    QCoro::Task<> settle();
    bool busy() const;

    // Wakes whatever awaits the end of adds and uploads.
    Q_SIGNAL void workSettled();

    RecordingsBucket &m_storage;
    Clock &m_clock;
    UuidSource &m_uuids;
    QUuid m_entryId;
    MeetingCompanionDraft m_draft;
    int m_uploadsInFlight = 0;
    std::optional<QString> m_lastActionError;
    QHash<QUuid, QByteArray> m_imagePayloads;
    QHash<QUuid, DocumentPayload> m_documentPayloads;
    // Items whose first upload still runs: never sent twice, awaited before finish and discard.
    QSet<QUuid> m_uploading;
    quint64 m_nextTicket = 0;
    quint64 m_nextToApply = 0;
};

} // namespace quorvel
