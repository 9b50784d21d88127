// Step 1: the refresh signal reaches the task list through the real debounced reload, once per burst;
// the demonstration posts nothing of its own, and only an "actions_ready" inbox row raises the signal.
#include "TuvoActionsDemo.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoTasks.h"

#include "MacActionsSignals.h"

#include "analytics/AnalyticsService.h"
#include "assistant/TuvoActionsSignal.h"
#include "inbox/AppNotification.h"
#include "support/Clock.h"
#include "support/CoreJsonCoders.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "tasks/TaskStore.h"

namespace quorvel::TuvoActionsDemo {

namespace {

// All three posts of a burst have to fall inside this window for the reload to run once.
constexpr auto signalDelay = std::chrono::milliseconds(100);
// Five times signalDelay, so a second reload left over from the burst would have run and been
// counted before the checks.
constexpr auto settlePause = std::chrono::milliseconds(500);

// Writes the sample rows out as text and parses them back, so they pass through the real parser
// and date options. One bad row empties the whole result, and the caller's size check then fails
// instead of an exception ending the step.
QList<AppNotification> decodedRows(const QUuid &entryId, const QDateTime &now)
{
    Json rows = Json::array();
    for (const QString &type : {QStringLiteral("actions_ready"), QStringLiteral("task_reminder"), QStringLiteral("share_ready")})
        rows.push_back(sampleNotificationRow(type, entryId, now));
    try {
        const Json parsed = parseJson(QByteArray::fromStdString(rows.dump()));
        const JsonOptions options = JsonOptions::withDates(NotificationsServiceCoders::decoderDates());
        QList<AppNotification> decoded;
        for (const Json &row : parsed)
            decoded.append(AppNotification::fromJson(row, options));
        return decoded;
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

QCoro::Task<> refreshSignalStep(TuvoActionsDemoLog &log, Clock &clock)
{
    log.line(QStringLiteral("1. The refresh signal (.tuvoActionsChanged, posted only by Core)"));
    NotificationCenter &center = NotificationCenter::shared();
    SilentAnalyticsService analytics;
    TuvoActionsDemoTasks tasks(QUuid::createUuid(), {}, clock);
    TaskStore taskStore(TaskStore::Collaborators{tasks, clock, UuidSource::system(), analytics});
    taskStore.setReportsAnalytics(false);
    co_await taskStore.load(true);
    MacActionsSignals signals(taskStore, center, clock, signalDelay);

    QObject listening;
    qint64 heard = 0;
    center.addObserver(tuvoActionsChanged, &listening, [&heard](const Notification &) { ++heard; });
    // Taken after the first load, so that read is not counted as a reload.
    const qint64 start = tasks.fetches;
    // Nothing suspends between the posts, and each carries a fresh id, so the merging can't rest
    // on equal ids.
    for (int i = 0; i < 3; ++i)
        TuvoActionsSignal::postChanged(center, QUuid::createUuid());
    // Ends at the first read; the pause after it leaves room for an unwanted second one. The
    // result is dropped because the check below judges the count.
    co_await waitUntil(clock, 3, [&] { return tasks.fetches > start; });
    co_await clock.sleep(settlePause);
    log.check(tasks.fetches == start + 1 && signals.reloads() == 1,
              QStringLiteral("a burst of three signals reloads the task list once (%1 reads)").arg(tasks.fetches - start));
    log.check(heard == 3, QStringLiteral("and it posts nothing of its own: three signals in, three heard (%1)").arg(heard));

    TuvoActionsSignal::postChanged(center, QUuid::createUuid());
    // Compares the exact total since `start`: one read for the burst and one for this signal.
    const bool again = co_await waitUntil(clock, 3, [&] { return tasks.fetches == start + 2; });
    log.check(again, QStringLiteral("a later signal reloads it again"));
    // The observer writes to the local `heard` and the centre is shared, so it has to go before
    // this coroutine ends.
    center.removeObservers(&listening);

    const QUuid entryId = QUuid::createUuid();
    const QList<AppNotification> rows = decodedRows(entryId, clock.now());
    QList<std::optional<QUuid>> mapped;
    for (const AppNotification &row : rows)
        mapped.append(TuvoActionsSignal::entryId(row));
    // Same order as the types in decodedRows: the first row gives the entry id, the other two give
    // nothing.
    const QList<std::optional<QUuid>> expected{entryId, std::nullopt, std::nullopt};
    log.check(rows.size() == 3 && mapped == expected,
              QStringLiteral("Core turns only an actions_ready row into the signal, never a reminder (%1 rows decoded)")
                  .arg(rows.size()));
}

} // namespace quorvel::TuvoActionsDemo
