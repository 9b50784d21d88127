#include "tasks/TaskPeopleInfo.h"

namespace quorvel::TaskPeopleInfo {

QSet<QUuid> userIdsToResolve(const QList<JournalTask> &tasks, const std::optional<QUuid> &accountId)
{
    QSet<QUuid> ids;
    const auto add = [&](const std::optional<QUuid> &id) {
        if (id && id != accountId)
            ids.insert(*id);
    };
    for (const JournalTask &task : tasks) {
        add(task.assignedToUserId);
        add(task.ownerUserId);
    }
    return ids;
}

void attachInfos(const QHash<QUuid, SharedUserInfo> &infos, QList<JournalTask> &tasks)
{
    if (infos.isEmpty())
        return;
    for (JournalTask &task : tasks) {
        if (task.assignedToUserId) {
            const auto found = infos.constFind(*task.assignedToUserId);
            if (found != infos.cend())
                task.assigneeInfo = *found;
        }
        if (task.ownerUserId) {
            const auto found = infos.constFind(*task.ownerUserId);
            if (found != infos.cend())
                task.ownerInfo = *found;
        }
    }
}

} // namespace quorvel::TaskPeopleInfo
