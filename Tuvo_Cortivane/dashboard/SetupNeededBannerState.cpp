/*
 * Turns the shared permission status into what the dashboard banner shows, and the banner's
 * buttons back into calls on that status. isShown, headline and rows read the missing list anew on
 * each call, and the status's missingChanged is passed straight on, so bindings to all three are
 * re-evaluated together. The flag set by appear and cleared by disappear decides whether a return
 * to the application triggers a refresh.
 */
#include "SetupNeededBannerState.h"

#include "SetupPermissionsStatus.h"
#include "SetupRequirementTexts.h"
#include "SettingsCategory.h"
#include "SettingsWindowOpening.h"

#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

namespace quorvel {

SetupNeededBannerState::Collaborators SetupNeededBannerState::sharedCollaborators()
{
    return {SetupPermissionsStatus::shared(), [] { openSettingsOn(SettingsCategory::dictation); }};
}

SetupNeededBannerState::SetupNeededBannerState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
    connect(&m_collaborators.status, &SetupPermissionsStatus::missingChanged, this, &SetupNeededBannerState::missingChanged);
    // The cast gives null when the instance is not a QGuiApplication, for example under a plain
    // QCoreApplication. Activation then reaches the banner only through a direct call of
    // applicationActivated.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationActivated();
        });
    }
}

bool SetupNeededBannerState::isShown() const
{
    return !m_collaborators.status.missing().isEmpty();
}

QString SetupNeededBannerState::headline() const
{
    const QList<SetupRequirement> &missing = m_collaborators.status.missing();
    if (missing.isEmpty())
        return {};
    // Tested before the general text, so a list holding the microphone and something else still
    // gets the recording headline.
    if (missing.contains(SetupRequirement::microphone))
        return u"Tuvo can't record yet — finish setup to use dictation and capture"_s;
    return u"Dictation can't type for you yet — one permission left"_s;
}

QVariantList SetupNeededBannerState::rows() const
{
    return SetupRequirementTexts::rows(m_collaborators.status.missing());
}

void SetupNeededBannerState::appear()
{
    m_onScreen = true;
    m_collaborators.status.refresh();
}

void SetupNeededBannerState::disappear()
{
    m_onScreen = false;
}

void SetupNeededBannerState::applicationActivated()
{
    if (m_onScreen)
        m_collaborators.status.refresh();
}

void SetupNeededBannerState::enable(const QString &name)
{
    // A name that matches no requirement runs through the loop without effect.
    for (const SetupRequirement requirement : SetupRequirements::all()) {
        if (SetupRequirements::rawValue(requirement) == name)
            m_collaborators.status.resolve(requirement);
    }
}

} // namespace quorvel
