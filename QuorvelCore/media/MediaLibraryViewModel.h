#pragma once

#include "media/MediaLibraryService.h"
#include "support/LastGoodLoads.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>
#include <memory>

namespace quorvel {

// The media library screen's state: pages of media notes and a preview queue (at most three fetches at
// a time). Results are applied only while their listing (generation) and account are still current. A
// failed load keeps the cards shown; given a kept-pages store, a library built anew starts from the last
// cards its account loaded for the same query. A further page is read with an overlap (`MediaPageReadOn`), so rows
// deleted or added on another device between two pages lose no card and show none twice.
class MediaLibraryViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageOrEmpty NOTIFY errorMessageChanged)
    Q_PROPERTY(int previewRevision READ previewRevision NOTIFY previewRevisionChanged)
    Q_PROPERTY(int pagingRevision READ pagingRevision NOTIFY pagingRevisionChanged)

public:
    using CurrentUserID = std::function<std::optional<QString>()>;
    using FetchPage = std::function<QCoro::Task<MediaLibraryPage>(MediaLibraryQuery, qint64)>;
    using FetchPreview = std::function<QCoro::Task<MediaPreview>(QUuid, bool)>;

    static constexpr int maxPreviewFetches = 3;
    static inline const QString loadFailedMessage =
        QStringLiteral("Couldn\u2019t load your media. Your saved items are still safe.");

    using KeptPages = LastGoodLoads<QList<MediaLibraryItem>>;

    MediaLibraryViewModel(CurrentUserID currentUserID, FetchPage fetchPage, FetchPreview fetchPreview,
                          QObject *parent = nullptr);
    // Where the cards of each good load are kept for the next library; none: nowhere.
    void keepLoadsIn(KeptPages *kept) { m_kept = kept; }
    ~MediaLibraryViewModel() override;

    const QList<MediaLibraryItem> &items() const { return m_items; }
    bool isLoading() const { return m_isLoading; }
    bool hasMore() const { return m_hasMore; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // Whether the error is of a load of the first page (a refresh), not of a later page.
    bool firstPageFailed() const { return m_errorMessage && m_failedRefresh; }
    QString errorMessageOrEmpty() const { return m_errorMessage.value_or(QString()); }
    const QSet<QUuid> &previewFailures() const { return m_previewFailures; }
    int previewRevision() const { return m_previewRevision; }
    int pagingRevision() const { return m_pagingRevision; }
    // Where the last page ended on the server: the next one is asked from a few rows before it.
    qint64 offset() const { return m_offset; }
    qint64 generation() const { return m_generation; }
    const std::optional<MediaLibraryQuery> &query() const { return m_query; }
    const std::optional<QString> &ownerID() const { return m_ownerID; }
    int runningPreviewCount() const { return int(m_previewTasks.size()); }
    int queuedPreviewCount() const { return int(m_previewQueue.size()); }

    QCoro::Task<> load(MediaLibraryQuery query);
    QCoro::Task<> loadMore();
    QCoro::Task<> retry();
    void reset();
    void requestPreview(QUuid entryId, bool refresh);

Q_SIGNALS:
    void itemsChanged();
    void isLoadingChanged();
    void hasMoreChanged();
    void errorMessageChanged();
    void previewFailuresChanged();
    void previewRevisionChanged();
    void pagingRevisionChanged();

private:
    struct PreviewTicket
    {
        bool cancelled = false;
    };

    QCoro::Task<> loadPage(bool firstPage, qint64 generation);
    static QCoro::Task<> runPreview(QPointer<MediaLibraryViewModel> self, QUuid entryId, bool refresh,
                                    qint64 generation, std::optional<QString> ownerID,
                                    std::shared_ptr<PreviewTicket> ticket, FetchPreview fetchPreview);
    qsizetype indexOf(const QUuid &entryId) const;
    void cancelPreviews();
    void pumpPreviewQueue();

    void setItems(QList<MediaLibraryItem> items);
    void setLoading(bool loading);
    void setHasMore(bool hasMore);
    void setErrorMessage(std::optional<QString> message);
    void setPreviewFailures(QSet<QUuid> failures);

    CurrentUserID m_currentUserID;
    FetchPage m_fetchPage;
    FetchPreview m_fetchPreview;

    QList<MediaLibraryItem> m_items;
    bool m_isLoading = false;
    bool m_hasMore = true;
    std::optional<QString> m_errorMessage;
    QSet<QUuid> m_previewFailures;
    int m_previewRevision = 0;
    int m_pagingRevision = 0;

    std::optional<MediaLibraryQuery> m_query;
    std::optional<QString> m_ownerID;
    qint64 m_offset = 0;
    qint64 m_generation = 0;
    QList<QPair<QUuid, bool>> m_previewQueue;
    QHash<QUuid, std::shared_ptr<PreviewTicket>> m_previewTasks;
    QSet<QUuid> m_attemptedPreviews;
    bool m_failedRefresh = false;
    KeptPages *m_kept = nullptr;
};

} // namespace quorvel
