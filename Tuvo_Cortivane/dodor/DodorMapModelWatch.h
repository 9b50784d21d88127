#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

namespace quorvel {

class DodorMapViewModel;

// The map model a panel's state reads, and one callback for any change of the model's published state.
// Setting another model drops the former one's connections.
class DodorMapModelWatch
{
public:
    DodorMapModelWatch() = default;
    DodorMapModelWatch(const DodorMapModelWatch &) = delete;
    DodorMapModelWatch &operator=(const DodorMapModelWatch &) = delete;
    ~DodorMapModelWatch();

    DodorMapViewModel *vm() const;
    // False when `vm` is the model watched already.
    bool watch(DodorMapViewModel *vm, QObject *context, const std::function<void()> &changed);

private:
    void drop();

    QPointer<DodorMapViewModel> m_vm;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace quorvel
