#include "dodormap/DodorMapService.h"

#include "boards/BoardDecoding.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/OffThread.h"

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
    *m_alive = false;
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

QCoro::Task<QByteArray> DodorMapService::callProcedureBody(QString name, Json params)
{
    SupabaseService &service = gateway();
    const PostgrestQuery call = service.client().rpc(name, std::move(params));
    const BackendResponse response = co_await call.execute();
    co_return response.body;
}

QCoro::Task<QByteArray> DodorMapService::callListProcedureBody(QString name, Json params, QStringList orderColumns)
{
    SupabaseService &service = gateway();
    PostgrestQuery call = service.client().rpc(name, std::move(params));
    // Rows past the server's cap come in further pages, in an order that is the same for every page.
    for (const QString &column : std::as_const(orderColumns))
        call.order(column, OrderOptions{.ascending = true, .nullsFirst = false});
    const BackendResponse response = co_await call.executeAllPages(orderColumns.last());
    co_return response.body;
}

QCoro::Task<Json> DodorMapService::callProcedure(QString name, Json params)
{
    co_return parseJson(co_await callProcedureBody(std::move(name), std::move(params)));
}

template<typename T>
QCoro::Task<QList<T>> DodorMapService::cachedList(std::optional<CachedList<T>> &slot, QString procedure,
                                                  QStringList orderColumns, bool force)
{
    if (!force && slot && isFresh(slot->expires)) {
        // A copy: co_return of a non-const lvalue moves it out of the cache.
        const QList<T> cached = slot->links;
        co_return cached;
    }
    const quint64 generation = m_userGeneration;
    // Taken before the first wait: the reply and its decoding end whether or not the service is still there.
    const std::shared_ptr<const bool> alive = m_alive;
    const QByteArray reply = co_await callListProcedureBody(procedure, Json::object(), std::move(orderColumns));
    // Ten thousand links take frames to parse and decode: a worker reads the reply's bytes, and the error it
    // throws reaches the caller unchanged. Named: GCC destroys a capturing lambda inside a co_await twice.
    QCoro::Task<QList<T>> decoding =
        runOffThread([reply] { return decodeJsonValue<QList<T>>(parseJson(reply)); });
    QList<T> links = co_await std::move(decoding);
    if (!*alive)
        co_return links;
    if (generation == m_userGeneration)
        slot = CachedList<T>{links, clock().now().addSecs(cacheTTL.count())};
    co_return links;
}

QCoro::Task<QList<ProjectLink>> DodorMapService::projectLinks(bool force)
{
    return cachedList(cache, QStringLiteral("fetch_project_links"), {QStringLiteral("a"), QStringLiteral("b")}, force);
}

QCoro::Task<QList<DodorEntryLink>> DodorMapService::dodorLinks(bool force)
{
    return cachedList(linksCache, QStringLiteral("fetch_dodor_links"),
                      {QStringLiteral("sourceEntryId"), QStringLiteral("targetEntryId")}, force);
}

QCoro::Task<QList<EntryCard>> DodorMapService::entryCards(QStringList ids)
{
    if (ids.isEmpty())
        co_return QList<EntryCard>{};
    // A named list, not a braced one inside the awaited call: GCC 12 refuses an array temporary in a coroutine frame.
    const QStringList order{QStringLiteral("id")};
    const QByteArray reply =
        co_await callListProcedureBody(QStringLiteral("fetch_entry_cards"), JsonWriter().set("p_ids", ids).take(), order);
    // A page of cards is parsed and decoded on a worker, as the link lists are.
    QCoro::Task<QList<EntryCard>> decoding = runOffThread(
        [reply] { return decodeJsonValue<QList<EntryCard>>(parseJson(reply), BoardDecoding::makeDecoder()); });
    co_return co_await std::move(decoding);
}

} // namespace quorvel
