#pragma once

#include "support/Logger.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QQuickWindow;
class QScreen;
class QWindow;

namespace quorvel {

class AppAppearance;
class Clock;
class NotificationCenter;
class Preferences;

// Finds, opens and presents the main window. The main window is the first top-level Qt Quick window that can
// become main (a normal window or dialog, not a tool window, popup or panel) whose objectName contains "main".
class MainWindowActivator : public QObject
{
    Q_OBJECT
public:
    using WindowList = std::function<QList<QWindow *>()>;
    using ScreenArea = std::function<std::optional<QRect>()>;

    struct Collaborators
    {
        Clock &clock;
        NotificationCenter &notifications;
        // The application's top-level windows in order; the screen area windows may use (none: no screen).
        WindowList windows;
        ScreenArea availableArea;
    };

    explicit MainWindowActivator(Collaborators collaborators, QObject *parent = nullptr);

    // Over the system clock, the shared centre, the application's windows and the primary screen.
    static MainWindowActivator &shared();

    static constexpr auto openDictionaryRequest = u"Quorvel.OpenDictionary";

    static bool canBecomeMain(const QWindow *window);
    QQuickWindow *mainWindow() const;
    // Shows the first window that can become main (restoring it when minimised or closed), raises it and
    // asks for the keyboard focus.
    void activate();
    // Centred on the free area of the primary screen, at most 1440 × 960 and 80 less than the area each way.
    void present(QQuickWindow *window);
    static QRect presentedFrame(const QRect &availableArea);
    // Activates, sets `MainWindowRequests::pendingOpenDictionary` and posts "Quorvel.OpenDictionary" on a
    // later turn.
    void openDictionary();

    // Any argument beginning "--open-", or exactly "--new-project" or "--edit-first-project".
    static bool launchRequestsMainWindow(const QStringList &arguments);

    // Opens a new main window (the app's window loader); set by the launch hook.
    void setOpenMainWindow(std::function<void()> open) { m_openMainWindow = std::move(open); }
    // Opens a new main window when an opener is set; false (nothing done) before that.
    bool openMainWindow()
    {
        if (!m_openMainWindow)
            return false;
        m_openMainWindow();
        return true;
    }
    void presentAfterLaunchIfRequested(const QStringList &arguments);
    QCoro::Task<> presentAfterLaunch(QStringList arguments);

    // The start-up's hook once the app's first surface is up: the stored appearance (unless "--appearance"),
    // the "--appearance" override, the window opener, then the presentation when a route switch asks for it.
    void launchHook(const QStringList &arguments, const Preferences &preferences, AppAppearance &appearance,
                    std::function<void()> openMainWindow);

    // "{{x, y}, {width, height}}".
    static QString frameText(const QRect &frame);

private:
    Collaborators m_collaborators;
    std::function<void()> m_openMainWindow;
    Logger m_log{QStringLiteral("MainWindowActivator")};
};

} // namespace quorvel
