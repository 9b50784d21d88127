#include "QuorvelMacApp.h"

#include "MainWindowLoader.h"
#include "links/SingleInstance.h"
#include "focus/TrayPresence.h"
#include "shortcuts/GlobalShortcutRegistry.h"
#include "shortcuts/ShortcutActions.h"
#include "menubar/MenuBarExtra.h"
#include "menubar/MenuBarWindowState.h"
#include "menubar/TrayHostAnswer.h"
#include "processes/ChildRunWatch.h"
#include "processes/SignalPipe.h"

#include "gateway/SupabaseService.h"
#include "settingspages/SettingsWindowOpening.h"
#include "sharing/NoteLink.h"
#include "support/ExitWork.h"
#include "support/FirstFrameWait.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"
#include "support/QuorvelError.h"
#include "support/UuidText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtQml/QJSEngine>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickWindow>

#include <csignal>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QuorvelMacApp *s_macApp = nullptr;

Logger appLog()
{
    return Logger(u"QuorvelMacApp"_s);
}

// The host of "scheme://host…" exactly as written; empty when the text has no authority.
QString writtenHost(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0 || !text.mid(colon + 1).startsWith(u"//"))
        return {};
    QStringView authority = text.mid(colon + 3);
    for (qsizetype i = 0; i < authority.size(); ++i) {
        const QChar c = authority[i];
        if (c == u'/' || c == u'?' || c == u'#') {
            authority = authority.left(i);
            break;
        }
    }
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (const qsizetype port = authority.indexOf(u':'); port >= 0)
        authority = authority.left(port);
    return authority.toString();
}

} // namespace

QuorvelMacApp::QuorvelMacApp(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
    s_macApp = this;
    // Windows close as the process ends; that is no request to quit.
    if (QCoreApplication *core = QCoreApplication::instance())
        connect(core, &QCoreApplication::aboutToQuit, this, [this] { m_quitting = true; });
}

QuorvelMacApp::~QuorvelMacApp()
{
    delete m_settingsWindow;
    delete m_aboutWindow;
    if (s_macApp == this) {
        s_macApp = nullptr;
        // As before any application: a tray, and no pill.
        disconnect(m_focusPillFollow);
        TrayPresence::shared().setFocusPill(nullptr);
        TrayPresence::shared().setTrayAvailable(true);
    }
}

QuorvelMacApp *QuorvelMacApp::instance()
{
    return s_macApp;
}

QuorvelMacApp *QuorvelMacApp::create(QQmlEngine *engine, QJSEngine *)
{
    if (!s_macApp) {
        // A window loaded without the application (a view test): its menu commands do nothing.
        appLog().warning(u"⚠️", u"A window was loaded before the application was made; its menu does nothing."_s);
        auto *inert = new QuorvelMacApp(Collaborators{.notifications = NotificationCenter::shared()}, engine);
        QJSEngine::setObjectOwnership(inert, QJSEngine::CppOwnership);
        return inert;
    }
    QJSEngine::setObjectOwnership(s_macApp, QJSEngine::CppOwnership);
    return s_macApp;
}

QQuickWindow *QuorvelMacApp::buildScenes(QQmlApplicationEngine &engine, MenuBarWindowState &menuBarWindow)
{
    m_engine = &engine;
    // Known before the main window loads, so its menus start in their final form; a tray that answers only
    // later (or never) is taken in then.
    connect(&TrayHostAnswer::shared(), &TrayHostAnswer::known, this, [this] { refreshTrayAvailable(); });
    setMenuBarWindow(menuBarWindow);
    m_mainWindow = loadMainWindow(engine);
    if (m_mainWindow) {
        // Its minimum is its WindowFit's: this size, less on a screen that cannot hold it with its frame.
        // The window only hides; whether that also ends the app depends on a tray being there right now.
        connect(m_mainWindow, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                mainWindowClosed();
        });
    }
    m_menuBarExtra = std::make_unique<MenuBarExtra>(engine, menuBarWindow, TrayHostAnswer::shared());
    FirstFrameWait::run(this, [this] { readWindowsAhead(); });
    // The tray icon exists at every launch, also when no window opens: the launch hook hangs on it.
    if (m_launchHook)
        std::exchange(m_launchHook, {})();
    return m_mainWindow;
}

namespace {

const QString settingsWindowUrl = u"qrc:/TuvoCortivane/Settings/SettingsWindow.qml"_s;
const QString aboutWindowUrl = u"qrc:/TuvoCortivane/app/AboutWindow.qml"_s;

} // namespace

void QuorvelMacApp::readWindowsAhead()
{
    if (!m_engine)
        return;
    // Read on the loader thread: a component asked for synchronously waits there for the window's QML and every
    // page it imports (a fifth of a second for the settings window on a busy computer).
    for (const QString &url : {settingsWindowUrl, aboutWindowUrl}) {
        if (!m_readAhead.contains(url))
            m_readAhead.insert(url, new QQmlComponent(m_engine, QUrl(url), QQmlComponent::Asynchronous, this));
    }
}

