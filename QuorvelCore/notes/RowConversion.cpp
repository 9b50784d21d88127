// Conversions between a journal_entries row and the note record, with the tasks and messages inside.

#include "notes/ChatMessage.h"
#include "notes/ConversationMessage.h"
#include "notes/JournalEntry.h"
#include "notes/JournalEntryDB.h"
#include "notes/JournalTask.h"
#include "notes/JournalTaskDTO.h"
#include "support/DateCoding.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

// Note, task and message dates all go out through here, which keeps a row in a single date format.
QString writeDate(const QDateTime &date)
{
    return DateCoding::formatInternetDateTime(date);
}

// Missing text and unreadable text both end as nothing. A task with a malformed project id is
// therefore kept, only without its project.
std::optional<QUuid> uuidFrom(const std::optional<QString> &text)
{
    return text ? parseUuidText(*text) : std::nullopt;
}

// Works out the source from the row's other fields, for a source_type that is missing or unknown.
// The order decides: signs of sharing are checked before audio, so a row tagged "url" that also
// has an audio_url is a share, and text is what remains when nothing else fits.
EntrySourceType derivedSourceType(const JournalEntryDB &row)
{
    // One of the three signs is enough, and source_url counts by being present, while audio_url
    // further down must also be non-empty.
    if (row.tags.contains(QStringLiteral("shared")) || row.tags.contains(QStringLiteral("url")) || row.source_url)
        return EntrySourceType::share;
    // These marks are looked for anywhere in the note's own text, so a shared note is still
    // recognised when it has neither the tags nor a source_url.
    if (row.raw_content.contains(u"🔗 **Link:**") || row.raw_content.contains(u"*Shared from"))
        return EntrySourceType::share;
    if (row.audio_url && !row.audio_url->isEmpty())
        return EntrySourceType::voice;
    return EntrySourceType::text;
}

// A turn with an unreadable id or an unknown role is dropped whole, so the note may end up with
// fewer turns than its row holds.
std::optional<ConversationMessage> turnFromDTO(const ConversationMessageDTO &dto, const Clock &clock)
{
    const std::optional<QUuid> id = parseUuidText(dto.id);
    const std::optional<MessageRole> role = parseMessageRole(dto.role);
    if (!id || !role)
        return std::nullopt;
    ConversationMessage turn;
    turn.id = *id;
    turn.role = *role;
    turn.content = dto.content;
    turn.transcriptionRaw = dto.transcription_raw;
    turn.timestamp = JournalEntry::parseRowDate(dto.timestamp, clock);
    for (const QString &taskId : dto.extracted_tasks) {
        // A bad task id costs only that id; the turn and its other task ids stay.
        if (const std::optional<QUuid> parsed = parseUuidText(taskId))
            turn.extractedTasks.append(*parsed);
    }
    return turn;
}

// The counterpart of turnFromDTO. Ids are written with upperText, as they are for tasks and chat
// messages, so one id has the same spelling wherever the row mentions it.
ConversationMessageDTO turnToDTO(const ConversationMessage &turn)
{
    ConversationMessageDTO dto;
    dto.id = upperText(turn.id);
    dto.role = toString(turn.role);
    dto.content = turn.content;
    dto.transcription_raw = turn.transcriptionRaw;
    dto.timestamp = writeDate(turn.timestamp);
    for (const QUuid &taskId : turn.extractedTasks)
        dto.extracted_tasks.append(upperText(taskId));
    return dto;
}

} // namespace

QDateTime JournalEntry::parseRowDate(QStringView text, const Clock &clock)
{
    return DateCoding::readRowDate(text, clock);
}

// Gives nothing when the task's own id can't be read, and the note is then built without that
// task. The owning note's id is passed in by the caller, which uses the id of the row the task was
// found in.
std::optional<JournalTask> JournalTask::initFromDTO(const JournalTaskDTO &dto, const QUuid &entryId,
                                                    const Clock &clock)
{
    const std::optional<QUuid> id = parseUuidText(dto.id);
    if (!id)
        return std::nullopt;
    JournalTask task;
    task.id = *id;
    task.entryId = entryId;
    task.projectId = uuidFrom(dto.project_id);
    task.title = dto.title;
    task.description = dto.description;
    task.order = dto.order;
    task.isCompleted = dto.is_completed;
    task.addedToTodoList = dto.added_to_todo_list;
    task.wasAutoAdded = dto.was_auto_added;
    // The completion date is read apart from is_completed and neither is derived from the other,
    // so a task may be completed without a date.
    if (dto.completed_at)
        task.completedAt = JournalEntry::parseRowDate(*dto.completed_at, clock);
    // An unknown priority becomes medium and its word isn't kept, so toDTO writes medium back into
    // the row.
    task.priority = parseTaskPriority(dto.priority).value_or(TaskPriority::medium);
    task.scheduledDate = JournalEntry::parseRowDate(dto.scheduled_date, clock);
    return task;
}

