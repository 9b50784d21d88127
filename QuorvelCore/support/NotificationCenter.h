#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>

namespace quorvel {

struct Notification
{
    QString name;
    QObject *object = nullptr;
    QVariantMap userInfo;
};

// In-process broadcast by name. Observers always run on the centre's (main) thread:
// a post from another thread is queued there, a post on the main thread is delivered at once.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification &)>;
    using ObserverId = quint64;

    explicit NotificationCenter(QObject *parent = nullptr);

    static NotificationCenter &shared();

    // `context` ends the observation when it is destroyed; `sender`, when set, only lets through
    // notifications posted with that object.
    ObserverId addObserver(const QString &name, QObject *context, Handler handler, const QObject *sender = nullptr);
    void removeObserver(ObserverId id);
    void removeObservers(const QObject *context);

    void post(const QString &name, QObject *object = nullptr, const QVariantMap &userInfo = {});

    qsizetype observerCount() const { return m_observers.size(); }

private:
    struct Observer
    {
        QString name;
        QPointer<QObject> context;
        bool hasContext = false;
        const QObject *sender = nullptr;
        Handler handler;
    };

    void deliver(const Notification &notification);

    QHash<ObserverId, Observer> m_observers;
    ObserverId m_nextId = 1;
};

} // namespace quorvel