bool QuorvelMacApp::windowReadAhead(const QString &url) const
{
    const QPointer<QQmlComponent> component = m_readAhead.value(url);
    return component && component->isReady();
}

QQuickWindow *QuorvelMacApp::loadWindow(const QString &url, QPointer<QQuickWindow> &slot, const QString &what)
{
    if (slot || !m_engine)
        return slot;
    // Read ahead or not, the window is made here; a read still under way is waited for.
    QQmlComponent component(m_engine, QUrl(url));
    QObject *made = component.create();
    slot = qobject_cast<QQuickWindow *>(made);
    if (!slot) {
        delete made;
        appLog().error(u"❌", what + u" could not be loaded: "_s + component.errorString());
        return nullptr;
    }
    QJSEngine::setObjectOwnership(slot, QJSEngine::CppOwnership);
    return slot;
}

QQuickWindow *QuorvelMacApp::loadSettingsWindow()
{
    return loadWindow(settingsWindowUrl, m_settingsWindow, u"The settings window"_s);
}

void QuorvelMacApp::followAccount(SupabaseService &service)
{
    connect(&service, &SupabaseService::currentUserIdChanged, this, [this](std::optional<QUuid> userId) {
        if (userId || !m_settingsWindow)
            return;
        QQuickWindow *window = m_settingsWindow;
        m_settingsWindow.clear();
        window->close();
        // Not at once: the sign-out may have been asked from inside this window.
        window->deleteLater();
    });
}

void QuorvelMacApp::showAbout()
{
    if (QQuickWindow *window = loadWindow(aboutWindowUrl, m_aboutWindow,
                                          u"The about window"_s)) {
        window->setTransientParent(m_mainWindow && m_mainWindow->isVisible() ? m_mainWindow.data() : nullptr);
        window->show();
        window->raise();
        window->requestActivate();
    }
}

QString QuorvelMacApp::licenceLine() const
{
    return u"Made by Quorvel. Use is subject to the licence terms that came with this copy."_s;
}

QString QuorvelMacApp::version() const
{
    return QStringLiteral(TUVO_VERSION);
}

void QuorvelMacApp::quit()
{
    if (m_quitting)
        return;
    fireAndForget(quitAfterCleanUp(), u"QuorvelMacApp.quit"_s);
}

QCoro::Task<> QuorvelMacApp::quitAfterCleanUp()
{
    if (m_quitting)
        co_return;
    m_quitting = true;
    // Should the app die before its clean-up ends the jobs (a second SIGTERM), the run watch ends them at once.
    ChildRunWatch::quitting();
    QPointer<QuorvelMacApp> self = this;
    ExitWork &work = m_collaborators.exitWork ? *m_collaborators.exitWork : ExitWork::shared();
    appLog().info(u"👋", u"Quitting"_s);
    // What is cut short is logged by the owner; a recording cut short stays in the capture folder and the
    // next start offers it again.
    co_await work.finish(quitBound);
    if (!self)
        co_return;
    if (m_collaborators.endEventLoop)
        m_collaborators.endEventLoop();
    else
        QCoreApplication::quit();
}

void QuorvelMacApp::quitOnTerminationSignals(SignalPipe &pipe)
{
    connect(&pipe, &SignalPipe::received, this, [this](int signal) {
        if (signal != SIGTERM && signal != SIGHUP)
            return;
        appLog().info(u"👋", (signal == SIGTERM ? u"SIGTERM"_s : u"SIGHUP"_s) + u" received: quitting"_s);
        quit();
    });
    pipe.watch(SIGTERM, true);
    pipe.watch(SIGHUP, true);
}

void QuorvelMacApp::mainWindowClosed()
{
    if (m_quitting)
        return;
    if (refreshTrayAvailable())
        return;
    appLog().info(u"👋", u"The main window was closed and there is no tray to come back through: quitting"_s);
    quit();
}

void QuorvelMacApp::setMenuBarWindow(MenuBarWindowState &menuBarWindow)
{
    refreshTrayAvailable();
    if (m_menuBarWindow == &menuBarWindow)
        return;
    m_menuBarWindow = &menuBarWindow;
    disconnect(m_focusPillFollow);
    m_focusPillFollow = connect(&menuBarWindow, &MenuBarWindowState::focusPillChanged, this,
                                [this] { TrayPresence::shared().setFocusPill(m_menuBarWindow->focusPill()); });
    TrayPresence::shared().setFocusPill(menuBarWindow.focusPill());
    Q_EMIT menuBarWindowChanged();
}

bool QuorvelMacApp::refreshTrayAvailable()
{
    const bool available = m_collaborators.trayAvailable ? m_collaborators.trayAvailable() : true;
    TrayPresence::shared().setTrayAvailable(available);
    if (available != m_trayAvailable) {
        m_trayAvailable = available;
        Q_EMIT trayAvailableChanged();
    }
    return available;
}

