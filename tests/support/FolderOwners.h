#pragma once

#include "EventWait.h"

#include "support/OwnerLock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>

#include <sys/time.h>

namespace quorvel::test {

// Folders as a start's clean-up finds them in a shared place: one whose lock another live process holds (a
// `flock` child, as another login, test or benchmark of the user would), one whose owner died and left its
// lock file, and one that never got a lock, made `ageSeconds` ago.
class FolderOwners
{
public:
    // Makes `parent/name` with its lock held by a child process until this object goes; empty on failure.
    QString heldByAnotherProcess(const QString &parent, const QString &name)
    {
        const QString folder = made(parent, name);
        auto *holder = new QProcess;
        m_holders.append(holder);
        // The shell takes the lock on a descriptor that the sleep it becomes keeps: one process, ended by its kill.
        holder->start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("exec 9>>\"$0\" && flock -n 9 && exec sleep 300"), lockIn(folder)});
        if (!holder->waitForStarted(10000) || !waitUntil([&] { return OwnerLock::isHeldAt(lockIn(folder)); }, 20000))
            return {};
        return folder;
    }

    // Makes `parent/name` with the lock file of a process that held it and ended.
    static QString ofADeadOwner(const QString &parent, const QString &name)
    {
        const QString folder = made(parent, name);
        QProcess owner;
        owner.start(QStringLiteral("/usr/bin/flock"), {lockIn(folder), QStringLiteral("true")});
        if (!owner.waitForFinished(10000) || owner.exitCode() != 0 || !QFile::exists(lockIn(folder)))
            return {};
        return folder;
    }

    // Makes `parent/name` with no lock, last changed `ageSeconds` ago.
    static QString withoutALock(const QString &parent, const QString &name, int ageSeconds)
    {
        const QString folder = made(parent, name);
        struct timeval now = {};
        ::gettimeofday(&now, nullptr);
        const struct timeval then[2] = {{now.tv_sec - ageSeconds, 0}, {now.tv_sec - ageSeconds, 0}};
        ::utimes(QFile::encodeName(folder).constData(), then);
        return folder;
    }

    FolderOwners() = default;
    FolderOwners(const FolderOwners &) = delete;
    FolderOwners &operator=(const FolderOwners &) = delete;
    ~FolderOwners()
    {
        for (QProcess *holder : std::as_const(m_holders)) {
            holder->kill();
            holder->waitForFinished(5000);
            delete holder;
        }
    }

private:
    static QString lockIn(const QString &folder) { return QDir(folder).filePath(OwnerLock::folderLockName); }

    // A folder with a file in it, as a run leaves one.
    static QString made(const QString &parent, const QString &name)
    {
        const QString folder = QDir(parent).filePath(name);
        QDir().mkpath(folder);
        QFile part(QDir(folder).filePath(QStringLiteral("part")));
        if (part.open(QIODevice::WriteOnly))
            part.write("part");
        return folder;
    }

    QList<QProcess *> m_holders;
};

} // namespace quorvel::test
