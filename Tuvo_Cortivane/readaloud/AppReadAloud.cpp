#include "ReadAloudCoordinator.h"

#include "ReadAloudPanelController.h"
#include "DesktopScreenTextCapture.h"
#include "ScreenTextCapture.h"
#include "SpeechReader.h"
#include "ai/OpenAIService.h"
#include "capture/QuickActionsCoordinator.h"
#include "capture/SoundSettingsLauncher.h"
#include "dictation/SelectionGrabber.h"
#include "preferences/SettingsPreferences.h"
#include "shell/QuorvelMacApp.h"
#include "shortcuts/GlobalShortcutRegistry.h"
#include "support/Clock.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace quorvel {

// The app's read aloud: the X selection grab, the AI client's summary, the desktop's settings program and
// the floating window in the app's QML engine.
ReadAloudCoordinator::Services ReadAloudCoordinator::appServices()
{
    static DesktopScreenTextCapture capture(DesktopScreenTextCapture::appSetup());
    Services services;
    services.shortcuts = &GlobalShortcutRegistry::shared();
    services.preferences = &SettingsPreferences::standard();
    services.clock = &Clock::system();
    services.capture = &capture;
    services.grabSelectedText = [] { return SelectionGrabber::shared().grabSelectedText(); };
    services.summarize = [](QString text) { return OpenAIService::shared().summarizeForReadAloud(std::move(text)); };
    services.clipboardText = [] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->text() : QString();
    };
    services.makePanel = [](ReadAloudCoordinator &coordinator) -> std::unique_ptr<ReadAloudPanelHost> {
        return std::make_unique<ReadAloudPanelController>(ReadAloudPanelController::Setup{
            .engine = readAloudPanelEngine(),
            .coordinator = &coordinator,
            .islandVisible = [] { return QuickActionsCoordinator::shared().isVisible(); },
        });
    };
    services.showSettingsWindow = [] {
        if (QuorvelMacApp *app = QuorvelMacApp::instance())
            app->openSettings();
    };
    services.openSystemSettings = [] {
        return SoundSettingsLauncher({}, QList<SoundSettingsProgram>{{QStringLiteral("gnome-control-center"), {}},
                                                                   {QStringLiteral("systemsettings"), {}}})
            .launch();
    };
    return services;
}

} // namespace quorvel
