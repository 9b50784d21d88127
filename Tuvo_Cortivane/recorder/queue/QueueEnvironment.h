#pragma once

#include "CaptureUploadQueue.h"
#include "LogindSleep.h"

#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// The network status from QNetworkInformation: "satisfied" while it reports the computer online. Its backend is
// loaded once the app's first window has drawn (FirstFrameWait). When none can be loaded nothing is ever reported
// (the 30 s timer still runs).
class QtNetworkStatusMonitor final : public NetworkStatusMonitor
{
    Q_OBJECT

public:
    using NetworkStatusMonitor::NetworkStatusMonitor;
    void begin() override;
};

// The folder to show for a capture's audio file: the file must exist inside the store's folder
// (symbolic links resolved). nullopt otherwise.
std::optional<QString> folderToReveal(const QString &filePath, const QString &storeDirectory);
// Shows the file selected in the desktop's file manager (org.freedesktop.FileManager1 ShowItems on the
// session bus); where no file manager answers there, opens its folder (xdg-open) through `openFolder`.
void revealInFolder(const QString &filePath, const QString &storeDirectory,
                    QDBusConnection bus = QDBusConnection::sessionBus(), std::function<void(QString)> openFolder = {});

} // namespace quorvel
