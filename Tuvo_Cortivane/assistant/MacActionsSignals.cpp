#include "MacActionsSignals.h"

#include "LaunchKind.h"

#include "assistant/TuvoActionsSignal.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "tasks/TaskStore.h"

namespace quorvel {

MacActionsSignals::MacActionsSignals(TaskStore &taskStore, NotificationCenter &notificationCenter, Clock &clock,
                                     Clock::Duration delay, QObject *parent)
    : QObject(parent)
    , m_taskStore(taskStore)
    , m_clock(clock)
    , m_delay(delay)
{
    // Which note changed does not matter: the whole list is loaded again.
    notificationCenter.addObserver(tuvoActionsChanged, this, [this](const Notification &) { actionsChanged(); });
}

MacActionsSignals::~MacActionsSignals() = default;

MacActionsSignals &MacActionsSignals::shared()
{
    static MacActionsSignals *signal = new MacActionsSignals(TaskStore::shared(), NotificationCenter::shared(), Clock::system());
    return *signal;
}

MacActionsSignals *MacActionsSignals::startShared(const QStringList &arguments)
{
    return isNormalLaunch(arguments) ? &shared() : nullptr;
}

void MacActionsSignals::actionsChanged()
{
    // A new timer replaces the waiting one; a load already running goes on.
    m_pending = m_clock.singleShot(m_delay, [this] {
        ++m_reloads;
        fireAndForget(m_taskStore.load(true), QStringLiteral("MacActionsSignals"));
    });
}

} // namespace quorvel
