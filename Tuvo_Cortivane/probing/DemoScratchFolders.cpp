#include "DemoScratchFolders.h"

#include "support/OwnerLock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QUuid>

#include <memory>

namespace quorvel::DemoScratchFolders {

namespace {

struct Held
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<OwnerLock>> locks;
};

Held &held()
{
    static Held *const folders = [] {
        auto *made = new Held;
        // A clean quit leaves nothing behind, whichever way the app was asked to quit.
        qAddPostRoutine(&removeAll);
        return made;
    }();
    return *folders;
}

} // namespace

QStringList prefixes()
{
    return {capturePending, captureCard, dictationStartProbe};
}

QString create(const QString &prefix)
{
    const QString folder =
        QDir(QDir::tempPath()).filePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
    if (!QDir().mkpath(folder))
        return {};
    // The temporary folder is shared: only this user reads or writes the demonstration's files.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto lock = std::make_shared<OwnerLock>(OwnerLock::forFolder(folder));
    if (!lock->isHeld()) {
        QDir(folder).removeRecursively();
        return {};
    }
    Held &folders = held();
    const QMutexLocker guard(&folders.mutex);
    folders.locks.insert(folder, std::move(lock));
    return folder;
}

void remove(const QString &folder)
{
    Held &folders = held();
    std::shared_ptr<OwnerLock> lock;
    {
        const QMutexLocker guard(&folders.mutex);
        lock = folders.locks.take(folder);
    }
    if (!lock)
        return;
    // Removed under its lock, which goes with the last reference.
    QDir(folder).removeRecursively();
}

void removeAll()
{
    Held &folders = held();
    QStringList all;
    {
        const QMutexLocker guard(&folders.mutex);
        all = folders.locks.keys();
    }
    for (const QString &folder : all)
        remove(folder);
}

int removeLeftOvers(const QString &temporaryFolder)
{
    return OwnerLock::removeUnheldFolders(temporaryFolder, prefixes());
}

} // namespace quorvel::DemoScratchFolders
