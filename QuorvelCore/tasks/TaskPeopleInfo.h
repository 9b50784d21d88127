#pragma once

#include "notes/JournalTask.h"
#include "people/SharedUserInfo.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The other person on each task shared between two users, and their display identities.
namespace TaskPeopleInfo {

// The assignee of a task handed to someone else, and the owner of a task another user handed to the
// current user; each person once. A missing current user differs from every id.
QSet<QUuid> userIdsNeedingInfo(const QList<JournalTask> &tasks, const std::optional<QUuid> &currentUserId);
// Sets assigneeInfo and ownerInfo where the map knows the person; other values stay as they are.
void attach(const QHash<QUuid, SharedUserInfo> &identities, QList<JournalTask> &tasks);

} // namespace TaskPeopleInfo

} // namespace quorvel
