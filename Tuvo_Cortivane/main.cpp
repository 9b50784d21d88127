#include "appearance/AppAppearance.h"
#include "appearance/AppFonts.h"
#include "audio/GStreamerAudioPlayer.h"
#include "onboarding/island/AppQuickActions.h"
#include "capture/card/CaptureIslandLaunch.h"
#include "capture/recording/DesktopCaptureSurfaces.h"
#include "probing/LaunchKind.h"
#include "capture/meeting/RecordingConsentAlert.h"
#include "recorder/voice/VoiceCaptureCoordinator.h"
#include "calls/TuvoCallPanelController.h"
#include "crashreporting/RedactingMessageHandler.h"
#include "readaloud/ReadAloudPanelController.h"
#include "dictation/AppDictation.h"
#include "dictation/AppLinkSave.h"
#include "dictation/AppPolish.h"
#include "gateway/BackendSettings.h"
#include "gateway/SupabaseService.h"
#include "links/LinkHandover.h"
#include "links/SafeLinkOpener.h"
#include "links/SchemeHandlerRegistration.h"
#include "links/SingleInstance.h"
#include "meetings/AppCallDetection.h"
#include "meetings/AppMeetingAlerts.h"
#include "preferences/SettingsPreferences.h"
#include "processes/ChildSubreaper.h"
#include "processes/ProcessEndDeadline.h"
#include "processes/SignalPipe.h"
#include "probing/LaunchEntries.h"
#include "session/DesktopSession.h"
#include "shell/AppConfiguration.h"
#include "shell/AppNotices.h"
#include "app/MacAppWiring.h"
#include "shell/MainWindowActivator.h"
#include "settingspages/SettingsCategory.h"
#include "shell/HiddenFocusGuard.h"
#include "shell/TaskListExclusion.h"
#include "shell/ToplevelsUnderLock.h"
#include "shell/VertexArraysAhead.h"
#include "shell/X11Stacking.h"
#include "shell/CaretBlinkRest.h"
#include "RowPressGuard.h"
#include "shell/FreedMemoryRelease.h"
#include "support/Clock.h"
#include "shortcuts/ShortcutActions.h"
#include "app/QuorvelMacApp.h"
#include "startup/AccessibilityBusAhead.h"
#include "startup/BusConnectionsAhead.h"
#include "menubar/TrayHostAnswer.h"
#include "startup/LoginItemService.h"
#include "startup/RenderLoopChoice.h"
#include "startup/StartupSequence.h"
#include "support/DiskWriteNotices.h"
#include "support/FirstFrameWait.h"
#include "support/Logger.h"

#include <QtQml/QQmlApplicationEngine>
#include <QtCore/QTimer>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>

#include <chrono>
#include <csignal>
#include <memory>

