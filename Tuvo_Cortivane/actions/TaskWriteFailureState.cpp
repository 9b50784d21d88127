/*
 * Relays the store's write failure to QML without keeping a copy: each read asks the store and
 * dismissing goes to it, so all notices over one store show the same sentence.
 */
#include "TaskWriteFailureState.h"

#include "TaskViewServices.h"

#include "tasks/TaskStore.h"

namespace quorvel {

TaskWriteFailureState::TaskWriteFailureState(QObject *parent)
    : TaskWriteFailureState(appTaskViews(), parent)
{
}

TaskWriteFailureState::TaskWriteFailureState(TaskViewServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    connect(&m_services.store, &TaskStore::writeFailureChanged, this, &TaskWriteFailureState::changed);
}

QString TaskWriteFailureState::sentence() const
{
    return m_services.store.writeFailure();
}

void TaskWriteFailureState::dismiss()
{
    m_services.store.dismissWriteFailure();
}

} // namespace quorvel
