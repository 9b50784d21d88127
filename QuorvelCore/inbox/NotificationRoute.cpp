/*
 * Decides which screen a notification opens. Inbox rows and clicked system notifications both end
 * in fromPayload, which picks a route from the type's wire text and the ids that are present. An
 * empty result means the notification leads nowhere, for instance when the id its type needs is
 * missing.
 */
#include "inbox/NotificationRoute.h"

#include "support/UuidText.h"

#include <QtCore/QHashFunctions>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The first of the ids that is present, in the order given.
std::optional<NotificationRoute> firstOf(std::initializer_list<std::pair<const std::optional<QUuid> *,
                                                                         NotificationRoute (*)(QUuid)>> choices)
{
    // The pointers refer to the caller's arguments and are used only during this call. For
    // task_assigned without a task id but with entry id E, the second pair gives entry(E).
    for (const auto &[id, make] : choices) {
        if (*id)
            return make(**id);
    }
    return std::nullopt;
}

std::optional<QUuid> uuidValue(const QVariantMap &userInfo, const QString &key)
{
    // The value must already be text: a QVariant of another type is refused, not converted. A
    // missing key gives an invalid QVariant and ends here as well.
    const QVariant value = userInfo.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return parseUuidText(value.toString());
}

std::optional<QString> nonEmptyText(const QVariantMap &userInfo, const QString &key)
{
    const QVariant value = userInfo.value(key);
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<NotificationRoute> NotificationRoute::fromPayload(QStringView type, const std::optional<QUuid> &entryId,
                                                                const std::optional<QUuid> &projectId,
                                                                const std::optional<QUuid> &taskId,
                                                                const std::optional<QString> &sessionId)
{
    if (type == u"focus_brief_ready")
        return focusBrief();
    if (type == u"connection_request" || type == u"connection_accepted" || type == u"app_invite_accepted")
        return collaborators();
    if (type == u"task_assigned" || type == u"task_completed" || type == u"task_reminder")
        return firstOf({{&taskId, &NotificationRoute::task}, {&entryId, &NotificationRoute::entry}});
    if (type == u"actions_ready")
        return firstOf({{&entryId, &NotificationRoute::entry}});
    if (type == u"claude_code_reply") {
        if (!sessionId)
            return std::nullopt;
        return claudeChat(*sessionId);
    }
    if (type == u"project_shared")
        return firstOf({{&projectId, &NotificationRoute::project}});
    // Types not handled above come here, such as entry_shared, share_ready and texts this client
    // does not know. A note wins over a task and a task over a project when several ids are
    // present.
    return firstOf({{&entryId, &NotificationRoute::entry},
                    {&taskId, &NotificationRoute::task},
                    {&projectId, &NotificationRoute::project}});
}

std::optional<NotificationRoute> NotificationRoute::fromNotification(const AppNotification &notification)
{
    // The type goes back through its wire text, so a row read as unknown still gets a route from
    // whichever ids it has.
    return fromPayload(quorvel::toString(notification.type), notification.entryId, notification.projectId,
                       notification.taskId, std::nullopt);
}

std::optional<NotificationRoute> NotificationRoute::fromUserInfo(const QVariantMap &userInfo)
{
    const std::optional<QString> type = nonEmptyText(userInfo, u"type"_s);
    if (!type)
        return std::nullopt;
    return fromPayload(*type, uuidValue(userInfo, u"entry_id"_s), uuidValue(userInfo, u"project_id"_s),
                       uuidValue(userInfo, u"task_id"_s), nonEmptyText(userInfo, u"session_id"_s));
}

QString NotificationRoute::toString() const
{
    switch (m_kind) {
    case Kind::entry:
        return u"entry(%1)"_s.arg(upperText(m_id));
    case Kind::task:
        return u"task(%1)"_s.arg(upperText(m_id));
    case Kind::project:
        return u"project(%1)"_s.arg(upperText(m_id));
    case Kind::collaborators:
        return u"collaborators"_s;
    case Kind::focusBrief:
        return u"focusBrief"_s;
    case Kind::claudeChat:
        return u"claudeChat(\"%1\")"_s.arg(m_sessionId);
    }
    // Reached only for a value outside the enum, since the switch covers each kind.
    return {};
}

size_t qHash(const NotificationRoute &route, size_t seed) noexcept
{
    // Hashes the same three members that the defaulted equality compares, so equal routes hash
    // alike.
    return qHashMulti(seed, static_cast<int>(route.kind()), route.id(), route.sessionId());
}

} // namespace quorvel
