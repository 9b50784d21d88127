/*
 * Runs this computer's side of the job queue. A detached loop reports a heartbeat, mirrors chats
 * and claims jobs; a claimed job then runs apart from the loop, and its report goes to the backend
 * or, failing that, into the job journal for a later heartbeat. The steps share the signed-in
 * user, the running-job list, the loop number and the journal, and any of these may change during
 * a co_await. That is why coroutines copy what they need first and test a QPointer to the bridge
 * before touching members again. The heartbeat must come before claims, as it finds the claude
 * tool.
 */
#include "ClaudeCodeBridge.h"
#include "SafeLinkOpener.h"

#include "claudecode/ClaudeCodeError.h"
#include "ClaudeJobRunner.h"
#include "GoogleConnectionManager.h"
#include "PowerAssertion.h"
#include "people/UserProfile.h"
#include "gateway/SupabaseService.h"
#include "idle/UserIdleTime.h"
#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"
#include "processes/LeftoverChildRuns.h"
#include "secrets/SecretStore.h"
#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/ExitWork.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/SignalWake.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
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
    // The arguments go onto a copy because `call` is const. Properties.Get takes the interface
    // name first, then the property name.
    QDBusMessage request = call;
    request << u"org.freedesktop.hostname1"_s << u"PrettyHostname"_s;
    const QDBusMessage reply = co_await QDBusConnection::systemBus().asyncCall(request);
    // An error reply, such as when hostnamed is not there, falls through to the host name below.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        // Properties.Get wraps its value in a D-Bus variant, so it is unwrapped before it is read
        // as text. A name of blanks only is trimmed to nothing and counts as unset.
        const QString name = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString().trimmed();
        if (!name.isEmpty())
            co_return name;
    }
    const QString host = QSysInfo::machineHostName();
    co_return host.isEmpty() ? u"computer"_s : host;
}
} // namespace

// With no collaborators there is no service and no watchUser, so setEnabled() stops after writing
// the switch and start() never follows a user. No exit step is registered either.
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
    // Chats still waiting for import when the app last ended are taken up again from the
    // preferences.
    if (const std::optional<QByteArray> stored = m_preferences.bytesValue(ClaudeChatImport::preferenceKey))
        m_pendingImports = ClaudeChatImport::decode(*stored);
    exitWork().addStep(this, ExitWork::Kind::codingJob, [this] { return stopJobsForExit(); });
}

ExitWork &ClaudeCodeBridge::exitWork() const
{
    return m_collaborators.exitWork ? *m_collaborators.exitWork : ExitWork::shared();
}

QCoro::Task<> ClaudeCodeBridge::stopJobsForExit()
{
    // Cleared first, so the loop and a tick under way see a foreign loop number at their next
    // check and claim nothing more.
    m_loop = 0;
    // The map holds weak pointers, so a runner that is already gone is skipped. This step does not
    // wait for the runs to end: the hold taken in runClaimedJob keeps the process until each
    // report is dealt with.
    for (const std::weak_ptr<ClaudeJobRunner> &weak : std::as_const(m_runners))
        if (const std::shared_ptr<ClaudeJobRunner> runner = weak.lock())
            runner->interruptForExit();
    co_return;
}

ClaudeCodeBridge::~ClaudeCodeBridge() = default;