void QuorvelMacApp::openSettings()
{
    if (QQuickWindow *window = loadSettingsWindow()) {
        window->show();
        window->raise();
        window->requestActivate();
    }
}

void QuorvelMacApp::openSettings(SettingsCategory category)
{
    chooseSettingsPage(category);
    openSettings();
}

bool QuorvelMacApp::isOAuthCallbackURL(const QString &url)
{
    if (!url.startsWith(u"quorvel://") || !QUrl(url, QUrl::StrictMode).isValid())
        return false;
    const QString host = writtenHost(url);
    return host == u"auth" || host == u"login-callback" || host == u"calendar";
}

void QuorvelMacApp::handleMainWindowURL(const QString &url)
{
    if (const std::optional<QUuid> entryId = NoteLink::noteId(QUrl(url, QUrl::StrictMode))) {
        fireAndForget(openNoteLink(*entryId), u"QuorvelMacApp.openNoteLink"_s);
        return;
    }
    if (isOAuthCallbackURL(url))
        fireAndForget(handleOAuthCallback(QUrl(url), u"Failed to handle OAuth callback: "_s), u"QuorvelMacApp.oauth"_s);
}

void QuorvelMacApp::handleSettingsURL(const QString &url)
{
    if (isOAuthCallbackURL(url))
        fireAndForget(handleOAuthCallback(QUrl(url), u"Failed to handle Settings OAuth callback: "_s),
                      u"QuorvelMacApp.oauth"_s);
}

QCoro::Task<> QuorvelMacApp::handleOAuthCallback(QUrl url, QString failurePrefix)
{
    try {
        co_await m_collaborators.handleOAuthCallback(url);
    } catch (...) {
        appLog().warning(u"⚠️", failurePrefix + describeError(std::current_exception()));
    }
}

QCoro::Task<> QuorvelMacApp::openNoteLink(QUuid entryId)
{
    QPointer<QuorvelMacApp> self = this;
    const QString prefix = u"note link "_s + upperText(entryId);
    bool available = false;
    try {
        available = co_await m_collaborators.noteIsAvailable(entryId);
    } catch (...) {
        appLog().warning(u"⚠️", prefix + u": couldn't check the note, not opened"_s);
        co_return;
    }
    if (!available) {
        appLog().warning(u"⚠️", prefix + u": note not available, not opened"_s);
        co_return;
    }
    if (!self)
        co_return;
    activateMainWindow();
    if (m_collaborators.postOpenEntryRequest)
        co_await m_collaborators.postOpenEntryRequest(entryId);
}

void QuorvelMacApp::activateMainWindow()
{
    if (m_collaborators.activateMainWindow) {
        m_collaborators.activateMainWindow();
        return;
    }
    if (m_mainWindow) {
        if (m_mainWindow->windowStates() & Qt::WindowMinimized)
            m_mainWindow->showNormal();
        else
            m_mainWindow->show();
        m_mainWindow->raise();
        m_mainWindow->requestActivate();
    }
}

void QuorvelMacApp::receiveFromOtherLaunch(const QString &message)
{
    if (message == QLatin1String(SingleInstance::activateMessage))
        activateMainWindow();
    else if (ShortcutActions::dispatch(message, GlobalShortcutRegistry::shared()))
        return;
    else
        handleMainWindowURL(message);
}

void QuorvelMacApp::listenForOtherLaunches(SingleInstance &instance)
{
    connect(&instance, &SingleInstance::messageReceived, this, &QuorvelMacApp::receiveFromOtherLaunch);
}

void QuorvelMacApp::checkForUpdates()
{
    if (m_collaborators.checkForUpdates)
        m_collaborators.checkForUpdates();
}

void QuorvelMacApp::toggleVoiceRecording()
{
    if (m_collaborators.toggleVoiceNote)
        m_collaborators.toggleVoiceNote();
}

void QuorvelMacApp::sendNotetaker()
{
    activateMainWindow();
    // After the current turn, so the window that answers it is in front and listening.
    QTimer::singleShot(0, this, [this] { m_collaborators.notifications.post(QString::fromUtf16(sendNotetakerNotification)); });
}

QString QuorvelMacApp::recordingMenuTitle() const
{
    return m_voiceRecording ? u"Stop Recording"_s : u"Start Voice Recording"_s;
}

void QuorvelMacApp::setVoiceRecording(bool recording)
{
    if (m_voiceRecording == recording)
        return;
    m_voiceRecording = recording;
    Q_EMIT voiceRecordingChanged();
}

void QuorvelMacApp::setCanCheckForUpdates(bool canCheck)
{
    if (m_canCheckForUpdates == canCheck)
        return;
    m_canCheckForUpdates = canCheck;
    Q_EMIT canCheckForUpdatesChanged();
}

} // namespace quorvel
