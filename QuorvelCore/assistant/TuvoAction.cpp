/*
 * Reads assistant actions from JSON and answers questions about them. One table per enumeration
 * pairs values with wire texts and serves both directions, so toString() and the parsers cannot
 * drift apart. fromJson() is strict about identity, kind and status but lets damaged extras go,
 * and it keeps payload and result only when they are JSON objects. taskId(), payloadString() and
 * the comparison rely on that when they look up members.
 */
#include "assistant/TuvoAction.h"

#include "support/PostgresTimestamp.h"

#include <array>
#include <utility>

namespace quorvel {

namespace {

// N must equal the number of rows. A larger N would add rows holding the first enumerator and an
// empty text, and an empty text would then read as that enumerator.
template<typename E, std::size_t N>
using WireTexts = std::array<std::pair<E, QStringView>, N>;

constexpr WireTexts<TuvoActionKind, 6> kindTexts{{
    {TuvoActionKind::taskCreate, u"task.create"},
    {TuvoActionKind::taskComplete, u"task.complete"},
    {TuvoActionKind::taskReschedule, u"task.reschedule"},
    {TuvoActionKind::taskRemind, u"task.remind"},
    {TuvoActionKind::handoffAI, u"handoff.ai"},
    {TuvoActionKind::unknown, u"unknown"},
}};

constexpr WireTexts<TuvoActionStatus, 9> statusTexts{{
    {TuvoActionStatus::proposed, u"proposed"},
    {TuvoActionStatus::running, u"running"},
    {TuvoActionStatus::done, u"done"},
    {TuvoActionStatus::undoing, u"undoing"},
    {TuvoActionStatus::undone, u"undone"},
    {TuvoActionStatus::skipped, u"skipped"},
    {TuvoActionStatus::failed, u"failed"},
    {TuvoActionStatus::missed, u"missed"},
    {TuvoActionStatus::unknown, u"unknown"},
}};

constexpr WireTexts<TuvoActionOrigin, 6> originTexts{{
    {TuvoActionOrigin::voice, u"voice"},
    {TuvoActionOrigin::voiceLong, u"voice_long"},
    {TuvoActionOrigin::add, u"add"},
    {TuvoActionOrigin::note, u"note"},
    {TuvoActionOrigin::manual, u"manual"},
    {TuvoActionOrigin::unknown, u"unknown"},
}};

constexpr WireTexts<TuvoActionMode, 3> modeTexts{{
    {TuvoActionMode::automatic, u"auto"},
    {TuvoActionMode::ask, u"ask"},
    {TuvoActionMode::unknown, u"unknown"},
}};

// Texts that read as unknown are written back as "unknown"; the text originally received is not
// kept.
template<typename E, std::size_t N>
QString wireTextOf(const WireTexts<E, N> &texts, E value)
{
    for (const auto &[candidate, text] : texts) {
        if (candidate == value)
            return text.toString();
    }
    return QStringLiteral("unknown");
}

// The tables list "unknown" too, so that exact text gives the unknown value here, while an
// unlisted text gives nothing.
template<typename E, std::size_t N>
std::optional<E> wireValueOf(const WireTexts<E, N> &texts, QStringView text)
{
    for (const auto &[value, wire] : texts) {
        if (wire == text)
            return value;
    }
    return std::nullopt;
}

// JSON objects as values: members compare by key whatever their order; arrays in order.
bool sameJsonValue(const Json &a, const Json &b)
{
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each key of a in b is enough to show that b has no further
        // keys.
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !sameJsonValue(it.value(), *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameJsonValue(a[i], b[i]))
                return false;
        }
        return true;
    }
    // Reached by plain values and by pairs of different kinds, such as an object against an array.
    return a == b;
}

bool sameJsonObject(const std::optional<Json> &a, const std::optional<Json> &b)
{
    // An absent object and an empty one are different values.
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameJsonValue(*a, *b);
}

// A missing key, null or any other JSON type gives nothing, which keeps the rule that payload and
// result are objects when set.
std::optional<Json> tolerantObject(const JsonReader &reader, std::string_view key)
{
    const Json *value = reader.find(key);
    if (value && value->is_object())
        return *value;
    return std::nullopt;
}

// A timestamp that does not read is dropped rather than failing the row; canUndo() then refuses
// for want of a creation time.
std::optional<QDateTime> tolerantTimestamp(const JsonReader &reader, std::string_view key)
{
    return parseServerTimestamp(reader.tolerant<QString>(key));
}

