#pragma once

#include "boards/EntryCard.h"
#include "dodormap/DodorEntryLink.h"
#include "dodormap/DodorMapInputs.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class SupabaseService;

// What the dodor map needs beside the boards: the similarity of projects and the links between notes,
// each kept 60 s on the gateway's clock, and note cards fetched on demand. UI thread only (the link lists are
// parsed and decoded on a worker). Failures reach
// the caller unchanged and leave the caches as they were; the caches are emptied when the signed-in user
// changes. A service built without a gateway keeps caches only; its backend calls throw.
class DodorMapService
{
public:
    template<typename T>
    struct CachedList
    {
        QList<T> links;
        QDateTime expires;
    };

    static constexpr std::chrono::seconds cacheTTL{60};

    DodorMapService() = default;
    explicit DodorMapService(SupabaseService &gateway);
    ~DodorMapService();
    DodorMapService(const DodorMapService &) = delete;
    DodorMapService &operator=(const DodorMapService &) = delete;

    // Over SupabaseService::shared(); defined in SharedServices.cpp.
    static DodorMapService &shared();

    // A fresh cached list comes back without a request; `force` always asks the backend.
    QCoro::Task<QList<ProjectLink>> projectLinks(bool force = false);
    QCoro::Task<QList<DodorEntryLink>> dodorLinks(bool force = false);
    // All ids in one call, in the given order; none sends nothing. Not cached.
    QCoro::Task<QList<EntryCard>> entryCards(QStringList ids);

    void invalidate();

    std::optional<CachedList<ProjectLink>> cache;
    std::optional<CachedList<DodorEntryLink>> linksCache;

private:
    SupabaseService &gateway() const;
    const Clock &clock() const;
    bool isFresh(const QDateTime &expires) const;
    QCoro::Task<QByteArray> callProcedureBody(QString name, Json params);
    // A procedure answering rows, read whole page by page in the order of `orderColumns` (the last one
    // breaking ties).
    QCoro::Task<QByteArray> callListProcedureBody(QString name, Json params, QStringList orderColumns);
    QCoro::Task<Json> callProcedure(QString name, Json params);
    template<typename T>
    QCoro::Task<QList<T>> cachedList(std::optional<CachedList<T>> &slot, QString procedure, QStringList orderColumns,
                                     bool force);

    QPointer<SupabaseService> m_gateway;
    QMetaObject::Connection m_userChange;
    // Bumped when the signed-in user changes: a load that started before then does not fill the caches.
    quint64 m_userGeneration = 0;
    // Cleared when the service goes: a list decoded on a worker afterwards fills no cache.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvel
