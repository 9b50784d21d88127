#include "integrations/ClaudeCodeBridge.h"

#include "claudecode/ClaudeCodeError.h"
#include "gateway/SupabaseService.h"
#include "idle/UserIdleTime.h"
#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"
#include "secrets/SecretStore.h"
#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QSysInfo>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusVariant>
#include <qcoro/qcorodbuspendingcall.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {
// hostnamed's pretty name, else the host name, else "computer".
QCoro::Task<QString> prettyHostName()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.hostname1"_s, u"/org/freedesktop/hostname1"_s, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    QDBusMessage request = call;
    request << u"org.freedesktop.hostname1"_s << u"PrettyHostname"_s;
    const QDBusMessage reply = co_await QDBusConnection::systemBus().asyncCall(request);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const QString name = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString().trimmed();
        if (!name.isEmpty())
            co_return name;
    }
    const QString host = QSysInfo::machineHostName();
    co_return host.isEmpty() ? u"computer"_s : host;
}
} // namespace

ClaudeCodeBridge::ClaudeCodeBridge(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

ClaudeCodeBridge::ClaudeCodeBridge(Preferences &preferences, Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_collaborators(std::move(collaborators))
{
}

ClaudeCodeBridge::~ClaudeCodeBridge() = default;

ClaudeCodeBridge &ClaudeCodeBridge::shared()
{
    static auto *bridge = [] {
        SupabaseService &gateway = SupabaseService::shared();
        Collaborators collaborators;
        collaborators.cli = &ClaudeCLI::shared();
        collaborators.service = std::make_shared<ClaudeCodeService>(gateway.client());
        collaborators.clock = &Clock::system();
        collaborators.watchUser = [&gateway](QObject *context, UserHandler handler) {
            QObject::connect(&gateway, &SupabaseService::currentUserIdChanged, context, handler);
            handler(gateway.currentUserId());
        };
        collaborators.idleTime = [] { return UserIdleTime::sinceLastInput(); };
        collaborators.deviceName = [] { return prettyHostName(); };
        collaborators.appVersion = QCoreApplication::applicationVersion();
        return new ClaudeCodeBridge(SettingsPreferences::standard(), std::move(collaborators));
    }();
    return *bridge;
}

bool ClaudeCodeBridge::isEnabled() const
{
    return m_preferences.boolValue(enabledKey).value_or(false);
}

void ClaudeCodeBridge::setEnabled(bool enabled)
{
    m_preferences.setBool(enabledKey, enabled);
    Q_EMIT changed();
    if (!m_collaborators.service)
        return;
    if (!enabled && !m_forced)
        stopLoop();
    else
        startLoop();
}

void ClaudeCodeBridge::start(bool force)
{
    if (force)
        m_forced = true;
    if (m_watching || !m_collaborators.watchUser)
        return;
    m_watching = true;
    m_collaborators.watchUser(this, [this](std::optional<QUuid> userId) { userChanged(userId); });
}

void ClaudeCodeBridge::userChanged(std::optional<QUuid> userId)
{
    if (m_userKnown && userId == m_userId)
        return;
    m_userKnown = true;
    m_userId = userId;
    m_lastPushed.clear();
    m_forcePush.clear();
    m_recovered = false;
    if (userId && (isEnabled() || m_forced))
        startLoop();
    else
        stopLoop();
}

void ClaudeCodeBridge::startLoop()
{
    if (m_loop != 0 || !m_userId)
        return;
    setStatus(statusStarting);
    loadGoogle();
    m_loop = ++m_loopsStarted;
    [[maybe_unused]] auto loop = runLoop(QPointer(this), m_loop);
}

void ClaudeCodeBridge::stopLoop()
{
    m_loop = 0;
    setStatus(isEnabled() ? statusWaiting : statusOff);
}

QCoro::Task<> ClaudeCodeBridge::runLoop(QPointer<ClaudeCodeBridge> bridge, quint64 loop)
{
    for (qint64 n = 0;; ++n) {
        if (!bridge || bridge->m_loop != loop)
            co_return;
        Clock &clock = *bridge->m_collaborators.clock;
        co_await bridge->tick(n, loop);
        if (!bridge || bridge->m_loop != loop)
            co_return;
        co_await clock.sleep(5s);
    }
}

QCoro::Task<> ClaudeCodeBridge::tick(qint64 n, quint64 loop)
{
    const QPointer<ClaudeCodeBridge> self(this);
    // A stopped loop starts no further step; a step already under way runs to its end.
    const auto stopped = [&self, loop] { return !self || self->m_loop != loop; };
    if (n % 12 == 0)
        co_await heartbeatPass();
    if (stopped())
        co_return;
    if (n % 4 == 0) {
        co_await pushChatStatus();
        if (stopped())
            co_return;
        co_await importPendingChats();
        if (stopped())
            co_return;
    }
    // Code work only while at most two other jobs run; asks only while at most one ask runs.
    if (m_runningJobs.size() - runningAskCount() <= 2) {
        co_await claim(u"code"_s);
        if (stopped())
            co_return;
    }
    if (runningAskCount() <= 1)
        co_await claim(u"ask"_s);
}

QCoro::Task<> ClaudeCodeBridge::heartbeatPass()
{
    if (!m_userId)
        co_return;
    const QPointer<ClaudeCodeBridge> self(this);
    const QUuid user = *m_userId;
    co_await retryFinishes();
    if (!self)
        co_return;
    const ClaudeCLIInfo info = co_await m_collaborators.cli->info();
    if (!self)
        co_return;
    m_info = info;
    Q_EMIT changed();
    const QString device = co_await m_collaborators.deviceName();
    const std::chrono::milliseconds idle = co_await m_collaborators.idleTime();
    if (!self)
        co_return;
    const QDateTime activeAt = m_collaborators.clock->now().addMSecs(-idle.count());
    const std::shared_ptr<ClaudeCodeService> service = m_collaborators.service;
    QList<CCProject> projects;
    try {
        co_await service->heartbeat(user, device, m_collaborators.appVersion, info.version, info.signedIn, activeAt);
        projects = co_await service->fetchProjects();
    } catch (...) {
        const QString reason = failureDescription(std::current_exception());
        if (!self)
            co_return;
        m_lastError = reason;
        setStatus(statusUnreachable);
        co_return;
    }
    if (!self)
        co_return;
    m_projects = projects;
    Q_EMIT changed();
    if (!m_recovered) {
        m_recovered = true;
        co_await recoverAfterRestart();
        if (!self)
            co_return;
    }
    try {
        QList<CCJob> recent = co_await service->recentJobs(8);
        if (!self)
            co_return;
        m_recentJobs = std::move(recent);
    } catch (...) {
        if (!self)
            co_return;
    }
    m_lastError.reset();
    setStatus(!info.path ? statusNotInstalled : !info.signedIn ? statusNotSignedIn : statusOn);
}

QCoro::Task<> ClaudeCodeBridge::reloadProjects()
{
    const QPointer<ClaudeCodeBridge> self(this);
    try {
        QList<CCProject> projects = co_await m_collaborators.service->fetchProjects();
        if (!self)
            co_return;
        m_projects = std::move(projects);
        Q_EMIT changed();
    } catch (...) {
    }
    if (!self)
        co_return;
    m_lastPushed.clear();
    co_await pushChatStatus();
}

QCoro::Task<bool> ClaudeCodeBridge::setToken(QString text)
{
    const QString token = ClaudeToken::normalize(text);
    co_await clearToken();
    if (token.isEmpty())
        co_return true;
    ClaudeCLI &cli = *m_collaborators.cli;
    try {
        co_await cli.secrets().write(ClaudeCLI::tokenKey, token.toUtf8());
    } catch (const SecretStoreError &) {
        co_return false;
    }
    cli.tokenCache().store(token);
    co_return true;
}

QCoro::Task<> ClaudeCodeBridge::clearToken()
{
    ClaudeCLI &cli = *m_collaborators.cli;
    try {
        co_await cli.secrets().remove(ClaudeCLI::tokenKey);
    } catch (const SecretStoreError &) {
        // Not there is fine; a store that can't be reached leaves nothing to read either.
    }
    cli.tokenCache().store(std::nullopt);
}

QCoro::Task<> ClaudeCodeBridge::refreshInfo()
{
    const QPointer<ClaudeCodeBridge> self(this);
    const ClaudeCLIInfo info = co_await m_collaborators.cli->info();
    if (!self)
        co_return;
    m_info = info;
    Q_EMIT changed();
}

QCoro::Task<> ClaudeCodeBridge::saveProject(CCProject project)
{
    if (!m_userId)
        throw ClaudeCodeError::signedOut();
    co_await m_collaborators.service->upsertProject(std::move(project), *m_userId);
    co_await reloadProjects();
}

int ClaudeCodeBridge::runningAskCount() const
{
    return int(std::count_if(m_runningJobs.cbegin(), m_runningJobs.cend(), [](const CCJob &job) { return job.kind == u"ask"_s; }));
}

void ClaudeCodeBridge::setStatus(const QString &status)
{
    m_statusLine = status;
    Q_EMIT changed();
}

} // namespace quorvel
