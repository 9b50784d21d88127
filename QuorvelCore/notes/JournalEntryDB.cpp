#include "notes/JournalEntryDB.h"

#include "support/Clock.h"
#include "support/Logger.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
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
        if (std::optional<JournalTaskDTO> task = JournalEntryDB::readGeneratedTask(element, index++, clock, uuids))
            tasks.append(std::move(*task));
    }
    return tasks;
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

// Eight ASCII digits at once when the next eight bytes are all digits (a number's usual fraction).
[[gnu::always_inline]] inline bool takeEightDigits(const char *at, std::uint64_t &value)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t high = word & 0xF0F0F0F0F0F0F0F0ULL;
    const std::uint64_t carried = ((word + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4;
    if ((high | carried) != 0x3333333333333333ULL)
        return false;
    word = ((word & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
    word = ((word & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
    value = ((word & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
    return true;
}

// A number's reader checks the end of the text before each byte, unless it is `Guarded`: then at least
// kGuardBytes remain, more than any number it takes can use (sign, 27 digits, point, exponent and the
// byte after), so the hot loop runs without those checks.
constexpr std::ptrdiff_t kGuardBytes = 64;

struct DecimalDigits
{
    const char *end;
    std::uint64_t value;
    int count;
};

// Appends the run of digits at `at` to `digits`; stops counting once past 19, when the caller gives up.
// A fraction usually starts with eight digits or more, so it tries those at once first.
template<bool Guarded>
[[gnu::always_inline]] inline DecimalDigits takeDecimalDigits(const char *at, const char *end, DecimalDigits digits,
                                                              bool eightAtOnce)
{
    std::uint64_t eight = 0;
    if (eightAtOnce && (Guarded || end - at >= 8) && takeEightDigits(at, eight)) {
        digits.value = digits.value * 100000000 + eight;
        digits.count += 8;
        at += 8;
    }
    for (; (Guarded || at < end) && unsigned(*at - '0') <= 9 && digits.count <= 19; ++at, ++digits.count)
        digits.value = digits.value * 10 + unsigned(*at - '0');
    digits.end = at;
    return digits;
}

// Commas of the text, eight bytes at a time: a byte equal to ',' becomes zero, and each zero byte
// is counted exactly (no borrow crosses from one byte into the next).
std::size_t countCommas(std::string_view text)
{
    std::size_t count = 0;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        word ^= 0x2C2C2C2C2C2C2C2CULL;
        const std::uint64_t nonZero = ((word & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | word;
        // One bit per comma byte, gathered into the top byte by the multiplication.
        count += std::size_t((((~nonZero & 0x8080808080808080ULL) >> 7) * 0x0101010101010101ULL) >> 56);
    }
    for (; at < text.size(); ++at)
        count += text[at] == ',';
    return count;
}

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kReciprocalPowersOfTen[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                             1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                             1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
// A double carries 29 fraction bits below a float's; exactly the upper half of them is a tie.
constexpr std::uint64_t kBelowFloatBits = (std::uint64_t(1) << 29) - 1;
constexpr std::int64_t kFloatTie = std::int64_t(1) << 28;

// The usual embedding number ("-0.01234567", "3e-05") without the general reader. Up to 19 digits and
// a power of ten up to 22 are exact doubles: a positive power gives one correctly rounded product
// (Clinger's fast path), a negative one a product with the rounded reciprocal, a few units of the last
// place off at most. Rounding that double to a float gives the correctly rounded float unless it lies
// at or near a tie between two floats or outside the normal float range; those, and every other form,
// are left to from_chars. Answers the end of the number, or nullptr when it leaves the number alone.
template<bool Guarded>
[[gnu::always_inline]] inline const char *readPlainDecimalFloat(const char *at, const char *end, float &value)
{
    const auto inside = [end](const char *p) { return Guarded || p < end; };
    // The sign is set apart without a branch: embedding signs are a coin toss no predictor guesses.
    bool negative = false;
    if (inside(at))
        negative = *at == '-';
    at += negative;
    if (!inside(at) || unsigned(*at - '0') > 9)
        return nullptr;
    DecimalDigits taken = takeDecimalDigits<Guarded>(at, end, DecimalDigits{at, 0, 0}, false);
    at = taken.end;
    int exponent = 0;
    if (inside(at) && *at == '.') {
        const int before = taken.count;
        taken = takeDecimalDigits<Guarded>(at + 1, end, taken, true);
        at = taken.end;
        exponent = before - taken.count;
    }
    if (taken.count > 19)
        return nullptr;
    const std::uint64_t digits = taken.value;
    if (inside(at) && (*at == 'e' || *at == 'E')) {
        const char *mark = at + 1;
        const bool negativeExponent = inside(mark) && *mark == '-';
        if (inside(mark) && (*mark == '-' || *mark == '+'))
            ++mark;
        if (!inside(mark) || unsigned(*mark - '0') > 9)
            return nullptr;
        int written = 0;
        for (; inside(mark) && unsigned(*mark - '0') <= 9; ++mark) {
            if (written > 1000)
                return nullptr;
            written = written * 10 + (*mark - '0');
        }
        exponent += negativeExponent ? -written : written;
        at = mark;
    }
    if (digits > (std::uint64_t(1) << 53) || exponent < -22 || exponent > 22)
        return nullptr;
    double number = double(digits);
    if (exponent >= 0) {
        number *= kExactPowersOfTen[exponent];
        if (number > double(std::numeric_limits<float>::max())
            || std::int64_t(std::bit_cast<std::uint64_t>(number) & kBelowFloatBits) == kFloatTie)
            return nullptr;
    } else {
        // Multiplying by the rounded reciprocal is off by a few units in the double's last place at
        // most, which cannot matter unless that puts it near a tie between two floats.
        number *= kReciprocalPowersOfTen[-exponent];
        const auto belowFloat = std::int64_t(std::bit_cast<std::uint64_t>(number) & kBelowFloatBits);
        if (std::abs(belowFloat - kFloatTie) <= 16)
            return nullptr;
    }
    if (number != 0 && number < double(std::numeric_limits<float>::min()))
        return nullptr;
    value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(float(number)) ^ (std::uint32_t(negative) << 31));
    return at;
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

// Works on the UTF-8 bytes: brackets, commas and spaces are ASCII and never part of a longer sequence.
QList<float> JournalEntryDB::readEmbeddingText(std::string_view text)
{
    while (!text.empty() && (text.front() == '[' || text.front() == ']'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == '[' || text.back() == ']'))
        text.remove_suffix(1);
    QList<float> values(qsizetype(countCommas(text)) + 1);
    float *out = values.data();
    std::string withoutSpaces;
    const char *at = text.data();
    const char *const end = at + text.size();
    while (at <= end) {
        while (at < end && *at == ' ')
            ++at;
        // The usual piece: a plain number running up to the comma.
        float value = 0;
        const char *stop = end - at >= kGuardBytes ? readPlainDecimalFloat<true>(at, end, value)
                                                   : readPlainDecimalFloat<false>(at, end, value);
        if (stop && (stop == end || *stop == ',')) {
            *out++ = value;
            at = stop + 1;
            continue;
        }
        const auto [general, failure] = std::from_chars(at, end, value);
        if (failure == std::errc() && std::isfinite(value) && (general == end || *general == ',')) {
            *out++ = value;
            at = general + 1;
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

std::optional<JournalTaskDTO> JournalEntryDB::readGeneratedTask(const Json &element, qsizetype index,
                                                                const Clock &clock, UuidSource &uuids)
{
    // One model-written task the reader rejects must not cost the whole note (and with it the page of
    // notes it came in): the element is dropped and the rest of the row is kept.
    try {
        return JournalTaskDTO::read(element, clock, uuids);
    } catch (const JsonDecodingError &failure) {
        const JsonDecodingError located =
            failure.prefixed(JsonDecodingError::indexComponent(index)).prefixed(QStringLiteral("generated_tasks"));
        logger().warning(u"⚠️", QStringLiteral("Dropped a generated task that could not be read: ") + located.sentence());
        return std::nullopt;
    }
}

std::optional<JournalEntryDB::EntryMetadataSlice> JournalEntryDB::readMetadataSlice(const Json *value,
                                                                                   const JsonOptions &options)
{
    if (!value || !value->is_object())
        return std::nullopt;
    try {
        return EntryMetadataSlice::fromJson(*value, options);
    } catch (const JsonDecodingError &) {
        return std::nullopt;
    }
}

void JournalEntryDB::takeMetadata(const std::optional<EntryMetadataSlice> &slice)
{
    if (!slice)
        return;
    last_error = slice->last_error;
    link_extraction = slice->link_extraction;
    capture_note = slice->capture_note;
    image_attachments = slice->image_attachments.value_or(QList<EntryImageAttachment>());
    link_attachments = slice->link_attachments.value_or(QList<EntryLinkAttachment>());
    document_attachments = slice->document_attachments.value_or(QList<EntryDocumentAttachment>());
    shared_url = slice->shared_url;
    metadata_source = slice->source;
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
    row.takeMetadata(readMetadataSlice(r.find("metadata"), r.options()));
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
