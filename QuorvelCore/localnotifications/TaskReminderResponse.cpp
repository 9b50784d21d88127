/*
 * Turns a notification answer into a typed Done or Snooze, testing the category, then the task id,
 * then the button, so a response exists only when all three fit.
 */
#include "localnotifications/TaskReminderResponse.h"

#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

std::optional<TaskReminderResponse> TaskReminderResponse::parse(const QString &categoryIdentifier,
                                                                const QString &actionIdentifier,
                                                                const QVariantMap &userInfo)
{
    if (categoryIdentifier != category)
        return std::nullopt;
    const QVariant value = userInfo.value(u"task_id"_s);
    // The type is tested before the text is read, because toString() would also turn a number into
    // text.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const std::optional<QUuid> taskId = parseUuidText(QStringView(value.toString()));
    if (!taskId)
        return std::nullopt;
    if (actionIdentifier == doneAction)
        return done(*taskId);
    // A snooze from the button gets the fixed 60 minutes.
    if (actionIdentifier == snoozeAction)
        return snooze(*taskId, snoozeMinutes);
    return std::nullopt;
}

QString TaskReminderResponse::analyticsType() const
{
    return m_kind == Kind::done ? u"task_reminder_done"_s : u"task_reminder_snooze"_s;
}

} // namespace quorvel
