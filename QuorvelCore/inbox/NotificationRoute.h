#pragma once

#include "inbox/AppNotification.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantMap>

#include <optional>

namespace quorvel {

// Where a notification leads: a note, a task, a project, the people page, the daily focus brief or a
// Claude Code chat session.
class NotificationRoute
{
public:
    enum class Kind { entry, task, project, collaborators, focusBrief, claudeChat };

    static NotificationRoute entry(QUuid id) { return {Kind::entry, id, {}}; }
    static NotificationRoute task(QUuid id) { return {Kind::task, id, {}}; }
    static NotificationRoute project(QUuid id) { return {Kind::project, id, {}}; }
    static NotificationRoute collaborators() { return {Kind::collaborators, {}, {}}; }
    static NotificationRoute focusBrief() { return {Kind::focusBrief, {}, {}}; }
    static NotificationRoute claudeChat(QString sessionId) { return {Kind::claudeChat, {}, std::move(sessionId)}; }

    // The type is a wire value compared exactly; ids a type does not use are ignored.
    static std::optional<NotificationRoute> fromPayload(QStringView type, const std::optional<QUuid> &entryId,
                                                        const std::optional<QUuid> &projectId,
                                                        const std::optional<QUuid> &taskId,
                                                        const std::optional<QString> &sessionId);
    // An inbox row's route; rows carry no session id, so never a chat.
    static std::optional<NotificationRoute> fromNotification(const AppNotification &notification);
    // A clicked notification's payload: "type" must be non-empty text; an id counts only as UUID text.
    static std::optional<NotificationRoute> fromUserInfo(const QVariantMap &userInfo);

    Kind kind() const { return m_kind; }
    // The note, task or project id; null for the other kinds.
    QUuid id() const { return m_id; }
    const QString &sessionId() const { return m_sessionId; }

    // For logs: "entry(<UPPER-UUID>)", "claudeChat(\"<session>\")", "collaborators".
    QString toString() const;

    friend bool operator==(const NotificationRoute &, const NotificationRoute &) = default;

private:
    NotificationRoute(Kind kind, QUuid id, QString sessionId)
        : m_kind(kind)
        , m_id(id)
        , m_sessionId(std::move(sessionId))
    {
    }

    Kind m_kind;
    QUuid m_id;
    QString m_sessionId;
};

size_t qHash(const NotificationRoute &route, size_t seed = 0) noexcept;

} // namespace quorvel
