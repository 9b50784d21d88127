/*
 * Presents the coordinator's active meeting as card texts and colors, and turns the card's buttons
 * into calls on the service, the consent gate and the coordinator. Getters look the meeting up on
 * each call and fall back to empty or neutral values without one, so bindings may be read while no
 * alert is up. Recording and sending the notetaker both pass through the consent gate, whose
 * callback may run later; those callbacks therefore hold copies or a guarded pointer rather than
 * this object.
 */
#include "MeetingAlertCardState.h"

#include "MeetingPlatformStyle.h"
#include "MeetingStartTimeText.h"

#include "capture/RecordingConsentGate.h"
#include "meetings/MeetingAlertCoordinator.h"
#include "meetings/UpcomingMeetingService.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

MeetingAlertCardState::MeetingAlertCardState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
    // Three sources feed one signal because every property notifies through changed(); nowChanged
    // is what lets timingText() move on while the meeting stays the same.
    connect(&m_collaborators.coordinator, &MeetingAlertCoordinator::activeMeetingChanged, this, &MeetingAlertCardState::changed);
    connect(&m_collaborators.coordinator, &MeetingAlertCoordinator::nowChanged, this, &MeetingAlertCardState::changed);
    connect(&m_collaborators.service, &UpcomingMeetingService::changed, this, &MeetingAlertCardState::changed);
}

bool MeetingAlertCardState::hasMeeting() const
{
    return m_collaborators.coordinator.activeMeeting().has_value();
}

QString MeetingAlertCardState::title() const
{
    const auto &meeting = m_collaborators.coordinator.activeMeeting();
    return meeting ? meeting->title : QString();
}

QString MeetingAlertCardState::startTimeText() const
{
    const auto &meeting = m_collaborators.coordinator.activeMeeting();
    return meeting ? meetingStartTimeText(*meeting, m_collaborators.service) : QString();
}

QString MeetingAlertCardState::timingText() const
{
    const auto &meeting = m_collaborators.coordinator.activeMeeting();
    return meeting ? m_collaborators.service.timingLabel(*meeting, m_collaborators.coordinator.now()) : QString();
}

QString MeetingAlertCardState::platformSymbol() const
{
    const auto &meeting = m_collaborators.coordinator.activeMeeting();
    return meetingPlatformSymbol(meeting ? meeting->platform : MeetingPlatform::other);
}

QColor MeetingAlertCardState::platformColor() const
{
    const auto &meeting = m_collaborators.coordinator.activeMeeting();
    return meetingPlatformColor(meeting ? meeting->platform : MeetingPlatform::other);
}

QString MeetingAlertCardState::dispatch() const
{
    const auto &meeting = m_collaborators.coordinator.activeMeeting();
    if (!meeting)
        return u"idle"_s;
    using Kind = UpcomingMeetingService::DispatchState::Kind;
    // Each kind returns from its case; the return after the switch covers a value outside the
    // listed kinds.
    switch (m_collaborators.service.dispatchState(meeting->id).kind) {
    case Kind::failed: return u"failed"_s;
    case Kind::idle: return u"idle"_s;
    case Kind::dispatching: return u"dispatching"_s;
    case Kind::sent: return u"sent"_s;
    }
    return u"idle"_s;
}

QString MeetingAlertCardState::dispatchMessage() const
{
    const auto &meeting = m_collaborators.coordinator.activeMeeting();
    return meeting ? m_collaborators.service.dispatchState(meeting->id).message : QString();
}

void MeetingAlertCardState::openMeetingLink()
{
    if (const auto &meeting = m_collaborators.coordinator.activeMeeting())
        m_collaborators.service.openMeetingLink(*meeting);
    m_collaborators.coordinator.dismiss();
}

void MeetingAlertCardState::recordOnThisMac()
{
    const auto &meeting = m_collaborators.coordinator.activeMeeting();
    if (!meeting)
        return;
    // The busy check comes before the gate, so a refused click neither asks for consent nor
    // dismisses the card. Without a captureBusy callback the capture counts as free.
    if (m_collaborators.captureBusy && m_collaborators.captureBusy()) {
        if (m_collaborators.beep)
            m_collaborators.beep();
        return;
    }
    // Built before the dismissal below, while the meeting is still the active one. The gate's
    // callback takes copies of this context and of the start function, so it needs neither the
    // card nor the meeting later.
    const MeetingCaptureContext context = MeetingCaptureContext::fromCalendarMeeting(*meeting);
    auto start = m_collaborators.startMeeting;
    m_collaborators.consent.gate([start, context] {
        if (start)
            start(context);
    });
    m_collaborators.coordinator.dismiss();
}

void MeetingAlertCardState::sendNotetaker()
{
    const auto &meeting = m_collaborators.coordinator.activeMeeting();
    if (!meeting)
        return;
    // The guarded pointer turns null if the coordinator is destroyed before consent arrives, and
    // the id is copied for the later comparison.
    QPointer<MeetingAlertCoordinator> coordinator = &m_collaborators.coordinator;
    // Consent may come after another meeting's card replaced this one: that meeting was not asked for.
    m_collaborators.consent.gate([coordinator, id = meeting->id] {
        if (coordinator && coordinator->activeMeeting() && coordinator->activeMeeting()->id == id)
            coordinator->sendNotetaker();
    });
}

void MeetingAlertCardState::dismiss()
{
    m_collaborators.coordinator.dismiss();
}

} // namespace quorvel