int main(int argc, char *argv[])
{
    // Under a file-size limit a write past it fails with EFBIG and takes the same kept-and-told path as a full
    // disk, instead of SIGXFSZ ending the app at its first shared-memory file. Children get default dispositions.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before any thread starts, so that every one of them shares the few arenas.
    quorvel::FreedMemoryRelease::shareFewArenas();
    // What the app starts for the user may outlive it; a helper's descendant that came back without the mark is
    // ended at the quit. Before any thread reads the environment.
    quorvel::ChildSubreaper::markOwnEnvironment();
    quorvel::installRedactingMessageHandler();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // A bound command ("--action dictate") only hands its action over, before any window system work.
    if (const std::optional<int> handedOver = quorvel::handOverAction(quorvel::SingleInstance::defaultFolder(), arguments))
        return *handedOver;
    // A later launch hands its link to the copy that runs and ends here, before any window system work.
    quorvel::SingleInstance &instance = quorvel::SingleInstance::shared(arguments);
    if (const std::optional<int> handedOver = quorvel::handOverToRunningCopy(instance, arguments))
        return *handedOver;

    // On a Wayland session with XWayland the floating panels need X11 (keep-above, shapes, placement).
    const std::optional<QByteArray> platform = quorvel::DesktopSession::preferredQtPlatform();
    if (platform)
        qputenv("QT_QPA_PLATFORM", *platform);
    // Before any font is listed, on a worker while the application object is made.
    quorvel::AppFonts::skipWebFontCopiesAhead();
    // A QApplication: the tray icon needs the widgets module.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tuvo Cortivane"));
    QApplication::setApplicationVersion(QStringLiteral(TUVO_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("tuvo-cortivane"));
    // Once the event loop has ended, the clean-ups, destructors and thread joins that follow get a bound, whoever
    // waits on what: a quit never hangs. Before anything else connects to the end.
    quorvel::ProcessEndDeadline::armAtQuit(std::chrono::seconds(20));
    if (platform && QGuiApplication::platformName() != u"xcb")
        quorvel::Logger(QStringLiteral("App"))
            .warning(u"⚠️", u"this Wayland session's X server refused the app or is gone: started as a native Wayland "
                            "client, where the capture island cannot show (the recording panel and cards stand in)");
    quorvel::openBusConnectionsAhead();
    // The tray's watcher is asked now, on a worker: Qt's own look at it waits on this thread.
    quorvel::TrayHostAnswer::askAhead();
    // Before any window: Qt's accessibility bridge asks the accessibility bus synchronously as the first control is
    // made, so it is asked first, within a bound.
    quorvel::AccessibilityBusAhead::settleBeforeWindows();
    // A terminate or hang-up during the start (a logout just after login) is kept and answered by the quit, with
    // its clean-up, once the app can quit; until then the default action would end the process where it stood.
    bool endAskedDuringStart = false;
    const QMetaObject::Connection duringStart = QObject::connect(
        &quorvel::SignalPipe::shared(), &quorvel::SignalPipe::received, [&endAskedDuringStart](int signal) {
            endAskedDuringStart = endAskedDuringStart || signal == SIGTERM || signal == SIGHUP;
        });
    quorvel::SignalPipe::shared().watch(SIGTERM, true);
    quorvel::SignalPipe::shared().watch(SIGHUP, true);
    // Colour emoji and CJK behind every face the views name, before any text is laid out.
    quorvel::AppFonts::install();
    // No window's keys land in a field that is not shown.
    quorvel::HiddenFocusGuard::install();
    // Only the main and Settings windows are in the desktop's task list; the cards and HUDs are not.
    quorvel::TaskListExclusion::install();
    // Weston's lock screen covers only the windows its manager holds as toplevels.
    quorvel::ToplevelsUnderLock::install();
    // No window's first frame compiles its vertex programs twice with Mesa.
    quorvel::VertexArraysAhead::install();
    // What is on screen leaves out what other programs' windows cover: busy signs there stop.
    quorvel::X11Stacking::shared();
    // A focused field left alone stops blinking its caret: the window draws nothing at rest. Drawn in software,
    // it never blinks.
    const quorvel::CaretBlinkRest caretRest(app, quorvel::Clock::system(),
                                            [] { return !quorvel::RenderLoopChoice::windowsDrawInSoftware(); });
    // A press on a list's row goes to the record the row stood for when the user aimed at it: the second click of
    // a double click on a row's delete never reaches the row that slid under the pointer.
    const quorvel::RowPressGuard rowPresses(app, quorvel::Clock::system());
    // The tray icon keeps the app running while no window is open; without a tray, closing the main window
    // quits through the application object (after its clean-up).
    QApplication::setQuitOnLastWindowClosed(false);

    if (quorvel::isNormalLaunch(arguments)) {
        instance.listen();
        // Off this thread: a first start writes two files and waits for the disk before the window could show.
        quorvel::SchemeHandlerRegistration::registerHandlerInBackground(quorvel::LoginItemService::defaultCommand());
    }
    quorvel::ShortcutActions::setProgram(quorvel::LoginItemService::defaultCommand());

    quorvel::AppConfiguration configuration(quorvel::BackendSettings::loadDefault());
    if (!configuration.backendConfigured())
        quorvel::Logger(QStringLiteral("App")).warning(u"⚠️", configuration.backendProblem());

    // Work the first window does not need waits for its first frame (released below).
    quorvel::FirstFrameWait::hold();
    // A first start scans every GStreamer plugin in a process of its own: it waits until the window has drawn,
    // instead of taking processor time from its first frame.
    quorvel::FirstFrameWait::run(&app, [] { quorvel::GStreamerAudioPlayer::startAhead(); });
    // Everything the app starts, in its fixed order, on this (the user-interface) thread and before any
    // window; the trace of its steps is the "quorvel.startup" debug category.
    quorvel::StartupSequence startup(arguments);
    startup.run();

    // A preferences file found damaged at this start and a sign-in the keyring did not keep: said in the main window.
    quorvel::AppNotices::shared().sayIfReset(quorvel::SettingsPreferences::standard());
    quorvel::AppNotices::shared().follow(quorvel::SupabaseService::shared());
    quorvel::AppNotices::shared().follow(quorvel::DiskWriteNotices::shared());
    // A link, folder or settings program handed to the desktop that opened nothing.
    QObject::connect(&quorvel::SafeLinkOpener::shared(), &quorvel::SafeLinkOpener::notOpened, &quorvel::AppNotices::shared(),
                     &quorvel::AppNotices::say);
    quorvel::QuorvelMacApp macApp(quorvel::sharedMacAppCollaborators());
    macApp.quitOnTerminationSignals(quorvel::SignalPipe::shared());
    QObject::disconnect(duringStart);
    if (endAskedDuringStart)
        QMetaObject::invokeMethod(&macApp, &quorvel::QuorvelMacApp::quit, Qt::QueuedConnection);
    quorvel::MenuBarWindowState &menuBarWindow = quorvel::sharedMenuBarWindowState();
    QQmlApplicationEngine engine;
    quorvel::setRecordingConsentAlertEngine(&engine);
    // The note-page demonstrations open their windows in this engine, 1.5 s after launch.
    quorvel::LaunchEntries::windowEngineReady(&engine);
    // The stored appearance and "--appearance", then the main window in front when a route switch asks for it.
    macApp.setLaunchHook([&macApp, arguments] {
        quorvel::MainWindowActivator::shared().launchHook(arguments, quorvel::SettingsPreferences::standard(),
                                                          quorvel::AppAppearance::shared(), [&macApp] {
                                                              if (QQuickWindow *window = macApp.mainWindow())
                                                                  window->show();
                                                          });
    });
    // Super+Shift+P and Super+Shift+S with their cards; ready before the main window runs the launch demos.
    quorvel::installPolish(engine);
    quorvel::installLinkSave(engine);
    // The read-aloud panel (Super+Shift+R, the toolbar's "Read Aloud"); before the main window, whose launch
    // demonstrations may show it.
    quorvel::setReadAloudPanelEngine(&engine);
    if (!macApp.buildScenes(engine, menuBarWindow))
        return 1;
    // Once the main window has drawn; at the first turn when it is not shown, and soon when it is never drawn.
    std::unique_ptr<quorvel::ClockTimer> firstFrameAtLatest;
    if (QQuickWindow *window = macApp.mainWindow(); window && window->isVisible()) {
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] { quorvel::FirstFrameWait::release(); },
                         Qt::SingleShotConnection);
        firstFrameAtLatest = quorvel::Clock::system().singleShot(std::chrono::seconds(3), [] {
            if (quorvel::FirstFrameWait::holding())
                quorvel::FirstFrameWait::release();
        });
    } else {
        QTimer::singleShot(0, &app, [] { quorvel::FirstFrameWait::release(); });
    }
    // The recording panel, companion host, meeting dialogs and beep, as windows of this engine.
    quorvel::DesktopCaptureSurfaces captureSurfaces(&quorvel::VoiceCaptureCoordinator::shared(), engine);
    quorvel::VoiceCaptureCoordinator::shared().setSurfaces(&captureSurfaces);
    // The floating panel of a call outside the capture island.
    quorvel::setTuvoCallPanelEngine(&engine);
    // Super+Shift+D, the tray's tile and the HUD of a dictation.
    quorvel::installDictation(engine);
    // The capture island on the desktop, shown while signed in.
    quorvel::installQuickActions(engine, arguments);
    // The heads-up card before a calendar meeting (the demonstration card, if asked for, shows now).
    quorvel::installMeetingAlerts(engine);
    // The card of a call in another program (the demonstration card, if asked for, shows now).
    quorvel::installDetectedCalls(engine, [&macApp] { macApp.openSettings(quorvel::SettingsCategory::calendar); });
    quorvel::followSharedServices(macApp);
    // The capture card's demonstration and probes run in a window of their own (no dashboard when signed out).
    const std::unique_ptr<QQuickWindow> captureCard = quorvel::CaptureIslandLaunch::showStandAloneIfRequested(engine, arguments);
    macApp.listenForOtherLaunches(instance);
    if (const std::optional<QString> link = quorvel::launchLink(arguments))
        macApp.handleMainWindowURL(*link);
    const int status = QApplication::exec();
    // The coordinator lives on; its surfaces end with this engine.
    quorvel::VoiceCaptureCoordinator::shared().setSurfaces(nullptr);
    return status;
}