ClaudeCodeBridge &ClaudeCodeBridge::shared()
{
    // Built once on first use and never deleted, so its destructor does not run during static
    // teardown, when the singletons it refers to may already be gone.
    static auto *bridge = [] {
        SupabaseService &gateway = SupabaseService::shared();
        Collaborators collaborators;
        collaborators.cli = &ClaudeCLI::shared();
        collaborators.service = std::make_shared<ClaudeCodeService>(gateway.client());
        collaborators.clock = &Clock::system();
        // Connects first and then hands over the current user, so the handler runs once before
        // watchUser returns. The connection ends with `context`.
        collaborators.watchUser = [&gateway](QObject *context, UserHandler handler) {
            QObject::connect(&gateway, &SupabaseService::currentUserIdChanged, context, handler);
            handler(gateway.currentUserId());
        };
        collaborators.idleTime = [] { return UserIdleTime::sinceLastInput(); };
        collaborators.deviceName = [] { return prettyHostName(); };
        collaborators.appVersion = QCoreApplication::applicationVersion();
        collaborators.ownerName = [&gateway] {
            const std::optional<UserProfile> &profile = gateway.userProfile();
            return profile ? profile->displayName() : u"the owner"_s;
        };
        collaborators.keepAwake = [] { return std::make_unique<PowerAssertion>(PowerAssertion::jobReason); };
        collaborators.home = QDir::homePath();
        collaborators.dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        collaborators.journalPath = ClaudeJobJournal::standardPath();
        collaborators.loadGoogle = [] {
            fireAndForget(GoogleConnectionManager::shared().load(), u"ClaudeCodeBridge.loadGoogle"_s);
        };
        collaborators.googleTools = [](std::shared_ptr<GoogleReadLog> log) {
            return GoogleConnectionManager::shared().readTools(std::move(log));
        };
        collaborators.configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        collaborators.openChatLink = [](const QUrl &link) {
            return SafeLinkOpener::shared().openClaudeResume(link, SafeLinkOpener::NotOpened::callerSays);
        };
        // Keeps only the leftover processes that were claude runs. Their owner is the job id as
        // text, and a job that left several processes appears once in the set.
        collaborators.endedLeftoverJobs = []() -> QCoro::Task<QSet<QString>> {
            QSet<QString> jobs;
            for (const ChildRunFile::Entry &entry : co_await LeftoverChildRuns::shared().ended())
                if (entry.kind == ClaudeCLIRun::runKind)
                    jobs.insert(entry.owner);
            co_return jobs;
        };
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
    // A bridge built for the switch alone has nothing to start or stop.
    if (!m_collaborators.service)
        return;
    // Switching off leaves a forced bridge running: startLoop() then does nothing if its loop is
    // already going.
    if (!enabled && !m_forced)
        stopLoop();
    else
        startLoop();
}

void ClaudeCodeBridge::start(bool force)
{
    // The flag is kept from here on, and a later call can still set it although the user is
    // followed only once.
    if (force)
        m_forced = true;
    if (m_watching || !m_collaborators.watchUser)
        return;
    // Set before the call, since watchUser may run the handler at once, inside this very call.
    m_watching = true;
    m_collaborators.watchUser(this, [this](std::optional<QUuid> userId) { userChanged(userId); });
}

void ClaudeCodeBridge::userChanged(std::optional<QUuid> userId)
{
    // m_userKnown tells "not heard yet" from "nobody signed in". Without it a first answer of no
    // user would equal the empty m_userId and be dropped, and the status would never move to
    // waiting.
    if (m_userKnown && userId == m_userId)
        return;
    const std::optional<QUuid> previous = m_userKnown ? m_userId : std::nullopt;
    m_userKnown = true;
    m_userId = userId;
    // The account that left takes its running jobs with it: each stops now, and its report waits in the
    // journal for that account's next sign-in.
    if (previous)
        for (const std::weak_ptr<ClaudeJobRunner> &weak : std::as_const(m_runners))
            if (const std::shared_ptr<ClaudeJobRunner> runner = weak.lock())
                runner->interruptForSignOut();
    m_lastPushed.clear();
    m_forcePush.clear();
    // Lets the next heartbeat pass settle the jobs of the new user. On a direct change from one
    // user to another the loop keeps running and counting, so that pass comes at its next multiple
    // of 12, not at once.
    m_recovered = false;
    if (userId && (isEnabled() || m_forced))
        startLoop();
    else
        stopLoop();
}

void ClaudeCodeBridge::startLoop()
{
    // At most one loop may tick, and only for a signed-in user, so calling this again is harmless.
    if (m_loop != 0 || !m_userId)
        return;
    setStatus(statusStarting);
    loadGoogle();
    // Every loop gets a fresh number. If loop 1 is stopped during its sleep and loop 2 starts,
    // loop 1 wakes, finds 2 instead of 1 and returns. Counting starts at 1, which leaves 0 free
    // for "no loop".
    m_loop = ++m_loopsStarted;
    // The coroutine runs inside this call up to its first suspension, so m_loop has to be set
    // before it. Dropping the task does not stop it; only the number or the end of the bridge
    // does.
    [[maybe_unused]] auto loop = runLoop(QPointer(this), m_loop);
}

void ClaudeCodeBridge::stopLoop()
{
    m_loop = 0;
    // With the switch still on, a stop means that nobody is signed in.
    setStatus(isEnabled() ? statusWaiting : statusOff);
}

// Static and given a QPointer, because it may wake from a sleep after the bridge is gone. The five
// seconds start when a tick has ended, so they are a pause between ticks and not a fixed period:
// ticks 0 and 12, which send heartbeats, lie at least 60 s apart.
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
    // True for n = 0, so a new loop sends a heartbeat at once. That pass also fills m_info,
    // without whose path claim() asks for nothing.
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
        // With five jobs running, three of them asks, 5 - 3 = 2 lets one more be claimed. With
        // three non-ask jobs running this lane waits.
        co_await claim(u"code"_s);
        if (stopped())
            co_return;
    }
    // Counted on its own, so long code jobs cannot hold back a quick ask. One running ask still
    // allows a second; two block the lane.
    if (runningAskCount() <= 1)
        co_await claim(u"ask"_s);
}

