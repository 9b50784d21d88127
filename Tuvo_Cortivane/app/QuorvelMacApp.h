#pragma once

#include "AppCommands.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickWindow>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class QQmlApplicationEngine;

class QQmlComponent;

namespace quorvel {

class ExitWork;
class MenuBarExtra;
class MenuBarWindowState;
class NotificationCenter;
class SignalPipe;
class SingleInstance;
class SupabaseService;
enum class SettingsCategory;

// The application: its three scenes (the main window "main", the menu-bar extra as a tray icon, the
// settings window), the application menu's commands and the handling of delivered links.
// Start-up builds one, wires its collaborators and calls buildScenes; links from other launches arrive
// through handleMainWindowURL. It is the QML singleton and shell/AppCommands' implementation (open
// settings, activate the main window, quit) and writes the tray's presence and pill to focus/TrayPresence
// for the windows below it. The main window is at least 900 × 600 with the "Tuvo Cortivane" menu
// (AppMenuBar.qml: About, Settings… Ctrl+,, Quit Tuvo Cortivane Ctrl+Q); the settings window is made on
// first use, and at a sign-out it closes and is released, pages and all. Delivered links are taken as
// given: note links through NoteLink, OAuth callbacks with scheme and host compared exactly. Quitting
// awaits ExitWork::finish(quitBound), then ends the loop; SIGTERM and SIGHUP through SignalPipe take the
// same way, and a second one ends the process. Collaborators are functions, so tests and start-up wire
// them (app/MacAppWiring).
class QuorvelMacApp : public QObject, public AppCommands
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString recordingMenuTitle READ recordingMenuTitle NOTIFY voiceRecordingChanged)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(QString licenceLine READ licenceLine CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    // Whether a tray showed our icon when the scenes were built (asked again as the main window closes).
    // Without one, the main window's menus carry the tray window's island and focus commands.
    Q_PROPERTY(bool trayAvailable READ trayAvailable NOTIFY trayAvailableChanged)
    // The tray window's state, whose commands those menus call; null until the scenes are built.
    Q_PROPERTY(quorvel::MenuBarWindowState *menuBarWindow READ menuBarWindow NOTIFY menuBarWindowChanged)
    Q_MOC_INCLUDE("menubar/MenuBarWindowState.h")

public:
    // The main window's smallest size where the screen holds it (Main.qml's WindowFit says the same).
    static constexpr int mainWindowMinimumWidth = 900;
    static constexpr int mainWindowMinimumHeight = 600;
    static constexpr auto sendNotetakerNotification = u"Quorvel.SendNotetaker";
    // How long quitting waits for unfinished work: a job's stop takes up to 15 s (interrupt, terminate
    // 5 s later, kill 10 s after that), then its report (two attempts 3 s apart).
    static constexpr std::chrono::milliseconds quitBound{25000};

    struct Collaborators
    {
        // The backend's OAuth callback handling (`SupabaseService.handleOAuthCallback`); throws on failure.
        std::function<QCoro::Task<>(QUrl)> handleOAuthCallback;
        // Whether the note can be read by the signed-in user; throws when the read fails.
        std::function<QCoro::Task<bool>(QUuid)> noteIsAvailable;
        // Brings the main window to the front (opening one when needed); by default the loaded one.
        std::function<void()> activateMainWindow;
        std::function<QCoro::Task<>(QUuid)> postOpenEntryRequest;
        std::function<void()> checkForUpdates;
        // `VoiceCaptureCoordinator.toggleVoiceNote` with no project and no folder.
        std::function<void()> toggleVoiceNote;
        NotificationCenter &notifications;
        // Whether a tray shows our icon now (asked each time it matters: a tray may come or go). Without one,
        // closing the main window quits, since nothing else would lead back to the app.
        std::function<bool()> trayAvailable = {};
        // What has to finish before the process ends (open pages' saves, a stopping recording, the upload
        // queue's write, running jobs); the shared owner when empty.
        ExitWork *exitWork = nullptr;
        // Ends the event loop (QCoreApplication::quit by default).
        std::function<void()> endEventLoop = {};
    };

    explicit QuorvelMacApp(Collaborators collaborators, QObject *parent = nullptr);
    ~QuorvelMacApp() override;

    // The instance QML sees; set before any window loads.
    static QuorvelMacApp *instance();
    static QuorvelMacApp *create(class QQmlEngine *, class QJSEngine *);

    // Scenes: loads the main window and makes the tray icon (the launch hook runs with it). The
    // settings window is made on first use; its QML, and the about window's, is read and compiled on Qt's
    // loader thread once the main window has drawn, so the first opening waits for no file. Returns the main
    // window, or nullptr when it failed to load.
    // `menuBarWindow`: the state of the window that drops from the tray icon (outlives the app object).
    QQuickWindow *buildScenes(QQmlApplicationEngine &engine, MenuBarWindowState &menuBarWindow);
    QQuickWindow *mainWindow() const { return m_mainWindow; }
    QQuickWindow *settingsWindow() const { return m_settingsWindow; }
    // Whether the QML of the window at `url` (a settings or about window) has been read ahead and is ready.
    bool windowReadAhead(const QString &url) const;
    // At a sign-out of `service`'s user the settings window closes and goes, pages and all, so none of them stays
    // on show for (or acts for) the account that left; opened again it is made for whoever is signed in then.
    void followAccount(SupabaseService &service);
    MenuBarExtra *menuBarExtra() const { return m_menuBarExtra.get(); }
    MenuBarWindowState *menuBarWindow() const { return m_menuBarWindow; }
    // The tray window's state (buildScenes hands it over); asks again whether a tray is there. Both go to
    // TrayPresence too, for the windows below the app.
    void setMenuBarWindow(MenuBarWindowState &menuBarWindow);
    bool trayAvailable() const { return m_trayAvailable; }
    // Runs once, when the tray icon is made (the main window's launch hook).
    void setLaunchHook(std::function<void()> hook) { m_launchHook = std::move(hook); }
    Q_INVOKABLE void openSettings() override;
    // Opens the settings window on one page (a card's settings link).
    void openSettings(SettingsCategory category);
    // The small "About Tuvo Cortivane" window, made on first use.
    Q_INVOKABLE void showAbout();
    QQuickWindow *aboutWindow() const { return m_aboutWindow; }
    QString licenceLine() const;
    // The version this build carries (the project's version).
    QString version() const;

    // "Quit Tuvo Cortivane" (menu, Ctrl+Q, the tray window, the last window closed without a tray, a
    // termination signal): waits for unfinished work (at most quitBound), then ends the event loop. A second
    // request while one runs is the same quit.
    Q_INVOKABLE void quit() override;
    QCoro::Task<> quitAfterCleanUp();
    bool isQuitting() const { return m_quitting; }
    // SIGTERM (logout, `systemctl --user stop`, an upgrade) and SIGHUP take the way of quit(); a second one
    // while quitting ends the process at once.
    void quitOnTerminationSignals(SignalPipe &pipe);
    // The main window was closed: without a tray this is the way out, so it quits.
    void mainWindowClosed();

    // Links and "activate" from later launches go to the main window.
    void listenForOtherLaunches(SingleInstance &instance);
    void receiveFromOtherLaunch(const QString &message);
    void activateMainWindow() override;

    // Delivered links, as the text that came (QUrl folds the case of scheme and host, and the
    // callback test compares them exactly).
    void handleMainWindowURL(const QString &url);
    void handleSettingsURL(const QString &url);
    // Scheme exactly "quorvel", host exactly "auth", "login-callback" or "calendar".
    static bool isOAuthCallbackURL(const QString &url);
    QCoro::Task<> openNoteLink(QUuid entryId);

    // Application menu.
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void toggleVoiceRecording();
    Q_INVOKABLE void sendNotetaker();

    QString recordingMenuTitle() const;
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    // Inputs the start-up wires to the capture coordinator and the updater.
    void setVoiceRecording(bool recording);
    void setCanCheckForUpdates(bool canCheck);

Q_SIGNALS:
    void voiceRecordingChanged();
    void canCheckForUpdatesChanged();
    void trayAvailableChanged();
    void menuBarWindowChanged();

private:
    QCoro::Task<> handleOAuthCallback(QUrl url, QString failurePrefix);
    QQuickWindow *loadSettingsWindow();
    // Asks the collaborator (a tray is assumed when there is none) and keeps the answer.
    bool refreshTrayAvailable();
    QQuickWindow *loadWindow(const QString &url, QPointer<QQuickWindow> &slot, const QString &what);
    void readWindowsAhead();

    Collaborators m_collaborators;
    QQmlApplicationEngine *m_engine = nullptr;
    QPointer<QQuickWindow> m_mainWindow;
    QPointer<QQuickWindow> m_settingsWindow;
    QPointer<QQuickWindow> m_aboutWindow;
    // The windows' components read ahead, by URL; each holds its compiled QML for the engine's life.
    QHash<QString, QPointer<QQmlComponent>> m_readAhead;
    bool m_quitting = false;
    std::unique_ptr<MenuBarExtra> m_menuBarExtra;
    MenuBarWindowState *m_menuBarWindow = nullptr;
    // Keeps TrayPresence's pill on the tray window's.
    QMetaObject::Connection m_focusPillFollow;
    bool m_trayAvailable = true;
    std::function<void()> m_launchHook;
    bool m_voiceRecording = false;
    bool m_canCheckForUpdates = false;
};

} // namespace quorvel
