/*
 * Carries out the coordinator's requests for sound and windows by passing each to a helper, with
 * one QML engine and coordinator shared between them. The recording panel's controller is made on
 * the first show and kept, so hiding before that does nothing. The companion panel's controller is
 * made on open and given up on close, so each reopening builds a new one from the current setup.
 */
#include "DesktopCaptureSurfaces.h"

#include "MeetingCompanionPanelController.h"
#include "NoSystemAudioAlert.h"
#include "RecordingPanelController.h"
#include "SystemAudioPrimer.h"
#include "dictation/DictationCoordinator.h"
#include "meetings/NotetakerSettingsStore.h"
#include "preferences/SettingsPreferences.h"
#include "support/Clock.h"

#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickWindow>

namespace quorvel {

DesktopBeep::Setup DesktopCaptureSurfaces::sessionBeepSetup()
{
    DesktopBeep::Setup setup;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        setup.x11Display = qgetenv("DISPLAY");
    return setup;
}

DesktopCaptureSurfaces::DesktopCaptureSurfaces(QObject *coordinator, QQmlEngine &engine, DesktopBeep::Setup beep,
                                               SoundSettingsLauncher soundSettings)
    : m_coordinator(coordinator)
    , m_engine(engine)
    , m_beep(std::move(beep))
    , m_soundSettings(std::move(soundSettings))
{
}

DesktopCaptureSurfaces::~DesktopCaptureSurfaces() = default;

void DesktopCaptureSurfaces::beep()
{
    m_lastBeepRoute = m_beep.play();
}

void DesktopCaptureSurfaces::showRecordingPanel()
{
    if (!m_recordingPanel)
        m_recordingPanel = std::make_unique<RecordingPanelController>(m_coordinator, m_engine);
    m_recordingPanel->show();
}

void DesktopCaptureSurfaces::hideRecordingPanel()
{
    if (m_recordingPanel)
        m_recordingPanel->hide();
}

void DesktopCaptureSurfaces::openCompanionPanel(MeetingCompanionSession *session)
{
    if (!m_companionPanel) {
        MeetingCompanionPanelController::Setup setup;
        if (m_companionSetup) {
            // Copied rather than moved, so the stored setup also serves the next panel after this
            // one is closed.
            setup = *m_companionSetup;
        } else {
            setup.notetaker = &NotetakerSettingsStore::shared();
            setup.dictation = &DictationCoordinator::shared();
            setup.preferences = &SettingsPreferences::standard();
            setup.clock = &Clock::system();
            setup.arguments = QCoreApplication::arguments();
        }
        // Set after either branch, so a setup given through `setCompanionSetup` cannot replace
        // this object's engine or coordinator.
        setup.engine = &m_engine;
        setup.coordinator = m_coordinator;
        m_companionPanel = std::make_unique<MeetingCompanionPanelController>(std::move(setup));
    }
    m_companionPanel->show(session);
}

void DesktopCaptureSurfaces::closeCompanionPanel()
{
    // The move empties the member before `close` runs, so `companionPanel` already returns null
    // during the call. The local pointer then destroys the controller as the `if` ends; with no
    // panel open it is null and nothing happens.
    if (const std::unique_ptr<MeetingCompanionPanelController> panel = std::move(m_companionPanel))
        panel->close();
}

QCoro::Task<void> DesktopCaptureSurfaces::showSystemAudioPrimer()
{
    return SystemAudioPrimer::present(&m_engine);
}

void DesktopCaptureSurfaces::showNoSystemAudioAlert()
{
    NoSystemAudioAlert::present(m_engine, m_soundSettings);
}

} // namespace quorvel
