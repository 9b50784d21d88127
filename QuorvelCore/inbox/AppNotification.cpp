/*
 * Maps notification types to their wire texts and inbox symbols, and turns inbox rows from JSON
 * into AppNotification values and back. Two constant tables hold the mappings and are searched
 * from front to back. toString and parseNotificationType share one of them, so a type that toJson
 * writes is read back by fromJson as the same type.
 */
#include "inbox/AppNotification.h"

#include <QtCore/QHashFunctions>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

struct TypeSymbol
{
    NotificationType type;
    QStringView symbol;
};

// The views point at string literals, so the table owns no memory. A type without a row here would
// get the bell from symbolName.
constexpr std::array<TypeSymbol, 13> typeSymbols{{
    {NotificationType::connectionRequest, u"person.crop.circle.badge.plus"},
    {NotificationType::connectionAccepted, u"checkmark.circle"},
    {NotificationType::entryShared, u"doc.text"},
    {NotificationType::projectShared, u"folder"},
    {NotificationType::taskAssigned, u"checklist"},
    {NotificationType::taskCompleted, u"checkmark.seal"},
    {NotificationType::appInviteAccepted, u"person.fill.checkmark"},
    {NotificationType::focusBriefReady, u"sun.max.fill"},
    {NotificationType::shareReady, u"link.circle.fill"},
    {NotificationType::taskReminder, u"alarm"},
    {NotificationType::actionsReady, u"sparkles"},
    {NotificationType::claudeCodeReply, u"bubble.left.and.text.bubble.right"},
    {NotificationType::unknown, u"bell"},
}};

// The size must equal the number of rows. With a row too few, the spare element would be
// connectionRequest (enumerator 0) with an empty text, and parseNotificationType would then accept
// an empty string as a connection request.
constexpr std::array<std::pair<NotificationType, QStringView>, 13> notificationTypeTexts{{
    {NotificationType::connectionRequest, u"connection_request"},
    {NotificationType::connectionAccepted, u"connection_accepted"},
    {NotificationType::entryShared, u"entry_shared"},
    {NotificationType::projectShared, u"project_shared"},
    {NotificationType::taskAssigned, u"task_assigned"},
    {NotificationType::taskCompleted, u"task_completed"},
    {NotificationType::appInviteAccepted, u"app_invite_accepted"},
    {NotificationType::focusBriefReady, u"focus_brief_ready"},
    {NotificationType::shareReady, u"share_ready"},
    {NotificationType::taskReminder, u"task_reminder"},
    {NotificationType::actionsReady, u"actions_ready"},
    {NotificationType::claudeCodeReply, u"claude_code_reply"},
    {NotificationType::unknown, u"unknown"},
}};

} // namespace

QString toString(NotificationType type)
{
    for (const auto &[value, text] : notificationTypeTexts) {
        if (value == type)
            return text.toString();
    }
    return u"unknown"_s;
}

std::optional<NotificationType> parseNotificationType(QStringView text)
{
    for (const auto &[value, wire] : notificationTypeTexts) {
        if (wire == text)
            return value;
    }
    return std::nullopt;
}

QString symbolName(NotificationType type)
{
    for (const TypeSymbol &entry : typeSymbols) {
        if (entry.type == type)
            return entry.symbol.toString();
    }
    return u"bell"_s;
}

// Any other type shows, unknown included. The rule has to agree with inboxExclusionFilter, which
// states the same three types as text for the backend.
bool showsInInbox(NotificationType type)
{
    return type != NotificationType::taskReminder && type != NotificationType::actionsReady
        && type != NotificationType::claudeCodeReply;
}

AppNotification AppNotification::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    AppNotification row;
    row.id = reader.required<QUuid>("id");
    row.recipientId = reader.required<QUuid>("recipient_id");
    row.actorId = reader.optional<QUuid>("actor_id");
    // A missing "type" still fails in required; only a text without a table row becomes unknown.
    // Such a row is written back by toJson as "unknown", not with the text it came with.
    row.type = parseNotificationType(reader.required<QString>("type")).value_or(NotificationType::unknown);
    row.title = reader.required<QString>("title");
    row.body = reader.optional<QString>("body");
    row.entryId = reader.optional<QUuid>("entry_id");
    row.projectId = reader.optional<QUuid>("project_id");
    row.taskId = reader.optional<QUuid>("task_id");
    row.connectionId = reader.optional<QUuid>("connection_id");
    row.readAt = reader.optional<QDateTime>("read_at");
    row.createdAt = reader.required<QDateTime>("created_at");
    return row;
}

Json AppNotification::toJson(const JsonOptions &options) const
{
    Json json = Json::object();
    const auto put = [&](const char *key, const auto &value) { json[key] = encodeJsonValue(value, options); };
    // An empty optional leaves its key out instead of writing null, which fromJson reads back as
    // empty.
    const auto putOptional = [&](const char *key, const auto &value) {
        if (value)
            put(key, *value);
    };
    put("id", id);
    put("recipient_id", recipientId);
    putOptional("actor_id", actorId);
    json["type"] = toString(type).toStdString();
    put("title", title);
    putOptional("body", body);
    putOptional("entry_id", entryId);
    putOptional("project_id", projectId);
    putOptional("task_id", taskId);
    putOptional("connection_id", connectionId);
    putOptional("read_at", readAt);
    put("created_at", createdAt);
    return json;
}

// Equality looks at the id alone, so the hash must too: two copies of a row that differ in readAt
// are equal and have to land in the same bucket.
size_t qHash(const AppNotification &notification, size_t seed) noexcept
{
    return qHash(notification.id, seed);
}

} // namespace quorvel
