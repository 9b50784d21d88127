/*
 * Recognises a program started inside an AppImage mount without APPIMAGE set, for which
 * LoginItemService::setEnabled() returns without changing the entry.
 */
#include "RelocationOffer.h"

#include <QtCore/QCoreApplication>

namespace quorvel {

bool isTemporaryMount(const QString &programFolder, const QString &appImage)
{
    return appImage.isEmpty() && programFolder.contains(QStringLiteral("/.mount_"));
}

bool isRunningFromDiskImage()
{
    return isTemporaryMount(QCoreApplication::applicationDirPath(), qEnvironmentVariable("APPIMAGE"));
}

void offerMoveToApplications()
{
}

} // namespace quorvel
