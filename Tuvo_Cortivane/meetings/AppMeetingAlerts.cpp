/*
 * Builds the alert card's state once from the shared services and gives the coordinator a factory
 * that makes a panel around it. The state belongs to no panel, so it stays when a panel is
 * destroyed. The factory keeps a bare pointer to the engine, which must therefore outlive its use.
 */
#include "AppMeetingAlerts.h"

#include "MeetingAlertCardState.h"
#include "MeetingAlertPanelController.h"

#include "CaptureSurfaces.h"
#include "capture/RecordingConsentGate.h"
#include "VoiceCaptureCoordinator.h"
#include "meetings/MeetingAlertCoordinator.h"
#include "meetings/UpcomingMeetingService.h"

#include <QtCore/QCoreApplication>

namespace quorvel {

void installMeetingAlerts(QQmlEngine &engine)
{
    MeetingAlertCoordinator &coordinator = MeetingAlertCoordinator::shared();
    // Lives as long as the coordinator: for the whole run.
    static MeetingAlertCardState *const card = new MeetingAlertCardState(MeetingAlertCardState::Collaborators{
        .coordinator = coordinator,
        .service = UpcomingMeetingService::shared(),
        .consent = RecordingConsentGate::shared(),
        .captureBusy =
            [] {
                // Idle and error both count as free: a capture that ended in an error does not
                // make this report busy.
                const auto phase = VoiceCaptureCoordinator::shared().phaseState();
                return phase == VoiceCaptureCoordinator::PhaseState::recording
                    || phase == VoiceCaptureCoordinator::PhaseState::uploading;
            },
        .beep = [] { VoiceCaptureCoordinator::shared().surfaces().beep(); },
        .startMeeting = [](MeetingCaptureContext context) { VoiceCaptureCoordinator::shared().startMeeting(std::move(context)); },
    });
    QQmlEngine *const panelEngine = &engine;
    // The caller of the factory owns the controller; card is static and so usable without a
    // capture.
    coordinator.setPanelFactory([panelEngine](MeetingAlertCoordinator &) -> std::unique_ptr<MeetingAlertPanel> {
        auto controller = std::make_unique<MeetingAlertPanelController>(panelEngine, *card);
        // The engine ends with main(): its window goes before it, and none is made after.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, controller.get(), &MeetingAlertPanelController::shutDown);
        return controller;
    });
}

} // namespace quorvel