// entryId isn't written, because the task lies inside its note's row and initFromDTO gets the id
// from there.
JournalTaskDTO JournalTask::toDTO() const
{
    JournalTaskDTO dto;
    dto.id = upperText(id);
    if (projectId)
        dto.project_id = upperText(*projectId);
    dto.title = title;
    dto.description = description;
    dto.priority = toString(priority);
    dto.order = order;
    dto.is_completed = isCompleted;
    dto.added_to_todo_list = addedToTodoList;
    if (completedAt)
        dto.completed_at = writeDate(*completedAt);
    dto.scheduled_date = writeDate(scheduledDate);
    dto.was_auto_added = wasAutoAdded;
    return dto;
}

// Unlike a task or a conversation turn, a chat message is kept even when its id is missing or
// unreadable.
ChatMessage ChatMessage::initFromDTO(const ChatMessageDTO &dto, const JournalEntryDB &row, const Clock &clock,
                                     UuidSource &uuids)
{
    ChatMessage message;
    const std::optional<QUuid> id = uuidFrom(dto.id);
    // The replacement id exists only in the note just built. Until the note is written back,
    // reading the row again asks uuids for another one, so don't rely on such an id across two
    // reads.
    message.id = id ? *id : uuids.next();
    message.role = dto.role;
    message.content = dto.content;
    // A message without a time of its own takes the note's, so it sorts with the note and not at
    // the moment of reading.
    message.timestamp = JournalEntry::parseRowDate(dto.timestamp ? *dto.timestamp : row.timestamp, clock);
    return message;
}

ChatMessageDTO ChatMessage::toDTO() const
{
    // The values are matched by position, so their order has to follow the fields of
    // ChatMessageDTO; content and timestamp are both text, and swapping them could go unnoticed.
    return ChatMessageDTO{upperText(id), role, content, writeDate(timestamp)};
}

// Turns a row into a note without ever refusing it as a whole: unreadable tasks and turns are left
// out, and an unknown mood, status or source falls back to a value chosen below. The clock goes to
// each date that is parsed, and uuids serves only chat messages that lack a usable id.
JournalEntry JournalEntry::initFromRow(const JournalEntryDB &row, const Clock &clock, UuidSource &uuids)
{
    JournalEntry e;
    e.id = row.id;
    e.userId = row.user_id;
    e.projectId = row.project_id;
    e.themeId = row.theme_id;
    e.title = row.title;
    e.timestamp = parseRowDate(row.timestamp, clock);
    e.rawContent = row.raw_content;
    // A row without the list gets a list of one, its raw_content, so a note read from a row has at
    // least one element here, even if that text is empty.
    e.allRawContent = row.all_raw_content.isEmpty() ? QStringList{row.raw_content} : row.all_raw_content;
    e.aiSummary = row.ai_summary;
    e.liveSummary = row.live_summary;
    e.extractedContext = row.extracted_insights;
    // The row's count is an upper bound, since tasks with unreadable ids are skipped below.
    e.generatedTasks.reserve(row.generated_tasks.size());
    for (const JournalTaskDTO &dto : row.generated_tasks) {
        if (std::optional<JournalTask> task = JournalTask::initFromDTO(dto, row.id, clock))
            e.generatedTasks.append(std::move(*task));
    }
    e.tags = row.tags;
    // A missing mood and an unknown word give the same result, no mood, and writing the note back
    // then leaves the row's mood unset.
    e.mood = row.mood ? parseMood(*row.mood) : std::nullopt;
    e.embedding = row.embedding;
    e.chatHistory.reserve(row.chat_history.size());
    for (const ChatMessageDTO &dto : row.chat_history)
        e.chatHistory.append(ChatMessage::initFromDTO(dto, row, clock, uuids));
    for (const ConversationMessageDTO &dto : row.conversation_messages) {
        if (std::optional<ConversationMessage> turn = turnFromDTO(dto, clock))
            e.conversationMessages.append(std::move(*turn));
    }
    e.audioURL = row.audio_url;
    e.audioDuration = row.audio_duration;
    e.sourceImageURL = row.source_image_url;
    // A missing status and an unknown word both count as completed, so such a note is neither in
    // progress nor failed. The word itself is lost: the row is written back with "completed".
    e.processingStatus = row.processing_status ? parseProcessingStatus(*row.processing_status)
                                                       .value_or(ProcessingStatus::completed)
                                               : ProcessingStatus::completed;
    e.lastError = row.last_error;
    e.linkExtraction = row.link_extraction;
    e.captureNote = row.capture_note;
    e.imageAttachments = row.image_attachments;
    e.linkAttachments = row.link_attachments;
    e.documentAttachments = row.document_attachments;
    // shared_url is kept apart from source_url and plays no part in derivedSourceType.
    e.metadataSharedURL = row.shared_url;
    e.metadataSource = row.metadata_source;
    // A source_type that can be parsed wins over the other fields: a row marked as voice stays
    // voice even with the tag "shared". The derived value is used only when there is no usable
    // word.
    std::optional<EntrySourceType> source = row.source_type ? parseEntrySourceType(*row.source_type) : std::nullopt;
    e.sourceType = source ? *source : derivedSourceType(row);
    e.sourceURL = row.source_url;
    e.detectedLanguage = row.detected_language;
    // Missing translations become an empty map, so code working on the note needs no check for
    // absence; the row then gets an empty map when written.
    e.translations = row.translations.value_or(QMap<QString, QString>());
    e.linkedInPost = row.linked_in_post;
    e.emailDraft = row.email_draft;
    e.audioSummaryURL = row.audio_summary_url;
    e.audioSummaryDuration = row.audio_summary_duration;
    e.handoffBrief = row.handoff_brief;
    e.createdAt = parseRowDate(row.created_at, clock);
    e.updatedAt = parseRowDate(row.updated_at, clock);
    return e;
}

