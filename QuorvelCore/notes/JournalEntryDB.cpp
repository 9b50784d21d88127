#include "notes/JournalEntryDB.h"

#include "support/Clock.h"
#include "support/Logger.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

namespace quorvel {

namespace {

const Logger &logger()
{
    static const Logger instance(QStringLiteral("JournalEntryDB"));
    return instance;
}

template<typename T>
T strictOr(const JsonReader &reader, std::string_view key, T fallback)
{
    return reader.valueOr<T>(key, std::move(fallback));
}

// One model-written task the reader rejects must not cost the whole note (and with it the page of
// notes it came in): the element is dropped and the rest of the row is kept.
QList<JournalTaskDTO> readGeneratedTasks(const JsonReader &reader, const Clock &clock, UuidSource &uuids)
{
    const Json *value = reader.find("generated_tasks");
    if (!value || value->is_null())
        return {};
    if (!value->is_array())
        throw reader.error("generated_tasks", JsonDecodingError::typeMismatch(QStringLiteral("an array")));
    QList<JournalTaskDTO> tasks;
    tasks.reserve(qsizetype(value->size()));
    qsizetype index = 0;
    for (const Json &element : *value) {
        try {
            tasks.append(JournalTaskDTO::read(element, clock, uuids));
        } catch (const JsonDecodingError &failure) {
            const JsonDecodingError located =
                reader.error("generated_tasks", failure.prefixed(JsonDecodingError::indexComponent(index)));
            logger().warning(u"⚠️", QStringLiteral("Dropped a generated task that could not be read: ") + located.sentence());
        }
        ++index;
    }
    return tasks;
}

std::optional<JournalEntryDB::EntryMetadataSlice> readMetadata(const JsonReader &reader)
{
    const Json *value = reader.find("metadata");
    if (!value || !value->is_object())
        return std::nullopt;
    try {
        return JournalEntryDB::EntryMetadataSlice::fromJson(*value, reader.options());
    } catch (const JsonDecodingError &) {
        return std::nullopt;
    }
}

// from_chars reads the plain decimal pieces, exactly as the C library would; whatever it leaves (a
// leading "+", hexadecimal, out of range, inf and nan) goes to the C library itself.
std::optional<float> readEmbeddingPiece(std::string_view piece)
{
    float value = 0;
    const char *end = piece.data() + piece.size();
    const auto [stop, failure] = std::from_chars(piece.data(), end, value);
    if (failure == std::errc() && stop == end && std::isfinite(value))
        return value;
    return readCLocaleFloat(QString::fromUtf8(piece.data(), qsizetype(piece.size())));
}

// Works on the UTF-8 bytes: brackets, commas and spaces are ASCII and never part of a longer sequence.
std::optional<QList<float>> readEmbeddingText(std::string_view text)
{
    while (!text.empty() && (text.front() == '[' || text.front() == ']'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == '[' || text.back() == ']'))
        text.remove_suffix(1);
    QList<float> values(qsizetype(std::count(text.begin(), text.end(), ',')) + 1);
    float *out = values.data();
    std::string withoutSpaces;
    const char *at = text.data();
    const char *const end = at + text.size();
    while (at <= end) {
        while (at < end && *at == ' ')
            ++at;
        // The usual piece: a plain number running up to the comma.
        float value = 0;
        const auto [stop, failure] = std::from_chars(at, end, value);
        if (failure == std::errc() && std::isfinite(value) && (stop == end || *stop == ',')) {
            *out++ = value;
            at = stop + 1;
            continue;
        }
        const char *comma = std::find(at, end, ',');
        std::string_view piece(at, std::size_t(comma - at));
        at = comma + 1;
        while (!piece.empty() && piece.back() == ' ')
            piece.remove_suffix(1);
        if (piece.empty())
            continue;
        // Spaces inside a piece are dropped, not separators: "1 5" reads as 15.
        if (piece.find(' ') != std::string_view::npos) {
            withoutSpaces.clear();
            std::copy_if(piece.begin(), piece.end(), std::back_inserter(withoutSpaces), [](char c) { return c != ' '; });
            piece = withoutSpaces;
        }
        if (const std::optional<float> number = readEmbeddingPiece(piece))
            *out++ = *number;
    }
    values.resize(out - values.data());
    return values;
}

} // namespace

JournalEntryDB::EntryMetadataSlice JournalEntryDB::EntryMetadataSlice::fromJson(const Json &json,
                                                                                const JsonOptions &options)
{
    const JsonReader reader(json, options);
    EntryMetadataSlice slice;
    slice.last_error = reader.optional<EntryProcessingError>("last_error");
    slice.link_extraction = reader.optional<LinkExtraction>("link_extraction");
    slice.capture_note = reader.optional<QString>("capture_note");
    slice.image_attachments = reader.optional<QList<EntryImageAttachment>>("image_attachments");
    slice.link_attachments = reader.optional<QList<EntryLinkAttachment>>("link_attachments");
    slice.document_attachments = reader.optional<QList<EntryDocumentAttachment>>("document_attachments");
    slice.shared_url = reader.optional<QString>("shared_url");
    slice.source = reader.optional<QString>("source");
    return slice;
}

std::optional<QList<float>> JournalEntryDB::readEmbedding(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_array()) {
        try {
            return decodeJsonValue<QList<float>>(*value);
        } catch (const JsonDecodingError &) {
            return std::nullopt;
        }
    }
    if (!value->is_string())
        return std::nullopt;
    return readEmbeddingText(value->get_ref<const std::string &>());
}

