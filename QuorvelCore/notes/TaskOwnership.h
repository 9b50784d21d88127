#pragma once

#include "notes/JournalTask.h"

#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// Whether the signed-in user counts as the task's person: the assignee decides alone; a task with
// neither assignee nor owner is everyone's own; nobody signed in owns nothing.
bool isMine(const JournalTask &task, const std::optional<QUuid> &userId);

} // namespace quorvel