QCoro::Task<> ClaudeCodeBridge::heartbeatPass()
{
    if (!m_userId)
        co_return;
    const QPointer<ClaudeCodeBridge> self(this);
    // Copied because the user can change while the steps below wait; the heartbeat is sent for the
    // user this pass began with.
    const QUuid user = *m_userId;
    // Queued reports go out first, before recovery further down looks at which jobs the backend
    // still lists as running.
    co_await retryFinishes();
    if (!self)
        co_return;
    const ClaudeCLIInfo info = co_await checkInfo();
    if (!self)
        co_return;
    const QString device = co_await m_collaborators.deviceName();
    if (!self)
        co_return;
    const std::chrono::milliseconds idle = co_await m_collaborators.idleTime();
    if (!self)
        co_return;
    // Turns an idle span into a point in time: at 12:00:00 with 90 s without input, the user was
    // last active at 11:58:30.
    const QDateTime activeAt = m_collaborators.clock->now().addMSecs(-idle.count());
    // The shared pointer keeps the service alive over the awaits even if the bridge is destroyed
    // meanwhile.
    const std::shared_ptr<ClaudeCodeService> service = m_collaborators.service;
    QList<CCProject> projects;
    try {
        co_await service->heartbeat(user, device, m_collaborators.appVersion, info.version, info.signedIn, activeAt);
        projects = co_await service->fetchProjects();
    } catch (...) {
        const QString reason = failureDescription(std::current_exception());
        if (!self)
            co_return;
        // Set before setStatus(), whose changed() lets listeners read both. The pass ends here
        // with the old project list kept and recovery still due, so it waits for the first pass
        // that reaches the backend.
        m_lastError = reason;
        setStatus(statusUnreachable);
        co_return;
    }
    if (!self)
        co_return;
    m_projects = projects;
    Q_EMIT changed();
    if (!m_recovered) {
        // Set before the await, so recovery is entered once for this user; userChanged() clears it
        // again.
        m_recovered = true;
        co_await recoverAfterRestart();
        if (!self)
            co_return;
    }
    // Failing to list recent jobs keeps the old list and does not count as unreachable, since the
    // heartbeat itself got through.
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
    // The path is looked at first, because the sign-in state means nothing when the tool is not
    // installed.
    setStatus(!info.path ? statusNotInstalled : !info.signedIn ? statusNotSignedIn : statusOn);
}

QCoro::Task<> ClaudeCodeBridge::reloadProjects()
{
    const QPointer<ClaudeCodeBridge> self(this);
    // A counter and not a flag, as two reloads can overlap: isLoadingProjects() stays true until
    // the last one has ended.
    ++m_loadingProjects;
    Q_EMIT changed();
    try {
        QList<CCProject> projects = co_await m_collaborators.service->fetchProjects();
        if (!self)
            co_return;
        m_projects = std::move(projects);
    } catch (...) {
    }
    if (!self)
        co_return;
    --m_loadingProjects;
    Q_EMIT changed();
    m_lastPushed.clear();
    co_await pushChatStatus();
}

