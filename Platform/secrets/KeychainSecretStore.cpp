#include "KeychainSecretStore.h"

#include "support/SignalWake.h"

#include <qt6keychain/keychain.h>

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

} // namespace

KeychainSecretStore::KeychainSecretStore(QString serviceName)
    : m_serviceName(std::move(serviceName))
{
}

QCoro::Task<> KeychainSecretStore::write(QString key, QByteArray value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_serviceName, key);
    job->setBinaryData(value);
    job->start();
    co_await SignalWake(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        fail(*job, u"store");
}

QCoro::Task<std::optional<QByteArray>> KeychainSecretStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_serviceName, key);
    job->start();
    co_await SignalWake(job.get(), &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail(*job, u"read");
    co_return job->binaryData();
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
