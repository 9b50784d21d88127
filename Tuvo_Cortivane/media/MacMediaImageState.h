#pragma once

#include "media/MediaLibraryItem.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtQml/qqml.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace quorvel {

class MediaImageCache;
class RecordingsBucket;
class SupabaseService;

// Cancels one picture load: a request still running is aborted, a result still to come is dropped
// (neither shown nor cached).
class MediaImageLoadTicket : public QObject
{
    Q_OBJECT

public:
    bool isCancelled() const { return m_cancelled; }
    void cancel();

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

// One picture of a saved media item: resolved to an address, fetched once (https or our own storage,
// never more than 20 MiB), decoded off the UI thread and kept in one cache per account and size. A
// result for an older load or for another account is dropped.
// `loadImage` resolves through `RecordingsBucket::mediaSource` and GETs on its own network manager (20 s transfer
// time-out, `NoLessSafeRedirectPolicy`, no cookies or headers of ours, https only except the backend's own origin
// as configured, also where a redirect ends: `isAllowedAddress`); it aborts on a `Content-Length` or a buffered
// body over the limit, checks 2xx and "image/", and decodes with `decodeThumbnail` on QtConcurrent (`QImageReader`
// with auto-transform, an allocation limit and no side over the limit, scaled to `maxPixelSize`). The key of
// `imageCache()` is "account:resource:size"; its cost is bytes per line × height.
class MacMediaImageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "storage:<path>" or "remote:<address>"; empty when there is no picture.
    Q_PROPERTY(QString resource READ resourceText WRITE setResourceText NOTIFY loadKeyChanged)
    Q_PROPERTY(int maxPixelSize READ maxPixelSize WRITE setMaxPixelSize NOTIFY loadKeyChanged)
    Q_PROPERTY(int retryID READ retryID WRITE setRetryID NOTIFY loadKeyChanged)
    Q_PROPERTY(QString fetchedAt READ fetchedAt WRITE setFetchedAt NOTIFY loadKeyChanged)
    Q_PROPERTY(QString loadKey READ loadKey NOTIFY loadKeyChanged)
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    // A load of the current identity is under way (superseded loads do not count).
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    static constexpr qint64 maxBodyBytes = 20'971'520;
    static constexpr int transferTimeoutMs = 20'000;
    static constexpr int maxImageSide = 20'000;
    static constexpr int allocationLimitMiB = 256;
    static constexpr qint64 cacheCostLimit = 67'108'864;
    static constexpr int cacheCountLimit = 180;

    struct Collaborators
    {
        std::function<QCoro::Task<QUrl>(QString)> mediaSource;
        std::function<std::optional<QUuid>()> currentUserId;
        // The backend's own address as configured: pictures from its origin load over its scheme, which
        // may be plain http; every other host must be https.
        QUrl backendOrigin;
    };
    static Collaborators appCollaborators();
    // Over a gateway and its recordings bucket: storage paths resolve through the bucket.
    static Collaborators collaboratorsOver(SupabaseService &service, RecordingsBucket &bucket);
    // https, or the backend's own origin (scheme, host and port) as configured.
    static bool isAllowedAddress(const QUrl &address, const QUrl &backendOrigin);
    // Views made by QML take these instead of the app's (tests: nothing leaves the machine).
    static void replaceAppCollaborators(std::optional<Collaborators> collaborators);

    explicit MacMediaImageState(QObject *parent = nullptr);
    MacMediaImageState(Collaborators collaborators, QObject *parent = nullptr);
    ~MacMediaImageState() override;

    static QString resourceText(const std::optional<MediaImageResource> &resource);
    static std::optional<MediaImageResource> parseResourceText(const QString &text);
    static QString cacheKey(const std::optional<QUuid> &user, const MediaImageResource &resource, int maxPixelSize);
    static MediaImageCache &imageCache();
    static QNetworkRequest imageRequest(const QUrl &url);
    // The bitmap, upright, its longer side at most maxPixelSize; none for data that is no picture or
    // that would unpack past the allocation limit or the side limit.
    static std::optional<QImage> decodeThumbnail(const QByteArray &data, int maxPixelSize);
    // Throws CancellationError when the account changed meanwhile, another error for every failure.
    // Also throws CancellationError once the ticket is cancelled.
    static QCoro::Task<QImage> loadImage(Collaborators collaborators, MediaImageResource resource, int maxPixelSize,
                                         std::shared_ptr<MediaImageLoadTicket> ticket = {});

    QString resourceText() const { return resourceText(m_resource); }
    void setResourceText(const QString &text);
    void setResource(const std::optional<MediaImageResource> &resource);
    int maxPixelSize() const { return m_maxPixelSize; }
    void setMaxPixelSize(int size);
    int retryID() const { return m_retryID; }
    void setRetryID(int retryID);
    const QString &fetchedAt() const { return m_fetchedAt; }
    void setFetchedAt(const QString &fetchedAt);
    QString loadKey() const;

    const QImage &image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    bool failed() const { return m_failed; }
    bool loading() const { return m_loading; }

    // The signed-in account changed: what was shown belongs to the other one.
    Q_INVOKABLE void accountChanged();

Q_SIGNALS:
    void loadKeyChanged();
    void imageChanged();
    void failedChanged();
    void loadingChanged();
    // Once for every load that fails for a reason other than cancellation.
    void failure();

private:
    void scheduleLoad();
    void startLoadIfChanged();
    QCoro::Task<> runLoad(quint64 generation, MediaImageResource resource, int maxPixelSize,
                          std::shared_ptr<MediaImageLoadTicket> ticket);
    void setImage(const QImage &image);
    void setFailed(bool failed);
    void setLoading(bool loading);

    Collaborators m_collaborators;
    std::optional<MediaImageResource> m_resource;
    int m_maxPixelSize = 600;
    int m_retryID = 0;
    QString m_fetchedAt;
    QImage m_image;
    bool m_failed = false;
    bool m_loading = false;
    bool m_loadScheduled = false;
    std::optional<QString> m_startedKey;
    quint64 m_generation = 0;
    std::shared_ptr<MediaImageLoadTicket> m_ticket;
    std::optional<QUuid> m_lastUser;
};

} // namespace quorvel