QCoro::Task<bool> ClaudeCodeBridge::setToken(QString text)
{
    const QPointer<ClaudeCodeBridge> self(this);
    const QString token = ClaudeToken::normalize(text);
    // The old token goes first, and if it cannot be removed nothing new is written. Once it is
    // removed, a failed write below leaves no token stored.
    const bool cleared = co_await clearToken();
    if (!self || !cleared)
        co_return false;
    if (token.isEmpty())
        co_return true;
    ClaudeCLI *cli = m_collaborators.cli;
    // `cli` is a plain pointer, so this handle is what tells after an await whether the tool
    // object still exists.
    const std::weak_ptr<const void> cliLifetime = cli->lifetime();
    try {
        co_await cli->secrets().write(ClaudeCLI::tokenKey, token.toUtf8());
    } catch (const SecretStoreError &) {
        co_return false;
    }
    if (cliLifetime.expired())
        co_return false;
    // The cache follows only after the keyring took the token, so this run and the next start use
    // the same one.
    cli->tokenCache().store(token);
    co_return true;
}

QCoro::Task<bool> ClaudeCodeBridge::clearToken()
{
    ClaudeCLI *cli = m_collaborators.cli;
    const std::weak_ptr<const void> cliLifetime = cli->lifetime();
    try {
        // A token that is not there is removed already: the store answers without an error.
        co_await cli->secrets().remove(ClaudeCLI::tokenKey);
    } catch (const SecretStoreError &) {
        // Still in the keyring, so the next start would use it: this run goes on using it too.
        co_return false;
    }
    // Reached only when the keyring has let go of the token. If the tool object is gone there is
    // no cache left to clear, and the removal still counts as done.
    if (!cliLifetime.expired())
        cli->tokenCache().store(std::nullopt);
    co_return true;
}

QCoro::Task<> ClaudeCodeBridge::refreshInfo(bool afterChange)
{
    // With `afterChange`, any check already out is waited for until none is left. Nothing suspends
    // between that loop and checkInfo(), so the call starts a fresh check instead of joining one
    // that may have read the old token.
    const QPointer<ClaudeCodeBridge> self(this);
    // The check out now may have read the token before the change.
    if (afterChange)
        while (self && m_checkingInfo)
            co_await SignalWake(this, &ClaudeCodeBridge::infoChecked);
    if (self)
        co_await checkInfo();
}

QCoro::Task<ClaudeCLIInfo> ClaudeCodeBridge::checkInfo()
{
    const QPointer<ClaudeCodeBridge> self(this);
    if (m_checkingInfo) {
        // A loop and not a single wait: another waiter woken by the same signal may already have
        // started the next check.
        while (self && m_checkingInfo)
            co_await SignalWake(this, &ClaudeCodeBridge::infoChecked);
        // Callers look at their own guard after this.
        if (!self)
            co_return ClaudeCLIInfo{};
        // A copy: the compiler may move from what co_return names.
        ClaudeCLIInfo answer = m_info;
        co_return answer;
    }
    m_checkingInfo = true;
    Q_EMIT changed();
    std::exception_ptr failure;
    ClaudeCLIInfo info;
    try {
        info = co_await m_collaborators.cli->info();
    } catch (...) {
        // Kept for later, so that the flag is cleared and the waiters are woken before the failure
        // goes on to the caller.
        failure = std::current_exception();
    }
    if (!self)
        co_return info;
    // Must come before infoChecked(): waiters woken by that signal test the flag and would
    // otherwise go back to waiting.
    m_checkingInfo = false;
    if (!failure)
        m_info = info;
    Q_EMIT infoChecked();
    Q_EMIT changed();
    if (failure)
        std::rethrow_exception(failure);
    co_return info;
}

QCoro::Task<> ClaudeCodeBridge::saveProject(CCProject project)
{
    // Thrown inside a coroutine, so the caller meets it when awaiting the task and not at the call
    // itself.
    if (!m_userId)
        throw ClaudeCodeError::signedOut();
    const QPointer<ClaudeCodeBridge> self(this);
    co_await m_collaborators.service->upsertProject(std::move(project), *m_userId);
    if (self)
        co_await reloadProjects();
}

int ClaudeCodeBridge::runningAskCount() const
{
    return int(std::count_if(m_runningJobs.cbegin(), m_runningJobs.cend(), [](const CCJob &job) { return job.kind == u"ask"_s; }));
}

ClaudeJobJournal &ClaudeCodeBridge::journal()
{
    // Opened on first use, with the standard path when the collaborators name none.
    if (!m_journal) {
        const QString &path = m_collaborators.journalPath;
        m_journal = std::make_unique<ClaudeJobJournal>(path.isEmpty() ? ClaudeJobJournal::standardPath() : path);
    }
    return *m_journal;
}

