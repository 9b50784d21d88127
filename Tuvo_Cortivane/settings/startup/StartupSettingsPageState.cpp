/*
 * Connects the launch-at-login switch to the shared login item service. A change runs as a
 * coroutine, and its outcome, like the service's own status signal, reaches the page through
 * `changed`.
 */
#include "StartupSettingsPageState.h"

#include "LoginItemService.h"
#include "RelocationOffer.h"
#include "support/FireAndForget.h"

using namespace Qt::StringLiterals;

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
    // Asks the service each time and keeps no copy, so after a failed change the switch shows the
    // real state again.
    return m_loginItem && m_loginItem->isEnabled();
}

void StartupSettingsPageState::setLaunchAtLogin(bool enabled)
{
    // A program on a temporary mount may not be there at the next login, so no entry is written
    // for it.
    if (!m_loginItem || m_temporaryMount)
        return;
    fireAndForget(applyLaunchAtLogin(enabled), u"StartupSettings.launchAtLogin"_s);
}

QCoro::Task<> StartupSettingsPageState::applyLaunchAtLogin(bool enabled)
{
    QPointer<StartupSettingsPageState> self(this);
    std::optional<QString> failure;
    try {
        co_await m_loginItem->setEnabled(enabled);
    } catch (const LoginItemError &error) {
        failure = error.sentence();
    }
    // The page may have closed while the entry was written.
    if (!self)
        co_return;
    // After a success `failure` is empty, so this also clears the message of an earlier failed
    // attempt.
    m_errorMessage = failure;
    Q_EMIT changed();
}

} // namespace quorvel
