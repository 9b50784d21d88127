#pragma once

#include "CaptureSurfaces.h"
#include "MeetingCompanionPanelController.h"
#include "SoundSettingsLauncher.h"
#include "sound/DesktopBeep.h"

#include <QtCore/QPointer>

#include <memory>
#include <optional>

class QQmlEngine;

namespace quorvel {

class RecordingPanelController;

// The capture coordinator's desktop effects: the sound theme's bell, the floating recording panel, the
// companion panel's host and the two meeting dialogs, all as windows of the given QML engine.
class DesktopCaptureSurfaces : public CaptureSurfaces
{
public:
    // The X display to ring when the sound theme cannot play: the session's, on X11 only.
    static DesktopBeep::Setup sessionBeepSetup();

    DesktopCaptureSurfaces(QObject *coordinator, QQmlEngine &engine, DesktopBeep::Setup beep = sessionBeepSetup(),
                           SoundSettingsLauncher soundSettings = SoundSettingsLauncher());
    ~DesktopCaptureSurfaces() override;

    void beep() override;
    void showRecordingPanel() override;
    void hideRecordingPanel() override;
    void openCompanionPanel(MeetingCompanionSession *session) override;
    void closeCompanionPanel() override;
    QCoro::Task<void> showSystemAudioPrimer() override;
    void showNoSystemAudioAlert() override;

    // What each new companion window is built over besides this engine and coordinator; until set, the
    // app's notetaker settings, dictation, standard preferences, system clock and launch arguments.
    void setCompanionSetup(MeetingCompanionPanelController::Setup setup) { m_companionSetup = std::move(setup); }

    // Absent until first needed.
    RecordingPanelController *recordingPanel() const { return m_recordingPanel.get(); }
    MeetingCompanionPanelController *companionPanel() const { return m_companionPanel.get(); }
    BeepRoute lastBeepRoute() const { return m_lastBeepRoute; }

private:
    QPointer<QObject> m_coordinator;
    QQmlEngine &m_engine;
    DesktopBeep m_beep;
    SoundSettingsLauncher m_soundSettings;
    std::unique_ptr<RecordingPanelController> m_recordingPanel;
    std::optional<MeetingCompanionPanelController::Setup> m_companionSetup;
    std::unique_ptr<MeetingCompanionPanelController> m_companionPanel;
    BeepRoute m_lastBeepRoute = BeepRoute::none;
};

} // namespace quorvel
