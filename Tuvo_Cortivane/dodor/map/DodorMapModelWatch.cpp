/*
 * Bundles the change signals of one map model into a single queued callback. The first signal sets
 * a shared flag and posts a call; that call clears the flag and runs `changed`. Dropping the watch
 * clears the same flag, so a call already posted does nothing.
 */
#include "DodorMapModelWatch.h"

#include "DodorMapViewModel.h"

#include <utility>

namespace quorvel {

DodorMapViewModel *DodorMapModelWatch::vm() const
{
    return m_vm;
}

DodorMapModelWatch::~DodorMapModelWatch()
{
    drop();
}

bool DodorMapModelWatch::watch(DodorMapViewModel *vm, QObject *context, const std::function<void()> &changed)
{
    if (vm == m_vm)
        return false;
    drop();
    m_vm = vm;
    if (!vm)
        return true;
    auto pending = std::make_shared<bool>(false);
    m_pending = pending;
    const auto coalesced = [context, pending, changed] {
        // A flag that is already set means a call is posted, so graphChanged followed by
        // networkChanged in one step leads to one callback.
        if (std::exchange(*pending, true))
            return;
        QMetaObject::invokeMethod(
            context,
            [pending, changed] {
                if (std::exchange(*pending, false))
                    changed();
            },
            Qt::QueuedConnection);
    };
    for (auto signal : {&DodorMapViewModel::graphChanged, &DodorMapViewModel::networkChanged,
                        &DodorMapViewModel::loadStateChanged, &DodorMapViewModel::selectionChanged,
                        &DodorMapViewModel::focusChanged, &DodorMapViewModel::searchStateChanged,
                        &DodorMapViewModel::filterChanged, &DodorMapViewModel::centreChanged,
                        &DodorMapViewModel::explorationChanged, &DodorMapViewModel::statusMessageChanged})
        m_connections.append(QObject::connect(vm, signal, context, coalesced));
    return true;
}

void DodorMapModelWatch::drop()
{
    for (const auto &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    // Clears the flag and lets go of it. The posted lambda holds its own reference, so the flag
    // outlives this object.
    if (m_pending)
        *std::exchange(m_pending, nullptr) = false;
}

} // namespace quorvel
