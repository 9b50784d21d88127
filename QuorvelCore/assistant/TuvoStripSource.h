#pragma once

#include "assistant/TuvoActionsError.h"
#include "assistant/TuvoStripState.h"
#include "notes/JournalTask.h"

#include <QtCore/QHash>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace quorvel {

// Where a note's strip controller reads the note's actions and sends the user's verbs. Every operation
// runs on the user-interface thread; refusals and transport failures are thrown unchanged.
class TuvoStripSource
{
public:
    virtual ~TuvoStripSource() = default;

    virtual QCoro::Task<TuvoStripState> load(QUuid entryId, QHash<QUuid, JournalTask> tasksById) = 0;
    virtual QCoro::Task<> approve(QUuid actionId) = 0;
    virtual QCoro::Task<> approveAll(QUuid entryId) = 0;
    // Both skip and dismiss.
    virtual QCoro::Task<> skip(QUuid actionId) = 0;
    virtual QCoro::Task<UndoOutcome> undo(QUuid actionId) = 0;
    // Whether the reminders the assistant sets can reach the user; never throws.
    virtual QCoro::Task<bool> notificationsAllowed() = 0;
    // Asks the desktop to allow them; never throws.
    virtual QCoro::Task<> turnOnNotifications() = 0;
};

} // namespace quorvel
