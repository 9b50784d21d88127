/*
 * Asks in a fixed order, user, assignee, then owner, and the first that settles it returns.
 */
#include "notes/TaskOwnership.h"

namespace quorvel {

bool isMine(const JournalTask &task, const std::optional<QUuid> &userId)
{
    if (!userId)
        return false;
    if (task.assignedToUserId)
        return *task.assignedToUserId == *userId;
    if (!task.ownerUserId)
        return true;
    return *task.ownerUserId == *userId;
}

} // namespace quorvel
