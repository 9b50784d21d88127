/*
 * Decides how notifications appear in the foreground and routes the user's answers to functions
 * supplied from outside. An answer passes from didReceive, which filters and extracts the ids, to
 * handleReminderAction, which picks the action, and for a plain click on to openReminder. The
 * functions are optional and each is tested before its call, so an unset one simply skips its
 * step.
 */
#include "MacNotificationDelegate.h"

#include "support/UuidText.h"

namespace quorvel {
namespace {

// Holding area between configureShared, which fills it, and shared, which copies it into the
// delegate on first use.
MacNotificationDelegate::Collaborators &sharedDelegateCollaborators()
{
    static MacNotificationDelegate::Collaborators collaborators;
    return collaborators;
}

} // namespace

MacNotificationDelegate::MacNotificationDelegate(Collaborators collaborators)
    : m_collaborators(std::move(collaborators))
{
}

void MacNotificationDelegate::configureShared(Collaborators collaborators)
{
    // Once shared has built its instance, a call here changes only the stored set; the existing
    // delegate keeps its earlier copy.
    sharedDelegateCollaborators() = std::move(collaborators);
}

MacNotificationDelegate &MacNotificationDelegate::shared()
{
    static MacNotificationDelegate *const instance = new MacNotificationDelegate(sharedDelegateCollaborators());
    return *instance;
}

NotificationPresentationOptions MacNotificationDelegate::willPresent(const NotificationRequest &request)
{
    if (request.content.threadIdentifier == taskRemindersThread)
        return NotificationPresentation::banner | NotificationPresentation::list | NotificationPresentation::sound;
    // Empty options mean that nothing is presented for other threads.
    return {};
}

std::optional<QUuid> MacNotificationDelegate::uuidIn(const QVariantMap &userInfo, const QString &key)
{
    const QVariant value = userInfo.value(key);
    // Checked before toString, which would also convert numbers. A missing key yields an invalid
    // variant and ends here too.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return parseUuidText(QStringView(value.toString()));
}

QCoro::Task<> MacNotificationDelegate::didReceive(NotificationResponse response)
{
    // This reference stays valid across the await because response is a by-value parameter kept in
    // the coroutine frame.
    const NotificationContent &content = response.request.content;
    if (content.categoryIdentifier != taskReminderCategory)
        co_return;
    const std::optional<QUuid> taskId = uuidIn(content.userInfo, QStringLiteral("task_id"));
    if (!taskId)
        co_return;
    // Unlike the task id, the entry id may be missing; the action still runs, and opening falls
    // back to the general actions view.
    const std::optional<QUuid> entryId = uuidIn(content.userInfo, QStringLiteral("entry_id"));
    QCoro::Task<> handling = handleReminderAction(response.actionIdentifier, *taskId, content.title, entryId);
    co_await std::move(handling);
}

QCoro::Task<> MacNotificationDelegate::handleReminderAction(QString actionIdentifier, QUuid taskId, QString title,
                                                            std::optional<QUuid> entryId)
{
    if (actionIdentifier == doneAction) {
        if (m_collaborators.completeTask) {
            QCoro::Task<> completing = m_collaborators.completeTask(taskId, title, entryId);
            co_await std::move(completing);
        }
    } else if (actionIdentifier == snoozeAction) {
        if (m_collaborators.snooze) {
            QCoro::Task<> snoozing = m_collaborators.snooze(taskId, title, entryId, snoozeMinutes);
            co_await std::move(snoozing);
        }
    } else if (actionIdentifier == NotificationResponse::defaultActionIdentifier) {
        QCoro::Task<> opening = openReminder(taskId, entryId);
        co_await std::move(opening);
    }
}

QCoro::Task<> MacNotificationDelegate::openReminder(QUuid taskId, std::optional<QUuid> entryId)
{
    // An unset hasMainWindow counts as no window. The window is opened and the application
    // activated before the request is posted.
    const bool hasWindow = m_collaborators.hasMainWindow && m_collaborators.hasMainWindow();
    if (!hasWindow && m_collaborators.openMainWindow)
        m_collaborators.openMainWindow();
    if (m_collaborators.activate)
        m_collaborators.activate();
    if (entryId && m_collaborators.postOpenEntryRequest) {
        QCoro::Task<> posting = m_collaborators.postOpenEntryRequest(*entryId, taskId);
        co_await std::move(posting);
    } else if (m_collaborators.postOpenActions) {
        m_collaborators.postOpenActions();
    }
}

} // namespace quorvel
