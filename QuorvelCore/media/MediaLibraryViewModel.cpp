/*
 * Holds the loaded media cards and drives their paging and preview fetches. load starts a listing
 * and loadMore extends it, both through loadPage; requestPreview queues an entry, and
 * pumpPreviewQueue starts runs up to a limit. Since the object, the signed-in user or the query
 * may change during a wait, work in flight carries the generation and owner it began with and
 * compares them before applying a result. load and reset raise the generation and cancel previews
 * together, and the preview bookkeeping relies on that pairing.
 */
#include "media/MediaLibraryViewModel.h"

#include "media/MediaPageReadOn.h"

#include "gateway/LoadFailure.h"
#include "support/CancellationError.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Keeps the order of the list, so equal lists give equal text and an empty list gives an empty
// line in the scope.
QString idsText(const QList<QUuid> &ids)
{
    QStringList texts;
    for (const QUuid &id : ids)
        texts.append(id.toString(QUuid::WithoutBraces));
    return texts.join(u',');
}

// One kept set of cards per query: every filter of it, each field on its own line.
QString keptScope(const MediaLibraryQuery &query)
{
    return QStringList{u"media"_s, idsText(query.projectIDs), idsText(query.themeIDs), idsText(query.hiddenProjectIDs),
                       query.tags.join(u','), query.search, query.start.value_or(QString()),
                       query.end.value_or(QString())}
        .join(u'\n');
}

} // namespace

MediaLibraryViewModel::MediaLibraryViewModel(CurrentUserID currentUserID, FetchPage fetchPage,
                                             FetchPreview fetchPreview, QObject *parent)
    : QObject(parent)
    , m_currentUserID(std::move(currentUserID))
    , m_fetchPage(std::move(fetchPage))
    , m_fetchPreview(std::move(fetchPreview))
{
}

MediaLibraryViewModel::~MediaLibraryViewModel()
{
    // Runs in flight share ownership of their tickets, so they can still read the mark after this
    // object is gone.
    for (const std::shared_ptr<PreviewTicket> &ticket : std::as_const(m_previewTasks))
        ticket->cancelled = true;
}

