/*
 * Connects read aloud to the running app by filling two structures of pointers and callbacks, one
 * for the coordinator and one for its probes. Both reach the screen capture through
 * appScreenTextCapture(), so they act on the same object. Most callbacks look up their shared
 * service when they are called, not when the structure is built.
 */
#include "ReadAloudCoordinator.h"

#include "DesktopWorkArea.h"
#include "ProbeFrame.h"

#include "ReadAloudPanelController.h"
#include "DesktopScreenTextCapture.h"
#include "NaturalSpeechEngine.h"
#include "ReadAloudProbes.h"
#include "ScreenTextCapture.h"
#include "SpeechReader.h"
#include "ai/OpenAIService.h"
#include "ai/OpenAISpeechService.h"
#include "SoundSettingsLauncher.h"
#include "SelectionGrabber.h"
#include "TextInsertionService.h"
#include "preferences/SettingsPreferences.h"
#include "AppCommands.h"
#include "IslandPresence.h"
#include "GlobalShortcutRegistry.h"
#include "support/Clock.h"

#include <QtCore/QLocale>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

namespace quorvel {

// The static is built once, at the first call, and handed out by reference. A second instance
// would not know of a capture running in the first, and its cancel() would not reach it.
DesktopScreenTextCapture &appScreenTextCapture()
{
    static DesktopScreenTextCapture capture(DesktopScreenTextCapture::appSetup());
    return capture;
}

// The app's read aloud: the X selection grab, the AI client's summary, the desktop's settings program and
// the floating window in the app's QML engine.
ReadAloudCoordinator::Services ReadAloudCoordinator::appServices()
{
    Services services;
    services.shortcuts = &GlobalShortcutRegistry::shared();
    services.preferences = &SettingsPreferences::standard();
    services.clock = &Clock::system();
    services.capture = &appScreenTextCapture();
    services.grabSelectedText = [] { return SelectionGrabber::shared().grabSelectedText(); };
    services.summarize = [](QString text) { return OpenAIService::shared().summarizeForReadAloud(std::move(text)); };
    services.readClipboardText = &TextInsertionService::clipboardText;
    services.makePanel = [](ReadAloudCoordinator &coordinator) -> std::unique_ptr<ReadAloudPanelHost> {
        // The panel gets a pointer to the coordinator, not ownership. Island visibility is a
        // callback, so it is read at the moment the panel asks.
        return std::make_unique<ReadAloudPanelController>(ReadAloudPanelController::Setup{
            .coordinator = &coordinator,
            .islandVisible = [] { return IslandPresence::shared().isVisible(); },
        });
    };
    services.showSettingsWindow = [] {
        // With no current AppCommands the request does nothing.
        if (AppCommands *app = AppCommands::current())
            app->openSettings();
    };
    services.openSystemSettings = [] {
        return SoundSettingsLauncher({}, QList<SoundSettingsProgram>{{QStringLiteral("gnome-control-center"), {}},
                                                                   {QStringLiteral("systemsettings"), {}}})
            .launch();
    };
    services.startProbe = [](const QString &mode, ReadAloudCoordinator &coordinator) {
        ReadAloudProbes::start(mode, &coordinator, ReadAloudProbes::appSetup());
    };
    return services;
}

ReadAloudProbes::Setup ReadAloudProbes::appSetup()
{
    Setup setup;
    setup.clock = &Clock::system();
    setup.reportFolder = probeReportFolder();
    // Comes from the static setup, so filling this in does not build the shared capture. It is the
    // same folder that capture uses.
    setup.scratchFolder = DesktopScreenTextCapture::appSetup().folder;
    setup.synthesize = [](QString text, QString voice) {
        return OpenAISpeechService::shared().synthesize(std::move(text), std::move(voice),
                                                        OpenAISpeechService::readingInstructions());
    };
    setup.naturalVoice = [] { return SpeechReader::naturalVoice(SettingsPreferences::standard()); };
    // Copies naturalVoice into the lambda at this point, so it has to follow the assignment above.
    // The copy also lets the lambda outlive `setup`.
    setup.makeNatural = [voice = setup.naturalVoice] {
        return std::make_unique<NaturalSpeechEngine>(NaturalSpeechEngine::appSetup(voice));
    };
    // Read once here and captured by value; a language change made later does not reach these
    // probes.
    const QStringList languages = QLocale::system().uiLanguages();
    setup.recognizeImage = [languages](const QString &file) {
        return DesktopScreenTextCapture::recognizeImage(file, languages);
    };
    setup.windowProbe = [] { return appScreenTextCapture().windowProbeAllows(); };
    setup.preflight = [] { return appScreenTextCapture().asksNoPermission(); };
    // Looks the panel up by its object name at each call and answers with the first match, or with
    // nothing while no such window exists.
    setup.panelFrame = []() -> std::optional<QRectF> {
        for (QWindow *window : QGuiApplication::allWindows())
            if (window->objectName() == ReadAloudPanelController::windowName)
                return QRectF(window->geometry());
        return std::nullopt;
    };
    // The screen list is read at each call, so a screen plugged in later is counted.
    setup.screens = [] {
        QList<QRectF> areas;
        for (const QScreen *screen : QGuiApplication::screens())
            areas << QRectF(DesktopWorkArea::of(*screen));
        return areas;
    };
    return setup;
}

} // namespace quorvel
