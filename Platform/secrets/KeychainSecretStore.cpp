#include "KeychainSecretStore.h"

#include "support/Logger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QThread>

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCall>
#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorofuture.h>
#include <qt6keychain/keychain.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// What a finished job said, carried from the keyring's thread.
struct JobOutcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QByteArray data;
};

// The thread every keyring job runs on. QtKeychain's first job looks for its backend with a blocking D-Bus call
// (KWallet's, half a second for a wallet that does not answer), and the older GNOME keyring library blocks on each
// call: none of that may hold the user-interface thread. It is ended at the application's end, waiting a moment for
// a job that is stuck in such a call, which the process then leaves behind.
QObject *keyringThreadContext()
{
    static QObject *context = [] {
        auto *thread = new QThread;
        thread->setObjectName(u"keyring"_s);
        auto *object = new QObject;
        object->moveToThread(thread);
        thread->start();
        qAddPostRoutine([] {
            QThread *running = keyringThreadContext()->thread();
            running->quit();
            running->wait(QDeadlineTimer(2000));
        });
        return object;
    }();
    return context;
}

// Makes, starts and awaits a job of `make` on the keyring's thread; the answer comes back on the caller's.
QFuture<JobOutcome> runOnKeyringThread(std::function<QKeychain::Job *()> make)
{
    auto promise = std::make_shared<QPromise<JobOutcome>>();
    QFuture<JobOutcome> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(keyringThreadContext(), [promise, make = std::move(make)] {
        QKeychain::Job *job = make();
        QObject::connect(job, &QKeychain::Job::finished, job, [promise, job] {
            const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job);
            promise->addResult(JobOutcome{job->error(), job->errorString(), read ? read->binaryData() : QByteArray()});
            promise->finish();
            job->deleteLater();
        });
        job->start();
    }, Qt::QueuedConnection);
    return future;
}

template<typename JobType>
std::function<QKeychain::Job *()> jobOf(QString service, QString key, std::optional<QByteArray> value = std::nullopt)
{
    return [service = std::move(service), key = std::move(key), value = std::move(value)]() -> QKeychain::Job * {
        auto *job = new JobType(service);
        job->setAutoDelete(false);
        // Never let QtKeychain fall back to a plain settings file.
        job->setInsecureFallback(false);
        job->setKey(key);
        if constexpr (std::is_same_v<JobType, QKeychain::WritePasswordJob>)
            job->setBinaryData(value.value_or(QByteArray()));
        return job;
    };
}

[[noreturn]] void fail(const JobOutcome &job, QStringView action)
{
    throw SecretStoreError(u"Could not %1 a secret in the system keyring: %2"_s.arg(action, job.errorString));
}

// What a keyring that is still starting answers: its name not on the bus yet, or no collection behind the
// default alias yet. A refusal (locked, denied by the user) is final.
bool mayAnswerLater(QKeychain::Error error)
{
    return error == QKeychain::OtherError || error == QKeychain::NoBackendAvailable;
}

// True when the failure may still turn into an answer: it is logged and the caller pauses and tries again.
bool worthAnotherTry(const Clock &clock, Clock::Duration startedAt, const JobOutcome &job)
{
    if (!mayAnswerLater(job.error) || clock.monotonic() - startedAt >= KeychainSecretStore::lateKeyringPatience)
        return false;
    Logger(u"Keyring"_s).info(u"🔑", u"The system keyring is not ready (%1); trying again"_s.arg(job.errorString));
    return true;
}

// A keyring on the bus whose default collection is not made yet finds nothing of what it will hold once
// it is: "not found" is then no answer yet. Any doubt (no answer, another kind of store) counts as made.
QCoro::Task<bool> defaultCollectionMissing()
{
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                                                       u"org.freedesktop.Secret.Service"_s, u"ReadAlias"_s);
    call << u"default"_s;
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return false;
    co_return qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path() == u"/"_s;
}

Clock::Duration nextPause(Clock::Duration pause)
{
    return std::min(pause * 2, KeychainSecretStore::longestRetryPause);
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString serviceName, Clock &clock)
    : m_serviceName(std::move(serviceName))
    , m_clock(clock)
{
}

QCoro::Task<> KeychainSecretStore::write(QString key, QByteArray value)
{
    // Read before the first wait: nothing of the store is touched after it.
    const QString service = m_serviceName;
    Clock &clock = m_clock;
    const Clock::Duration startedAt = clock.monotonic();
    Clock::Duration pause = firstRetryPause;
    while (true) {
        const JobOutcome job = co_await runOnKeyringThread(jobOf<QKeychain::WritePasswordJob>(service, key, value));
        if (job.error == QKeychain::NoError)
            co_return;
        if (!worthAnotherTry(clock, startedAt, job))
            fail(job, u"store");
        co_await clock.sleep(pause);
        pause = nextPause(pause);
    }
}

QCoro::Task<std::optional<QByteArray>> KeychainSecretStore::read(QString key)
{
    const QString service = m_serviceName;
    Clock &clock = m_clock;
    const Clock::Duration startedAt = clock.monotonic();
    Clock::Duration pause = firstRetryPause;
    while (true) {
        const JobOutcome job = co_await runOnKeyringThread(jobOf<QKeychain::ReadPasswordJob>(service, key));
        if (job.error == QKeychain::NoError)
            co_return job.data;
        if (job.error == QKeychain::EntryNotFound) {
            if (clock.monotonic() - startedAt >= lateKeyringPatience)
                co_return std::nullopt;
            QCoro::Task<bool> asking = defaultCollectionMissing();
            const bool missing = co_await std::move(asking);
            if (!missing)
                co_return std::nullopt;
            Logger(u"Keyring"_s).info(u"🔑", u"The system keyring has no collection yet; trying again"_s);
        } else if (!worthAnotherTry(clock, startedAt, job)) {
            fail(job, u"read");
        }
        co_await clock.sleep(pause);
        pause = nextPause(pause);
    }
}

QCoro::Task<> KeychainSecretStore::remove(QString key)
{
    const JobOutcome job = co_await runOnKeyringThread(jobOf<QKeychain::DeletePasswordJob>(m_serviceName, std::move(key)));
    if (job.error != QKeychain::NoError && job.error != QKeychain::EntryNotFound)
        fail(job, u"remove");
}

} // namespace quorvel