QList<ClaudeJobJournal::Report> ClaudeCodeBridge::unacknowledged() const
{
    // Does not open the journal, so the list is also empty as long as nothing has called journal()
    // yet.
    return m_journal ? m_journal->reports() : QList<ClaudeJobJournal::Report>();
}

QCoro::Task<> ClaudeCodeBridge::claim(QString lane)
{
    // Without a known tool path, a user, or time left before the process ends, no job is taken
    // that could not be run here.
    if (!m_info.path || !m_userId || exitWork().isFinishing())
        co_return;
    const QPointer<ClaudeCodeBridge> self(this);
    const QUuid user = *m_userId;
    const std::shared_ptr<ClaudeCodeService> service = m_collaborators.service;
    ClaudeCodeService::Claimed answer;
    try {
        answer = co_await service->claim(lane);
    } catch (...) {
        // A failed request is simply dropped; a later tick asks again.
        co_return;
    }
    if (!self || !answer.job || m_userId != user)
        co_return;
    const CCJob job = *answer.job;
    // Claimed while the process began to end: reported at once, nothing is started.
    if (exitWork().isFinishing()) {
        // Keeps the process waiting until the report has been sent or queued.
        const ExitWork::Hold reporting = exitWork().hold(ExitWork::Kind::codingJob);
        const ClaudeCodeFinish finish = ClaudeJobRunner::interruptedByQuit(job, false);
        if (!co_await deliver(finish) && self)
            journal().queueReport(ClaudeJobJournal::Report{finish, job.sessionId, user});
        co_return;
    }
    if (!answer.project) {
        // Nothing can run it here; left alone it would stay "running" on the backend.
        ClaudeCodeFinish finish = ClaudeCodeFinish::init(job.id, u"failed"_s);
        finish.error = u"That job's project isn't set up on this computer."_s;
        if (!co_await deliver(finish) && self)
            journal().queueReport(ClaudeJobJournal::Report{finish, job.sessionId, user});
        co_return;
    }
    // The job enters the list before its run starts, because updateProgress() drops text for jobs
    // not listed and tick() counts this list for its limits.
    m_runningJobs.append(job);
    m_runningProgress.insert(job.id, u"Starting"_s);
    // Noted before the run starts: if the app dies during the job, recoverAfterRestart() knows it
    // by this entry as one of this computer's.
    journal().addJob(job.id, user);
    Q_EMIT changed();
    // Not awaited, so the loop goes on with its ticks while the job runs.
    fireAndForget(runClaimedJob(job, *answer.project, answer), u"ClaudeCodeBridge.runClaimedJob"_s);
}

