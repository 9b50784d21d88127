#pragma once

#include "notes/JournalTask.h"
#include "people/SharedUserInfo.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The other people named on tasks (assignees and owners) and their display identities.
namespace TaskPeopleInfo {

// Every present assignee and owner id of the tasks other than the account's own.
QSet<QUuid> userIdsToResolve(const QList<JournalTask> &tasks, const std::optional<QUuid> &accountId);
// Sets assigneeInfo and ownerInfo where the map knows the person; other values stay as they are.
void attachInfos(const QHash<QUuid, SharedUserInfo> &infos, QList<JournalTask> &tasks);

} // namespace TaskPeopleInfo

} // namespace quorvel
