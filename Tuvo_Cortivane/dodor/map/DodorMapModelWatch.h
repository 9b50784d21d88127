#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

namespace quorvel {

class DodorMapViewModel;

// The map model a panel's state reads, and one callback for any change of the model's published state,
// called once the model's update is over: a centring announces a dozen changes in one step, and each call
// makes the panel's bindings read everything again. Setting another model drops the former one's
// connections and a call still on its way.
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
    // Whether a call is on its way; shared with it, so a dropped watch's call finds itself cancelled.
    std::shared_ptr<bool> m_pending;
};

} // namespace quorvel
