#pragma once

#include "CaptureUploadQueue.h"
#include "LogindSleep.h"
#include "support/Clock.h"

#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// The network status from QNetworkInformation: "satisfied" while it reports the computer online. Its backend is
// loaded once the app's first window has drawn (FirstFrameWait), and once NetworkManager has answered a question
// asked asynchronously (Qt's backends ask it synchronously on the UI thread); silent within
// `networkManagerBound` (on `clock`), or when no backend can be loaded, nothing is ever reported (the 30 s timer
// still runs).
class QtNetworkStatusMonitor final : public NetworkStatusMonitor
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds networkManagerBound{2000};

    explicit QtNetworkStatusMonitor(Clock &clock = Clock::system(), QObject *parent = nullptr);
    void begin() override;

private:
    void follow();

    Clock &m_clock;
};

// The folder to show for a capture's audio file: the file must exist inside the store's folder
// (symbolic links resolved). nullopt otherwise.
std::optional<QString> folderToReveal(const QString &filePath, const QString &storeDirectory);
// Shows the file selected in the desktop's file manager (org.freedesktop.FileManager1 ShowItems on the
// session bus); where no file manager answers there, opens its folder (xdg-open) through `openFolder`.
void revealInFolder(const QString &filePath, const QString &storeDirectory,
                    QDBusConnection bus = QDBusConnection::sessionBus(), std::function<void(QString)> openFolder = {});

} // namespace quorvel