// The counterpart of initFromRow. A field added to both records needs a line in each of the two
// functions, or its value is lost when a note is read and written back. Defaults chosen while
// reading are written out as plain values, so a row that came without a status or source type
// leaves here with both.
JournalEntryDB JournalEntryDB::initFromEntry(const JournalEntry &e)
{
    JournalEntryDB row;
    row.id = e.id;
    row.user_id = e.userId;
    row.project_id = e.projectId;
    row.theme_id = e.themeId;
    row.title = e.title;
    row.timestamp = writeDate(e.timestamp);
    row.raw_content = e.rawContent;
    row.all_raw_content = e.allRawContent;
    row.ai_summary = e.aiSummary;
    row.live_summary = e.liveSummary;
    row.extracted_insights = e.extractedContext;
    for (const JournalTask &task : e.generatedTasks)
        row.generated_tasks.append(task.toDTO());
    row.tags = e.tags;
    // With no mood the row's field stays as the new row has it, so absence isn't turned into a
    // word.
    if (e.mood)
        row.mood = toString(*e.mood);
    row.embedding = e.embedding;
    for (const ChatMessage &message : e.chatHistory)
        row.chat_history.append(message.toDTO());
    for (const ConversationMessage &turn : e.conversationMessages)
        row.conversation_messages.append(turnToDTO(turn));
    row.audio_url = e.audioURL;
    row.audio_duration = e.audioDuration;
    row.source_image_url = e.sourceImageURL;
    row.processing_status = toString(e.processingStatus);
    row.source_type = toString(e.sourceType);
    row.source_url = e.sourceURL;
    row.detected_language = e.detectedLanguage;
    row.translations = e.translations;
    row.linked_in_post = e.linkedInPost;
    row.email_draft = e.emailDraft;
    row.audio_summary_url = e.audioSummaryURL;
    row.audio_summary_duration = e.audioSummaryDuration;
    row.handoff_brief = e.handoffBrief;
    row.last_error = e.lastError;
    row.link_extraction = e.linkExtraction;
    row.capture_note = e.captureNote;
    row.image_attachments = e.imageAttachments;
    row.link_attachments = e.linkAttachments;
    row.document_attachments = e.documentAttachments;
    row.shared_url = e.metadataSharedURL;
    row.metadata_source = e.metadataSource;
    row.created_at = writeDate(e.createdAt);
    row.updated_at = writeDate(e.updatedAt);
    return row;
}

} // namespace quorvel
