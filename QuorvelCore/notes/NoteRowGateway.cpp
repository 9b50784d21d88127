/*
 * Reads and writes rows of the journal_entries table through the Supabase client, as coroutines.
 * Each request starts from a query made by entries(), and answers that hold notes go through
 * noteFrom or notesFrom, which decode them off the calling thread. Column changes to an existing
 * row end in updateEntry, or in updateEntryIf when the row must not have changed since it was
 * read. The clock and the UUID source are lent by reference to the decoding work, so both must
 * outlive any unfinished call.
 */
#include "notes/NoteRowGateway.h"

#include "gateway/CreateConflict.h"

#include "gateway/StorageFolderWalk.h"
#include "gateway/SupabaseService.h"
#include "notes/JournalEntryDB.h"
#include "notes/JournalEntryPageReader.h"
#include "notes/NoteStatusRecords.h"
#include "support/JsonDecodingError.h"
#include "support/OffThread.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include "backend/BackendJson.h"
#include "backend/PostgrestQuery.h"

#include <QtCore/QHash>

#include <exception>

using namespace Qt::StringLiterals;

namespace quorvel {

// A null `uuids` selects the system source. The bucket is built from m_uuids, not from the
// parameter, so m_uuids must be declared before m_bucket: members are initialised in the order of
// their declaration.
NoteRowGateway::NoteRowGateway(SupabaseService &service, UuidSource *uuids)
    : m_service(service)
    , m_uuids(uuids ? *uuids : UuidSource::system())
    , m_bucket(service, m_uuids)
{
}

// Gives a new query for each request, so filters set for one do not reach the next.
PostgrestQuery NoteRowGateway::entries() const
{
    return m_service.client().from(u"journal_entries"_s);
}

namespace {

JournalEntry noteOfRow(const Json &row, const Clock &clock, UuidSource &uuids)
{
    return JournalEntry::initFromRow(JournalEntryDB::read(row, clock, uuids), clock, uuids);
}

} // namespace

QList<JournalEntry> NoteRowGateway::notesOfPage(const BackendResponse &response, const Clock &clock, UuidSource &uuids)
{
    QList<JournalEntry> notes;
    const bool read = JournalEntryPageReader::read(response.body, clock, uuids, [&](JournalEntryDB row) {
        notes.append(JournalEntry::initFromRow(row, clock, uuids));
    });
    if (read)
        return notes;
    // Bodies the page reader leaves alone go through the general parser, with its errors.
    const Json rows = response.json();
    // Looping over a JSON object would walk its values as if they were rows, so anything but an
    // array is refused first.
    if (!rows.is_array())
        throw JsonDecodingError::typeMismatch(u"array"_s);
    for (const Json &row : rows)
        notes.append(noteOfRow(row, clock, uuids));
    return notes;
}

// Not a coroutine itself: it returns the task of the off-thread work. The response is moved into
// the closure because the parameter is gone once this function returns, and the local references
// let the closure do without `this`.
QCoro::Task<QList<JournalEntry>> NoteRowGateway::notesFrom(BackendResponse response) const
{
    const Clock &clock = m_service.clock();
    UuidSource &uuids = m_uuids;
    return runOffThread(
        [response = std::move(response), &clock, &uuids] { return notesOfPage(response, clock, uuids); });
}

// Expects the body to be one row object, as queries ending in single() return; notesFrom takes the
// array form.
QCoro::Task<JournalEntry> NoteRowGateway::noteFrom(BackendResponse response) const
{
    const Clock &clock = m_service.clock();
    UuidSource &uuids = m_uuids;
    return runOffThread(
        [response = std::move(response), &clock, &uuids] { return noteOfRow(response.json(), clock, uuids); });
}

// Makes a repeated create harmless for the caller: if the row is already there and has the same
// owner, the stored note is returned as though this call had inserted it.
QCoro::Task<JournalEntry> NoteRowGateway::insertEntry(JournalEntry entry)
{
    const Json row = JournalEntryDB::initFromEntry(entry).toJson();
    std::exception_ptr failure;
    try {
        PostgrestQuery query = entries();
        query.insert(row).select().single();
        BackendResponse response = co_await query.execute();
        QCoro::Task<JournalEntry> decoding = noteFrom(std::move(response));
        co_return co_await std::move(decoding);
    } catch (...) {
        // co_await is not allowed inside a catch handler, so the exception is kept and the lookup
        // happens after the block.
        failure = std::current_exception();
    }
    // Any failure other than a create conflict goes to the caller unchanged.
    if (!isCreateConflict(failure))
        std::rethrow_exception(failure);
    // The id is this note's own: a row with it, of the same owner, is this very create, carried out before.
    std::optional<JournalEntry> stored;
    try {
        stored = co_await fetchEntryIfPresent(entry.id);
    } catch (...) {
        // Unreadable: the conflict stands.
    }
    // Owner ids are compared without letter case because the same UUID can be written in either.
    // With no row found, or another owner, the caller gets the first error and not one from the
    // lookup.
    if (!stored || stored->userId.compare(entry.userId, Qt::CaseInsensitive) != 0)
        std::rethrow_exception(failure);
    // This is the row as stored, which can differ from the entry passed in.
    co_return *stored;
}

QCoro::Task<JournalEntry> NoteRowGateway::fetchEntry(QUuid entryId)
{
    PostgrestQuery query = entries();
    // single() asks for one bare object, and PostgREST answers with an error when no row matches.
    // Use fetchEntryIfPresent where a missing note is a normal result.
    query.select().eq(u"id"_s, lowerText(entryId)).single();
    BackendResponse response = co_await query.execute();
    QCoro::Task<JournalEntry> decoding = noteFrom(std::move(response));
    co_return co_await std::move(decoding);
}

QCoro::Task<std::optional<JournalEntry>> NoteRowGateway::fetchEntryIfPresent(QUuid entryId)
{
    PostgrestQuery query = entries();
    // limit(1) keeps the answer an array, so a missing row is an empty list instead of an error.
    query.select().eq(u"id"_s, upperText(entryId)).limit(1);
    BackendResponse response = co_await query.execute();
    QCoro::Task<QList<JournalEntry>> decoding = notesFrom(std::move(response));
    const QList<JournalEntry> notes = co_await std::move(decoding);
    if (notes.isEmpty())
        co_return std::nullopt;
    co_return notes.first();
}

// Returns notes in the order of `ids`. Ids without a row are skipped and repeated ids give
// repeated notes: asked for B, A, B with A missing, the result is B, B.
QCoro::Task<QList<JournalEntry>> NoteRowGateway::fetchEntries(QList<QUuid> ids)
{
    if (ids.isEmpty())
        co_return {};
    // Without a signed-in user the result is empty, which the caller cannot tell from finding no
    // notes.
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return {};
    QList<FilterValue> idTexts;
    for (const QUuid &id : ids)
        idTexts.append(upperText(id));
    PostgrestQuery query = entries();
    query.select().eq(u"user_id"_s, upperText(*userId)).in(u"id"_s, idTexts);
    BackendResponse response = co_await query.executeAllPages();
    QCoro::Task<QList<JournalEntry>> decoding = notesFrom(std::move(response));
    const QList<JournalEntry> notes = co_await std::move(decoding);
    // Rows arrive in the server's order, so they are indexed by id and then picked in the
    // requested order.
    QHash<QUuid, JournalEntry> byId;
    for (const JournalEntry &note : notes)
        byId.insert(note.id, note);
    QList<JournalEntry> ordered;
    for (const QUuid &id : ids) {
        const auto found = byId.constFind(id);
        if (found != byId.constEnd())
            ordered.append(*found);
    }
    co_return ordered;
}

QCoro::Task<std::optional<JournalEntry>> NoteRowGateway::fetchLatestCompletedVoiceNote()
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return std::nullopt;
    PostgrestQuery query = entries();
    query.select(QString::fromUtf16(noteColumns))
        .eq(u"user_id"_s, upperText(*userId))
        .eq(u"source_type"_s, u"voice"_s)
        .eq(u"processing_status"_s, u"completed"_s)
        .order(u"created_at"_s, OrderOptions{.ascending = false})
        .limit(1);
    BackendResponse response = co_await query.execute();
    QCoro::Task<QList<JournalEntry>> decoding = notesFrom(std::move(response));
    const QList<JournalEntry> notes = co_await std::move(decoding);
    if (notes.isEmpty())
        co_return std::nullopt;
    co_return notes.first();
}

