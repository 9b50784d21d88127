#include "DesktopOffers.h"

#include "DesktopPortalRequest.h"
#include "GlobalShortcutRegistry.h"
#include "session/DesktopSession.h"

#include <QtCore/QPointer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtGui/QGuiApplication>

#include <utility>

namespace quorvel::DesktopOffers {

bool systemWideKeys(const GlobalShortcutRegistry &registry)
{
    return !registry.commandsOnly();
}

bool systemWideKeys()
{
    return systemWideKeys(GlobalShortcutRegistry::shared());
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
bool screenshotPortalAsked = false;
QObject *screenshotPortalAnswers()
{
    // Tells everyone who asked while the question was out.
    static QObject *answers = new QObject;
    return answers;
}

} // namespace

bool screenAreaCapture()
{
    return !DesktopSession::isWayland() || screenshotPortal.value_or(true);
}

void checkScreenAreaCapture(QObject *context, std::function<void()> answered)
{
    if (!DesktopSession::isWayland())
        return;
    if (screenshotPortal) {
        answered();
        return;
    }
    QObject::connect(screenshotPortalAnswers(), &QObject::objectNameChanged, context, std::move(answered),
                     Qt::SingleShotConnection);
    if (std::exchange(screenshotPortalAsked, true))
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopPortalRequest::service, DesktopPortalRequest::objectPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.portal.Screenshot") << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), screenshotPortalAnswers());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher] {
        // No portal, or one without the screenshot interface: the bus answers with an error.
        screenshotPortal = !watcher->isError();
        watcher->deleteLater();
        screenshotPortalAnswers()->setObjectName(*screenshotPortal ? QStringLiteral("offered") : QStringLiteral("absent"));
    });
}

bool island()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace quorvel::DesktopOffers
