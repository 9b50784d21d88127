/*
 * Moves a file aside under a suffixed name, first clearing that name because QFile::rename does
 * not overwrite.
 */
#include "support/DamagedFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace quorvel {

std::optional<QString> setDamagedFileAside(const QString &path, QStringView suffix)
{
    const QString aside = path + suffix.toString();
    // A link to a directory is removed as a link, leaving its target's contents.
    if (QFileInfo(aside).isDir() && !QFileInfo(aside).isSymLink())
        QDir(aside).removeRecursively();
    else
        QFile::remove(aside);
    if (!QFile::rename(path, aside))
        return std::nullopt;
    QFile::setPermissions(aside, QFile::ReadOwner | QFile::WriteOwner);
    return aside;
}

} // namespace quorvel
