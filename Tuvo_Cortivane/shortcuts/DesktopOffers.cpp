/*
 * Answers what the current desktop allows, from the shortcut registry, Qt's platform name, the
 * session type and one question to the session bus. The texts that name a key first ask
 * systemWideKeys, so they never offer a combination that cannot reach the app. The portal's answer
 * and the callers waiting for it are file-wide and have no lock, so checkScreenAreaCapture and
 * screenAreaCapture belong on the main thread.
 */
#include "DesktopOffers.h"

#include "DesktopPortalRequest.h"
#include "GlobalShortcutRegistry.h"
#include "ShortcutActions.h"
#include "ShortcutText.h"
#include "session/DesktopSession.h"

#include <QtCore/QPointer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtGui/QGuiApplication>

#include <utility>
#include <vector>

namespace quorvel::DesktopOffers {

bool systemWideKeys(const GlobalShortcutRegistry &registry)
{
    return !registry.commandsOnly();
}

bool systemWideKeys()
{
    return systemWideKeys(GlobalShortcutRegistry::shared());
}

QString shortcutOrCommand(const GlobalShortcutRegistry &registry, GlobalShortcutName name)
{
    return systemWideKeys(registry) ? ShortcutText::displayText(registry.shortcut(name)) : ShortcutActions::switchText(name);
}

QString reachableShortcut(const GlobalShortcutRegistry &registry, GlobalShortcutName name)
{
    return systemWideKeys(registry) ? ShortcutText::displayText(registry.shortcut(name)) : QString();
}

QString shortcutSuffix(const GlobalShortcutRegistry &registry, GlobalShortcutName name)
{
    return shortcutSuffix(reachableShortcut(registry, name));
}

QString shortcutSuffix(const QString &shortcutText)
{
    // "Ctrl+K" becomes " (Ctrl+K)" with its leading space, so callers append the result without
    // testing it.
    if (shortcutText.isEmpty() || shortcutText == u"\u2014")
        return QString();
    return QStringLiteral(" (") + shortcutText + u')';
}

bool otherProgramsClipboard()
{
    // Asks how the app itself is connected, not what the session is: under XWayland the platform
    // is "xcb" and the answer is true.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool typingPermission()
{
    return !DesktopSession::isWayland();
}

bool otherProgramsSelection()
{
    return !DesktopSession::isWayland();
}

namespace {

// The portal's answer, once the session bus gave it.
std::optional<bool> screenshotPortal;
// Stays true once the question is sent, while screenshotPortal is filled only by the answer;
// between the two, callers wait.
bool screenshotPortalAsked = false;

// Who asked while the question was out, each told in its context unless that is gone.
struct Waiting
{
    QPointer<QObject> context;
    std::function<void()> answered;
};
std::vector<Waiting> &waitingForTheScreenshotPortal()
{
    static std::vector<Waiting> waiting;
    return waiting;
}

} // namespace

bool screenAreaCapture()
{
    return !DesktopSession::isWayland() || screenshotPortal.value_or(true);
}

void checkScreenAreaCapture(QObject *context, std::function<void()> answered)
{
    // Outside Wayland `answered` is never run, so a caller must not depend on it there.
    if (!DesktopSession::isWayland())
        return;
    if (screenshotPortal) {
        // Runs inside this call, before it returns.
        answered();
        return;
    }
    // Queued before the flag is tested: the first caller finds false and sends the question, later
    // ones find true and just wait for the same answer.
    waitingForTheScreenshotPortal().push_back({context, std::move(answered)});
    if (std::exchange(screenshotPortalAsked, true))
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopPortalRequest::service, DesktopPortalRequest::objectPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.portal.Screenshot") << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher] {
        // No portal, or one without the screenshot interface: the bus answers with an error.
        screenshotPortal = !watcher->isError();
        watcher->deleteLater();
        // The answer is stored and the list emptied before anyone is told, so a callback that asks
        // again is answered at once and does not touch the list being walked.
        for (const Waiting &waiting : std::exchange(waitingForTheScreenshotPortal(), {}))
            if (waiting.context)
                waiting.answered();
    });
}

bool keyboardShortcutSettings()
{
    return DesktopSession::hasKeyboardShortcutSettings();
}

bool island()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace quorvel::DesktopOffers
