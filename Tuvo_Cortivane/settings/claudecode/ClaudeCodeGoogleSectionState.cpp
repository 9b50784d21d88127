/*
 * Turns the Google connection manager's state into the values a settings section binds to, and
 * passes the section's buttons back to it. Nothing is cached here: the getters ask the manager at
 * each read, and its changed signal, forwarded as this object's own, tells the page to read them
 * again. Work started through fireAndForget hands no result to the caller; what came of it shows
 * in the manager's connection, notice and error.
 */
#include "ClaudeCodeGoogleSectionState.h"

#include "google/GoogleReadLog.h"
#include "GoogleConnectionManager.h"
#include "preferences/SettingsPreferences.h"
#include "support/FireAndForget.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ClaudeCodeGoogleSectionState::ClaudeCodeGoogleSectionState(QObject *parent)
    : ClaudeCodeGoogleSectionState(&GoogleConnectionManager::shared(),
                                   [] {
                                       // Looked up at each call, so a changed preference counts
                                       // from the next read on; one that was never set counts as
                                       // off.
                                       return SettingsPreferences::standard()
                                           .boolValue(QString::fromUtf16(GoogleConnectGate::preferenceKey))
                                           .value_or(false);
                                   },
                                   parent)
{
}

ClaudeCodeGoogleSectionState::ClaudeCodeGoogleSectionState(GoogleConnectionManager *manager,
                                                           std::function<bool()> previewOn, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_previewOn(std::move(previewOn))
{
    connect(manager, &GoogleConnectionManager::changed, this, &ClaudeCodeGoogleSectionState::changed);
}

bool ClaudeCodeGoogleSectionState::shown() const
{
    // The QPointer turns null when the manager is destroyed; the getters over it then give false
    // or empty values instead of reading a dead object.
    return m_manager && m_manager->isOffered();
}

bool ClaudeCodeGoogleSectionState::previewOn() const
{
    return m_previewOn();
}

bool ClaudeCodeGoogleSectionState::hasClient() const
{
    return m_manager && m_manager->connection().client.has_value();
}

QStringList ClaudeCodeGoogleSectionState::accounts() const
{
    QStringList emails;
    if (m_manager)
        for (const GoogleAccount &account : m_manager->connection().accounts)
            emails << account.email;
    return emails;
}

bool ClaudeCodeGoogleSectionState::isConnecting() const
{
    return m_manager && m_manager->isConnecting();
}

QString ClaudeCodeGoogleSectionState::connectLabel() const
{
    // Without a manager the list is empty as well, so the first wording is also the fallback.
    return accounts().isEmpty() ? u"Connect Google…"_s : u"Connect Another Account…"_s;
}

bool ClaudeCodeGoogleSectionState::showReplace() const
{
    return m_manager && !m_manager->hasResourceClient();
}

QString ClaudeCodeGoogleSectionState::notice() const
{
    return m_manager ? m_manager->notice().value_or(QString()) : QString();
}

QString ClaudeCodeGoogleSectionState::error() const
{
    return m_manager ? m_manager->error().value_or(QString()) : QString();
}

QString ClaudeCodeGoogleSectionState::footer() const
{
    // Ends in a space because the sentence picked by the preview switch is appended directly.
    const QString common = u"Read-only: Google itself refuses anything that would send, change or delete. Only plan "
                           u"chats you start from a call that mention Gmail, email or Calendar can read them, and those "
                           u"chats have no shell. Each such chat's note ends with a list of what it read. "_s;
    return common + (previewOn() ? u"Until Google verifies the app it shows a warning: choose Advanced, then continue to Tuvo."_s
                                 : u"Connecting another account is paused while Google reviews the app."_s);
}

void ClaudeCodeGoogleSectionState::load()
{
    if (m_manager)
        fireAndForget(m_manager->load(), u"ClaudeCodeGoogleSection.load"_s);
}

void ClaudeCodeGoogleSectionState::chooseFile()
{
    if (m_manager)
        fireAndForget(m_manager->chooseClientFile(), u"ClaudeCodeGoogleSection.chooseFile"_s);
}

void ClaudeCodeGoogleSectionState::connectAccount()
{
    if (m_manager)
        m_manager->connectAccount();
}

void ClaudeCodeGoogleSectionState::cancel()
{
    if (m_manager)
        m_manager->stopWaiting();
}

// The index is a row of accounts(), which keeps the order of the manager's list. That list may
// have shrunk since the row was drawn, so the range is checked against the current one: with two
// accounts 0 and 1 pass, while -1 and 2 do nothing.
void ClaudeCodeGoogleSectionState::disconnectAccount(int index)
{
    if (!m_manager || index < 0 || index >= m_manager->connection().accounts.size())
        return;
    fireAndForget(m_manager->disconnect(m_manager->connection().accounts.at(index)),
                  u"ClaudeCodeGoogleSection.disconnect"_s);
}

} // namespace quorvel
