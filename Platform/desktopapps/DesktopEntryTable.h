#pragma once

#include "desktopapps/DesktopAppLookup.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// Every desktop entry of the given "applications" folders as read once, with its icon file found in the given
// data folders: `read` walks the disk (a worker's job), `find` answers from memory on any thread.
class DesktopEntryTable
{
public:
    struct Entry
    {
        QString desktopId;
        // Directly in its folder, not in a sub-folder: only such a file is found by its id.
        bool topLevel = false;
        QString name;
        QString windowClass;
        QString iconPath;
        bool hidden = false;
        bool isApplication = true;
    };

    static DesktopEntryTable read(const QStringList &applicationFolders, const QStringList &dataFolders);

    // By a desktop id (with or without ".desktop") or an X11 window class, as DesktopAppLookup::find.
    std::optional<DesktopApp> find(const QString &appId) const;

    // The folders read, sub-folders included, in the order of the applications folders.
    const QStringList &foldersRead() const { return m_foldersRead; }

private:
    // One list per applications folder, first match wins; entries in the order the folder was walked.
    QList<QList<Entry>> m_folders;
    QStringList m_foldersRead;
};

} // namespace quorvel
