#pragma once

#include <QtCore/QStringList>
#include <QtDBus/QDBusConnection>

#include <functional>

namespace quorvel {

// Shows files selected in the desktop's file manager, in the given order (org.freedesktop.FileManager1
// ShowItems on `bus`). Where no file manager answers there, `openFolder` gets the first file's folder.
void showInFileManager(const QStringList &filePaths, QDBusConnection bus, std::function<void(QString)> openFolder);

} // namespace quorvel