QCoro::Task<bool> ClaudeCodeBridge::deliver(ClaudeCodeFinish finish)
{
    // Service and clock are taken up front, so nothing below reads a member of the bridge after an
    // await. Callers test their own pointer before using the result.
    const std::shared_ptr<ClaudeCodeService> service = m_collaborators.service;
    Clock &clock = *m_collaborators.clock;
    try {
        co_await service->finish(finish);
        co_return true;
    } catch (...) {
    }
    // Waits outside the handler, since C++ allows no co_await inside a catch block.
    co_await clock.sleep(3s);
    try {
        co_await service->finish(finish);
        co_return true;
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<> ClaudeCodeBridge::runClaimedJob(CCJob job, CCProject project, ClaudeCodeService::Claimed answer)
{
    const QPointer<ClaudeCodeBridge> self(this);
    // The user the job belongs to. It is compared with m_userId after the run and stored with a
    // queued report, so the report can wait for the right account.
    const QUuid user = m_userId.value_or(QUuid());
    // The process waits for the run and its report before it ends.
    ExitWork::Hold exitHold = exitWork().hold(ExitWork::Kind::codingJob);
    std::unique_ptr<PowerAssertion> awake =
        m_collaborators.keepAwake ? m_collaborators.keepAwake() : std::make_unique<PowerAssertion>(PowerAssertion::jobReason);
    ClaudeJobRunner::Fields fields;
    fields.service = m_collaborators.service;
    fields.job = job;
    fields.project = project;
    fields.session = answer.session;
    fields.owner = m_collaborators.ownerName ? m_collaborators.ownerName() : u"the owner"_s;
    fields.lastReplyFinishedAt = CCDates::parse(answer.lastReplyFinishedAt);
    // Holds a QPointer and the id by value, so a call that comes after the bridge is gone does
    // nothing.
    fields.onProgress = [self, id = job.id](const QString &text) {
        if (self)
            self->updateProgress(text, id);
    };
    ClaudeJobRunner::Places places{m_collaborators.cli, m_collaborators.home, m_collaborators.dataFolder,
                                       m_collaborators.googleTools, m_collaborators.configFolder};
    auto runner = std::make_shared<ClaudeJobRunner>(std::move(fields), std::move(places));
    // Entered before run(), so that sign-out and exit can reach the runner from its start.
    m_runners.insert(job.id, runner);
    // stopJobsForExit() only reaches runners that were in the map when it ran; one created after
    // that is told here.
    if (exitWork().isFinishing())
        runner->interruptForExit();
    const ClaudeCodeFinish finish = co_await runner->run();
    if (!self)
        co_return;
    m_runners.remove(job.id);
    // Nothing is sent for an account that has signed out meanwhile: its report is kept for its next sign-in.
    bool delivered = false;
    if (m_userId == user)
        delivered = co_await deliver(finish);
    if (!self)
        co_return;
    awake->release();
    m_runningJobs.removeIf([&job](const CCJob &running) { return running.id == job.id; });
    m_runningProgress.remove(job.id);
    // The session named by the run wins. A job claimed without one gets the id of the chat it
    // began; if the run names none, the job's own is used.
    const std::optional<QString> session = finish.sessionId ? finish.sessionId : job.sessionId;
    queueChatImport(job.kind, job.mode, session);
    // The report is queued before the job entry is removed, so the journal knows the job at every
    // moment in between.
    if (!delivered)
        journal().queueReport(ClaudeJobJournal::Report{finish, session, user});
    journal().removeJob(job.id);
    Q_EMIT changed();
    // An undelivered report gets this refresh later, from retryFinishes(), once the backend has
    // taken it.
    if (delivered)
        co_await refreshAfterJob(session);
}

void ClaudeCodeBridge::updateProgress(const QString &text, const QUuid &jobId)
{
    const bool running = std::any_of(m_runningJobs.cbegin(), m_runningJobs.cend(), [&jobId](const CCJob &job) { return job.id == jobId; });
    // Late text would put back an entry that runClaimedJob() has already removed, and nothing
    // would clear it again.
    if (!running)
        return;
    m_runningProgress.insert(jobId, text);
    Q_EMIT changed();
}

QCoro::Task<> ClaudeCodeBridge::refreshAfterJob(std::optional<QString> sessionId)
{
    const QPointer<ClaudeCodeBridge> self(this);
    if (sessionId)
        m_forcePush.insert(*sessionId);
    try {
        QList<CCJob> recent = co_await m_collaborators.service->recentJobs(8);
        if (!self)
            co_return;
        m_recentJobs = std::move(recent);
    } catch (...) {
        // A failed fetch keeps the old list and does not hold back the push below.
        if (!self)
            co_return;
    }
    Q_EMIT changed();
    co_await pushChatStatus();
}

QCoro::Task<> ClaudeCodeBridge::retryFinishes()
{
    if (!m_userId)
        co_return;
    const QPointer<ClaudeCodeBridge> self(this);
    const QUuid user = *m_userId;
    const std::shared_ptr<ClaudeCodeService> service = m_collaborators.service;
    // A copy, because the journal changes during the loop: sent reports are removed, and jobs that
    // end during an await may add theirs.
    const QList<ClaudeJobJournal::Report> snapshot = journal().reports();
    for (const ClaudeJobJournal::Report &report : snapshot) {
        // Another user's reports wait for that user.
        if (report.user != user)
            continue;
        try {
            co_await service->finish(report.finish);
        } catch (...) {
            // The report stays in the journal for the next heartbeat, and the ones after it are
            // still tried.
            continue;
        }
        if (!self)
            co_return;
        journal().removeReports(report.finish.jobId);
        co_await refreshAfterJob(report.session);
        if (!self)
            co_return;
    }
}

QCoro::Task<> ClaudeCodeBridge::recoverAfterRestart()
{
    if (!m_userId)
        co_return;
    const QPointer<ClaudeCodeBridge> self(this);
    const QUuid user = *m_userId;
    const std::shared_ptr<ClaudeCodeService> service = m_collaborators.service;
    // Processes of our own jobs that the last run of the app left alive are ended first: a job is never
    // reported while something may still edit its worktree.
    QSet<QString> endedHere;
    if (m_collaborators.endedLeftoverJobs)
        endedHere = co_await m_collaborators.endedLeftoverJobs();
    if (!self)
        co_return;
    QList<CCJob> running;
    try {
        running = co_await service->runningJobs(20);
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    // Jobs with a report in the journal are left to retryFinishes(). Settling them here would send
    // a general failure in place of their real result.
    QSet<QUuid> queued;
    for (const ClaudeJobJournal::Report &report : journal().reports())
        queued.insert(report.finish.jobId);
    const auto ours = [this, &user](const QUuid &id) {
        const QList<ClaudeJobJournal::Job> &jobs = journal().jobs();
        return std::any_of(jobs.cbegin(), jobs.cend(), [&](const ClaudeJobJournal::Job &job) { return job.id == id && job.user == user; });
    };
    for (const CCJob &job : running) {
        if (!self)
            co_return;
        // A job in this run's own list is still being worked on or reported, so it is no leftover.
        const bool here = std::any_of(m_runningJobs.cbegin(), m_runningJobs.cend(), [&job](const CCJob &other) { return other.id == job.id; });
        // Jobs another computer runs are not this one's to settle.
        if (here || queued.contains(job.id) || !ours(job.id))
            continue;
        // True when the chat had not begun: no progress at all, or still the text about waiting.
        // This decides whether the user's message is saved as a task.
        const bool noChatProgress =
            !job.progress || job.progress->isEmpty() || *job.progress == u"Waiting for the chat to finish"_s;
        ClaudeCodeFinish finish = ClaudeCodeFinish::init(job.id, u"failed"_s);
        if (endedHere.contains(job.id.toString(QUuid::WithoutBraces))) {
            // Its run was still going when this start ended it: it was cut short, not restarted.
            Logger(u"ClaudeCodeBridge"_s).info(u"🧹", u"Reporting job %1 as stopped: its processes were still running at start"_s
                                                          .arg(job.id.toString(QUuid::WithoutBraces)));
            finish = ClaudeJobRunner::interruptedByQuit(job, !noChatProgress);
        } else {
            // A job that is not a chat gets this text as its error alone. A chat with progress
            // such as "Editing" also has it spoken. A chat with empty progress gets the other text
            // instead and is saved as a task.
            finish.error = restartedWhileRunning;
            if (job.mode == u"chat"_s) {
                if (noChatProgress) {
                    finish.error = restartedBeforeChat;
                    finish.saveAsTask = true;
                }
                finish.spoken = finish.error;
            }
            // The text says that branch and chat are kept, so the report carries the job's
            // session, branch and worktree along.
            finish.sessionId = job.sessionId;
            finish.branch = job.branch;
            finish.worktreePath = job.worktreePath;
        }
        try {
            co_await service->finish(finish);
        } catch (...) {
            continue;
        }
        if (!self)
            co_return;
        journal().removeJob(job.id);
    }
    // A complete list shows which journal entries the backend has already settled.
    if (self && running.size() < 20) {
        // Ids are gathered first and removed afterwards, as removing entries while walking the
        // journal's own list would upset the loop.
        QList<QUuid> settled;
        for (const ClaudeJobJournal::Job &entry : journal().jobs()) {
            const bool listed = std::any_of(running.cbegin(), running.cend(), [&entry](const CCJob &job) { return job.id == entry.id; });
            // The backend's list was fetched before the awaits above, so a job claimed since then
            // is missing from it and is kept by this test.
            const bool here = std::any_of(m_runningJobs.cbegin(), m_runningJobs.cend(), [&entry](const CCJob &job) { return job.id == entry.id; });
            if (entry.user == user && !listed && !here)
                settled.append(entry.id);
        }
        for (const QUuid &id : settled)
            journal().removeJob(id);
    }
}

void ClaudeCodeBridge::setStatus(const QString &status)
{
    m_statusLine = status;
    Q_EMIT changed();
}

} // namespace quorvel
