#include "StartupSettingsPageState.h"

#include "LoginItemService.h"
#include "RelocationOffer.h"

namespace quorvel {

StartupSettingsPageState::StartupSettingsPageState(QObject *parent)
    : StartupSettingsPageState(LoginItemService::shared(), &isRunningFromDiskImage, parent)
{
}

StartupSettingsPageState::StartupSettingsPageState(LoginItemService &loginItem, std::function<bool()> temporaryMount,
                                                   QObject *parent)
    : QObject(parent)
    , m_loginItem(&loginItem)
    , m_temporaryMount(temporaryMount && temporaryMount())
{
    connect(&loginItem, &LoginItemService::statusChanged, this, &StartupSettingsPageState::changed);
    // The entry may have changed in the desktop's startup settings while the page was closed.
    loginItem.refreshStatus();
}

bool StartupSettingsPageState::isOn() const
{
    return m_loginItem && m_loginItem->isEnabled();
}

void StartupSettingsPageState::setLaunchAtLogin(bool enabled)
{
    if (!m_loginItem || m_temporaryMount)
        return;
    try {
        m_loginItem->setEnabled(enabled);
        m_errorMessage.reset();
    } catch (const LoginItemError &error) {
        m_errorMessage = error.sentence();
    }
    Q_EMIT changed();
}

} // namespace quorvel
