/*
 * Keeps a short list of recent dictations in step with the signed-in account. The signed-in flag
 * drives it: signing in runs a refresh, which merges the local history at once and then, in a
 * coroutine, the backend rows. Each list change goes through setRecent, which also emits the
 * signal. A generation counter shared by refresh, cancelRefresh and runRefresh decides whether a
 * late reply may still write.
 */
#include "dictation/RecentDictationsStore.h"

#include "dictation/DictationMerging.h"
#include "dictation/DictationService.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "gateway/SupabaseService.h"

#include "support/CancellationError.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"

#include <QtCore/QTimer>

namespace quorvel {

RecentDictationsStore::RecentDictationsStore(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_gateway(collaborators.gateway)
    , m_service(collaborators.service)
    , m_history(collaborators.history)
{
    // Queued, so the flag is read when the slot runs and not when the signal was emitted.
    connect(&m_gateway, &SupabaseService::isAuthenticatedChanged, this,
            [this] { handleAuthChange(m_gateway.isAuthenticated()); }, Qt::QueuedConnection);
    QTimer::singleShot(0, this, [this] { handleAuthChange(m_gateway.isAuthenticated()); });
}

void RecentDictationsStore::setRecent(QList<DictationRecord> records)
{
    m_recent = std::move(records);
    Q_EMIT recentChanged();
}

void RecentDictationsStore::removeRecord(const QUuid &id)
{
    QList<DictationRecord> kept = m_recent;
    kept.removeIf([&id](const DictationRecord &record) { return record.id == id; });
    setRecent(std::move(kept));
}

void RecentDictationsStore::add(const DictationRecord &record)
{
    setRecent(RecentDictations::merge(m_recent, {record}, limit));
}

bool RecentDictationsStore::cloudSyncIsOff() const
{
    // With no profile loaded, sync counts as on and the backend is read.
    const std::optional<UserProfile> &profile = m_gateway.userProfile();
    return profile && profile->dictationCloudSync == false;
}

void RecentDictationsStore::refresh()
{
    if (!m_gateway.currentUserId())
        return;
    setRecent(RecentDictations::merge(m_recent, m_history.load().mid(0, limit), limit));
    if (cloudSyncIsOff())
        return;
    // Raising the counter outdates earlier reads: if read 1 is still waiting when a second refresh
    // makes the counter 2, read 1 drops its rows.
    fireAndForget(runRefresh(++m_refreshGeneration), QStringLiteral("RecentDictations.refresh"));
}

QCoro::Task<> RecentDictationsStore::runRefresh(quint64 generation)
{
    QPointer<RecentDictationsStore> self(this);
    QList<DictationRecord> rows;
    try {
        rows = co_await m_service.fetchRecent(limit);
    } catch (const CancellationError &) {
        co_return;
    } catch (const std::exception &) {
        if (self && self->m_refreshGeneration == generation)
            self->m_log.warning(u"", QStringLiteral("refresh failed: ") + describeError(std::current_exception()));
        co_return;
    }
    // A newer refresh or a sign-out came in while the rows were on their way.
    if (!self || self->m_refreshGeneration != generation)
        co_return;
    // Merges into the list as it is now, so a dictation added during the wait is taken into
    // account.
    self->setRecent(RecentDictations::merge(self->m_recent, rows, limit));
}

void RecentDictationsStore::handleAuthChange(bool signedIn)
{
    if (signedIn) {
        m_hasBeenAuthenticated = true;
        refresh();
        return;
    }
    // Only a sign-out that follows a sign-in deletes the history; starting up signed out empties
    // just the list and leaves the file.
    if (m_hasBeenAuthenticated) {
        m_hasBeenAuthenticated = false;
        // Must come with the clearing, or a read still under way could put the old account's rows
        // back.
        cancelRefresh();
        setRecent({});
        m_history.clearAll();
        return;
    }
    setRecent({});
}

} // namespace quorvel
