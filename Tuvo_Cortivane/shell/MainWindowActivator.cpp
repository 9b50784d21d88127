#include "MainWindowActivator.h"

#include "DesktopWorkArea.h"
#include "AppAppearance.h"
#include "AppearancePreference.h"
#include "MainWindowRequests.h"
#include "WindowSnapshot.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>

namespace quorvel {

MainWindowActivator::MainWindowActivator(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
}

MainWindowActivator &MainWindowActivator::shared()
{
    static MainWindowActivator *instance = new MainWindowActivator(
        Collaborators{Clock::system(), NotificationCenter::shared(), [] { return QGuiApplication::topLevelWindows(); },
                      []() -> std::optional<QRect> {
                          if (QScreen *screen = QGuiApplication::primaryScreen())
                              return DesktopWorkArea::of(*screen);
                          return std::nullopt;
                      }},
        qApp);
    return *instance;
}

bool MainWindowActivator::canBecomeMain(const QWindow *window)
{
    if (!qobject_cast<const QQuickWindow *>(window) || window->transientParent())
        return false;
    const Qt::WindowType type = window->type();
    return (type == Qt::Window || type == Qt::Dialog) && !(window->flags() & Qt::WindowDoesNotAcceptFocus);
}

QQuickWindow *MainWindowActivator::mainWindow() const
{
    const QList<QWindow *> windows = m_collaborators.windows();
    for (QWindow *window : windows)
        if (canBecomeMain(window) && !window->objectName().isEmpty() && window->objectName().contains(u"main"))
            return qobject_cast<QQuickWindow *>(window);
    for (QWindow *window : windows)
        if (canBecomeMain(window))
            return qobject_cast<QQuickWindow *>(window);
    return nullptr;
}

void MainWindowActivator::activate()
{
    for (QWindow *window : m_collaborators.windows()) {
        if (!canBecomeMain(window))
            continue;
        // A closed main window is only hidden, and a minimised one ignores raise(): both come back first.
        if (window->windowStates() & Qt::WindowMinimized)
            window->showNormal();
        else if (!window->isVisible())
            window->show();
        window->raise();
        window->requestActivate();
        return;
    }
}

QRect MainWindowActivator::presentedFrame(const QRect &area)
{
    const int width = std::min(area.width() - 80, 1440);
    const int height = std::min(area.height() - 80, 960);
    // QRect::center() is a pixel short of the middle of an even-sized area.
    const int midX = area.x() + area.width() / 2;
    const int midY = area.y() + area.height() / 2;
    return QRect(midX - width / 2, midY - height / 2, width, height);
}

void MainWindowActivator::present(QQuickWindow *window)
{
    if (!window)
        return;
    if (const std::optional<QRect> area = m_collaborators.availableArea())
        window->setGeometry(presentedFrame(*area));
    window->show();
    window->raise();
    window->requestActivate();
}

void MainWindowActivator::openDictionary()
{
    activate();
    MainWindowRequests::pendingOpenDictionary = true;
    QPointer<NotificationCenter> center = &m_collaborators.notifications;
    QMetaObject::invokeMethod(
        this,
        [center] {
            if (center)
                center->post(QString::fromUtf16(openDictionaryRequest));
        },
        Qt::QueuedConnection);
}

bool MainWindowActivator::launchRequestsMainWindow(const QStringList &arguments)
{
    for (const QString &argument : arguments)
        if (argument.startsWith(u"--open-") || argument == u"--new-project" || argument == u"--edit-first-project")
            return true;
    return false;
}

void MainWindowActivator::presentAfterLaunchIfRequested(const QStringList &arguments)
{
    if (launchRequestsMainWindow(arguments))
        fireAndForget(presentAfterLaunch(arguments), QStringLiteral("MainWindowActivator"));
}

QCoro::Task<> MainWindowActivator::presentAfterLaunch(QStringList arguments)
{
    QPointer<MainWindowActivator> self = this;
    Clock &clock = m_collaborators.clock;
    for (int attempt = 0; attempt < 20 && self && !mainWindow(); ++attempt)
        co_await clock.sleep(std::chrono::milliseconds(100));
    if (!self)
        co_return;
    if (!mainWindow()) {
        m_log.info(u"🪟", QStringLiteral("no window after launch — opening one"));
        if (m_openMainWindow)
            m_openMainWindow();
        co_await clock.sleep(std::chrono::milliseconds(500));
        if (!self)
            co_return;
    }
    QQuickWindow *window = mainWindow();
    if (!window) {
        m_log.info(u"🪟", QStringLiteral("FAILED — still no main window"));
        co_return;
    }
    present(window);
    WindowSnapshot::scheduleIfRequested(window, arguments, clock);
    const QString name = window->objectName().isEmpty() ? QStringLiteral("nil") : window->objectName();
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    m_log.info(u"🪟", QStringLiteral("presented window=%1 visible=%2 frame=%3 active=%4")
                          .arg(name, window->isVisible() ? QStringLiteral("true") : QStringLiteral("false"),
                               frameText(window->geometry()), active ? QStringLiteral("true") : QStringLiteral("false")));
}

void MainWindowActivator::launchHook(const QStringList &arguments, const Preferences &preferences,
                                     AppAppearance &appearance, std::function<void()> openMainWindow)
{
    AppearancePreferences::applyStored(preferences, arguments, appearance);
    WindowSnapshot::applyAppearanceOverride(arguments, appearance);
    setOpenMainWindow(std::move(openMainWindow));
    presentAfterLaunchIfRequested(arguments);
}

QString MainWindowActivator::frameText(const QRect &frame)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

} // namespace quorvel
