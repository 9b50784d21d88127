/*
 * Lists the folders of a storage bucket page by page and removes objects by full path. All
 * listings go through listFolderEntries, where an entry with an object id is a file and one
 * without is a sub-folder; the other methods filter its names, join them into paths or recurse
 * into sub-folders. The client is held weakly and tested before each request, because it can be
 * destroyed during a wait. Failures reach the log and not the caller, so an empty result does not
 * prove that a folder is empty.
 */
#include "gateway/StorageFolderWalk.h"

#include "gateway/EntryStorageNaming.h"

#include "backend/BackendClient.h"
#include "backend/PagedListWalk.h"
#include "backend/StorageBucket.h"
#include "support/UuidText.h"

#include <QtCore/QSet>

namespace quorvel {

namespace {

QString childPath(const QString &folder, const QString &name)
{
    // The bucket's top level is the empty folder, and its children must not get a leading slash:
    // "" and "a" give "a", while "x/y" and "a" give "x/y/a".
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
    // The name is lowered before the comparison, so files stored under the upper-case id match
    // too. Whatever follows the id, such as a suffix or an extension, is ignored.
    return name.toLower().startsWith(lowerText(entryId));
}

QCoro::Task<> StorageFolderWalk::removeStorageObjects(QStringList paths, QString bucket)
{
    // 250 paths go out as batches of 100, 100 and 50, since mid() stops at the end of the list. A
    // failed batch is logged and the next one is still tried.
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

QCoro::Task<QList<StorageObject>> StorageFolderWalk::listFolderEntries(QString bucket, QString folder, QString search)
{
    // A folder's entries are sorted by name, so its pages are read as a list of rows: each from the last
    // entry kept, every entry once, ending on what the server did (see PagedListWalk). A file and a
    // sub-folder may share a name, so the key tells them apart.
    const auto keyOf = [](const StorageObject &entry) {
        // A file and a folder both named "a" get the keys "f:a" and "d:a".
        return (entry.id ? QByteArrayLiteral("f:") : QByteArrayLiteral("d:")) + entry.name.toUtf8();
    };
    PagedListWalk pages(0, std::nullopt, listPageSize);
    QHash<QByteArray, StorageObject> entries;
    while (const std::optional<PagedListWalk::Ask> ask = pages.next()) {
        // A client that goes away between pages drops the pages already read, unlike a failed
        // request, which keeps them.
        if (!m_client)
            co_return {};
        QList<StorageObject> page;
        try {
            const StorageBucket storage = m_client->storage(bucket);
            QCoro::Task<QList<StorageObject>> listing = storage.list(
                folder, ListOptions{.limit = int(ask->count), .offset = int(ask->from), .search = search});
            page = co_await std::move(listing);
        } catch (const std::exception &error) {
            m_log.warning(u"⚠️", QStringLiteral("storage listing failed in %1/%2: %3").arg(bucket, folder, describe(error)));
            // Leaving the loop and not the method means that the pages read so far are still
            // returned.
            break;
        }
        QList<QByteArray> keys;
        keys.reserve(page.size());
        for (const StorageObject &entry : page) {
            keys.append(keyOf(entry));
            // Inserting under an existing key replaces the value, so an entry that shows up on two
            // pages is held once.
            entries.insert(keys.last(), entry);
        }
        pages.answer(keys, {}, [&keys](qsizetype i) { return keys[i]; });
    }
    if (pages.exhausted())
        m_log.warning(u"⚠️", QStringLiteral("storage listing of %1/%2 stopped after %3 entries").arg(bucket, folder).arg(pages.kept()));
    QList<StorageObject> listed;
    // The hash has no order of its own, so the order of the result comes from the walk's rows.
    for (const QByteArray &key : pages.rows())
        listed.append(entries.value(key));
    co_return listed;
}

QCoro::Task<QStringList> StorageFolderWalk::listStorageFiles(QString bucket, QString folder, QString search)
{
    QStringList names;
    for (const StorageObject &entry : co_await listFolderEntries(bucket, folder, search)) {
        if (entry.id)
            names.append(entry.name);
    }
    co_return names;
}

QCoro::Task<QStringList> StorageFolderWalk::listStorageFolder(QString bucket, QString folder)
{
    QStringList folders;
    for (const StorageObject &entry : co_await listFolderEntries(bucket, folder)) {
        if (!entry.id)
            folders.append(entry.name);
    }
    co_return folders;
}

QCoro::Task<qsizetype> StorageFolderWalk::removeEverythingUnder(QString bucket, QString folder)
{
    // Paths already handed over in earlier rounds. They are not tried twice, so an object that the
    // server keeps listing after its removal cannot keep the loop going.
    QSet<QString> handed;
    for (int round = 0; round < maxRemovalRounds && m_client; ++round) {
        const QStringList paths = co_await collectStoragePaths(bucket, folder, 0);
        QStringList fresh;
        for (const QString &path : paths) {
            if (!handed.contains(path))
                fresh.append(path);
        }
        // Nothing new was listed: either the folder is empty, or all that is left was tried
        // before, and that case is logged with its count.
        if (fresh.isEmpty()) {
            if (!paths.isEmpty())
                m_log.warning(u"⚠️", QStringLiteral("%1 storage object(s) could not be removed from %2/%3")
                                         .arg(paths.size()).arg(bucket, folder));
            break;
        }
        co_await removeStorageObjects(fresh, bucket);
        for (const QString &path : std::as_const(fresh))
            handed.insert(path);
    }
    co_return handed.size();
}

QCoro::Task<QStringList> StorageFolderWalk::collectStoragePaths(QString bucket, QString folder, int depth)
{
    // The first call passes depth 0, so with a limit of 3 the files in a/b/c below the folder are
    // found and those in a/b/c/d are not.
    if (depth > maxDepth)
        co_return {};
    // One listing of the folder gives its files and its sub-folders.
    const QList<StorageObject> entries = co_await listFolderEntries(bucket, folder);
    QStringList paths;
    QStringList folders;
    for (const StorageObject &entry : entries) {
        if (entry.id)
            paths.append(childPath(folder, entry.name));
        else
            folders.append(entry.name);
    }
    // Each sub-folder is walked to its end before the next one starts, so one listing is under way
    // at a time.
    for (const QString &sub : std::as_const(folders))
        paths += co_await collectStoragePaths(bucket, childPath(folder, sub), depth + 1);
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
    // The listing returns bare names, so the "meetings/" prefix is put back to make a path that
    // starts at the top of the bucket.
    for (const QString &name : meetings) {
        if (isUserFolder(name, userId))
            roots.append(QStringLiteral("meetings/") + name);
    }
    // A failed listing also arrives here as an empty one, and the caller then still has the
    // lower-case folder to search.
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
                // The server's search narrows the listing, but the start of the name is tested
                // again here, so a name with the id further inside is left out.
                if (isNoteFile(name, entryId))
                    paths.append(folder + u'/' + name);
            }
        }
    }
    co_return paths;
}

} // namespace quorvel
