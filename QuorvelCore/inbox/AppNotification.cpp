#include "inbox/AppNotification.h"

#include <QtCore/QHashFunctions>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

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

size_t qHash(const AppNotification &notification, size_t seed) noexcept
{
    return qHash(notification.id, seed);
}

} // namespace quorvel
