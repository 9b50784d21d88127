#include "appearance/AppAppearance.h"
#include "capture/AppCaptureUploadQueue.h"
#include "capture/DesktopCaptureSurfaces.h"
#include "capture/VoiceCaptureCoordinator.h"
#include "gateway/BackendSettings.h"
#include "gateway/SupabaseService.h"
#include "shell/AppConfiguration.h"
#include "shell/MainWindowActivator.h"
#include "shell/MainWindowLoader.h"
#include "preferences/SettingsPreferences.h"
#include "support/Logger.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tuvo Cortivane"));
    QGuiApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tuvo-cortivane"));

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

    QQmlApplicationEngine engine;
    if (!quorvel::loadMainWindow(engine))
        return 1;
    // The recording panel, companion host, meeting dialogs and beep, as windows of this engine.
    quorvel::DesktopCaptureSurfaces captureSurfaces(&quorvel::VoiceCaptureCoordinator::shared(), engine);
    quorvel::VoiceCaptureCoordinator::shared().setSurfaces(&captureSurfaces);
    // "--demo-companion-panel", "--demo-silence-warning", "--demo-stop-note": read once.
    quorvel::VoiceCaptureCoordinator::shared().runDemoSwitches(QCoreApplication::arguments());
    // The stored appearance and "--appearance", then the main window in front when a route switch asks for it.
    quorvel::MainWindowActivator::shared().launchHook(QGuiApplication::arguments(),
                                                      quorvel::SettingsPreferences::standard(),
                                                      quorvel::AppAppearance::shared(),
                                                      [&engine] { quorvel::loadMainWindow(engine); });
    const int status = QGuiApplication::exec();
    // The coordinator lives on; its surfaces end with this engine.
    quorvel::VoiceCaptureCoordinator::shared().setSurfaces(nullptr);
    return status;
}
