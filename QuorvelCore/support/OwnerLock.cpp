#include "support/OwnerLock.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

// O_CLOEXEC: a child the app starts must not keep its lock alive once the app is gone.
int openLock(const QString &path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// A descriptor of `path` whose lock this process now holds, or -1 (someone holds it, or no file).
int takeExisting(const QString &path)
{
    const int fd = openLock(path, O_RDONLY);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ownFolder(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

} // namespace

OwnerLock::OwnerLock(const QString &lockFile)
{
    const int fd = openLock(lockFile, O_RDWR | O_CREAT);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

OwnerLock OwnerLock::forFolder(const QString &folder)
{
    return OwnerLock(QDir(folder).filePath(folderLockName));
}

OwnerLock::~OwnerLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

OwnerLock::OwnerLock(OwnerLock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

OwnerLock &OwnerLock::operator=(OwnerLock &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool OwnerLock::isHeldAt(const QString &lockFile)
{
    const int fd = openLock(lockFile, O_RDONLY);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

bool OwnerLock::removeIfUnheld(const QString &lockFile)
{
    const int fd = takeExisting(lockFile);
    if (fd < 0)
        return false;
    const bool removed = ::unlink(QFile::encodeName(lockFile).constData()) == 0;
    ::close(fd);
    return removed;
}

bool OwnerLock::folderInUse(const QString &folder)
{
    const QString lockFile = QDir(folder).filePath(folderLockName);
    if (QFileInfo::exists(lockFile))
        return isHeldAt(lockFile);
    return QFileInfo(folder).lastModified().secsTo(QDateTime::currentDateTime()) < unlockedGraceSeconds;
}

int OwnerLock::removeUnheldFolders(const QString &parent, const QStringList &prefixes)
{
    QStringList filters;
    for (const QString &prefix : prefixes)
        filters.append(prefix + u'*');
    const QDir where(parent);
    int removed = 0;
    for (const QString &name : where.entryList(filters, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        const QString path = where.filePath(name);
        // The place is shared: a link or another user's folder is not ours to clear.
        if (!ownFolder(path))
            continue;
        const QString lockFile = QDir(path).filePath(folderLockName);
        int fd = takeExisting(lockFile);
        if (fd < 0) {
            if (QFileInfo::exists(lockFile) || folderInUse(path))
                continue;
            // No lock and past the grace: take one, so a second clean-up at the same moment passes it by.
            OwnerLock taken(lockFile);
            if (!taken.isHeld())
                continue;
            fd = std::exchange(taken.m_fd, -1);
        }
        if (QDir(path).removeRecursively())
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace quorvel
