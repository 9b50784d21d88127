#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel {

// Whether the desktop has a program for a URL scheme. xdg-open reports success as soon as it starts,
// so a link of a scheme nobody handles would look opened; this reads the freedesktop associations
// instead: mimeapps.list (and the older defaults.list) and mimeinfo.cache naming a desktop file that
// exists, or a desktop file of the user's that lists "x-scheme-handler/<scheme>" in its MimeType.
// Every function here reads the disk: the app asks SchemeHandlerIndex, which runs them on a worker.
namespace SchemeHandlers {

// `configDirs`: the XDG config directories, user's first; `dataDirs`: the XDG data directories, user's
// first (desktop files live in their "applications" folders).
bool hasHandler(const QString &scheme, const QStringList &configDirs, const QStringList &dataDirs);
// Every scheme some program handles, in lower case, from one read of the same files.
QSet<QString> handledSchemes(const QStringList &configDirs, const QStringList &dataDirs);

} // namespace SchemeHandlers

} // namespace quorvel