QCoro::Task<QList<JournalEntry>> NoteRowGateway::fetchProjectEntries(QUuid projectId, int limit)
{
    PostgrestQuery query = entries();
    query.select(QString::fromUtf16(noteColumns))
        .eq(u"project_id"_s, lowerText(projectId))
        .order(u"timestamp"_s, OrderOptions{.ascending = false});
    // Only the rows of the range are used; fetchEntriesPage is the call that also reports whether
    // more follow.
    PostgrestQuery::RowRange range = co_await query.executeRange(0, limit);
    QCoro::Task<QList<JournalEntry>> decoding = notesFrom(std::move(range.rows));
    co_return co_await std::move(decoding);
}

// Pages by key instead of by row count: each page starts behind the last row of the one before, so
// notes added at the top meanwhile do not shift rows from one page to the next. The project and
// theme filters are optional, and when both are given a note must match both.
QCoro::Task<NoteRowGateway::EntriesPage> NoteRowGateway::fetchEntriesPage(std::optional<QUuid> projectId,
                                                                          std::optional<QUuid> themeId,
                                                                          std::optional<EntriesPageKey> after, int limit)
{
    PostgrestQuery query = entries();
    query.select();
    if (projectId)
        query.eq(u"project_id"_s, upperText(*projectId));
    if (themeId)
        query.eq(u"theme_id"_s, upperText(*themeId));
    if (after) {
        // After the key in "timestamp desc, id asc" (undated notes first, as a descending order puts nulls).
        const QString sameTime = after->timestamp ? postgrest::condition(u"timestamp"_s, u"eq"_s, *after->timestamp)
                                                  : u"timestamp.is.null"_s;
        const QString later = postgrest::condition(u"id"_s, u"gt"_s, after->id);
        const QString earlier = after->timestamp ? postgrest::condition(u"timestamp"_s, u"lt"_s, *after->timestamp)
                                                 : u"timestamp.not.is.null"_s;
        // The comma at the top level means "or". For a key of 09:00 and id b this selects rows
        // before 09:00, or at exactly 09:00 with an id above b. For an undated key it selects
        // every dated row, or undated rows with an id above the key's.
        query.orFilter(earlier + u",and("_s + sameTime + u',' + later + u')');
    }
    query.order(u"timestamp"_s, OrderOptions{.ascending = false});
    PostgrestQuery::RowRange range = co_await query.executeRange(0, limit);
    EntriesPage page;
    page.more = range.more;
    if (!range.lastRow.isEmpty()) {
        // The key comes from the raw row, not from a decoded note: the timestamp goes back as the
        // text the server sent, while a QDateTime holds only milliseconds and could miss rows with
        // the same time.
        const Json last = parseBackendJson(range.lastRow);
        const auto id = last.find("id");
        const auto timestamp = last.find("timestamp");
        // Without a text id no key is set. A missing or null timestamp is valid and gives an
        // undated key.
        if (id != last.end() && id->is_string())
            page.next = EntriesPageKey{timestamp != last.end() && timestamp->is_string()
                                           ? std::optional<QString>(QString::fromStdString(timestamp->get<std::string>()))
                                           : std::nullopt,
                                       QString::fromStdString(id->get<std::string>())};
    }
    QCoro::Task<QList<JournalEntry>> decoding = notesFrom(std::move(range.rows));
    page.entries = co_await std::move(decoding);
    co_return page;
}

