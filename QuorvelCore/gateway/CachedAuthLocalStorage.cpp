#include "gateway/CachedAuthLocalStorage.h"

#include "support/CancellationError.h"
#include "support/SignalWake.h"

#include <QtCore/QPointer>

namespace quorvel {

// One caller at a time through the wrapped store; the others wait for `released`.
class CachedAuthLocalStorage::Gate : public QObject
{
    Q_OBJECT

public:
    bool busy = false;

Q_SIGNALS:
    void released();
};

// Holds the gate for one operation and lets it go on every exit, a thrown error included.
class CachedAuthLocalStorage::Turn
{
public:
    explicit Turn(Gate *gate)
        : m_gate(gate)
    {
    }
    ~Turn()
    {
        m_gate->busy = false;
        Q_EMIT m_gate->released();
    }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

    static QCoro::Task<> acquire(Gate *gate)
    {
        QPointer<Gate> alive(gate);
        while (alive && alive->busy)
            co_await SignalWake(gate, &Gate::released);
        if (!alive)
            throw CancellationError();
        gate->busy = true;
    }

private:
    Gate *m_gate;
};

CachedAuthLocalStorage::CachedAuthLocalStorage(AuthSessionStore &base)
    : m_base(base)
    , m_gate(std::make_unique<Gate>())
{
}

CachedAuthLocalStorage::~CachedAuthLocalStorage() = default;

QCoro::Task<> CachedAuthLocalStorage::store(QString key, QByteArray value)
{
    co_await Turn::acquire(m_gate.get());
    Turn turn(m_gate.get());
    co_await m_base.store(key, value);
    QMutexLocker locker(&m_cacheLock);
    m_cache.insert(key, value);
}

QCoro::Task<std::optional<QByteArray>> CachedAuthLocalStorage::retrieve(QString key)
{
    co_await Turn::acquire(m_gate.get());
    Turn turn(m_gate.get());
    {
        QMutexLocker locker(&m_cacheLock);
        const auto cached = m_cache.constFind(key);
        if (cached != m_cache.constEnd())
            co_return *cached;
    }
    std::optional<QByteArray> value = co_await m_base.retrieve(key);
    if (value) {
        QMutexLocker locker(&m_cacheLock);
        m_cache.insert(key, *value);
    }
    co_return value;
}

QCoro::Task<> CachedAuthLocalStorage::remove(QString key)
{
    co_await Turn::acquire(m_gate.get());
    Turn turn(m_gate.get());
    {
        QMutexLocker locker(&m_cacheLock);
        m_cache.remove(key);
    }
    co_await m_base.remove(key);
}

} // namespace quorvel

#include "CachedAuthLocalStorage.moc"
