#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

namespace quorvel {

// How a user's files lie in the recordings bucket: a folder named by the user's id (lower-case), with
// recordings in it and images and documents in its "images" and "documents" sub-folders.
namespace EntryStorageNaming {

// The folder itself, then its "/images" and "/documents" sub-folders.
QStringList userFolders(const QString &folder);
// The folder name, lower-cased, is the user's lower-case id.
bool isUserFolder(const QString &folder, const QUuid &userId);
// The path, lower-cased, begins with the user's lower-case id.
bool isOwnedPath(const QString &path, const QUuid &userId);
// "<user id>/images/<note id>-<name>" (compared in lower case) with a plain file name after the
// prefix: an image attached to that note of that user, and nothing outside it.
bool isNoteImagePath(const QString &path, const QUuid &userId, const QUuid &noteId);

} // namespace EntryStorageNaming

} // namespace quorvel
