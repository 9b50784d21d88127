/*
 * Loads one picture for a view: it resolves a reference to an address, downloads it within limits,
 * decodes a thumbnail on a worker thread and caches it per user and size. The setters only change
 * parts of the load key and queue a check, which starts a load if the key differs from the last
 * one started. Each start raises the generation and cancels the previous ticket, and a load may
 * touch the object only while its generation is current. Cancellation ends quietly, while other
 * errors set the failed state. The user is compared before the cache is filled and again before
 * the picture is shown.
 */
#include "MacMediaImageState.h"

#include "MediaImageCache.h"

#include "gateway/RecordingsBucket.h"
#include "gateway/SupabaseService.h"
#include "support/CancellationError.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtGui/QImageReader>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace quorvel {

namespace {

// The reason stays in the log of the caller's choosing; the view shows only "Preview unavailable".
class MediaImageError : public QuorvelError
{
public:
    MediaImageError()
        : QuorvelError(QStringLiteral("The picture could not be loaded."))
    {
    }
};

// While this holds a value, appCollaborators() returns it instead of the app's own.
std::optional<MacMediaImageState::Collaborators> &replacedMediaImageCollaborators()
{
    static std::optional<MacMediaImageState::Collaborators> replaced;
    return replaced;
}

// Our own manager: its cookie jar never holds the backend's cookies, and it sends no headers of ours.
QNetworkAccessManager &imageNetwork()
{
    // Created on first use and never deleted, so its destructor cannot run after the application
    // object is gone.
    static QNetworkAccessManager *const network = new QNetworkAccessManager;
    return *network;
}

// These prefixes let parseResourceText() tell the two kinds apart again, and they are part of the
// cache and load keys.
const QString storagePrefix = QStringLiteral("storage:");
const QString remotePrefix = QStringLiteral("remote:");

// A null ticket means that the load cannot be cancelled.
void throwIfCancelled(const std::shared_ptr<MediaImageLoadTicket> &ticket)
{
    if (ticket && ticket->isCancelled())
        throw CancellationError();
}

// Parameters are taken by value because the coroutine still needs them after it has suspended. It
// throws CancellationError for a cancelled ticket and MediaImageError for each refusal of its own.
QCoro::Task<QByteArray> download(QUrl url, QUrl backendOrigin, std::shared_ptr<MediaImageLoadTicket> ticket)
{
    if (!MacMediaImageState::isAllowedAddress(url, backendOrigin))
        throw MediaImageError();
    // The deleter runs on each way out, throws included. It defers the deletion because the
    // coroutine may be resumed from within one of the reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(imageNetwork().get(MacMediaImageState::imageRequest(url)),
                                                                    [](QNetworkReply *r) { r->deleteLater(); });
    QNetworkReply *const raw = reply.get();
    // Shared ownership, since the handlers live as long as the reply, which can outlast this
    // coroutine's frame.
    auto tooLarge = std::make_shared<bool>(false);
    // Stops a body that is too large as soon as it says so or passes the limit, not after reading it all.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, tooLarge] {
        // A server may leave the length out; then only the count in readyRead limits the body.
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > MacMediaImageState::maxBodyBytes) {
            *tooLarge = true;
            raw->abort();
        }
    });
    // readyRead rather than downloadProgress: Qt throttles the latter, so a stalled body would never report.
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, tooLarge] {
        // Nothing is read before the reply has finished, so the bytes available are all those
        // received so far.
        if (raw->bytesAvailable() > MacMediaImageState::maxBodyBytes) {
            *tooLarge = true;
            raw->abort();
        }
    });
    if (ticket)
        QObject::connect(ticket.get(), &MediaImageLoadTicket::cancelled, raw, &QNetworkReply::abort);
    co_await raw;
    // Comes before the error check: an aborted reply also carries an error, and a cancelled load
    // would otherwise be reported as failed.
    throwIfCancelled(ticket);
    if (*tooLarge || raw->error() != QNetworkReply::NoError)
        throw MediaImageError();
    // Where a redirect ended counts, not only where the request went.
    if (!MacMediaImageState::isAllowedAddress(raw->url(), backendOrigin))
        throw MediaImageError();
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299)
        throw MediaImageError();
    // Only the start is compared, so parameters after the type do no harm: "Image/PNG; q=1" passes
    // and "text/html" does not.
    const QString mime = raw->header(QNetworkRequest::ContentTypeHeader).toString().trimmed().toLower();
    if (!mime.startsWith(u"image/"))
        throw MediaImageError();
    QByteArray body = raw->readAll();
    if (body.size() > MacMediaImageState::maxBodyBytes)
        throw MediaImageError();
    co_return body;
}

} // namespace

