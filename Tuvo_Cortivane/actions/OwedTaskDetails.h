#pragma once

#include "TaskDetailEdits.h"

#include "support/Json.h"

#include <QtCore/QUuid>

namespace quorvel {

class OwedEdits;
class SupabaseService;
class TaskStore;

// A task's detail edits as the owed edits keep them: an object of only the changed fields, so that
// the newest value of each field wins when several edits wait.
Json owedFieldsOf(const TaskDetailWrite &write);
TaskDetailWrite writeOfOwedFields(const Json &fields);
// The task's stored values of the fields `fields` names, in the same form: what an owed edit was made over.
Json storedFieldsOf(const JournalTask &task, const Json &fields);

// Owed task edits are sent again through `store`; a task that `service` no longer finds is dropped.
void sendOwedTaskDetailsThrough(OwedEdits &owed, TaskStore &store, SupabaseService &service);

} // namespace quorvel
