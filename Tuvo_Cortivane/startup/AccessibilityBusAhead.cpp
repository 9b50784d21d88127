#include "AccessibilityBusAhead.h"

#include "support/Logger.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>
#include <QtGui/QAccessible>
#include <QtGui/QGuiApplication>

#include <atomic>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString accessibilityService = u"org.a11y.Bus"_s;
const QString accessibilityPath = u"/org/a11y/bus"_s;
const QByteArray addressVariable = "AT_SPI_BUS_ADDRESS";
// An address of no transport: Qt's bridge fails to connect at once, touches nothing and stays off.
const QByteArray unreachableAddress = "tuvo-accessibility-off:";

// The answer to `question` when one came before `deadline` (an error is an answer: whoever sent it is there).
std::optional<QDBusMessage> answerWithin(const QDBusConnection &bus, const QDBusMessage &question,
                                         const QDeadlineTimer &deadline)
{
    const qint64 left = deadline.remainingTime();
    if (left <= 0)
        return std::nullopt;
    QDBusMessage reply = bus.call(question, QDBus::Block, int(left));
    if (reply.type() == QDBusMessage::ErrorMessage
        && (reply.errorName() == u"org.freedesktop.DBus.Error.NoReply"_s
            || reply.errorName() == u"org.freedesktop.DBus.Error.Timeout"_s))
        return std::nullopt;
    return reply;
}

bool readFlag(const QVariantMap &properties, const QString &name)
{
    const QVariant value = properties.value(name);
    return (value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value).toBool();
}

// Whether the registry on the accessibility bus at `address` answers, as Qt's bridge registers with it blocking.
bool registryAnswers(const QString &address, const QDeadlineTimer &deadline)
{
    const QString name = u"tuvo-accessibility-check"_s;
    bool answered = true;
    {
        const QDBusConnection accessibilityBus = QDBusConnection::connectToBus(address, name);
        // A bus that cannot be reached fails Qt's connection at once too.
        if (accessibilityBus.isConnected()) {
            // Not a Ping, which the registry's bus library answers without its own loop turning.
            const QDBusMessage look = QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_s, u"/org/a11y/atspi/registry"_s,
                                                                     u"org.freedesktop.DBus.Introspectable"_s, u"Introspect"_s);
            answered = answerWithin(accessibilityBus, look, deadline).has_value();
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return answered;
}

} // namespace

AccessibilityBusAhead::Verdict AccessibilityBusAhead::ask(const QDBusConnection &bus, std::chrono::milliseconds within)
{
    const QDeadlineTimer deadline(within.count());
    const QString presetAddress = qEnvironmentVariable(addressVariable.constData());
    if (!presetAddress.isEmpty())
        return registryAnswers(presetAddress, deadline) ? Verdict::answered : Verdict::silent;
    if (!bus.isConnected())
        return Verdict::absent;

    QDBusMessage hasOwner = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                           u"org.freedesktop.DBus"_s, u"NameHasOwner"_s);
    hasOwner << accessibilityService;
    const std::optional<QDBusMessage> owned = answerWithin(bus, hasOwner, deadline);
    if (!owned)
        return Verdict::silent;
    if (owned->type() != QDBusMessage::ReplyMessage || owned->arguments().isEmpty() || !owned->arguments().constFirst().toBool())
        return Verdict::absent;

    QDBusMessage status = QDBusMessage::createMethodCall(accessibilityService, accessibilityPath,
                                                         u"org.freedesktop.DBus.Properties"_s, u"GetAll"_s);
    status << u"org.a11y.Status"_s;
    const std::optional<QDBusMessage> statusReply = answerWithin(bus, status, deadline);
    if (!statusReply)
        return Verdict::silent;
    QVariantMap properties;
    if (statusReply->type() == QDBusMessage::ReplyMessage && !statusReply->arguments().isEmpty())
        properties = qdbus_cast<QVariantMap>(statusReply->arguments().constFirst());
    // Off: Qt's bridge reads the same and waits for the desktop to turn it on.
    if (!readFlag(properties, u"IsEnabled"_s) && !readFlag(properties, u"ScreenReaderEnabled"_s))
        return Verdict::answered;

    const QDBusMessage getAddress =
        QDBusMessage::createMethodCall(accessibilityService, accessibilityPath, accessibilityService, u"GetAddress"_s);
    const std::optional<QDBusMessage> addressReply = answerWithin(bus, getAddress, deadline);
    if (!addressReply)
        return Verdict::silent;
    if (addressReply->type() != QDBusMessage::ReplyMessage || addressReply->arguments().isEmpty())
        return Verdict::answered;
    return registryAnswers(addressReply->arguments().constFirst().toString(), deadline) ? Verdict::answered
                                                                                         : Verdict::silent;
}

AccessibilityBusAhead::Verdict AccessibilityBusAhead::settleBeforeWindows()
{
    // Platforms without Qt's bridge ask nothing.
    const QString platform = QGuiApplication::platformName();
    if (platform != u"xcb"_s && !platform.startsWith(u"wayland"_s))
        return Verdict::absent;
    struct Outcome
    {
        QSemaphore ready;
        std::atomic<Verdict> verdict{Verdict::silent};
    };
    const auto outcome = std::make_shared<Outcome>();
    // The global pool is waited for as the application ends; every question of the worker has its deadline.
    QThreadPool::globalInstance()->start([outcome] {
        outcome->verdict = ask(QDBusConnection::sessionBus(), bound);
        outcome->ready.release();
    });
    // The worker's own deadline is `bound` too; a little more for the thread to start on a busy machine.
    const Verdict verdict = outcome->ready.tryAcquire(1, int(bound.count()) + 250) ? outcome->verdict.load() : Verdict::silent;
    if (verdict != Verdict::silent)
        return verdict;
    const QByteArray preset = qgetenv(addressVariable.constData());
    qputenv(addressVariable.constData(), unreachableAddress);
    // Qt's bridge is made now, reading the address; children the app starts get the desktop's own back.
    QAccessible::isActive();
    if (preset.isEmpty())
        qunsetenv(addressVariable.constData());
    else
        qputenv(addressVariable.constData(), preset);
    Logger(u"Accessibility"_s)
        .warning(u"⚠️", u"The desktop's accessibility bus did not answer within %1 s: screen readers cannot follow Tuvo until Tuvo starts again"_s
                            .arg(double(bound.count()) / 1000.0));
    return verdict;
}

} // namespace quorvel
