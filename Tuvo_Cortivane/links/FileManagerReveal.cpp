/*
 * Asks the desktop's file manager over D-Bus to show the files, and opens the first one's folder
 * instead when the bus is not connected or the call fails. The call is asynchronous, so that
 * fallback may come after the function has returned.
 */
#include "FileManagerReveal.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>

using namespace Qt::StringLiterals;

namespace quorvel {

void showInFileManager(const QStringList &filePaths, QDBusConnection bus, std::function<void(QString)> openFolder)
{
    if (filePaths.isEmpty())
        return;
    const QString folder = QFileInfo(filePaths.constFirst()).absolutePath();
    if (!bus.isConnected()) {
        if (openFolder)
            openFolder(folder);
        return;
    }
    QStringList uris;
    for (const QString &path : filePaths)
        uris << QUrl::fromLocalFile(path).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
                                                       u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    call << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder, openFolder = std::move(openFolder)](QDBusPendingCallWatcher *finished) {
                         // Deferred, because the watcher is still emitting the signal that runs
                         // this lambda.
                         finished->deleteLater();
                         if (finished->isError() && openFolder)
                             openFolder(folder);
                     });
}

} // namespace quorvel