void MediaImageLoadTicket::cancel()
{
    if (m_cancelled)
        return;
    // Set before the signal, so that whoever it wakes already sees the ticket as cancelled. Later
    // calls return above, and the signal is sent once at most.
    m_cancelled = true;
    Q_EMIT cancelled();
}

void MacMediaImageState::replaceAppCollaborators(std::optional<Collaborators> collaborators)
{
    replacedMediaImageCollaborators() = std::move(collaborators);
}

MacMediaImageState::Collaborators MacMediaImageState::appCollaborators()
{
    if (replacedMediaImageCollaborators())
        return *replacedMediaImageCollaborators();
    // Never deleted, because the collaborators built over it keep a reference to it.
    static RecordingsBucket *const bucket = new RecordingsBucket(SupabaseService::shared(), UuidSource::system());
    return collaboratorsOver(SupabaseService::shared(), *bucket);
}

// The returned functions hold references, so service and bucket must outlive every copy of the
// result.
MacMediaImageState::Collaborators MacMediaImageState::collaboratorsOver(SupabaseService &service, RecordingsBucket &bucket)
{
    return {[&bucket](QString reference) { return bucket.mediaSource(std::move(reference)); },
            [&service] { return service.currentUserId(); }, service.config().projectURL};
}

bool MacMediaImageState::isAllowedAddress(const QUrl &address, const QUrl &backendOrigin)
{
    const QString scheme = address.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http" || backendOrigin.scheme().toLower() != u"http" || address.host().isEmpty())
        return false;
    return address.host().compare(backendOrigin.host(), Qt::CaseInsensitive) == 0
           && address.port(80) == backendOrigin.port(80);
}

MacMediaImageState::MacMediaImageState(QObject *parent)
    : MacMediaImageState(appCollaborators(), parent)
{
    // With replaced collaborators the shared service is not touched here.
    if (replacedMediaImageCollaborators())
        return;
    connect(&SupabaseService::shared(), &SupabaseService::currentUserChanged, this, [this] {
        // The signal alone is not proof of another user, so the ids are compared before the
        // picture is dropped.
        if (m_collaborators.currentUserId() != m_lastUser)
            accountChanged();
    });
}

MacMediaImageState::MacMediaImageState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
    m_lastUser = m_collaborators.currentUserId ? m_collaborators.currentUserId() : std::nullopt;
    scheduleLoad();
}

MacMediaImageState::~MacMediaImageState()
{
    // Ends a running download. The load itself notices through its QPointer that this object is
    // gone.
    if (m_ticket)
        m_ticket->cancel();
}

QString MacMediaImageState::resourceText(const std::optional<MediaImageResource> &resource)
{
    if (!resource)
        return {};
    if (resource->kind == MediaImageResource::Kind::storage)
        return storagePrefix + resource->path;
    return remotePrefix + resource->url.toString(QUrl::FullyEncoded);
}

std::optional<MediaImageResource> MacMediaImageState::parseResourceText(const QString &text)
{
    if (text.startsWith(storagePrefix))
        return MediaImageResource::storage(text.mid(storagePrefix.size()));
    // Strict mode makes malformed text an invalid URL instead of a corrected one.
    if (text.startsWith(remotePrefix))
        return MediaImageResource::remote(QUrl(text.mid(remotePrefix.size()), QUrl::StrictMode));
    return std::nullopt;
}

// The user is part of the key so that one account never gets a picture cached for another; without
// a user the word "preview" stands in. The size is there because each entry is already scaled.
QString MacMediaImageState::cacheKey(const std::optional<QUuid> &user, const MediaImageResource &resource, int maxPixelSize)
{
    const QString account = user ? upperText(*user) : QStringLiteral("preview");
    return account + u':' + resourceText(resource) + u':' + QString::number(maxPixelSize);
}

