#include "KeychainSecretStore.h"

#include "support/Logger.h"
#include "support/SignalWake.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCall>
#include <qcoro/qcorodbuspendingcall.h>
#include <qt6keychain/keychain.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

template<typename JobType>
std::unique_ptr<JobType, void (*)(JobType *)> makeJob(const QString &service, const QString &key)
{
    auto job = std::unique_ptr<JobType, void (*)(JobType *)>(new JobType(service), [](JobType *j) { j->deleteLater(); });
    job->setAutoDelete(false);
    // Never let QtKeychain fall back to a plain settings file.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

[[noreturn]] void fail(const QKeychain::Job &job, QStringView action)
{
    throw SecretStoreError(u"Could not %1 a secret in the system keyring: %2"_s.arg(action, job.errorString()));
}

// What a keyring that is still starting answers: its name not on the bus yet, or no collection behind the
// default alias yet. A refusal (locked, denied by the user) is final.
bool mayAnswerLater(QKeychain::Error error)
{
    return error == QKeychain::OtherError || error == QKeychain::NoBackendAvailable;
}

// True when the failure may still turn into an answer: it is logged and the caller pauses and tries again.
bool worthAnotherTry(const Clock &clock, Clock::Duration startedAt, const QKeychain::Job &job)
{
    if (!mayAnswerLater(job.error()) || clock.monotonic() - startedAt >= KeychainSecretStore::lateKeyringPatience)
        return false;
    Logger(u"Keyring"_s).info(u"🔑", u"The system keyring is not ready (%1); trying again"_s.arg(job.errorString()));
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
        auto job = makeJob<QKeychain::WritePasswordJob>(service, key);
        job->setBinaryData(value);
        job->start();
        co_await SignalWake(job.get(), &QKeychain::Job::finished);
        if (job->error() == QKeychain::NoError)
            co_return;
        if (!worthAnotherTry(clock, startedAt, *job))
            fail(*job, u"store");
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
        auto job = makeJob<QKeychain::ReadPasswordJob>(service, key);
        job->start();
        co_await SignalWake(job.get(), &QKeychain::Job::finished);
        if (job->error() == QKeychain::NoError)
            co_return job->binaryData();
        if (job->error() == QKeychain::EntryNotFound) {
            if (clock.monotonic() - startedAt >= lateKeyringPatience)
                co_return std::nullopt;
            QCoro::Task<bool> asking = defaultCollectionMissing();
            const bool missing = co_await std::move(asking);
            if (!missing)
                co_return std::nullopt;
            Logger(u"Keyring"_s).info(u"🔑", u"The system keyring has no collection yet; trying again"_s);
        } else if (!worthAnotherTry(clock, startedAt, *job)) {
            fail(*job, u"read");
        }
        co_await clock.sleep(pause);
        pause = nextPause(pause);
    }
}

QCoro::Task<> KeychainSecretStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_serviceName, key);
    job->start();
    co_await SignalWake(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail(*job, u"remove");
}

} // namespace quorvel
