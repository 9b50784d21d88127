#include "DemoScratchFolders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLockFile>
#include <QtCore/QMutex>
#include <QtCore/QUuid>

#include <memory>

#include <unistd.h>

namespace quorvel::DemoScratchFolders {

namespace {

// A folder made a moment ago may not hold its lock yet.
constexpr qint64 lockGraceSeconds = 60;

struct Held
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<QLockFile>> locks;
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

bool namedByADemonstration(const QString &name)
{
    for (const QString &prefix : prefixes())
        if (name.startsWith(prefix))
            return true;
    return false;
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
    auto lock = std::make_shared<QLockFile>(QDir(folder).filePath(ownerFile));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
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
    std::shared_ptr<QLockFile> lock;
    {
        const QMutexLocker guard(&folders.mutex);
        lock = folders.locks.take(folder);
    }
    if (!lock)
        return;
    lock->unlock();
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
    const QFileInfoList candidates = QDir(temporaryFolder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    int removed = 0;
    for (const QFileInfo &folder : candidates) {
        // The temporary folder is shared: a link or another user's folder is not ours to clear.
        if (!namedByADemonstration(folder.fileName()) || folder.isSymLink() || folder.ownerId() != uint(::getuid()))
            continue;
        const QString path = folder.absoluteFilePath();
        const QString owner = QDir(path).filePath(ownerFile);
        if (!QFileInfo::exists(owner) && folder.lastModified().secsTo(QDateTime::currentDateTime()) < lockGraceSeconds)
            continue;
        // Qt takes over a lock whose process is gone; a live run's lock refuses.
        QLockFile lock(owner);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        if (QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace quorvel::DemoScratchFolders
