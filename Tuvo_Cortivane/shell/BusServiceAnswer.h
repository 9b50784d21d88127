#pragma once

#include <QtCore/QObject>
#include <QtDBus/QDBusConnection>

#include <chrono>
#include <memory>

class QDBusMessage;
class QDBusPendingCall;

namespace quorvel {

class Clock;
class ClockTimer;

// Whether a D-Bus service answers, asked asynchronously within a bound: for what Qt or a library would ask that
// service synchronously on the UI thread, waiting up to 25 s for one that has hung (the tray's watcher,
// NetworkManager). Any answer counts, an error too (a service not on the bus: the bus says so at once); none
// within the bound, or the bus's own word that none came, is silence. The bound runs from construction.
class BusServiceAnswer : public QObject
{
    Q_OBJECT

public:
    enum class State { asking, answered, silent };

    BusServiceAnswer(Clock &clock, std::chrono::milliseconds bound, QObject *parent = nullptr);
    ~BusServiceAnswer() override;

    // Sends `question` on `bus` (a bus that is not connected answers at once).
    void ask(QDBusConnection bus, const QDBusMessage &question);
    // Follows a question asked elsewhere (another thread may have sent it).
    void follow(const QDBusPendingCall &pending);

    State state() const { return m_state; }

Q_SIGNALS:
    // The state left `asking`.
    void known();

private:
    void settle(State state);

    State m_state = State::asking;
    std::unique_ptr<ClockTimer> m_bound;
};

} // namespace quorvel
