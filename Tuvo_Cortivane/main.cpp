#include "capture/AppCaptureUploadQueue.h"
#include "capture/DesktopCaptureSurfaces.h"
#include "capture/LaunchKind.h"
#include "capture/VoiceCaptureCoordinator.h"
#include "gateway/BackendSettings.h"
#include "gateway/SupabaseService.h"
#include "links/LinkHandover.h"
#include "links/SchemeHandlerRegistration.h"
#include "links/SingleInstance.h"
#include "meetings/CallDetectionService.h"
#include "meetings/MeetingAlertCoordinator.h"
#include "meetings/UpcomingMeetingService.h"
#include "shell/MacAppWiring.h"
#include "shell/AppConfiguration.h"
#include "shell/QuorvelMacApp.h"
#include "support/Logger.h"

#include <QtQml/QQmlApplicationEngine>
#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // A later launch hands its link to the copy that runs and ends here, before any window system work.
    quorvel::SingleInstance &instance = quorvel::SingleInstance::shared(arguments);
    if (const std::optional<int> handedOver = quorvel::handOverToRunningCopy(instance, arguments))
        return *handedOver;

    // A QApplication: the tray icon needs the widgets module.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tuvo Cortivane"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("tuvo-cortivane"));
    // The tray icon keeps the app running while no window is open.
    QApplication::setQuitOnLastWindowClosed(false);

    if (quorvel::isNormalLaunch(arguments)) {
        instance.listen();
        quorvel::SchemeHandlerRegistration::registerHandler(QCoreApplication::applicationFilePath());
    }

    quorvel::AppConfiguration configuration(quorvel::BackendSettings::loadDefault());
    if (!configuration.backendConfigured())
        quorvel::Logger(QStringLiteral("App")).warning(u"⚠️", configuration.backendProblem());
    // The gateway belongs to the main thread: build it here, before anything else can ask for it.
    // Without a backend it stays idle and signed out while the window says what is missing.
    quorvel::SupabaseService::shared();
    // Before the queue starts: the queue asks it which files are being written and reports uploads to it.
    quorvel::VoiceCaptureCoordinator::shared();
    // Recordings left by an earlier run are recovered, and waiting ones uploaded, from launch on.
    quorvel::AppCaptureUploadQueue::shared().queue().start();

    quorvel::QuorvelMacApp macApp(quorvel::sharedMacAppCollaborators());
    quorvel::MenuBarWindowState &menuBarWindow = quorvel::sharedMenuBarWindowState();
    QQmlApplicationEngine engine;
    if (!macApp.buildScenes(engine, menuBarWindow))
        return 1;
    // The recording panel, companion host, meeting dialogs and beep, as windows of this engine.
    quorvel::DesktopCaptureSurfaces captureSurfaces(&quorvel::VoiceCaptureCoordinator::shared(), engine);
    quorvel::VoiceCaptureCoordinator::shared().setSurfaces(&captureSurfaces);
    quorvel::followSharedServices(macApp);
    quorvel::UpcomingMeetingService::shared().start();
    quorvel::MeetingAlertCoordinator::shared().start();
    quorvel::CallDetectionService::shared().start();
    // "--demo-companion-panel", "--demo-silence-warning", "--demo-stop-note": read once.
    quorvel::VoiceCaptureCoordinator::shared().runDemoSwitches(arguments);
    macApp.listenForOtherLaunches(instance);
    if (const std::optional<QString> link = quorvel::launchLink(arguments))
        macApp.handleMainWindowURL(*link);
    const int status = QApplication::exec();
    // The coordinator lives on; its surfaces end with this engine.
    quorvel::VoiceCaptureCoordinator::shared().setSurfaces(nullptr);
    return status;
}