// The text under `key` when it is a JSON text.
std::optional<QString> textMember(const std::optional<Json> &object, const QString &key)
{
    if (!object)
        return std::nullopt;
    const auto it = object->find(key.toStdString());
    if (it == object->end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// A task_id text that is no UUID counts as absent, so taskId() goes on to its next source.
std::optional<QUuid> uuidMember(const std::optional<Json> &object)
{
    if (const std::optional<QString> text = textMember(object, QStringLiteral("task_id")))
        return parseUuidText(*text);
    return std::nullopt;
}

} // namespace

QString toString(TuvoActionKind kind) { return wireTextOf(kindTexts, kind); }
QString toString(TuvoActionStatus status) { return wireTextOf(statusTexts, status); }
QString toString(TuvoActionOrigin origin) { return wireTextOf(originTexts, origin); }
QString toString(TuvoActionMode mode) { return wireTextOf(modeTexts, mode); }

std::optional<TuvoActionKind> tuvoActionKindFromRawValue(QStringView text) { return wireValueOf(kindTexts, text); }
std::optional<TuvoActionStatus> tuvoActionStatusFromRawValue(QStringView text) { return wireValueOf(statusTexts, text); }
std::optional<TuvoActionOrigin> tuvoActionOriginFromRawValue(QStringView text) { return wireValueOf(originTexts, text); }
std::optional<TuvoActionMode> tuvoActionModeFromRawValue(QStringView text) { return wireValueOf(modeTexts, text); }

TuvoActionKind parseTuvoActionKind(QStringView text)
{
    return tuvoActionKindFromRawValue(text).value_or(TuvoActionKind::unknown);
}
TuvoActionStatus parseTuvoActionStatus(QStringView text)
{
    return tuvoActionStatusFromRawValue(text).value_or(TuvoActionStatus::unknown);
}
TuvoActionOrigin parseTuvoActionOrigin(QStringView text)
{
    return tuvoActionOriginFromRawValue(text).value_or(TuvoActionOrigin::unknown);
}
TuvoActionMode parseTuvoActionMode(QStringView text)
{
    return tuvoActionModeFromRawValue(text).value_or(TuvoActionMode::unknown);
}

TuvoAction TuvoAction::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    TuvoAction action;
    action.id = reader.required<QUuid>("id");
    action.entryId = reader.optional<QUuid>("entry_id");
    action.sourceRef = reader.valueOr<QString>("source_ref", {});
    // Two layers: required() insists on a text being there, then the parser turns an unlisted one
    // into unknown. A row with a new kind is still read, one without a kind is not.
    action.kind = parseTuvoActionKind(reader.required<QString>("kind"));
    // A missing origin becomes an empty text, which no table lists, and so reads as unknown; mode
    // below works the same way.
    action.origin = parseTuvoActionOrigin(reader.valueOr<QString>("origin", {}));
    action.targetKey = reader.valueOr<QString>("target_key", {});
    action.mode = parseTuvoActionMode(reader.valueOr<QString>("mode", {}));
    action.status = parseTuvoActionStatus(reader.required<QString>("status"));
    action.triggerQuote = reader.optional<QString>("trigger_quote");
    // Read tolerantly, unlike trigger_quote above, so a summary of the wrong type is dropped and
    // does not cost the whole action.
    action.summary = reader.tolerant<QString>("summary");
    action.payload = tolerantObject(reader, "payload");
    action.result = tolerantObject(reader, "result");
    // Only the presence of an undo record is kept, not its content.
    action.hasUndo = !reader.isAbsent("undo");
    action.lastError = reader.optional<QString>("last_error");
    action.createdAt = tolerantTimestamp(reader, "created_at");
    action.updatedAt = tolerantTimestamp(reader, "updated_at");
    return action;
}

std::optional<QUuid> TuvoAction::taskId() const
{
    // An empty object has no task_id to offer, so it is passed over like an absent one.
    if (result && !result->empty()) {
        if (const std::optional<QUuid> id = uuidMember(result))
            return id;
    }
    if (payload && !payload->empty()) {
        if (const std::optional<QUuid> id = uuidMember(payload))
            return id;
    }
    // The last resort: a target key that is not a UUID text leaves the action without a task.
    return parseUuidText(targetKey);
}

bool TuvoAction::canUndo(const QDateTime &now) const
{
    // The creation time is tested here because the next line dereferences it.
    if (status != TuvoActionStatus::done || !hasUndo || !createdAt)
        return false;
    // The window is converted to milliseconds to match msecsTo(): 86400 s is 86400000 ms. An age
    // of 86399999 ms passes, exactly 86400000 does not.
    return createdAt->msecsTo(now) < std::chrono::milliseconds(undoWindow).count();
}

bool TuvoAction::isAmbiguous() const
{
    // For a skipped action, a last error of "ambiguous_task" matches and "not ambiguous" does not,
    // as only the start is compared.
    return status == TuvoActionStatus::skipped && lastError && lastError->startsWith(ambiguousPrefix);
}

std::optional<QString> TuvoAction::payloadString(const QString &key) const
{
    // An empty text in the payload still counts as found, so the result is not consulted for it.
    if (std::optional<QString> text = textMember(payload, key))
        return text;
    return textMember(result, key);
}

// Written out by hand because the JSON members need sameJsonObject(); a new field has to be added
// here or changes to it go unnoticed. Timestamps are equal when they name the same moment, even if
// their zones differ.
bool operator==(const TuvoAction &a, const TuvoAction &b)
{
    return a.id == b.id && a.entryId == b.entryId && a.sourceRef == b.sourceRef && a.kind == b.kind
        && a.origin == b.origin && a.targetKey == b.targetKey && a.mode == b.mode && a.status == b.status
        && a.triggerQuote == b.triggerQuote && a.summary == b.summary && sameJsonObject(a.payload, b.payload)
        && sameJsonObject(a.result, b.result) && a.hasUndo == b.hasUndo && a.lastError == b.lastError
        && a.createdAt == b.createdAt && a.updatedAt == b.updatedAt;
}

} // namespace quorvel
