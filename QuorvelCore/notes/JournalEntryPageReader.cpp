#include "notes/JournalEntryPageReader.h"

#include "notes/ChatMessage.h"
#include "notes/ConversationMessage.h"
#include "notes/JournalEntryDB.h"
#include "support/UuidText.h"

#include <simdjson.h>

#include <array>
#include <cmath>
#include <string_view>

namespace quorvel {

namespace {

namespace dom = simdjson::dom;

// The row's keys in the order JournalEntryDB::read takes them, "embedding" last.
enum RowKey : std::size_t {
    kId, kUserId, kProjectId, kThemeId, kTitle, kTimestamp, kRawContent, kAllRawContent, kAiSummary, kLiveSummary,
    kExtractedInsights, kGeneratedTasks, kTags, kMood, kChatHistory, kConversationMessages, kAudioUrl,
    kAudioDuration, kSourceImageUrl, kProcessingStatus, kSourceType, kSourceUrl, kDetectedLanguage, kTranslations,
    kLinkedInPost, kEmailDraft, kAudioSummaryUrl, kAudioSummaryDuration, kHandoffBrief, kMetadata, kCreatedAt,
    kUpdatedAt, kEmbedding, kRowKeyCount
};

constexpr std::array<std::string_view, kRowKeyCount> kRowKeyNames{
    "id", "user_id", "project_id", "theme_id", "title", "timestamp", "raw_content", "all_raw_content", "ai_summary",
    "live_summary", "extracted_insights", "generated_tasks", "tags", "mood", "chat_history", "conversation_messages",
    "audio_url", "audio_duration", "source_image_url", "processing_status", "source_type", "source_url",
    "detected_language", "translations", "linked_in_post", "email_draft", "audio_summary_url",
    "audio_summary_duration", "handoff_brief", "metadata", "created_at", "updated_at", "embedding"};

// The same document as the general parser builds it, for the records read by their own JSON readers
// and for rows that must fail with exactly its error. A repeated key keeps its first place and its
// last value, and a whole number that is not negative is unsigned, as that parser has them.
Json documentOf(dom::element value)
{
    switch (value.type()) {
    case dom::element_type::ARRAY: {
        Json array = Json::array();
        const dom::array elements = value.get_array().value_unsafe();
        for (dom::element element : elements)
            array.push_back(documentOf(element));
        return array;
    }
    case dom::element_type::OBJECT: {
        Json object = Json::object();
        const dom::object fields = value.get_object().value_unsafe();
        for (dom::key_value_pair field : fields)
            object[std::string(field.key)] = documentOf(field.value);
        return object;
    }
    case dom::element_type::INT64: {
        const std::int64_t number = value.get_int64().value_unsafe();
        return number >= 0 ? Json(std::uint64_t(number)) : Json(number);
    }
    case dom::element_type::UINT64:
        return Json(value.get_uint64().value_unsafe());
    case dom::element_type::DOUBLE:
        return Json(value.get_double().value_unsafe());
    case dom::element_type::STRING: {
        const std::string_view text = value.get_string().value_unsafe();
        return Json(std::string(text));
    }
    case dom::element_type::BOOL:
        return Json(value.get_bool().value_unsafe());
    case dom::element_type::NULL_VALUE:
        return Json(nullptr);
    }
    return Json();
}

QString qtText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The elements of a list, each read by `read`; nothing when the value is no list or an element does not
// read.
template<typename Value, typename Read>
std::optional<QList<Value>> listOf(dom::element value, Read read)
{
    if (!value.is_array())
        return std::nullopt;
    const dom::array list = value.get_array().value_unsafe();
    QList<Value> values;
    values.reserve(qsizetype(list.size()));
    for (dom::element element : list) {
        std::optional<Value> one = read(element);
        if (!one)
            return std::nullopt;
        values.append(std::move(*one));
    }
    return values;
}

// Thrown when a member is not what the usual case has; the element (or the row) is then read by its
// own JSON reader, which makes up values, logs and raises its errors as it always does.
struct RejectedMember
{
};

// The members of one object picked by name in one pass; a repeated key keeps its last value, as the
// general parser has it. Objects usually carry their keys in the listed order, so the key after the
// last one found is tried first.
template<std::size_t Count>
class ObjectMembers
{
public:
    ObjectMembers(dom::object object, const std::array<std::string_view, Count> &names)
    {
        std::size_t hint = 0;
        for (dom::key_value_pair field : object) {
            std::size_t key = hint < Count && names[hint] == field.key ? hint : Count;
            for (std::size_t i = 0; key == Count && i < Count; ++i) {
                if (names[i] == field.key)
                    key = i;
            }
            if (key == Count)
                continue;
            m_values[key] = field.value;
            m_present[key] = true;
            hint = key + 1;
        }
    }

