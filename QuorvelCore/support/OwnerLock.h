#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel {

// A lock file its process holds (flock) for as long as what it guards is in use: a folder the app makes in a
// place other processes of this user share (the temporary folder, the runtime folder), or a process's rows in
// a shared file. The kernel lets go of it when the process ends however it ends, so a start's clean-up can tell
// a live process's folder from one whose owner died: it removes only what nobody holds.
class OwnerLock
{
public:
    // The lock file inside each guarded folder.
    static inline const QString folderLockName = QStringLiteral(".owner");
    // A folder with no lock file yet may be between its making and its lock: it is left alone this long.
    static constexpr qint64 unlockedGraceSeconds = 60;

    OwnerLock() = default;
    // Takes the lock at `lockFile` (made 0600 when missing); not held when it can't be had.
    explicit OwnerLock(const QString &lockFile);
    // Takes the lock inside `folder` (which exists).
    static OwnerLock forFolder(const QString &folder);
    ~OwnerLock();
    OwnerLock(OwnerLock &&other) noexcept;
    OwnerLock &operator=(OwnerLock &&other) noexcept;
    OwnerLock(const OwnerLock &) = delete;
    OwnerLock &operator=(const OwnerLock &) = delete;

    bool isHeld() const { return m_fd >= 0; }

    // Whether a live process (this one too) holds the lock at `lockFile`; false when there is no such file.
    static bool isHeldAt(const QString &lockFile);
    // Removes the lock file at `lockFile` when no live process holds it, under its lock; answers whether it went.
    static bool removeIfUnheld(const QString &lockFile);
    // Whether `folder` is in use: its lock is held, or it has none yet and was made within the grace.
    static bool folderInUse(const QString &folder);
    // Removes this user's folders (never a link) right under `parent` whose names start with one of `prefixes`
    // and that no live process holds; answers how many went. Each is removed under its own lock, so two
    // clean-ups at once never race. May take a while on a slow disk: off the UI thread where that matters.
    static int removeUnheldFolders(const QString &parent, const QStringList &prefixes);

private:
    int m_fd = -1;
};

} // namespace quorvel