void MediaLibraryViewModel::setItems(QList<MediaLibraryItem> items)
{
    // The signal follows each assignment, even of an equal value, so listeners must tolerate
    // repeats.
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

void MediaLibraryViewModel::setLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void MediaLibraryViewModel::setHasMore(bool hasMore)
{
    m_hasMore = hasMore;
    Q_EMIT hasMoreChanged();
}

void MediaLibraryViewModel::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void MediaLibraryViewModel::setPreviewFailures(QSet<QUuid> failures)
{
    m_previewFailures = std::move(failures);
    Q_EMIT previewFailuresChanged();
}

QCoro::Task<> MediaLibraryViewModel::load(MediaLibraryQuery query)
{
    // Raising the generation first makes pages and previews still in flight stale before the new
    // state is set up.
    ++m_generation;
    cancelPreviews();
    const std::optional<QString> owner = m_currentUserID();
    // Reloading the same query for the same user leaves the current cards visible until the new
    // page arrives. Otherwise the list starts with the cards kept for that user and query, or
    // empty.
    if (!m_query || *m_query != query || m_ownerID != owner) {
        std::optional<QList<MediaLibraryItem>> kept;
        if (m_kept && owner)
            kept = m_kept->find(QUuid::fromString(*owner), keptScope(query));
        setItems(kept.value_or(QList<MediaLibraryItem>()));
    }
    m_query = std::move(query);
    m_ownerID = owner;
    m_offset = 0;
    setHasMore(true);
    co_await loadPage(true, m_generation);
}

QCoro::Task<> MediaLibraryViewModel::loadMore()
{
    // A further page waits its turn, whereas load has no such check: it supersedes whatever is
    // running.
    if (m_isLoading || !m_hasMore)
        co_return;
    co_await loadPage(false, m_generation);
}

QCoro::Task<> MediaLibraryViewModel::retry()
{
    // A failed first page restarts the listing. A failed later page is asked for again at the same
    // offset, because m_offset moves only after a success.
    if (m_failedRefresh && m_query) {
        const MediaLibraryQuery query = *m_query;
        co_await load(query);
    } else {
        co_await loadMore();
    }
}

void MediaLibraryViewModel::reset()
{
    // Without this step a page still in flight could refill the list after the reset.
    ++m_generation;
    cancelPreviews();
    setItems({});
    m_offset = 0;
    setHasMore(true);
    setLoading(false);
    setErrorMessage(std::nullopt);
    m_query.reset();
    m_ownerID.reset();
}

void MediaLibraryViewModel::cancelPreviews()
{
    // The mark does not stop a fetch; it makes the run ignore its result.
    for (const std::shared_ptr<PreviewTicket> &ticket : std::as_const(m_previewTasks))
        ticket->cancelled = true;
    m_previewTasks.clear();
    m_previewQueue.clear();
    m_attemptedPreviews.clear();
    setPreviewFailures({});
}

QCoro::Task<> MediaLibraryViewModel::loadPage(bool firstPage, qint64 generation)
{
    // The object may be destroyed during the wait below, so members may be touched afterwards only
    // once this pointer has been checked.
    QPointer<MediaLibraryViewModel> self(this);
    const std::optional<QString> owner = m_ownerID;
    if (!m_query || !owner || m_currentUserID() != owner) {
        reset();
        co_return;
    }
    setLoading(true);
    setErrorMessage(std::nullopt);
    const MediaLibraryQuery query = *m_query;
    const qint64 offset = m_offset;
    // Only a later page passes on the ids of the cards already held; a first page replaces them
    // all.
    QList<QUuid> held;
    if (!firstPage) {
        held.reserve(m_items.size());
        for (const MediaLibraryItem &item : std::as_const(m_items))
            held.append(item.id());
    }
    std::optional<MediaPageReadOn::Result> page;
    try {
        page = co_await MediaPageReadOn::read(m_fetchPage, query, std::move(held), firstPage ? 0 : offset,
                                              [self, generation] { return self && self->m_generation == generation; });
    } catch (const CancellationError &) {
        // A cancelled load shows nothing.
    } catch (...) {
        // A failure of a superseded load must not put its message over the newer one.
        if (!self || m_generation != generation)
            co_return;
        if (m_currentUserID() != owner) {
            reset();
            co_return;
        }
        m_failedRefresh = firstPage;
        Logger(u"MediaLibrary"_s).warning(u"", u"page at "_s + QString::number(offset) + u" failed: "_s
                                                 + loadFailureDetail(std::current_exception()));
        setErrorMessage(loadFailedMessage);
    }
    if (!self)
        co_return;
    if (page) {
        // Returns with the loading flag untouched, since after a generation change the flag
        // belongs to the newer load or was cleared by reset.
        if (m_generation != generation || page->stopped)
            co_return;
        if (m_currentUserID() != owner) {
            reset();
            co_return;
        }
        QList<MediaLibraryItem> kept = std::move(page->entries);
        // Ids are compared without regard to letter case, so the same user written in upper and
        // lower case does not make an own note look shared.
        for (MediaLibraryItem &item : kept)
            item.entry.isSharedWithMe = item.entry.userId.compare(*owner, Qt::CaseInsensitive) != 0;
        setItems(firstPage ? kept : m_items + kept);
        if (m_kept)
            m_kept->keep(QUuid::fromString(*owner), keptScope(query), m_items);
        // The next offset comes from the page result, not from the number of cards shown.
        m_offset = page->next;
        setHasMore(page->hasMore);
        ++m_pagingRevision;
        Q_EMIT pagingRevisionChanged();
    }
    // A failed or cancelled load reaches this point too, so the flag is cleared, and after a first
    // page the preview revision rises even without new cards.
    if (m_generation == generation) {
        setLoading(false);
        if (firstPage) {
            ++m_previewRevision;
            Q_EMIT previewRevisionChanged();
        }
    }
}

qsizetype MediaLibraryViewModel::indexOf(const QUuid &entryId) const
{
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        if (m_items.at(index).id() == entryId)
            return index;
    }
    return -1;
}

