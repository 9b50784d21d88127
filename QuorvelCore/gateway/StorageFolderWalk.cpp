#include "gateway/StorageFolderWalk.h"

#include "gateway/EntryStorageNaming.h"

#include "backend/BackendClient.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

QString childPath(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + u'/' + name;
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

StorageFolderWalk::StorageFolderWalk(BackendClient &client)
    : m_client(&client)
{
}

bool StorageFolderWalk::isUserFolder(const QString &name, const QUuid &userId)
{
    return EntryStorageNaming::isUserFolder(name, userId);
}

bool StorageFolderWalk::isNoteFile(const QString &name, const QUuid &entryId)
{
    return name.toLower().startsWith(lowerText(entryId));
}

QCoro::Task<> StorageFolderWalk::removeStorageObjects(QStringList paths, QString bucket)
{
    for (qsizetype start = 0; start < paths.size(); start += removeBatchSize) {
        if (!m_client)
            co_return;
        const QStringList batch = paths.mid(start, removeBatchSize);
        try {
            const StorageBucket storage = m_client->storage(bucket);
            QCoro::Task<QList<StorageObject>> removal = storage.remove(batch);
            const QList<StorageObject> removed = co_await std::move(removal);
            m_log.info(u"🗑️", QStringLiteral("Removed %1 object(s) from %2").arg(removed.size()).arg(bucket));
        } catch (const std::exception &error) {
            m_log.warning(u"⚠️", QStringLiteral("storage remove failed in %1: %2").arg(bucket, describe(error)));
        }
    }
}

QCoro::Task<QStringList> StorageFolderWalk::listStorageFiles(QString bucket, QString folder, QString search)
{
    QStringList names;
    int offset = 0;
    while (m_client) {
        QList<StorageObject> page;
        try {
            const StorageBucket storage = m_client->storage(bucket);
            QCoro::Task<QList<StorageObject>> listing = storage.list(folder, ListOptions{.limit = listPageSize, .offset = offset, .search = search});
            page = co_await std::move(listing);
        } catch (const std::exception &error) {
            m_log.warning(u"⚠️", QStringLiteral("storage listing failed in %1/%2: %3").arg(bucket, folder, describe(error)));
            co_return names;
        }
        for (const StorageObject &entry : page) {
            if (entry.id)
                names.append(entry.name);
        }
        if (page.size() < listPageSize)
            break;
        offset += int(page.size());
    }
    co_return names;
}

QCoro::Task<QStringList> StorageFolderWalk::listStorageFolder(QString bucket, QString folder)
{
    if (!m_client)
        co_return {};
    QList<StorageObject> page;
    try {
        const StorageBucket storage = m_client->storage(bucket);
        QCoro::Task<QList<StorageObject>> listing = storage.list(folder, ListOptions{.limit = listPageSize});
        page = co_await std::move(listing);
    } catch (const std::exception &error) {
        m_log.warning(u"⚠️", QStringLiteral("storage folder listing failed in %1/%2: %3").arg(bucket, folder, describe(error)));
        co_return {};
    }
    QStringList folders;
    for (const StorageObject &entry : page) {
        if (!entry.id)
            folders.append(entry.name);
    }
    co_return folders;
}

QCoro::Task<QStringList> StorageFolderWalk::collectStoragePaths(QString bucket, QString folder, int depth)
{
    if (depth > maxDepth)
        co_return {};
    QStringList paths;
    const QStringList files = co_await listStorageFiles(bucket, folder);
    for (const QString &name : files)
        paths.append(childPath(folder, name));
    const QStringList folders = co_await listStorageFolder(bucket, folder);
    for (const QString &sub : folders) {
        const QString subPath = childPath(folder, sub);
        paths += co_await collectStoragePaths(bucket, subPath, depth + 1);
    }
    co_return paths;
}

QCoro::Task<QStringList> StorageFolderWalk::userStorageRoots(QString bucket, QUuid userId)
{
    QStringList roots;
    const QStringList topLevel = co_await listStorageFolder(bucket, QString());
    for (const QString &name : topLevel) {
        if (isUserFolder(name, userId))
            roots.append(name);
    }
    const QStringList meetings = co_await listStorageFolder(bucket, QStringLiteral("meetings"));
    for (const QString &name : meetings) {
        if (isUserFolder(name, userId))
            roots.append(QStringLiteral("meetings/") + name);
    }
    if (roots.isEmpty())
        roots.append(lowerText(userId));
    co_return roots;
}

QCoro::Task<QStringList> StorageFolderWalk::collectEntryStoragePaths(QUuid userId, QUuid entryId)
{
    const QString bucket = QStringLiteral("journal-recordings");
    const QString search = lowerText(entryId);
    QStringList paths;
    const QStringList roots = co_await userStorageRoots(bucket, userId);
    for (const QString &root : roots) {
        for (const QString &folder : EntryStorageNaming::userFolders(root)) {
            const QStringList names = co_await listStorageFiles(bucket, folder, search);
            for (const QString &name : names) {
                if (isNoteFile(name, entryId))
                    paths.append(folder + u'/' + name);
            }
        }
    }
    co_return paths;
}

} // namespace quorvel
