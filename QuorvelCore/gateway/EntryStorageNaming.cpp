#include "gateway/EntryStorageNaming.h"

#include "support/UuidText.h"

namespace quorvel::EntryStorageNaming {

QStringList userFolders(const QString &folder)
{
    return {folder, folder + QStringLiteral("/images"), folder + QStringLiteral("/documents")};
}

bool isUserFolder(const QString &folder, const QUuid &userId)
{
    return folder.toLower() == lowerText(userId);
}

bool isOwnedPath(const QString &path, const QUuid &userId)
{
    return path.toLower().startsWith(lowerText(userId));
}

bool isNoteImagePath(const QString &path, const QUuid &userId, const QUuid &noteId)
{
    if (!isOwnedPath(path, userId))
        return false;
    const QString prefix = lowerText(userId) + QStringLiteral("/images/") + lowerText(noteId) + u'-';
    const QString lowered = path.toLower();
    if (!lowered.startsWith(prefix))
        return false;
    const QStringView name = QStringView(lowered).mid(prefix.size());
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\');
}

} // namespace quorvel::EntryStorageNaming
