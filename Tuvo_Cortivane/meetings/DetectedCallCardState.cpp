/*
 * Turns the coordinator's state into the texts, colors and icon address the card binds to, and
 * passes the card's buttons back as coordinator calls. Nothing is cached: each getter reads the
 * coordinator again, so the single changed() signal is enough to refresh the whole card. That
 * signal follows the coordinator's own change and the arrival of the current app's icon. Opening
 * the settings is the one action that goes to a callback instead of the coordinator.
 */
#include "DetectedCallCardState.h"

#include "CallAppIcons.h"

#include "MeetingPlatformStyle.h"

#include "meetings/CallAppRegistry.h"
#include "meetings/DetectedCallCoordinator.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// An empty result covers a missing app key too, so callers test the row and bring their own
// fallback name, symbol or color.
std::optional<CallAppDescriptor> rowOf(const DetectedCallCoordinator &coordinator)
{
    return coordinator.appKey() ? CallAppRegistry::descriptor(*coordinator.appKey()) : std::nullopt;
}

} // namespace

DetectedCallCardState::DetectedCallCardState(DetectedCallCoordinator &coordinator, std::function<void()> openSettings,
                                             QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_openSettings(std::move(openSettings))
{
    connect(&m_coordinator, &DetectedCallCoordinator::changed, this, [this] {
        if (m_coordinator.appKey())
            CallAppIcons::shared().request(*m_coordinator.appKey());
        Q_EMIT changed();
    });
    // The program's icon arrives after its lookup.
    connect(&CallAppIcons::shared(), &CallAppIcons::resolved, this, [this](const QString &appKey) {
        // Icons for other apps are ignored. With no app key the optional is empty and equals no
        // string, so nothing is emitted.
        if (m_coordinator.appKey() == appKey)
            Q_EMIT changed();
    });
}

QString DetectedCallCardState::flavor() const
{
    if (!m_coordinator.flavor())
        return {};
    return *m_coordinator.flavor() == DetectedCallCoordinator::Flavor::prompt ? u"prompt"_s : u"callEnded"_s;
}

QString DetectedCallCardState::appName() const
{
    const auto row = rowOf(m_coordinator);
    return row ? row->displayName() : u"a call app"_s;
}

QString DetectedCallCardState::title() const
{
    // A title of only spaces counts as none and falls through to the question. The trim serves the
    // test alone: a title that passes is returned with its spaces.
    if (const auto &meeting = m_coordinator.correlatedMeeting(); meeting && !meeting->title.trimmed().isEmpty())
        return meeting->title;
    const auto row = rowOf(m_coordinator);
    if (row && row->isBrowser())
        return u"On a call in "_s + appName() + u"?"_s;
    return u"In a "_s + appName() + u" call?"_s;
}

QString DetectedCallCardState::releasedText() const
{
    return appName() + u" released the microphone"_s;
}

QString DetectedCallCardState::stopAskingText() const
{
    return u"Don't ask for "_s + appName() + u" again"_s;
}

QString DetectedCallCardState::badgeSymbol() const
{
    const auto row = rowOf(m_coordinator);
    return row ? meetingPlatformSymbol(row->platform()) : u"phone.fill"_s;
}

QColor DetectedCallCardState::badgeColor() const
{
    const auto row = rowOf(m_coordinator);
    return row ? meetingPlatformColor(row->platform()) : secondaryLabelColor;
}

QString DetectedCallCardState::iconSource() const
{
    return m_coordinator.appKey() ? CallAppIcons::shared().source(*m_coordinator.appKey()) : QString();
}

void DetectedCallCardState::record()
{
    m_coordinator.record();
}

void DetectedCallCardState::dismiss()
{
    m_coordinator.dismiss();
}

void DetectedCallCardState::disableApp()
{
    m_coordinator.disableApp();
}

void DetectedCallCardState::openSettings()
{
    if (m_openSettings)
        m_openSettings();
}

void DetectedCallCardState::stopAndSave()
{
    m_coordinator.stopAndSave();
}

void DetectedCallCardState::keepRecording()
{
    m_coordinator.hide();
}

} // namespace quorvel
