#include "SetupPermissionsStatus.h"
#include "DesktopOffers.h"

#include "accessibility/AccessibilityTrust.h"
#include "audio/PulseAudioInput.h"
#include "SoundSettingsLauncher.h"
#include "TextInsertionService.h"
#include "SettingsCategory.h"
#include "SettingsWindowOpening.h"
#include "support/FireAndForget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace quorvel {

namespace SetupRequirements {

QString rawValue(SetupRequirement requirement)
{
    switch (requirement) {
    case SetupRequirement::accessibility: return QStringLiteral("accessibility");
    case SetupRequirement::microphone: return QStringLiteral("microphone");
    }
    return {};
}

QList<SetupRequirement> all()
{
    return {SetupRequirement::accessibility, SetupRequirement::microphone};
}

} // namespace SetupRequirements

SetupPermissionsStatus::SetupPermissionsStatus(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
}

SetupPermissionsStatus::~SetupPermissionsStatus() = default;

SetupPermissionsStatus &SetupPermissionsStatus::shared()
{
    static SetupPermissionsStatus *status = [] {
        static XTestAccessibilityTrust trust;
        auto *made = new SetupPermissionsStatus(
            Collaborators{trust,
                          [] {
                              static PulseAudioInput microphone;
                              return probeMicrophone(&microphone);
                          },
                          forceMissing(QCoreApplication::arguments()),
                          [] { TextInsertionService::shared().openAccessibilitySettings(); },
                          [] { return SoundSettingsLauncher().launch(); },
                          [] { openSettingsOn(SettingsCategory::recording); }},
            QCoreApplication::instance());
        made->refresh();
        return made;
    }();
    return *status;
}

bool SetupPermissionsStatus::forceMissing(const QStringList &arguments)
{
    return arguments.indexOf(forceSwitch, 1) >= 1;
}

QStringList SetupPermissionsStatus::missingNames() const
{
    QStringList names;
    for (const SetupRequirement requirement : m_missing)
        names.append(SetupRequirements::rawValue(requirement));
    return names;
}

void SetupPermissionsStatus::refresh()
{
    const quint64 generation = ++m_generation;
    if (m_collaborators.forceMissing) {
        publish(SetupRequirements::all());
        return;
    }
    fireAndForget(readMicrophone(generation), QStringLiteral("SetupPermissionsStatus.microphone"));
}

QCoro::Task<> SetupPermissionsStatus::readMicrophone(quint64 generation)
{
    QPointer<SetupPermissionsStatus> self(this);
    QCoro::Task<MicrophoneProbeResult> probe = m_collaborators.probeMicrophone();
    const MicrophoneProbeResult found = co_await std::move(probe);
    if (!self || generation != m_generation)
        co_return;
    m_microphoneResult = found;
    QList<SetupRequirement> missing;
    if (DesktopOffers::typingPermission() && !m_collaborators.trust.isProcessTrusted())
        missing.append(SetupRequirement::accessibility);
    if (found != MicrophoneProbeResult::available)
        missing.append(SetupRequirement::microphone);
    publish(std::move(missing));
}

void SetupPermissionsStatus::publish(QList<SetupRequirement> missing)
{
    m_missing = std::move(missing);
    Q_EMIT missingChanged();
}

void SetupPermissionsStatus::resolve(SetupRequirement requirement)
{
    switch (requirement) {
    case SetupRequirement::accessibility:
        m_collaborators.openTypingGuide();
        return;
    case SetupRequirement::microphone:
        if (!m_collaborators.openSoundSettings())
            m_collaborators.openRecordingSettings();
        return;
    }
}

} // namespace quorvel
