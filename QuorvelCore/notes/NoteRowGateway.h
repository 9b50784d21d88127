#pragma once

#include "gateway/RecordingsBucket.h"
#include "meetings/MeetingMetadata.h"
#include "notes/ArtifactKind.h"
#include "notes/EntriesPageKey.h"
#include "notes/JournalEntry.h"
#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class Clock;
class PostgrestQuery;
class SupabaseService;
class UuidSource;
struct BackendResponse;

// Rows of journal_entries: insert, the reads, column updates and deletion with the note's stored files.
// Client and decoding errors pass through unchanged; only the two user-scoped reads look at the user.
class NoteRowGateway
{
public:
    // Every column but the embedding.
    static constexpr auto noteColumns =
        u"id, user_id, project_id, theme_id, title, timestamp, raw_content, all_raw_content, ai_summary, "
        u"live_summary, extracted_insights, generated_tasks, tags, mood, chat_history, conversation_messages, "
        u"audio_url, audio_duration, source_image_url, processing_status, source_type, source_url, "
        u"detected_language, translations, linked_in_post, email_draft, audio_summary_url, "
        u"audio_summary_duration, handoff_brief, metadata, created_at, updated_at";

    explicit NoteRowGateway(SupabaseService &service, UuidSource *uuids = nullptr);

    // The row as stored, read back.
    QCoro::Task<JournalEntry> insertEntry(JournalEntry entry);
    // No row fails with the backend's single-row error ("PGRST116").
    QCoro::Task<JournalEntry> fetchEntry(QUuid entryId);
    QCoro::Task<std::optional<JournalEntry>> fetchEntryIfPresent(QUuid entryId);
    // The signed-in user's notes in the order of `ids` (a repeated id twice, a missing one skipped);
    // empty without a request for no ids or nobody signed in.
    QCoro::Task<QList<JournalEntry>> fetchEntries(QList<QUuid> ids);
    // None without a request when nobody is signed in.
    QCoro::Task<std::optional<JournalEntry>> fetchLatestCompletedVoiceNote();
    QCoro::Task<QList<JournalEntry>> fetchProjectEntries(QUuid projectId, int limit);
    // Up to `limit` of the notes the user can read (shared ones included), newest first, narrowed to a
    // project and within it to a folder when given: the newest, or those after the row `after` names in
    // that order (read on by the order's key, so notes deleted or added elsewhere meanwhile move nothing),
    // whether more follow, and the key of the last one. Read in as many requests as the server's row cap
    // needs (every list read here is: a reply may be cut).
    struct EntriesPage
    {
        QList<JournalEntry> entries;
        bool more = false;
        std::optional<EntriesPageKey> next;
    };
    QCoro::Task<EntriesPage> fetchEntriesPage(std::optional<QUuid> projectId, std::optional<QUuid> themeId,
                                              std::optional<EntriesPageKey> after, int limit);
    // The newest `limit` notes the user can read, newest first.
    QCoro::Task<QList<JournalEntry>> fetchRecentEntries(int limit);
    // The newest `limit` notes owned by `userId` (list columns), newest first with undated ones last.
    QCoro::Task<QList<JournalEntry>> fetchOwnRecentEntries(QUuid userId, int limit);
    // The readable notes among `ids` (lower-case in the query), in the reply's order; no request for none.
    QCoro::Task<QList<JournalEntry>> fetchEntriesWithIds(QList<QUuid> ids);
    // The notes of `userId` among the lower-case `ids`, in the reply's order, every column but the
    // embedding; no request for none.
    QCoro::Task<QList<JournalEntry>> fetchOwnEntriesWithIdTexts(QUuid userId, QStringList ids);
    // None for no row; "processing" for a row whose status is null.
    QCoro::Task<std::optional<QString>> fetchProcessingStatus(QUuid entryId);
    // None for no row, no metadata or no meeting key; a meeting that does not decode fails.
    QCoro::Task<std::optional<MeetingMetadata>> fetchMeetingMetadata(QUuid entryId);

    // `columns`: a JSON object. A row that did not change (gone, or its policy refused) fails with
    // BackendErrorKind::noRowChanged.
    QCoro::Task<> updateEntry(QUuid entryId, Json columns);
    // Only while the row's "updated_at" is still `updatedAt` (a filter on it): a row changed meanwhile
    // changes nothing and fails like a gone one.
    QCoro::Task<> updateEntryIf(QUuid entryId, QString updatedAt, Json columns);
    // Each named column set to null, once; an empty list still sends an (empty) update.
    QCoro::Task<> clearEntryFields(QUuid entryId, QStringList columns);
    QCoro::Task<> saveArtifact(EntryArtifactWrite write, QUuid entryId);
    QCoro::Task<> saveArtifactIf(EntryArtifactWrite write, QUuid entryId, QString updatedAt);
    // Finds the note's files, deletes the row, then removes the files. A failed row delete throws and
    // leaves every file; storage failures afterwards are logged only.
    QCoro::Task<> deleteEntry(QUuid entryId);
    // The note's files in the recordings bucket; empty when signed out. Never throws.
    QCoro::Task<QStringList> collectEntryStoragePaths(QUuid entryId);
    QCoro::Task<> removeAudioSummaryFile(QString path);

    // The notes of a reply holding a list of rows, in its order. Safe on any thread.
    static QList<JournalEntry> notesOfPage(const BackendResponse &response, const Clock &clock, UuidSource &uuids);

private:
    PostgrestQuery entries() const;
    // Decoding runs on a worker thread; the notes come back to the calling thread.
    QCoro::Task<QList<JournalEntry>> notesFrom(BackendResponse response) const;
    QCoro::Task<JournalEntry> noteFrom(BackendResponse response) const;

    SupabaseService &m_service;
    UuidSource &m_uuids;
    RecordingsBucket m_bucket;
};

} // namespace quorvel
