#include "NotificationSettingsPageState.h"

#include "inbox/NotificationsService.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

namespace quorvel {

using namespace Qt::StringLiterals;

// One save at a time, always of the newest record: quick changes never land out of order.
struct NotificationSettingsPageState::SaveQueue
{
    QPointer<NotificationsService> service;
    std::optional<NotificationPreferences> wanted;
    // The switches as the backend last had them (loaded, or saved since): a save sends only what differs.
    std::optional<NotificationPreferences> stored;
    bool running = false;
};

NotificationSettingsPageState::NotificationSettingsPageState(QObject *parent)
    : NotificationSettingsPageState(NotificationsService::shared(), Clock::system(), parent)
{
}

NotificationSettingsPageState::NotificationSettingsPageState(NotificationsService &service, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_service(&service)
    , m_clock(clock)
    , m_saves(std::make_shared<SaveQueue>())
{
    m_saves->service = &service;
}

NotificationSettingsPageState::~NotificationSettingsPageState() = default;

void NotificationSettingsPageState::appeared()
{
    if (m_hasLoaded || m_loading)
        return;
    fireAndForget(load(), u"NotificationSettingsPage"_s);
}

QCoro::Task<> NotificationSettingsPageState::load()
{
    QPointer<NotificationSettingsPageState> self(this);
    m_loading = true;
    for (int attempt = 0; attempt < loadAttempts; ++attempt) {
        if (!m_service)
            break;
        const std::optional<NotificationPreferences> loaded = co_await m_service->loadPreferences();
        if (!self)
            co_return;
        if (loaded) {
            // The record and the flag together, without a save: the backend already holds these values.
            m_prefs = *loaded;
            m_saves->stored = *loaded;
            m_hasLoaded = true;
            m_loading = false;
            Q_EMIT prefsChanged();
            Q_EMIT hasLoadedChanged();
            co_return;
        }
        co_await m_clock.sleep(retryDelay);
        // The page went away: nobody is left to show a record.
        if (!self)
            co_return;
    }
    m_loading = false;
    Logger(u"NotificationSettingsPage"_s).warning(u"⚠️", u"preferences never loaded; toggles stay read-only this session"_s);
}

void NotificationSettingsPageState::change(bool NotificationPreferences::*field, bool on)
{
    if (m_prefs.*field == on)
        return;
    m_prefs.*field = on;
    Q_EMIT prefsChanged();
    if (!m_hasLoaded)
        return;
    m_saves->wanted = m_prefs;
    if (!m_saves->running)
        fireAndForget(drainSaves(m_saves), u"NotificationSettingsPage"_s);
}

QCoro::Task<> NotificationSettingsPageState::drainSaves(std::shared_ptr<SaveQueue> queue)
{
    queue->running = true;
    while (queue->wanted && queue->service) {
        const NotificationPreferences next = *queue->wanted;
        queue->wanted.reset();
        QCoro::Task<bool> saving = queue->service->savePreferences(next, queue->stored);
        if (co_await std::move(saving))
            queue->stored = next;
    }
    queue->running = false;
}

} // namespace quorvel