    bool present(std::size_t key) const { return m_present[key]; }
    // Missing or null.
    bool absent(std::size_t key) const { return !m_present[key] || m_values[key].is_null(); }
    dom::element value(std::size_t key) const { return m_values[key]; }

    std::string_view requiredText(std::size_t key) const
    {
        if (absent(key) || !m_values[key].is_string())
            throw RejectedMember();
        return m_values[key].get_string().value_unsafe();
    }

    QUuid requiredUuid(std::size_t key) const
    {
        if (const std::optional<QUuid> id = parseUuidText(requiredText(key)))
            return *id;
        throw RejectedMember();
    }

    std::optional<QString> optionalText(std::size_t key) const
    {
        if (absent(key))
            return std::nullopt;
        return qtText(requiredText(key));
    }

    std::optional<QUuid> optionalUuid(std::size_t key) const
    {
        if (absent(key))
            return std::nullopt;
        return requiredUuid(key);
    }

    std::optional<double> optionalNumber(std::size_t key) const
    {
        if (absent(key))
            return std::nullopt;
        if (!m_values[key].is_number())
            throw RejectedMember();
        return m_values[key].get_double().value_unsafe();
    }

    // A list of texts; nothing for any other value, a null element included.
    std::optional<QStringList> textList(std::size_t key) const
    {
        if (absent(key))
            return std::nullopt;
        return listOf<QString>(m_values[key], [](dom::element element) -> std::optional<QString> {
            if (!element.is_string())
                return std::nullopt;
            return qtText(element.get_string().value_unsafe());
        });
    }

    QStringList strictTextList(std::size_t key) const
    {
        if (absent(key))
            return {};
        if (std::optional<QStringList> texts = textList(key))
            return std::move(*texts);
        throw RejectedMember();
    }

    // The tolerant readers: whatever does not read as the type gives nothing.
    std::optional<QString> tolerantText(std::size_t key) const
    {
        if (absent(key) || !m_values[key].is_string())
            return std::nullopt;
        return qtText(m_values[key].get_string().value_unsafe());
    }

    bool tolerantFlag(std::size_t key) const
    {
        return present(key) && m_values[key].is_bool() && m_values[key].get_bool().value_unsafe();
    }

    // A whole number in the 64-bit range, in any number form (2.0 reads as 2), else 0.
    qint64 tolerantWholeNumber(std::size_t key) const
    {
        if (!present(key))
            return 0;
        const dom::element value = m_values[key];
        switch (value.type()) {
        case dom::element_type::INT64:
            return value.get_int64().value_unsafe();
        case dom::element_type::DOUBLE: {
            const double number = value.get_double().value_unsafe();
            if (std::trunc(number) != number || number < -0x1p63 || number >= 0x1p63)
                return 0;
            return qint64(number);
        }
        default:
            // Unsigned values here are all beyond the signed range.
            return 0;
        }
    }

    QMap<QString, QString> tolerantTextMap(std::size_t key) const
    {
        QMap<QString, QString> map;
        if (absent(key) || !m_values[key].is_object())
            return map;
        const dom::object fields = m_values[key].get_object().value_unsafe();
        for (dom::key_value_pair field : fields) {
            if (!field.value.is_string())
                return {};
            map.insert(qtText(field.key), qtText(field.value.get_string().value_unsafe()));
        }
        return map;
    }

