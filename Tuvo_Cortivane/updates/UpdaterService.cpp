/*
 * Mirrors an update checker's state into properties QML can bind to: the checker's signals feed
 * the two setters, while user requests and one delayed quiet check go back to the checker.
 */
#include "UpdaterService.h"

#include "UpdateChecker.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QJSEngine>

namespace quorvel {

UpdaterService::UpdaterService(UpdateChecker &checker, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_checker(&checker)
    , m_clock(clock)
{
    connect(&checker, &UpdateChecker::canCheckForUpdatesChanged, this, &UpdaterService::setCanCheck);
    connect(&checker, &UpdateChecker::updateFound, this, &UpdaterService::setAvailableVersion);
    connect(&checker, &UpdateChecker::noUpdateFound, this, [this] { setAvailableVersion(QString()); });
    // The signal reports only later changes, so the present state is read once here.
    setCanCheck(checker.canCheckForUpdates());
    fireAndForget(checkAfterStart(), QStringLiteral("UpdaterService"));
}

UpdaterService &UpdaterService::shared()
{
    static PackageManagedUpdates *checker = new PackageManagedUpdates(QCoreApplication::instance());
    static UpdaterService *instance = new UpdaterService(*checker, Clock::system(), QCoreApplication::instance());
    return *instance;
}

UpdaterService *UpdaterService::create(QQmlEngine *, QJSEngine *)
{
    UpdaterService *instance = &shared();
    // Keeps the QML engine from deleting an object that shared() goes on returning.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void UpdaterService::checkForUpdates()
{
    if (m_checker)
        m_checker->checkForUpdates();
}

QCoro::Task<> UpdaterService::checkAfterStart()
{
    // Taken before the wait, because the service may be destroyed during it and `this` could not
    // be tested afterwards.
    QPointer<UpdaterService> self = this;
    co_await m_clock.sleep(std::chrono::seconds(2));
    // Asked after the wait, so a checker that becomes able after 1 s still gets its quiet check.
    if (self && self->m_checker && self->m_checker->canCheckForUpdates())
        self->m_checker->checkInBackground();
}

void UpdaterService::setCanCheck(bool canCheck)
{
    m_canCheckForUpdates = canCheck;
    Q_EMIT canCheckForUpdatesChanged();
}

void UpdaterService::setAvailableVersion(const QString &version)
{
    m_availableVersion = version;
    Q_EMIT availableVersionChanged();
}

} // namespace quorvel
