#pragma once

#include "support/ExitWork.h"

#include "LogCapture.h"
#include "ManualClock.h"
#include "ScriptedUploadBackend.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "capture/PendingCaptureStore.h"
#include "CaptureUploadQueue.h"
#include "gateway/VoiceEntryUploadError.h"
#include "support/NotificationCenter.h"
#include "UploadBackends.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace quorvel::test {

// A private, never-started queue over a temporary store, the scripted backend behind the owner check,
// a switchable account, a server-delete recorder and a switchable "other copy running" flag; virtual time.
class CaptureUploadQueueTest : public TempFolderTest
{
protected:
    static inline const QUuid userA = QUuid(QStringLiteral("AAAAAAAA-1111-4000-8000-00000000000A"));
    static inline const QUuid userB = QUuid(QStringLiteral("BBBBBBBB-2222-4000-8000-00000000000B"));

    CaptureUploadQueueTest()
        : backend(&clock)
    {
    }

    void SetUp() override
    {
        TempFolderTest::SetUp();
        store = std::make_unique<PendingCaptureStore>(pathTo(QStringLiteral("pending")));
        ownerBound = std::make_unique<OwnerBoundBackend>(backend, *store, [this] { return account; });
        uploader = std::make_unique<PendingCaptureUploader>(*store, *ownerBound, clock);
        CaptureUploadQueue::Collaborators collaborators{
            .store = *store,
            .uploader = *uploader,
            .currentUserId = [this] { return account; },
            .deleteServerEntry = [this](QUuid id) { return recordServerDelete(id); },
            .otherInstanceRunning = [this] { return otherInstance; },
            .clock = clock,
            .notifications = notifications,
        };
        collaborators.exitWork = &exitWork;
        customize(collaborators);
        queue = std::make_unique<CaptureUploadQueue>(std::move(collaborators));
        queue->onUploaded = [this](const PendingCapture &capture) { uploaded.append(capture.id); };
        notifications.addObserver(QStringLiteral("JournalEntriesRefreshed"), queue.get(),
                                  [this](const Notification &) { ++refreshes; });
    }

    void TearDown() override
    {
        // The store's disk steps still out end before the temporary folder goes.
        if (store)
            runTask(store->settled());
        TempFolderTest::TearDown();
    }

    // Lets a fixture give the queue more collaborators (folders, triggers) before it is built.
    virtual void customize(CaptureUploadQueue::Collaborators &) {}

    QCoro::Task<> recordServerDelete(QUuid id)
    {
        serverDeletes.append(id);
        QCoro::Task<> wait = clock.sleep(std::chrono::milliseconds(30));
        co_await std::move(wait);
        if (failServerDeletes)
            std::rethrow_exception(ScriptedUploadBackend::offline());
    }

    // A one-second "recording" in the recordings folder.
    QString writeRecording(const QString &subfolder = QStringLiteral("recordings"))
    {
        QDir().mkpath(pathTo(subfolder));
        const QString path = pathTo(subfolder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                    + QStringLiteral(".m4a"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(4096, 'a'));
        return path;
    }

    PendingCapture makeVoiceCapture(qint64 secondsAgo, std::optional<QUuid> owner = userA)
    {
        return PendingCapture(QUuid::createUuid(), PendingCapture::Kind::voiceNote, QString(), 1.0,
                              clock.now().addSecs(-secondsAgo), std::nullopt, std::nullopt,
                              QStringLiteral("🎤 Processing voice note..."), std::nullopt, std::nullopt,
                              PendingCapture::Origin::uploadFailed, PendingCapture::Status::waiting(), owner);
    }

    PendingCapture makeMeetingCapture(qint64 secondsAgo)
    {
        PendingCapture capture = makeVoiceCapture(secondsAgo);
        capture.kind = PendingCapture::Kind::meeting;
        capture.placeholderContent = QStringLiteral("🎙️ Processing meeting recording…");
        capture.metadata = Json::parse(R"({"meeting":{"capture_mode":"local","duration_seconds":1}})");
        return capture;
    }

    // Puts a capture straight into the store, as launch recovery or an earlier run left it.
    PendingCapture addDirectly(const PendingCapture &capture) { return runTask(store->adopt(writeRecording(), capture)); }

    std::optional<PendingCapture> record(const QUuid &id) const
    {
        for (const PendingCapture &capture : store->all())
            if (capture.id == id)
                return capture;
        return std::nullopt;
    }

    QList<QUuid> itemIds() const
    {
        QList<QUuid> ids;
        for (const PendingCapture &capture : queue->items())
            ids.append(capture.id);
        return ids;
    }

    // The store's disk steps answer from workers: those asked so far end, and what they resume runs.
    void settleDisk()
    {
        runTask(store->settled());
        QCoreApplication::processEvents();
    }

    // Lets virtual time run until no upload is active (each scripted step takes 30 ms).
    void waitUntilIdle()
    {
        // A Retry starts its upload once its record is written.
        settleDisk();
        for (int i = 0; i < 5000 && queue->activeId(); ++i) {
            clock.advance(std::chrono::milliseconds(10));
            settleDisk();
        }
    }

    void waitUntilRecordGone(const QUuid &id)
    {
        for (int i = 0; i < 5000 && record(id); ++i) {
            clock.advance(std::chrono::milliseconds(10));
            settleDisk();
        }
    }

    ManualClock clock;
    ExitWork exitWork{clock};
    ScriptedUploadBackend backend;
    NotificationCenter notifications;
    std::optional<QUuid> account = userA;
    bool otherInstance = false;
    bool failServerDeletes = false;
    QList<QUuid> serverDeletes;
    QList<QUuid> uploaded;
    int refreshes = 0;
    std::unique_ptr<PendingCaptureStore> store;
    std::unique_ptr<OwnerBoundBackend> ownerBound;
    std::unique_ptr<PendingCaptureUploader> uploader;
    std::unique_ptr<CaptureUploadQueue> queue;
};

} // namespace quorvel::test
