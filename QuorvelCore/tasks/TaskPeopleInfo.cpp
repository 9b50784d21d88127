/*
 * Works in two steps around a lookup made by the caller: collect the ids of the other people on
 * shared tasks, then copy the identities found onto the tasks.
 */
#include "tasks/TaskPeopleInfo.h"

namespace quorvel::TaskPeopleInfo {

QSet<QUuid> userIdsNeedingInfo(const QList<JournalTask> &tasks, const std::optional<QUuid> &currentUserId)
{
    QSet<QUuid> ids;
    for (const JournalTask &task : tasks) {
        if (task.assignedToUserId && task.assignedToUserId != currentUserId)
            ids.insert(*task.assignedToUserId);
        // Example for current user U: a task of P assigned to U yields P, while one of P assigned
        // to Q yields only Q.
        if (task.ownerUserId && task.ownerUserId != currentUserId && task.assignedToUserId == currentUserId)
            ids.insert(*task.ownerUserId);
    }
    return ids;
}

void attach(const QHash<QUuid, SharedUserInfo> &identities, QList<JournalTask> &tasks)
{
    if (identities.isEmpty())
        return;
    for (JournalTask &task : tasks) {
        if (task.assignedToUserId) {
            const auto found = identities.constFind(*task.assignedToUserId);
            if (found != identities.cend())
                task.assigneeInfo = *found;
        }
        if (task.ownerUserId) {
            const auto found = identities.constFind(*task.ownerUserId);
            if (found != identities.cend())
                task.ownerInfo = *found;
        }
    }
}

} // namespace quorvel::TaskPeopleInfo
