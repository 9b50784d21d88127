#pragma once

#include "BusServiceAnswer.h"

#include <chrono>

namespace quorvel {

// Whether Qt may look at the desktop's tray. Qt's first look (QSystemTrayIcon::isSystemTrayAvailable(), or the
// first icon shown) asks the StatusNotifierWatcher synchronously on the UI thread and waits up to 25 s for one
// that has hung. So the watcher is asked first: once it answers (or is not on the bus) Qt may look; silent within
// `bound`, the app goes on without a tray icon, as on a desktop without a tray.
class TrayHostAnswer final : public BusServiceAnswer
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds bound{1500};

    explicit TrayHostAnswer(Clock &clock, QObject *parent = nullptr);

    // The app's, over the session bus: asked on a worker as the app starts (askAhead), else at first use.
    static TrayHostAnswer &shared();
    // Called once the application object exists: the question goes out on a worker while the start goes on, so
    // the answer is normally in before the first window asks.
    static void askAhead();

    // Asks the watcher on `bus`.
    void ask(QDBusConnection bus);
    // Whether this desktop shows the tray icon: Qt is asked only once the watcher has answered.
    bool trayAvailable() const;
};

} // namespace quorvel
