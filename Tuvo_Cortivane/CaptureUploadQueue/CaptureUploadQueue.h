#pragma once

#include "models/PendingCapture.h"
#include "services/PendingCaptureUploader.h"
#include "support/Logger.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class NotificationCenter;
class PendingCaptureStore;

// The app's one queue of finished recordings that are not notes yet. The records on disk are the
// truth: every decision reads the store again; the queue only adds what is not written down (holds,
// user intent, deletions and the running upload). One upload at a time, oldest due recording first.
// Main thread only.
class CaptureUploadQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr auto journalEntriesRefreshed = u"JournalEntriesRefreshed";

    struct Collaborators
    {
        PendingCaptureStore &store;
        PendingCaptureUploader &uploader;
        // The signed-in account; nullopt while signed out.
        std::function<std::optional<QUuid>()> currentUserId;
        // Deletes the note row and its stored files on the backend.
        std::function<QCoro::Task<>(QUuid)> deleteServerEntry;
        // True while another copy of the app runs.
        std::function<bool()> otherInstanceRunning;
        Clock &clock;
        NotificationCenter &notifications;
        // Shows a file selected in the desktop's file manager (optional).
        std::function<void(QString)> revealFile = {};
        // Keeps the machine from sleeping while an upload runs; the returned handle ends it (optional).
        std::function<std::shared_ptr<void>(QString)> beginActivity = {};
    };

    explicit CaptureUploadQueue(Collaborators collaborators, QObject *parent = nullptr);
    ~CaptureUploadQueue() override;

    const QList<PendingCapture> &items() const { return m_items; }
    const std::optional<QUuid> &activeId() const { return m_activeId; }

    // Called once for every upload that ends as uploaded, with the capture as it was handed over.
    std::function<void(const PendingCapture &)> onUploaded;

    // Stamps the owner, moves the audio in and writes the record before any network call, then sends it.
    // Throws the store's error after moving the audio back where it came from.
    PendingCapture enqueue(const QString &filePath, PendingCapture capture);
    void retry(const QUuid &id);
    void uploadRecovered(const QUuid &id);
    // The user's Delete (a keyword in C++, hence the name).
    void deleteCapture(const QUuid &id);
    void saveAndRetryNow(const PendingCapture &capture);
    std::optional<PendingCapture> pendingCapture(const QUuid &id) const;
    void revealInFileManager(const QUuid &id) const;
    void kick();
    void publish(const QList<PendingCapture> &captures);
    void releaseHolds();

    PendingCaptureStore &store() const { return m_store; }

Q_SIGNALS:
    void itemsChanged();
    void activeIdChanged();

private:
    static QCoro::Task<> runUpload(QPointer<CaptureUploadQueue> self, PendingCaptureUploader *uploader,
                                   PendingCapture capture, std::shared_ptr<void> activity);
    static QCoro::Task<> deleteOnServer(QPointer<CaptureUploadQueue> self,
                                        std::function<QCoro::Task<>(QUuid)> deleteServerEntry, QUuid id);
    void handleOutcome(const PendingCapture &capture, const PendingCaptureUploader::Outcome &outcome);
    void finishDeletion(const QUuid &id);
    bool isVisible(const PendingCapture &capture) const;
    bool isOnFirstAttempt(const PendingCapture &capture) const;
    bool isDue(const PendingCapture &capture, const QUuid &user, const QDateTime &now) const;
    void setActiveId(std::optional<QUuid> id);
    std::optional<PendingCapture> findStored(const QUuid &id) const;

    PendingCaptureStore &m_store;
    PendingCaptureUploader &m_uploader;
    std::function<std::optional<QUuid>()> m_currentUserId;
    std::function<QCoro::Task<>(QUuid)> m_deleteServerEntry;
    std::function<bool()> m_otherInstanceRunning;
    Clock &m_clock;
    NotificationCenter &m_notifications;
    std::function<void(QString)> m_revealFile;
    std::function<std::shared_ptr<void>(QString)> m_beginActivity;

    QList<PendingCapture> m_items;
    std::optional<QUuid> m_activeId;
    QSet<QUuid> m_userInitiated;
    QSet<QUuid> m_deleting;
    QHash<QUuid, QDateTime> m_notBefore;
    QSet<QUuid> m_alwaysShown;
    Logger m_log{QStringLiteral("CaptureUploadQueue")};
};

// A capture whose meeting companion already sent photos or documents to the backend.
bool hasServerAttachments(const PendingCapture &capture);

} // namespace quorvel
