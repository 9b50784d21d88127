#pragma once

#include <QtCore/QObject>

#include <memory>

class QSocketNotifier;

namespace quorvel {

// Signals of the operating system as Qt signals on the thread that made the pipe. The handler only writes
// the signal's number into a pipe (a handler may do little else safely); the event loop reads it and
// emits received(). A handler that was installed before ours (Qt's own child watch) still runs.
class SignalPipe : public QObject
{
    Q_OBJECT
public:
    // The one pipe of the process; made on the user-interface thread at start-up.
    static SignalPipe &shared();
    ~SignalPipe() override;

    // From now on `signal` comes through received(), unless the process was started with it ignored. With `once`, the first delivery restores the default
    // action, so a second one acts as if we never listened (a second SIGTERM ends the process at once,
    // even while the event loop is stuck).
    void watch(int signal, bool once);

Q_SIGNALS:
    void received(int signal);

private:
    SignalPipe();
    void drain();

    int m_read = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace quorvel
