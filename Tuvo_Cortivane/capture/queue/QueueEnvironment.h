#pragma once

#include "CaptureUploadQueue.h"

#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// The network status from QNetworkInformation: "satisfied" while it reports the computer online. When no
// backend can be loaded nothing is ever reported (the 30 s timer still runs).
class QtNetworkStatusMonitor final : public NetworkStatusMonitor
{
    Q_OBJECT

public:
    using NetworkStatusMonitor::NetworkStatusMonitor;
    void begin() override;
};

// Going to sleep and waking: logind's PrepareForSleep(true) and (false) on the system bus, accepted from
// logind only.
class LogindWakeMonitor final : public WakeMonitor
{
    Q_OBJECT

public:
    explicit LogindWakeMonitor(QDBusConnection bus = QDBusConnection::systemBus(), QObject *parent = nullptr);

Q_SIGNALS:
    void goingToSleep();

private Q_SLOTS:
    void prepareForSleep(bool start);
};

// What an inhibitor lock holds back: sleep alone (an upload), or sleep and the idle action too (a recording).
enum class InhibitScope { sleep, sleepAndIdle };

// Keeps the computer from sleeping while the returned handle lives (logind inhibitor lock, "block" mode;
// what = "sleep", or "sleep:idle" for `sleepAndIdle`). Without a system bus the handle holds nothing.
std::shared_ptr<void> inhibitSleep(const QString &why, QDBusConnection bus = QDBusConnection::systemBus(),
                                   InhibitScope scope = InhibitScope::sleep);

// The folder to show for a capture's audio file: the file must exist inside the store's folder
// (symbolic links resolved). nullopt otherwise.
std::optional<QString> folderToReveal(const QString &filePath, const QString &storeDirectory);
// Shows the file selected in the desktop's file manager (org.freedesktop.FileManager1 ShowItems on the
// session bus); where no file manager answers there, opens its folder (xdg-open) through `openFolder`.
void revealInFolder(const QString &filePath, const QString &storeDirectory,
                    QDBusConnection bus = QDBusConnection::sessionBus(), std::function<void(QString)> openFolder = {});

} // namespace quorvel