MediaImageCache &MacMediaImageState::imageCache()
{
    static MediaImageCache cache(cacheCostLimit, cacheCountLimit);
    return cache;
}

QNetworkRequest MacMediaImageState::imageRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    // Redirects may go from http to https but not back. With the three Manual settings below,
    // cookies are neither sent nor stored and cached credentials are not reused.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    return request;
}

// Runs on a worker thread, so it must keep to its arguments and locals. The result is empty for
// anything that cannot be decoded or is too large.
std::optional<QImage> MacMediaImageState::decodeThumbnail(const QByteArray &data, int maxPixelSize)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture. The size below is the one before turning, but
    // as the limit is the same for both sides, it still holds after a quarter turn.
    reader.setAutoTransform(true);
    // The header's own size decides how much memory the decode takes: a small file may claim gigabytes.
    reader.setAllocationLimit(allocationLimitMiB);
    // Read without decoding the pixels; a format that cannot tell its size up front is refused.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > maxImageSide || size.height() > maxImageSide)
        return std::nullopt;
    // Only shrinks, and a limit of 0 means full size. With a limit of 100, 400x200 becomes 100x50,
    // while 1000x4 would become 100x0, which expandedTo() raises to 100x1.
    if (maxPixelSize > 0 && std::max(size.width(), size.height()) > maxPixelSize)
        reader.setScaledSize(size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

QCoro::Task<QImage> MacMediaImageState::loadImage(Collaborators collaborators, MediaImageResource resource, int maxPixelSize,
                                                  std::shared_ptr<MediaImageLoadTicket> ticket)
{
    // Remembered from before the first wait, to be compared with the user at the end.
    const std::optional<QUuid> user = collaborators.currentUserId();
    const QString key = cacheKey(user, resource, maxPixelSize);
    if (std::optional<QImage> cached = imageCache().object(key))
        co_return *cached;

    const QString reference = resource.kind == MediaImageResource::Kind::storage
                                  ? resource.path
                                  : resource.url.toString(QUrl::FullyEncoded);
    QCoro::Task<QUrl> resolving = collaborators.mediaSource(reference);
    const QUrl address = co_await std::move(resolving);
    throwIfCancelled(ticket);
    QCoro::Task<QByteArray> fetching = download(address, collaborators.backendOrigin, ticket);
    const QByteArray body = co_await std::move(fetching);

    // Decoding on the thread pool keeps the calling thread's event loop free.
    QFuture<std::optional<QImage>> decoding = QtConcurrent::run(&MacMediaImageState::decodeThumbnail, body, maxPixelSize);
    const std::optional<QImage> decoded = co_await decoding;
    throwIfCancelled(ticket);
    // The picture was resolved for the earlier user, so it is neither cached nor returned; as a
    // cancellation it does not show up as a failure.
    if (collaborators.currentUserId() != user)
        throw CancellationError();
    if (!decoded)
        throw MediaImageError();
    // The cost is the decoded size in bytes: 400x100 at 4 bytes per pixel costs 160000. The cast
    // makes the product 64 bits wide.
    imageCache().insert(key, *decoded, qint64(decoded->bytesPerLine()) * decoded->height());
    co_return *decoded;
}

void MacMediaImageState::setResourceText(const QString &text)
{
    setResource(parseResourceText(text));
}

void MacMediaImageState::setResource(const std::optional<MediaImageResource> &resource)
{
    if (m_resource == resource)
        return;
    m_resource = resource;
    Q_EMIT loadKeyChanged();
    scheduleLoad();
}

void MacMediaImageState::setMaxPixelSize(int size)
{
    if (m_maxPixelSize == size)
        return;
    m_maxPixelSize = size;
    Q_EMIT loadKeyChanged();
    scheduleLoad();
}

void MacMediaImageState::setRetryID(int retryID)
{
    if (m_retryID == retryID)
        return;
    m_retryID = retryID;
    Q_EMIT loadKeyChanged();
    scheduleLoad();
}

void MacMediaImageState::setFetchedAt(const QString &fetchedAt)
{
    if (m_fetchedAt == fetchedAt)
        return;
    m_fetchedAt = fetchedAt;
    Q_EMIT loadKeyChanged();
    scheduleLoad();
}

QString MacMediaImageState::loadKey() const
{
    const QString resource = m_resource ? resourceText(m_resource) : QStringLiteral("none");
    // Retry ID and fetch time can start a load for an unchanged picture. They are not in
    // cacheKey(), so a picture that is already cached is then served from the cache.
    return resource + u':' + QString::number(m_maxPixelSize) + u':' + QString::number(m_retryID) + u':' + m_fetchedAt;
}

void MacMediaImageState::accountChanged()
{
    m_lastUser = m_collaborators.currentUserId ? m_collaborators.currentUserId() : std::nullopt;
    // Starts no load and cancels none; a load still running compares the user itself before it
    // shows anything.
    setImage({});
    setFailed(false);
}

// The properties of one view arrive one by one; they start a single load once the event loop runs.
void MacMediaImageState::scheduleLoad()
{
    if (m_loadScheduled)
        return;
    m_loadScheduled = true;
    // Qt drops the queued call if this object is destroyed first.
    QMetaObject::invokeMethod(this, &MacMediaImageState::startLoadIfChanged, Qt::QueuedConnection);
}

void MacMediaImageState::startLoadIfChanged()
{
    // Cleared first, so that a setter called in response to the signals below can queue another
    // check.
    m_loadScheduled = false;
    const QString key = loadKey();
    // Values that changed and changed back before the event loop ran start nothing.
    if (m_startedKey == key)
        return;
    m_startedKey = key;
    // Raised before the cancel, so an old load that resumes during it already finds itself
    // outdated.
    const quint64 generation = ++m_generation;
    if (m_ticket)
        m_ticket->cancel();
    m_ticket.reset();
    setImage({});
    setFailed(false);
    // The outdated load no longer resets this flag, so it is done here.
    setLoading(false);
    if (!m_resource || !m_collaborators.mediaSource)
        return;
    setLoading(true);
    m_ticket = std::make_shared<MediaImageLoadTicket>();
    fireAndForget(runLoad(generation, *m_resource, m_maxPixelSize, m_ticket), QStringLiteral("media image"));
}

QCoro::Task<> MacMediaImageState::runLoad(quint64 generation, MediaImageResource resource, int maxPixelSize,
                                          std::shared_ptr<MediaImageLoadTicket> ticket)
{
    // The object can be destroyed while the load waits. After the await, only locals and a checked
    // self may be used, which is also why the collaborators are copied.
    QPointer<MacMediaImageState> self(this);
    const Collaborators collaborators = m_collaborators;
    const std::optional<QUuid> user = collaborators.currentUserId();
    QImage image;
    try {
        QCoro::Task<QImage> loading = loadImage(collaborators, std::move(resource), maxPixelSize, std::move(ticket));
        image = co_await std::move(loading);
    } catch (const CancellationError &) {
        if (self && self->m_generation == generation)
            self->setLoading(false);
        co_return;
    } catch (...) {
        // A newer load owns the state by now, so an outdated failure stays silent.
        if (!self || self->m_generation != generation)
            co_return;
        self->setLoading(false);
        self->setFailed(true);
        Q_EMIT self->failure();
        co_return;
    }
    if (!self || self->m_generation != generation)
        co_return;
    self->setLoading(false);
    // Also covers a change of user since the check in loadImage(), and a picture from the cache,
    // which does not reach that check.
    if (collaborators.currentUserId() != user)
        co_return;
    self->setImage(image);
}

void MacMediaImageState::setImage(const QImage &image)
{
    // Two null pictures are no change; any other pair is announced without comparing pixels.
    if (m_image.isNull() && image.isNull())
        return;
    m_image = image;
    Q_EMIT imageChanged();
}

void MacMediaImageState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void MacMediaImageState::setFailed(bool failed)
{
    if (m_failed == failed)
        return;
    m_failed = failed;
    Q_EMIT failedChanged();
}

} // namespace quorvel
