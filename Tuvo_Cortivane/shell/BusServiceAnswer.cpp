/*
 * Lets one D-Bus reply race one timer: whichever reaches settle() first fixes the state and emits
 * known(), and the later one changes nothing. ask() sends the question and hands the pending call
 * to follow().
 */
#include "BusServiceAnswer.h"

#include "support/Clock.h"

#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusPendingCallWatcher>

using namespace Qt::StringLiterals;

namespace quorvel {

BusServiceAnswer::BusServiceAnswer(Clock &clock, std::chrono::milliseconds bound, QObject *parent)
    : QObject(parent)
    , m_bound(clock.singleShot(bound, [this] { settle(State::silent); }))
{
}

BusServiceAnswer::~BusServiceAnswer() = default;

void BusServiceAnswer::ask(QDBusConnection bus, const QDBusMessage &question)
{
    follow(bus.isConnected() ? bus.asyncCall(question) : QDBusPendingCall::fromCompletedCall(QDBusMessage()));
}

void BusServiceAnswer::follow(const QDBusPendingCall &pending)
{
    if (m_state != State::asking)
        return;
    auto *watcher = new QDBusPendingCallWatcher(pending, this);
    const auto finished = [this, watcher] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        // Only the NoReply error counts as silence; any other error shows that something answered.
        const bool none = reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == u"org.freedesktop.DBus.Error.NoReply"_s;
        settle(none ? State::silent : State::answered);
    };
    // A finished call settles before ask() or follow() returns, so a caller that connects to
    // known() afterwards must read state() as well.
    if (watcher->isFinished())
        finished();
    else
        connect(watcher, &QDBusPendingCallWatcher::finished, this, finished);
}

void BusServiceAnswer::settle(State state)
{
    // Said once; the bound's timer stays to the end, as this may run from inside it.
    if (m_state != State::asking)
        return;
    m_state = state;
    Q_EMIT known();
}

} // namespace quorvel