QCoro::Task<QList<JournalEntry>> NoteRowGateway::fetchRecentEntries(int limit)
{
    PostgrestQuery query = entries();
    query.select().order(u"timestamp"_s, OrderOptions{.ascending = false});
    PostgrestQuery::RowRange range = co_await query.executeRange(0, limit);
    QCoro::Task<QList<JournalEntry>> decoding = notesFrom(std::move(range.rows));
    co_return co_await std::move(decoding);
}

QCoro::Task<QList<JournalEntry>> NoteRowGateway::fetchOwnRecentEntries(QUuid userId, int limit)
{
    PostgrestQuery query = entries();
    // With nulls last, undated notes do not take places within the limit ahead of dated ones.
    query.select(QString::fromUtf16(noteColumns))
        .eq(u"user_id"_s, lowerText(userId))
        .order(u"timestamp"_s, OrderOptions{.ascending = false, .nullsFirst = false});
    PostgrestQuery::RowRange range = co_await query.executeRange(0, limit);
    QCoro::Task<QList<JournalEntry>> decoding = notesFrom(std::move(range.rows));
    co_return co_await std::move(decoding);
}

// Unlike fetchEntries, this neither filters by user nor restores the order of `ids`, so callers
// must match the notes by their id.
QCoro::Task<QList<JournalEntry>> NoteRowGateway::fetchEntriesWithIds(QList<QUuid> ids)
{
    if (ids.isEmpty())
        co_return {};
    QList<FilterValue> idTexts;
    for (const QUuid &id : ids)
        idTexts.append(lowerText(id));
    // Reading all pages matters because the number of ids has no upper bound here.
    PostgrestQuery query = entries();
    query.select().in(u"id"_s, idTexts);
    BackendResponse response = co_await query.executeAllPages();
    QCoro::Task<QList<JournalEntry>> decoding = notesFrom(std::move(response));
    co_return co_await std::move(decoding);
}

QCoro::Task<QList<JournalEntry>> NoteRowGateway::fetchOwnEntriesWithIdTexts(QUuid userId, QStringList ids)
{
    if (ids.isEmpty())
        co_return {};
    QList<FilterValue> idTexts;
    // Ids go into the filter as given, with no change of letter case. as_const keeps the loop from
    // detaching the list.
    for (const QString &id : std::as_const(ids))
        idTexts.append(id);
    PostgrestQuery query = entries();
    query.select(QString::fromUtf16(noteColumns)).eq(u"user_id"_s, lowerText(userId)).in(u"id"_s, idTexts);
    BackendResponse response = co_await query.executeAllPages();
    QCoro::Task<QList<JournalEntry>> decoding = notesFrom(std::move(response));
    co_return co_await std::move(decoding);
}

