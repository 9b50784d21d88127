#include "DodorMapModelWatch.h"

#include "DodorMapViewModel.h"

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
    for (auto signal : {&DodorMapViewModel::graphChanged, &DodorMapViewModel::networkChanged,
                        &DodorMapViewModel::loadStateChanged, &DodorMapViewModel::selectionChanged,
                        &DodorMapViewModel::focusChanged, &DodorMapViewModel::searchStateChanged,
                        &DodorMapViewModel::filterChanged, &DodorMapViewModel::centreChanged,
                        &DodorMapViewModel::explorationChanged, &DodorMapViewModel::statusMessageChanged})
        m_connections.append(QObject::connect(vm, signal, context, changed));
    return true;
}

void DodorMapModelWatch::drop()
{
    for (const auto &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

} // namespace quorvel
