#pragma once

#include "media/MediaLibraryItem.h"
#include "media/MediaPreview.h"
#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class FilterState;
class SupabaseService;

// What one media library listing asks the "media_library_page" procedure for.
struct MediaLibraryQuery
{
    QList<QUuid> projectIDs;
    QList<QUuid> themeIDs;
    QList<QUuid> hiddenProjectIDs;
    QStringList tags;
    QString search;
    std::optional<QString> start;
    std::optional<QString> end;

    // From the shared filter: sorted id and tag lists, trimmed search, dates as internet date-time.
    static MediaLibraryQuery fromFilter(const FilterState &filter);
    // Writes the procedure's "p_…" parameters into `writer` (ids as upper-case text).
    void write(JsonWriter &writer) const;

    friend bool operator==(const MediaLibraryQuery &, const MediaLibraryQuery &) = default;
};

struct MediaLibraryPage
{
    static constexpr qint64 pageSize = 60;

    QList<MediaLibraryItem> entries;
    bool hasMore = false;

    static MediaLibraryPage fromJson(const Json &json, const Clock &clock = Clock::system(),
                                     UuidSource &uuids = UuidSource::system());
};

// The two backend calls of the media library.
class MediaLibraryService
{
public:
    explicit MediaLibraryService(SupabaseService &service);

    // The "media_library_page" parameters: the query's keys, then "p_limit" 60 and "p_offset".
    static Json pageParams(const MediaLibraryQuery &query, qint64 offset);

    QCoro::Task<MediaLibraryPage> fetchPage(MediaLibraryQuery query, qint64 offset);
    // A fresh preview from the "media-preview" function.
    QCoro::Task<MediaPreview> fetchPreview(QUuid entryId, bool refresh);

private:
    SupabaseService &m_service;
};

} // namespace quorvel