QCoro::Task<std::optional<QString>> NoteRowGateway::fetchProcessingStatus(QUuid entryId)
{
    PostgrestQuery query = entries();
    query.select(u"processing_status"_s).eq(u"id"_s, lowerText(entryId)).limit(1);
    const BackendResponse response = co_await query.execute();
    const QList<StatusRow> rows = decodeJsonValue<QList<StatusRow>>(response.json());
    if (rows.isEmpty())
        co_return std::nullopt;
    // Two kinds of absence are kept apart: no row gives nullopt, while a row with no status counts
    // as still processing.
    co_return rows.first().processing_status.value_or(u"processing"_s);
}

QCoro::Task<std::optional<MeetingMetadata>> NoteRowGateway::fetchMeetingMetadata(QUuid entryId)
{
    PostgrestQuery query = entries();
    query.select(u"metadata"_s).eq(u"id"_s, upperText(entryId)).limit(1);
    const BackendResponse response = co_await query.execute();
    const QList<EntryMetadataRow> rows = decodeJsonValue<QList<EntryMetadataRow>>(response.json());
    // A missing note and a note without metadata look the same to the caller.
    if (rows.isEmpty() || !rows.first().metadata)
        co_return std::nullopt;
    co_return rows.first().metadata->meeting;
}

QCoro::Task<> NoteRowGateway::updateEntry(QUuid entryId, Json columns)
{
    PostgrestQuery query = entries();
    // Only the id comes back: enough to know the row changed, without the note's text and embedding.
    query.update(std::move(columns)).eq(u"id"_s, lowerText(entryId)).select(u"id"_s);
    co_await query.executeChangingRows();
}

// The extra condition makes this a compare-and-set. If a note was read with one `updated_at` and
// another device has saved it since, the old value matches no row and the newer edit is not
// overwritten.
QCoro::Task<> NoteRowGateway::updateEntryIf(QUuid entryId, QString updatedAt, Json columns)
{
    PostgrestQuery query = entries();
    query.update(std::move(columns)).eq(u"id"_s, lowerText(entryId)).eq(u"updated_at"_s, updatedAt).select(u"id"_s);
    co_await query.executeChangingRows();
}

QCoro::Task<> NoteRowGateway::clearEntryFields(QUuid entryId, QStringList columns)
{
    Json update = Json::object();
    // An explicit JSON null empties the column; a column left out of the update would keep its
    // value.
    for (const QString &column : columns)
        update[column.toStdString()] = nullptr;
    co_await updateEntry(entryId, std::move(update));
}

QCoro::Task<> NoteRowGateway::saveArtifact(EntryArtifactWrite write, QUuid entryId)
{
    Json update = columnUpdate(write, m_service.clock());
    co_await updateEntry(entryId, std::move(update));
}

// Writes the same columns as saveArtifact, but only while the row still carries the given
// `updated_at`.
QCoro::Task<> NoteRowGateway::saveArtifactIf(EntryArtifactWrite write, QUuid entryId, QString updatedAt)
{
    Json update = columnUpdate(write, m_service.clock());
    co_await updateEntryIf(entryId, std::move(updatedAt), std::move(update));
}

QCoro::Task<QStringList> NoteRowGateway::collectEntryStoragePaths(QUuid entryId)
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    if (!userId)
        co_return {};
    // The walk lives in this coroutine's frame, so the task is awaited here; handing it out
    // unawaited would let it outlive the walk.
    StorageFolderWalk walk(m_service.client());
    QCoro::Task<QStringList> collecting = walk.collectEntryStoragePaths(*userId, entryId);
    co_return co_await std::move(collecting);
}

QCoro::Task<> NoteRowGateway::deleteEntry(QUuid entryId)
{
    // The files are found while the note still exists and removed only once its row is gone.
    const QStringList paths = co_await collectEntryStoragePaths(entryId);
    PostgrestQuery query = entries();
    query.remove().eq(u"id"_s, lowerText(entryId));
    // If the delete throws, the files are left alone and the note stays whole. With no signed-in
    // user `paths` is empty, and only the row is deleted.
    co_await query.execute();
    StorageFolderWalk walk(m_service.client());
    QCoro::Task<> removal = walk.removeStorageObjects(paths, QString::fromUtf16(RecordingsBucket::bucketName));
    co_await std::move(removal);
}

QCoro::Task<> NoteRowGateway::removeAudioSummaryFile(QString path)
{
    co_await m_bucket.removeStorageFile(std::move(path));
}

} // namespace quorvel