JournalEntryDB JournalEntryDB::fromJson(const Json &json, const JsonOptions &options)
{
    return read(json, options.clockOrSystem(), options.uuidsOrSystem(), options);
}

JournalEntryDB JournalEntryDB::read(const Json &json, const Clock &clock, UuidSource &uuids, const JsonOptions &options)
{
    const JsonReader r(json, options.withSources(clock, uuids));
    JournalEntryDB row;
    row.id = r.required<QUuid>("id");
    row.user_id = r.required<QString>("user_id");
    row.project_id = r.optional<QUuid>("project_id");
    row.theme_id = r.optional<QUuid>("theme_id");
    row.title = r.optional<QString>("title");
    row.timestamp = r.required<QString>("timestamp");
    row.raw_content = r.required<QString>("raw_content");
    row.all_raw_content = r.tolerant<QList<QString>>("all_raw_content").value_or(QList<QString>());
    if (row.all_raw_content.isEmpty())
        row.all_raw_content = QStringList{row.raw_content};
    row.ai_summary = r.optional<QString>("ai_summary");
    row.live_summary = r.optional<QString>("live_summary");
    row.extracted_insights = strictOr<QList<QString>>(r, "extracted_insights", {});
    row.generated_tasks = readGeneratedTasks(r, clock, uuids);
    row.tags = strictOr<QList<QString>>(r, "tags", {});
    row.mood = r.optional<QString>("mood");
    row.chat_history = r.tolerant<QList<ChatMessageDTO>>("chat_history").value_or(QList<ChatMessageDTO>());
    row.conversation_messages =
        r.tolerant<QList<ConversationMessageDTO>>("conversation_messages").value_or(QList<ConversationMessageDTO>());
    row.audio_url = r.optional<QString>("audio_url");
    row.audio_duration = r.optional<double>("audio_duration");
    row.source_image_url = r.optional<QString>("source_image_url");
    row.processing_status = r.optional<QString>("processing_status");
    row.source_type = r.optional<QString>("source_type");
    row.source_url = r.optional<QString>("source_url");
    row.detected_language = r.optional<QString>("detected_language");
    using Translations = QMap<QString, QString>;
    row.translations = r.tolerant<Translations>("translations").value_or(Translations());
    row.linked_in_post = r.optional<QString>("linked_in_post");
    row.email_draft = r.optional<QString>("email_draft");
    row.audio_summary_url = r.optional<QString>("audio_summary_url");
    row.audio_summary_duration = r.optional<double>("audio_summary_duration");
    row.handoff_brief = r.tolerant<QString>("handoff_brief");
    if (const std::optional<EntryMetadataSlice> slice = readMetadata(r)) {
        row.last_error = slice->last_error;
        row.link_extraction = slice->link_extraction;
        row.capture_note = slice->capture_note;
        row.image_attachments = slice->image_attachments.value_or(QList<EntryImageAttachment>());
        row.link_attachments = slice->link_attachments.value_or(QList<EntryLinkAttachment>());
        row.document_attachments = slice->document_attachments.value_or(QList<EntryDocumentAttachment>());
        row.shared_url = slice->shared_url;
        row.metadata_source = slice->source;
    }
    row.created_at = r.required<QString>("created_at");
    row.updated_at = r.required<QString>("updated_at");
    row.embedding = readEmbedding(r.find("embedding"));
    return row;
}

Json JournalEntryDB::toJson(const JsonOptions &options) const
{
    JsonWriter w(options);
    w.set("id", id).set("user_id", user_id).setOptional("project_id", project_id);
    w.setOptional("theme_id", theme_id).setOptional("title", title).set("timestamp", timestamp);
    w.set("raw_content", raw_content).set("all_raw_content", QList<QString>(all_raw_content));
    w.setOptional("ai_summary", ai_summary).setOptional("live_summary", live_summary);
    w.set("extracted_insights", QList<QString>(extracted_insights)).set("generated_tasks", generated_tasks);
    w.set("tags", QList<QString>(tags)).setOptional("mood", mood).setOptional("embedding", embedding);
    w.set("chat_history", chat_history).set("conversation_messages", conversation_messages);
    w.setOptional("audio_url", audio_url).setOptional("audio_duration", audio_duration);
    w.setOptional("source_image_url", source_image_url).setOptional("processing_status", processing_status);
    w.setOptional("source_type", source_type).setOptional("source_url", source_url);
    w.setOptional("detected_language", detected_language);
    if (translations && !translations->isEmpty())
        w.set("translations", *translations);
    w.setOptional("linked_in_post", linked_in_post).setOptional("email_draft", email_draft);
    w.setOptional("audio_summary_url", audio_summary_url);
    w.setOptional("audio_summary_duration", audio_summary_duration);
    w.set("created_at", created_at).set("updated_at", updated_at);
    return w.take();
}

} // namespace quorvel
