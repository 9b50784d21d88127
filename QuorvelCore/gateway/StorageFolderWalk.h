#pragma once

#include "backend/StorageBucket.h"
#include "support/Logger.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace quorvel {

class BackendClient;

// Finds a user's objects in a storage bucket by listing folders (pages of 1,000 names, each folder read
// whole however long it is) and removes them by path in batches of 100.
// Nothing here throws: listing and removal failures are logged and the walk goes on.
class StorageFolderWalk
{
public:
    static constexpr int listPageSize = 1000;
    static constexpr int removeBatchSize = 100;
    static constexpr int maxDepth = 3;

    explicit StorageFolderWalk(BackendClient &client);

    QCoro::Task<> removeStorageObjects(QStringList paths, QString bucket);
    // Names of the folder's files (entries with an object id).
    QCoro::Task<QStringList> listStorageFiles(QString bucket, QString folder, QString search = {});
    // Names of the folder's sub-folders (entries without an object id).
    QCoro::Task<QStringList> listStorageFolder(QString bucket, QString folder);
    // Removes every object under `folder` (down to three levels below it), listing it again after each removal
    // until nothing new is found: a server that ignores a listing's offset shows the rest only once the first
    // are gone. What cannot be removed is logged. The number of paths handed to removal.
    QCoro::Task<qsizetype> removeEverythingUnder(QString bucket, QString folder);
    static constexpr int maxRemovalRounds = 100;
    // Every file path under `folder`, its own files first, down to three levels below it.
    QCoro::Task<QStringList> collectStoragePaths(QString bucket, QString folder, int depth);
    // Top-level folders and "meetings/<name>" folders named after the user (any letter case);
    // the lower-case id when there are none.
    QCoro::Task<QStringList> userStorageRoots(QString bucket, QUuid userId);
    // A note's files in "journal-recordings": each user root, its "images" and its "documents" folder,
    // searched for the lower-case note id; only names that begin with the note id count.
    QCoro::Task<QStringList> collectEntryStoragePaths(QUuid userId, QUuid entryId);

    static bool isUserFolder(const QString &name, const QUuid &userId);
    static bool isNoteFile(const QString &name, const QUuid &entryId);

private:
    // Every entry of the folder, page after page; what came before a failed page when one fails (logged).
    QCoro::Task<QList<StorageObject>> listFolderEntries(QString bucket, QString folder, QString search = {});

    QPointer<BackendClient> m_client;
    Logger m_log{QStringLiteral("SupabaseService")};
};

} // namespace quorvel
