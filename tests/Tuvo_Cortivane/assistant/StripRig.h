#pragma once

// One note's assistant strip over the scripted actions backend and a task store on the in-memory task
// data, in virtual time; fixtures inherit it to reach its parts by name.
#include "ScriptedMacActionsBackend.h"

#include "ManualClock.h"
#include "TaskRunner.h"

#include "MacEntryActionsModel.h"

#include "analytics/AnalyticsService.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

namespace quorvel::test {

struct StripRig
{
    explicit StripRig(const QUuid &entryId)
        : model{entryId, {&backend, &store, &notifications, &clock, QStringLiteral("UTC")}}
    {
    }

    ManualClock clock;
    NotificationCenter notifications;
    InMemoryTaskDataStore taskData{clock};
    SequentialUuidSource uuids;
    InMemoryAnalyticsService analytics;
    TaskStore store{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone::utc()}};
    ScriptedMacActionsBackend backend;
    MacEntryActionsModel model;
};

} // namespace quorvel::test