    // A list read by its element record's own JSON reader; any failure gives the empty list.
    template<typename Element>
    QList<Element> tolerantRecords(std::size_t key, const JsonOptions &options) const
    {
        if (absent(key) || !m_values[key].is_array())
            return {};
        try {
            return decodeJsonValue<QList<Element>>(documentOf(m_values[key]), options);
        } catch (const JsonDecodingError &) {
            return {};
        }
    }

private:
    std::array<dom::element, Count> m_values{};
    std::array<bool, Count> m_present{};
};

using RowMembers = ObjectMembers<kRowKeyCount>;

enum TaskKey : std::size_t {
    kTaskId, kTaskProjectId, kTaskTitle, kTaskDescription, kTaskPriority, kTaskOrder, kTaskIsCompleted,
    kTaskAddedToTodoList, kTaskCompletedAt, kTaskScheduledDate, kTaskWasAutoAdded, kTaskKeyCount
};

constexpr std::array<std::string_view, kTaskKeyCount> kTaskKeyNames{
    "id", "project_id", "title", "description", "priority", "order", "is_completed", "added_to_todo_list",
    "completed_at", "scheduled_date", "was_auto_added"};

// JournalTaskDTO::read for the usual element: an object with a text id, title and day. Every other
// element (text, a missing id or day the reader makes up, a damaged member) is left to that reader.
std::optional<JournalTaskDTO> readUsualGeneratedTask(dom::element element)
{
    if (!element.is_object())
        return std::nullopt;
    const ObjectMembers<kTaskKeyCount> members(element.get_object().value_unsafe(), kTaskKeyNames);
    try {
        JournalTaskDTO task;
        task.id = qtText(members.requiredText(kTaskId));
        task.project_id = members.optionalText(kTaskProjectId);
        task.title = qtText(members.requiredText(kTaskTitle));
        task.description = members.optionalText(kTaskDescription);
        task.priority = members.tolerantText(kTaskPriority).value_or(QStringLiteral("medium"));
        task.order = members.tolerantWholeNumber(kTaskOrder);
        task.is_completed = members.tolerantFlag(kTaskIsCompleted);
        task.added_to_todo_list = members.tolerantFlag(kTaskAddedToTodoList);
        task.completed_at = members.optionalText(kTaskCompletedAt);
        task.scheduled_date = qtText(members.requiredText(kTaskScheduledDate));
        task.was_auto_added = members.tolerantFlag(kTaskWasAutoAdded);
        return task;
    } catch (const RejectedMember &) {
        return std::nullopt;
    }
}

enum ChatKey : std::size_t { kChatId, kChatRole, kChatContent, kChatTimestamp, kChatKeyCount };

constexpr std::array<std::string_view, kChatKeyCount> kChatKeyNames{"id", "role", "content", "timestamp"};

// ChatMessageDTO::fromJson over a list of well-formed messages; nothing when any element is not.
std::optional<QList<ChatMessageDTO>> readUsualChatHistory(dom::array list)
{
    QList<ChatMessageDTO> messages;
    messages.reserve(qsizetype(list.size()));
    try {
        for (dom::element element : list) {
            if (!element.is_object())
                return std::nullopt;
            const ObjectMembers<kChatKeyCount> members(element.get_object().value_unsafe(), kChatKeyNames);
            ChatMessageDTO message;
            message.id = members.optionalText(kChatId);
            message.role = qtText(members.requiredText(kChatRole));
            message.content = qtText(members.requiredText(kChatContent));
            message.timestamp = members.optionalText(kChatTimestamp);
            messages.append(std::move(message));
        }
    } catch (const RejectedMember &) {
        return std::nullopt;
    }
    return messages;
}

constexpr std::array<std::string_view, 8> kMetadataKeyNames{"last_error",           "link_extraction", "capture_note",
                                                            "image_attachments",    "link_attachments",
                                                            "document_attachments", "shared_url",      "source"};

// The slice reads only its eight keys, so only they are carried over into a document for it.
std::optional<JournalEntryDB::EntryMetadataSlice> readMetadataSlice(dom::object metadata, const JsonOptions &options)
{
    const ObjectMembers<kMetadataKeyNames.size()> members(metadata, kMetadataKeyNames);
    Json slice = Json::object();
    for (std::size_t key = 0; key < kMetadataKeyNames.size(); ++key) {
        if (members.present(key))
            slice[std::string(kMetadataKeyNames[key])] = documentOf(members.value(key));
    }
    return JournalEntryDB::readMetadataSlice(&slice, options);
}

std::optional<QList<float>> readEmbedding(dom::element value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return JournalEntryDB::readEmbeddingText(value.get_string().value_unsafe());
    return listOf<float>(value, [](dom::element element) -> std::optional<float> {
        if (!element.is_number())
            return std::nullopt;
        return float(element.get_double().value_unsafe());
    });
}

// JournalEntryDB::read, member for member, on the parsed row. Every refusal goes back to that reader
// before anything with a visible effect (a made-up identifier, a logged drop) has happened.
JournalEntryDB readRowMembers(const RowMembers &members, const Clock &clock, UuidSource &uuids)
{
    const JsonOptions options = JsonOptions{}.withSources(clock, uuids);
    JournalEntryDB row;
    row.id = members.requiredUuid(kId);
    row.user_id = qtText(members.requiredText(kUserId));
    row.project_id = members.optionalUuid(kProjectId);
    row.theme_id = members.optionalUuid(kThemeId);
    row.title = members.optionalText(kTitle);
    row.timestamp = qtText(members.requiredText(kTimestamp));
    row.raw_content = qtText(members.requiredText(kRawContent));
    row.all_raw_content = members.textList(kAllRawContent).value_or(QStringList());
    if (row.all_raw_content.isEmpty())
        row.all_raw_content = QStringList{row.raw_content};
    row.ai_summary = members.optionalText(kAiSummary);
    row.live_summary = members.optionalText(kLiveSummary);
    row.extracted_insights = members.strictTextList(kExtractedInsights);
    if (!members.absent(kGeneratedTasks) && !members.value(kGeneratedTasks).is_array())
        throw RejectedMember();
    row.tags = members.strictTextList(kTags);
    row.mood = members.optionalText(kMood);
    if (!members.absent(kChatHistory) && members.value(kChatHistory).is_array()) {
        std::optional<QList<ChatMessageDTO>> usual =
            readUsualChatHistory(members.value(kChatHistory).get_array().value_unsafe());
        row.chat_history = usual ? std::move(*usual) : members.tolerantRecords<ChatMessageDTO>(kChatHistory, options);
    }
    row.conversation_messages = members.tolerantRecords<ConversationMessageDTO>(kConversationMessages, options);
    row.audio_url = members.optionalText(kAudioUrl);
    row.audio_duration = members.optionalNumber(kAudioDuration);
    row.source_image_url = members.optionalText(kSourceImageUrl);
    row.processing_status = members.optionalText(kProcessingStatus);
    row.source_type = members.optionalText(kSourceType);
    row.source_url = members.optionalText(kSourceUrl);
    row.detected_language = members.optionalText(kDetectedLanguage);
    row.translations = members.tolerantTextMap(kTranslations);
    row.linked_in_post = members.optionalText(kLinkedInPost);
    row.email_draft = members.optionalText(kEmailDraft);
    row.audio_summary_url = members.optionalText(kAudioSummaryUrl);
    row.audio_summary_duration = members.optionalNumber(kAudioSummaryDuration);
    row.handoff_brief = members.tolerantText(kHandoffBrief);
    if (!members.absent(kMetadata) && members.value(kMetadata).is_object())
        row.takeMetadata(readMetadataSlice(members.value(kMetadata).get_object().value_unsafe(), options));
    row.created_at = qtText(members.requiredText(kCreatedAt));
    row.updated_at = qtText(members.requiredText(kUpdatedAt));
    if (!members.absent(kEmbedding))
        row.embedding = readEmbedding(members.value(kEmbedding));

    // Last, once nothing can refuse the row any more; the tasks keep their order.
    if (!members.absent(kGeneratedTasks)) {
        const dom::array tasks = members.value(kGeneratedTasks).get_array().value_unsafe();
        row.generated_tasks.reserve(qsizetype(tasks.size()));
        qsizetype index = 0;
        for (dom::element element : tasks) {
            std::optional<JournalTaskDTO> task = readUsualGeneratedTask(element);
            if (!task)
                task = JournalEntryDB::readGeneratedTask(documentOf(element), index, clock, uuids);
            if (task)
                row.generated_tasks.append(std::move(*task));
            ++index;
        }
    }
    return row;
}

JournalEntryDB readRow(dom::element element, const Clock &clock, UuidSource &uuids)
{
    if (element.is_object()) {
        try {
            return readRowMembers(RowMembers(element.get_object().value_unsafe(), kRowKeyNames), clock, uuids);
        } catch (const RejectedMember &) {
        }
    }
    return JournalEntryDB::read(documentOf(element), clock, uuids);
}

} // namespace

bool JournalEntryPageReader::read(QByteArrayView body, const Clock &clock, UuidSource &uuids, const RowSink &sink)
{
    dom::parser parser;
    dom::element document;
    if (parser.parse(body.data(), std::size_t(body.size())).get(document) != simdjson::SUCCESS)
        return false;
    if (!document.is_array())
        return false;
    const dom::array rows = document.get_array().value_unsafe();
    for (dom::element element : rows)
        sink(readRow(element, clock, uuids));
    return true;
}

} // namespace quorvel
