#include "dodormap/DodorMapService.h"

#include "boards/BoardDecoding.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"

#include <stdexcept>

namespace quorvel {

DodorMapService::DodorMapService(SupabaseService &gateway)
    : m_gateway(&gateway)
{
    // The caches are not keyed by user: another account (or none) must not be shown the last one's links.
    m_userChange = QObject::connect(&gateway, &SupabaseService::currentUserIdChanged, [this](std::optional<QUuid>) {
        ++m_userGeneration;
        invalidate();
    });
}

DodorMapService::~DodorMapService()
{
    QObject::disconnect(m_userChange);
}

void DodorMapService::invalidate()
{
    cache.reset();
    linksCache.reset();
}

SupabaseService &DodorMapService::gateway() const
{
    if (!m_gateway)
        throw std::logic_error("this dodor map service has no backend gateway");
    return *m_gateway;
}

const Clock &DodorMapService::clock() const
{
    return m_gateway ? m_gateway->clock() : Clock::system();
}

bool DodorMapService::isFresh(const QDateTime &expires) const
{
    return clock().now() < expires;
}

QCoro::Task<Json> DodorMapService::callProcedure(QString name, Json params)
{
    SupabaseService &service = gateway();
    const PostgrestQuery call = service.client().rpc(name, std::move(params));
    const BackendResponse response = co_await call.execute();
    co_return parseJson(response.body);
}

template<typename T>
QCoro::Task<QList<T>> DodorMapService::cachedList(std::optional<CachedList<T>> &slot, QString procedure, bool force)
{
    if (!force && slot && isFresh(slot->expires)) {
        // A copy: co_return of a non-const lvalue moves it out of the cache.
        const QList<T> cached = slot->links;
        co_return cached;
    }
    const quint64 generation = m_userGeneration;
    const Json reply = co_await callProcedure(procedure, Json::object());
    QList<T> links = decodeJsonValue<QList<T>>(reply);
    if (generation == m_userGeneration)
        slot = CachedList<T>{links, clock().now().addSecs(cacheTTL.count())};
    co_return links;
}

QCoro::Task<QList<ProjectLink>> DodorMapService::projectLinks(bool force)
{
    return cachedList(cache, QStringLiteral("fetch_project_links"), force);
}

QCoro::Task<QList<DodorEntryLink>> DodorMapService::dodorLinks(bool force)
{
    return cachedList(linksCache, QStringLiteral("fetch_dodor_links"), force);
}

QCoro::Task<QList<EntryCard>> DodorMapService::entryCards(QStringList ids)
{
    if (ids.isEmpty())
        co_return QList<EntryCard>{};
    const Json reply =
        co_await callProcedure(QStringLiteral("fetch_entry_cards"), JsonWriter().set("p_ids", ids).take());
    co_return decodeJsonValue<QList<EntryCard>>(reply, BoardDecoding::makeDecoder());
}

} // namespace quorvel
