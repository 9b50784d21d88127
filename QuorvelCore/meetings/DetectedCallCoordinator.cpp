/*
 * Keeps what the detected-call card shows and turns each choice on it into a call on the detection
 * service. A set m_flavor means a card is wanted; the show methods set it, and the choices end in
 * hide(), which clears it. The panel is built lazily.
 */
#include "meetings/DetectedCallCoordinator.h"

#include "meetings/CallAppRegistry.h"
#include "meetings/CallDetectionService.h"
#include "meetings/EntryMetadataSeed.h"

namespace quorvel {

DetectedCallCoordinator::DetectedCallCoordinator(CallDetectionService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

DetectedCallCoordinator::~DetectedCallCoordinator() = default;

void DetectedCallCoordinator::setPanelFactory(PanelFactory factory)
{
    // Drops the panel built by the old factory, so that a card still wanted is rebuilt by the new
    // one.
    m_panel.reset();
    m_panelFactory = std::move(factory);
    if (m_flavor)
        showPanel();
}

void DetectedCallCoordinator::showPanel()
{
    // With no factory yet this does nothing, and m_flavor remembers that a card is due.
    if (!m_panel && m_panelFactory)
        m_panel = m_panelFactory(*this);
    if (m_panel)
        m_panel->show();
}

void DetectedCallCoordinator::showPrompt(const QString &appKey, std::optional<CalendarMeetingPreview> meeting)
{
    m_appKey = appKey;
    m_correlatedMeeting = std::move(meeting);
    m_flavor = Flavor::prompt;
    Q_EMIT changed();
    showPanel();
}

void DetectedCallCoordinator::showCallEnded()
{
    m_flavor = Flavor::callEnded;
    Q_EMIT changed();
    showPanel();
}

void DetectedCallCoordinator::record()
{
    if (!m_appKey)
        return;
    const CallDetectionService::CapturePhase phase = m_service.capturePhase();
    if (phase == CallDetectionService::CapturePhase::recording || phase == CallDetectionService::CapturePhase::uploading) {
        m_service.beep();
        return;
    }
    MeetingCaptureContext context;
    // A calendar meeting takes precedence: when there is one, the platform comes from it and the
    // app's catalogue row is not looked up.
    if (m_correlatedMeeting) {
        context = MeetingCaptureContext::fromCalendarMeeting(*m_correlatedMeeting);
    } else if (const auto row = CallAppRegistry::descriptor(*m_appKey)) {
        context.platform = row->platform();
    }
    m_service.recordChosen(*m_appKey, context);
    hide();
}

void DetectedCallCoordinator::dismiss()
{
    // The flavor has to be read before hide() clears it.
    if (m_appKey && m_flavor == Flavor::prompt)
        m_service.dismissed(*m_appKey);
    hide();
}

void DetectedCallCoordinator::disableApp()
{
    if (m_appKey)
        m_service.disableApp(*m_appKey);
    hide();
}

void DetectedCallCoordinator::stopAndSave()
{
    m_service.stopRecordingForEndedCall();
    hide();
}

void DetectedCallCoordinator::hide()
{
    m_flavor.reset();
    m_correlatedMeeting.reset();
    Q_EMIT changed();
    if (m_panel)
        m_panel->close();
}

} // namespace quorvel
