#pragma once

#include "dictation/DictationRecord.h"

#include "support/Logger.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace quorvel {

class DictationService;
class LocalDictationHistoryStore;
class SupabaseService;

// The few latest dictations of the signed-in account (newest first, at most five) that the recent-dictations
// bubble shows: fed by finished dictations, the local history and the newest backend rows; emptied on sign-out.
// Lives on the UI thread.
// Made at the start-up step "sharedServices.create"; a sign-out after a sign-in empties it and deletes the history
// file.
class RecentDictationsStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int limit = 5;

    struct Collaborators
    {
        SupabaseService &gateway;
        DictationService &service;
        LocalDictationHistoryStore &history;
    };

    // Follows the gateway's signed-in flag from the next event-loop turn on (its current value first).
    explicit RecentDictationsStore(Collaborators collaborators, QObject *parent = nullptr);

    // Made at start-up over the shared gateway, service and history.
    static RecentDictationsStore &shared();

    const QList<DictationRecord> &recent() const { return m_recent; }
    void setRecent(QList<DictationRecord> records);
    // The history screen's delete: every record with that id leaves the list.
    void removeRecord(const QUuid &id);

    // No disk or network access.
    void add(const DictationRecord &record);
    // Seeds from the local history and, unless cloud sync is off, reads the newest rows; returns at once.
    void refresh();
    void handleAuthChange(bool signedIn);
    // A running backend read will not write the list.
    void cancelRefresh() { ++m_refreshGeneration; }

Q_SIGNALS:
    void recentChanged();

private:
    bool cloudSyncIsOff() const;
    QCoro::Task<> runRefresh(quint64 generation);

    SupabaseService &m_gateway;
    DictationService &m_service;
    LocalDictationHistoryStore &m_history;
    QList<DictationRecord> m_recent;
    quint64 m_refreshGeneration = 0;
    bool m_hasBeenAuthenticated = false;
    Logger m_log{QStringLiteral("RecentDictations")};
};

} // namespace quorvel
