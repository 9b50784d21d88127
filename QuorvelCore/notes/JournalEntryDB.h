#pragma once

#include "notes/ConversationMessage.h"
#include "notes/JournalTaskDTO.h"
#include "notes/NoteAttachments.h"
#include "people/SharedUserInfo.h"
#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>
#include <string_view>

namespace quorvel {

class Clock;
class UuidSource;
struct JournalEntry;

// A note as a row of the backend table journal_entries (snake_case keys). Dates stay the backend's
// text; eight values are read out of the row's "metadata" object, which is never written back.
struct JournalEntryDB
{
    QUuid id;
    QString user_id;
    std::optional<QUuid> project_id;
    std::optional<QUuid> theme_id;
    std::optional<QString> title;
    QString timestamp;
    QString raw_content;
    QStringList all_raw_content;
    std::optional<QString> ai_summary;
    std::optional<QString> live_summary;
    QStringList extracted_insights;
    QList<JournalTaskDTO> generated_tasks;
    QStringList tags;
    std::optional<QString> mood;
    std::optional<QList<float>> embedding;
    QList<ChatMessageDTO> chat_history;
    QList<ConversationMessageDTO> conversation_messages;
    std::optional<QString> audio_url;
    std::optional<double> audio_duration;
    std::optional<QString> source_image_url;
    std::optional<QString> processing_status;
    std::optional<QString> source_type;
    std::optional<QString> source_url;
    std::optional<QString> detected_language;
    std::optional<QMap<QString, QString>> translations;
    std::optional<QString> linked_in_post;
    std::optional<QString> email_draft;
    std::optional<QString> audio_summary_url;
    std::optional<double> audio_summary_duration;
    std::optional<QString> handoff_brief;
    std::optional<EntryProcessingError> last_error;
    std::optional<LinkExtraction> link_extraction;
    std::optional<QString> capture_note;
    QList<EntryImageAttachment> image_attachments;
    QList<EntryLinkAttachment> link_attachments;
    QList<EntryDocumentAttachment> document_attachments;
    std::optional<QString> shared_url;
    std::optional<QString> metadata_source;
    QString created_at;
    QString updated_at;

    // The slice of the row's "metadata" object the row keeps.
    struct EntryMetadataSlice
    {
        std::optional<EntryProcessingError> last_error;
        std::optional<LinkExtraction> link_extraction;
        std::optional<QString> capture_note;
        std::optional<QList<EntryImageAttachment>> image_attachments;
        std::optional<QList<EntryLinkAttachment>> link_attachments;
        std::optional<QList<EntryDocumentAttachment>> document_attachments;
        std::optional<QString> shared_url;
        std::optional<QString> source;

        static EntryMetadataSlice fromJson(const Json &json, const JsonOptions &options = {});
    };

    // The row for inserting a note: dates as internet date-time in UTC, ids in upper case.
    static JournalEntryDB initFromEntry(const JournalEntry &entry);

    // The insert form: never "metadata" nor "handoff_brief"; "translations" only when not empty.
    Json toJson(const JsonOptions &options = {}) const;
    static JournalEntryDB fromJson(const Json &json, const JsonOptions &options = {});
    static JournalEntryDB read(const Json &json, const Clock &clock, UuidSource &uuids, const JsonOptions &options = {});

    // The tolerant embedding: a list of numbers, or text such as "[0.1, 0.2]".
    static std::optional<QList<float>> readEmbedding(const Json *value);
    static QList<float> readEmbeddingText(std::string_view text);

    // Element `index` of "generated_tasks"; one the task reader rejects is logged and gives nothing, so
    // one bad model-written task never empties a page of notes.
    static std::optional<JournalTaskDTO> readGeneratedTask(const Json &element, qsizetype index, const Clock &clock,
                                                           UuidSource &uuids);
    // The "metadata" slice, or nothing when the value is not an object or the slice does not read.
    static std::optional<EntryMetadataSlice> readMetadataSlice(const Json *value, const JsonOptions &options);
    // Fills the eight metadata-derived fields from the slice (their defaults without one).
    void takeMetadata(const std::optional<EntryMetadataSlice> &slice);

    friend bool operator==(const JournalEntryDB &, const JournalEntryDB &) = default;
};

} // namespace quorvel