// Accepts an entry that is listed and has a link. A request for one already running or queued is
// dropped, even with refresh set; refresh only lifts the limit of one attempt, which otherwise
// lasts until cancelPreviews clears the record.
void MediaLibraryViewModel::requestPreview(QUuid entryId, bool refresh)
{
    const qsizetype index = indexOf(entryId);
    if (index < 0 || !m_items.at(index).linkURL())
        return;
    if (m_previewTasks.contains(entryId))
        return;
    for (const auto &queued : std::as_const(m_previewQueue)) {
        if (queued.first == entryId)
            return;
    }
    if (!refresh && m_attemptedPreviews.contains(entryId))
        return;
    m_attemptedPreviews.insert(entryId);
    if (m_previewFailures.contains(entryId)) {
        QSet<QUuid> failures = m_previewFailures;
        failures.remove(entryId);
        setPreviewFailures(std::move(failures));
    }
    m_previewQueue.append({entryId, refresh});
    pumpPreviewQueue();
}

void MediaLibraryViewModel::pumpPreviewQueue()
{
    while (m_previewTasks.size() < maxPreviewFetches && !m_previewQueue.isEmpty()) {
        const auto [entryId, refresh] = m_previewQueue.takeFirst();
        auto ticket = std::make_shared<PreviewTicket>();
        // The ticket is entered before the run starts, because a fetch that finishes without
        // suspending removes it again at once; entered later, it would keep its place in the
        // limit.
        m_previewTasks.insert(entryId, ticket);
        fireAndForget(runPreview(QPointer<MediaLibraryViewModel>(this), entryId, refresh, m_generation, m_ownerID,
                                 ticket, m_fetchPreview),
                      QStringLiteral("MediaLibraryViewModel"));
    }
}

// Owns copies of its arguments and reaches the view model only through self, so it can outlive it.
QCoro::Task<> MediaLibraryViewModel::runPreview(QPointer<MediaLibraryViewModel> self, QUuid entryId, bool refresh,
                                                qint64 generation, std::optional<QString> ownerID,
                                                std::shared_ptr<PreviewTicket> ticket, FetchPreview fetchPreview)
{
    if (!self)
        co_return;
    std::optional<MediaPreview> preview;
    try {
        // An exception leaves the preview empty, which marks the entry as failed below if the run
        // is still current.
        preview = co_await fetchPreview(entryId, refresh);
    } catch (...) {
    }
    if (!self)
        co_return;
    const bool current = !ticket->cancelled && self->m_generation == generation && self->m_currentUserID() == ownerID;
    if (preview) {
        if (!current)
            co_return;
        // The position is looked up after the wait, as the list may have changed meanwhile; an
        // entry no longer listed is passed over.
        const qsizetype index = self->indexOf(entryId);
        if (index >= 0) {
            QList<MediaLibraryItem> items = self->m_items;
            items[index].preview = *preview;
            self->setItems(std::move(items));
        }
        // An "unavailable" preview is stored on its item and also marked as a failure.
        if (preview->status == QStringLiteral("unavailable")) {
            QSet<QUuid> failures = self->m_previewFailures;
            failures.insert(entryId);
            self->setPreviewFailures(std::move(failures));
        }
        self->m_previewTasks.remove(entryId);
        self->pumpPreviewQueue();
        co_return;
    }
    if (current) {
        QSet<QUuid> failures = self->m_previewFailures;
        failures.insert(entryId);
        self->setPreviewFailures(std::move(failures));
    }
    // The same generation means the table has not been cleared since this run began, so the ticket
    // removed is its own and not that of a newer run for the same entry.
    if (self->m_generation == generation) {
        self->m_previewTasks.remove(entryId);
        self->pumpPreviewQueue();
    }
}

} // namespace quorvel
