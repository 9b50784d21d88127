/*
 * Keeps observers in a hash under rising ids and calls those whose name, and sender when set,
 * match a post. post() chooses the thread and deliver() makes the calls. The hash has no lock, so
 * observers must be added and removed on the centre's thread.
 */
#include "NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <algorithm>

namespace quorvel {

NotificationCenter::NotificationCenter(QObject *parent)
    : QObject(parent)
{
}

NotificationCenter &NotificationCenter::shared()
{
    static NotificationCenter *center = [] {
        auto *instance = new NotificationCenter;
        // The first call may come from a worker thread, whose event loop would otherwise receive
        // the queued posts.
        if (auto *app = QCoreApplication::instance())
            instance->moveToThread(app->thread());
        return instance;
    }();
    return *center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const QString &name, QObject *context, Handler handler,
                                                               const QObject *sender)
{
    const ObserverId id = m_nextId++;
    // The separate flag is needed because a QPointer turns null when its object dies, which would
    // look like an observer registered without a context.
    m_observers.insert(id, Observer{name, context, context != nullptr, sender, std::move(handler)});
    if (context) {
        connect(context, &QObject::destroyed, this, [this, id] { m_observers.remove(id); });
    }
    return id;
}

void NotificationCenter::removeObserver(ObserverId id)
{
    m_observers.remove(id);
}

void NotificationCenter::removeObservers(const QObject *context)
{
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        if (it->hasContext && it->context == context)
            it = m_observers.erase(it);
        else
            ++it;
    }
}

void NotificationCenter::post(const QString &name, QObject *object, const QVariantMap &userInfo)
{
    // The name and user info are held by value but the object as a bare pointer, so it must
    // outlive a queued delivery if handlers use it.
    Notification notification{name, object, userInfo};
    if (QThread::currentThread() == thread()) {
        deliver(notification);
        return;
    }
    QMetaObject::invokeMethod(this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
}

void NotificationCenter::deliver(const Notification &notification)
{
    // Handlers may add or remove observers, so walk a snapshot of ids in registration order.
    QList<ObserverId> ids;
    for (auto it = m_observers.cbegin(); it != m_observers.cend(); ++it) {
        if (it->name == notification.name)
            ids.append(it.key());
    }
    // Hash order is arbitrary; ids only grow, so sorting them restores the order of registration.
    std::sort(ids.begin(), ids.end());
    for (ObserverId id : ids) {
        // Looked up again because an earlier handler may have removed it. Observers added during
        // this delivery are not in the snapshot and wait for the next post.
        auto it = m_observers.constFind(id);
        if (it == m_observers.cend())
            continue;
        if (it->hasContext && !it->context) {
            m_observers.remove(id);
            continue;
        }
        if (it->sender && it->sender != notification.object)
            continue;
        // A copy, since the handler may remove its own observer or add others, which would destroy
        // or move the stored function while it runs.
        Handler handler = it->handler;
        handler(notification);
    }
}

} // namespace quorvel
