/*
 * Turns the task list into reminders at the notification centre. Triggers restart one debounce
 * timer, which runs a loop of passes; a pass makes sure the list belongs to the signed-in user,
 * has ReminderSchedulePlan compare it with m_scheduled and m_snoozes, then applies removals before
 * additions. Snooze and Done change the same two maps themselves, ask the backend and, unless the
 * request failed to get through, reload the list. The scheduler can be destroyed while a coroutine
 * is suspended, so each one holds a QPointer and tests it before touching members again.
 */
#include "MacReminderScheduler.h"

#include "AppNotificationCenter.h"
#include "MacReminderCenter.h"
#include "MacTuvoActionsBackend.h"
#include "LogindSleep.h"
#include "SystemReminderCenter.h"

#include "gateway/SupabaseService.h"
#include "localnotifications/TaskReminderResponder.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"
#include "tasks/TaskStore.h"
#include "timezone/TimeZoneMonitor.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// What a time-zone change records as every reminder's fire time, so the next pass adds each again.
const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);

const QString schedulerTag = u"MacReminderScheduler"_s;

} // namespace

// Keeps references to the centre, store, backend and clock, so these must outlive the scheduler.
// Nothing is observed until start().
MacReminderScheduler::MacReminderScheduler(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_center(collaborators.center)
    , m_taskStore(collaborators.taskStore)
    , m_backend(collaborators.backend)
    , m_currentUserId(std::move(collaborators.currentUserId))
    , m_authSettled(std::move(collaborators.authSettled))
    , m_clock(collaborators.clock)
{
}

MacReminderScheduler::~MacReminderScheduler() = default;

MacReminderScheduler &MacReminderScheduler::shared()
{
    static MacReminderScheduler *scheduler = [] {
        // Static like the scheduler itself, which keeps a reference to it after this lambda has
        // returned.
        static SystemReminderCenter center(appNotificationCenter(), [] { return TimeZoneMonitor::shared().zone(); });
        SupabaseService &gateway = SupabaseService::shared();
        return new MacReminderScheduler(Collaborators{center, TaskStore::shared(), TuvoActionsServiceBackend::shared(),
                                                      [&gateway] { return gateway.currentUserId(); },
                                                      [&gateway] { return gateway.isAuthInitialized(); },
                                                      Clock::system()});
    }();
    return *scheduler;
}

void MacReminderScheduler::startShared()
{
    MacReminderScheduler &scheduler = shared();
    // Parented to the scheduler, so the wake source lives as long as its observer.
    auto *wake = new LogindWakeMonitor(QDBusConnection::systemBus(), &scheduler);
    scheduler.start(Triggers{&SupabaseService::shared(), &TimeZoneMonitor::shared(), wake});
}

void MacReminderScheduler::start(Triggers triggers)
{
    // Connecting twice would make every signal call its slot twice.
    if (m_started)
        return;
    m_started = true;
    connect(&m_taskStore, &TaskStore::tasksChanged, this, &MacReminderScheduler::scheduleSync);
    if (SupabaseService *account = triggers.account) {
        // Each flag counts only when it really changed.
        auto signedIn = std::make_shared<bool>(account->isAuthenticated());
        connect(account, &SupabaseService::isAuthenticatedChanged, this, [this, account, signedIn] {
            const bool now = account->isAuthenticated();
            // exchange stores the new value and hands back the old one: true after true compares
            // equal and is dropped, while false after true asks for a pass. The shared bool lives
            // on in the lambda between signals.
            if (std::exchange(*signedIn, now) != now)
                scheduleSync();
        });
        auto settled = std::make_shared<bool>(account->isAuthInitialized());
        connect(account, &SupabaseService::isAuthInitializedChanged, this, [this, account, settled] {
            const bool now = account->isAuthInitialized();
            if (std::exchange(*settled, now) != now)
                scheduleSync();
        });
    }
    if (triggers.timeZone)
        connect(triggers.timeZone, &TimeZoneMonitor::timeZoneChanged, this, &MacReminderScheduler::timeZoneChanged);
    if (triggers.wake)
        connect(triggers.wake, &WakeMonitor::woke, this, &MacReminderScheduler::didWake);
    // The task list and both flags as they are now.
    scheduleSync();
}

// Calls at 0, 100 and 300 ms lead to one pass, at about 700 ms.
void MacReminderScheduler::scheduleSync()
{
    // Replacing the timer cancels the previous wait; a pass already running goes on.
    m_debounce = m_clock.singleShot(debounceDelay, [this] { fireAndForget(runSync(), schedulerTag); });
}

// Runs passes one at a time. A call during a running pass only leaves a mark and finishes at once,
// so its caller must not take the return as "synchronised".
QCoro::Task<> MacReminderScheduler::runSync()
{
    const QPointer<MacReminderScheduler> self(this);
    if (m_isSyncing) {
        m_syncAgain = true;
        co_return;
    }
    m_isSyncing = true;
    m_syncAgain = false;
    try {
        while (true) {
            const bool ready = co_await ensureListLoaded();
            if (!self)
                co_return;
            if (!ready)
                break;
            co_await sync();
            if (!self)
                co_return;
            if (!m_syncAgain)
                break;
            // Cleared before the next round, so a request arriving during that round marks it
            // anew. Three requests during one pass still make a single extra round.
            m_syncAgain = false;
        }
    } catch (...) {
        // Without this reset a single exception would end synchronising: later calls would find
        // m_isSyncing set and only leave their mark.
        if (self)
            m_isSyncing = false;
        throw;
    }
    m_isSyncing = false;
}

// Tells whether a pass may run. Without a user that is so only once the session restore has
// finished, so an account still unknown at launch is not treated as signed out. Forgetting
// m_listLoadedFor makes the next sign-in load again, even for the same user.
QCoro::Task<bool> MacReminderScheduler::ensureListLoaded()
{
    const QPointer<MacReminderScheduler> self(this);
    const std::optional<QUuid> userId = m_currentUserId();
    if (!userId) {
        m_listLoadedFor.reset();
        co_return m_authSettled();
    }
    if (m_listLoadedFor == userId)
        co_return true;
    co_await m_taskStore.load(false);
    // The account may change during the load: if A began it and B is signed in at its end, the
    // list is not accepted for either. After this or a load error m_listLoadedFor stays as it was,
    // so the next pass loads again.
    if (!self || m_currentUserId() != userId || m_taskStore.errorMessage())
        co_return false;
    m_listLoadedFor = userId;
    co_return true;
}

QCoro::Task<> MacReminderScheduler::sync()
{
    const QPointer<MacReminderScheduler> self(this);
    ++m_passes;
    // One moment serves both the snooze clean-up and the plan. A snooze until 10:15:00 still
    // counts at 10:14:59 and is dropped at 10:15:00.
    const QDateTime now = m_clock.now();
    m_snoozes.removeIf([&now](const auto &snooze) { return snooze.value() <= now; });
    // The centre is read once, to learn of reminders already pending there; from then on
    // m_scheduled is kept up to date by the code here.
    if (!m_readCenter) {
        QHash<QUuid, ReminderSchedulePlan::Scheduled> pending = co_await m_center.pendingReminders();
        if (!self)
            co_return;
        m_scheduled = std::move(pending);
        m_readCenter = true;
    }

    QList<ReminderSchedulePlan::Candidate> candidates;
    for (const JournalTask &task : m_taskStore.tasks()) {
        if (!task.remindAt)
            continue;
        const std::optional<TaskContext> context = m_taskStore.context(task.id);
        candidates.append({task.id, task.title, task.remindAt, task.isCompleted, task.ownerUserId,
                           context ? context->entryId : std::nullopt});
    }
    const ReminderSchedulePlan plan = ReminderSchedulePlan::make(candidates, m_currentUserId(), m_scheduled, m_snoozes, now);

    // Withdrawals come before the permission question, so they happen even when the user declines.
    if (!plan.toRemove.isEmpty()) {
        m_center.remove(plan.toRemove);
        for (const QUuid &taskId : plan.toRemove)
            m_scheduled.remove(taskId);
    }
    if (plan.toSchedule.isEmpty())
        co_return;
    // Reached only with something to add, so the user is not asked for permission without need.
    // After a refusal nothing enters m_scheduled, leaving the reminders open for a later pass.
    const bool granted = co_await m_center.authorize(true);
    if (!self || !granted)
        co_return;
    for (const ReminderSchedulePlan::Reminder &reminder : plan.toSchedule) {
        co_await m_center.add(reminder);
        if (!self)
            co_return;
        rememberScheduled(reminder);
    }
}

QCoro::Task<> MacReminderScheduler::snooze(QUuid taskId, QString title, std::optional<QUuid> entryId, int minutes)
{
    const QPointer<MacReminderScheduler> self(this);
    // Widening before the multiplication keeps large minute counts from overflowing int; 15
    // minutes become 900 seconds.
    const ReminderSchedulePlan::Reminder reminder{taskId, title, m_clock.now().addSecs(qint64(minutes) * 60), entryId};
    // Entered before the first wait, so a pass running meanwhile already plans with the snooze
    // although the list still holds the old date.
    m_snoozes.insert(taskId, reminder.fireAt);
    co_await m_center.add(reminder);
    if (!self)
        co_return;
    rememberScheduled(reminder);

    // The exception is kept for later because co_await is not allowed inside a catch handler.
    std::exception_ptr failure;
    try {
        co_await m_backend.snoozeTask(taskId, minutes);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        co_await m_taskStore.load(true);
    } else if (isFinalRefusal(failure)) {
        m_log.warning(u"⚠️", u"the server refused the snooze for good; the reminder goes: "_s + describeError(failure));
        // The snooze goes before the reload, so the next plan rests on the reloaded list alone.
        forget(taskId);
        co_await m_taskStore.load(true);
    } else {
        m_log.warning(u"⚠️", u"the snooze didn't reach the server; the one on this computer stands: "_s + describeError(failure));
    }
}

QCoro::Task<> MacReminderScheduler::completeTask(QUuid taskId, QString title, std::optional<QUuid> entryId)
{
    const QPointer<MacReminderScheduler> self(this);
    forget(taskId);
    std::exception_ptr failure;
    try {
        co_await m_backend.markTaskDone(taskId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        co_await m_taskStore.load(true);
        co_return;
    }
    if (isFinalRefusal(failure)) {
        m_log.warning(u"⚠️", u"the server refused Done for good; not asking again: "_s + describeError(failure));
        co_await m_taskStore.load(true);
        co_return;
    }
    m_log.warning(u"⚠️", u"Done didn't reach the server; asking again in 15 minutes: "_s + describeError(failure));
    // The reminder itself is the retry: a Done failing at 10:00 brings it back at 10:15 for
    // another press, and no timer here repeats the request. Recording it as a snooze lets the
    // passes in between know of the new time.
    const ReminderSchedulePlan::Reminder reminder{taskId, title, m_clock.now().addSecs(doneRetrySeconds), entryId};
    m_snoozes.insert(taskId, reminder.fireAt);
    co_await m_center.add(reminder);
    if (self)
        rememberScheduled(reminder);
}

// Clears the centre and both maps together; an entry left in m_scheduled would tell the plan that
// the withdrawn reminder is still pending.
void MacReminderScheduler::forget(const QUuid &taskId)
{
    m_snoozes.remove(taskId);
    m_center.remove({taskId});
    m_scheduled.remove(taskId);
}

// Changes only the record in memory. The centre keeps its reminders until the following pass adds
// them again, which replaces them.
void MacReminderScheduler::timeZoneChanged()
{
    for (ReminderSchedulePlan::Scheduled &entry : m_scheduled)
        entry.fireAt = distantPast;
    scheduleSync();
}

void MacReminderScheduler::didWake()
{
    fireAndForget(refreshAfterWake(), schedulerTag);
}

// Reloads first, so the pass sees changes made during sleep, and asks for that pass even if the
// list stayed the same.
QCoro::Task<> MacReminderScheduler::refreshAfterWake()
{
    const QPointer<MacReminderScheduler> self(this);
    co_await m_taskStore.reloadIfStale();
    if (self)
        scheduleSync();
}

bool MacReminderScheduler::isFinalRefusal(const std::exception_ptr &error)
{
    return !TaskReminderResponder::isRetryable(error);
}

// Keeps one entry per task: a snooze to 10:15 overwrites the entry for 10:00.
void MacReminderScheduler::rememberScheduled(const ReminderSchedulePlan::Reminder &reminder)
{
    m_scheduled.insert(reminder.taskId, {reminder.fireAt, reminder.title});
}

} // namespace quorvel
