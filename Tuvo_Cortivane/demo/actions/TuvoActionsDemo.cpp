/*
 * Runs the demonstration from start to finish and holds the waiting helpers its steps share. run()
 * does the refresh-signal step, waits for a user id, builds the world around it, loads the task
 * store and then passes the world to the page and settings steps. A closed demo window arrives as
 * DemoWindowClosed, which cuts the steps short but still leads to the closing report.
 */
#include "TuvoActionsDemo.h"

#include "DemoWindowClose.h"
#include "EntryPageDemoWindow.h"
#include "HandoffDemoDrawn.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPage.h"
#include "TuvoActionsDemoReminderSteps.h"
#include "TuvoActionsDemoWorld.h"

#include "AppAppearance.h"

#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/UuidText.h"
#include "tasks/TaskStore.h"

#include <QtQuick/QQuickWindow>

namespace quorvel::TuvoActionsDemo {

namespace {

constexpr auto pollInterval = std::chrono::milliseconds(20);

} // namespace

QCoro::Task<std::optional<QUuid>> waitForSignedInUser(Clock &clock)
{
    return EntryPageDemo::waitForSignedInUserId(SupabaseService::shared(), clock);
}

bool isDarkAppearance()
{
    return AppAppearance::shared().isDark();
}

// An entry turns null when its window is destroyed, so test it before use.
QList<QPointer<QQuickWindow>> &windows()
{
    static QList<QPointer<QQuickWindow>> kept;
    return kept;
}

// The condition is held by value in the coroutine, so a temporary lambda survives the suspensions;
// whatever it captures by reference must survive them too.
QCoro::Task<bool> waitUntil(Clock &clock, double limitSeconds, std::function<bool()> condition)
{
    // Seconds become whole milliseconds: 4 gives 4000, and 0.5 gives 500.
    const auto limit = Clock::Duration(qint64(limitSeconds * 1000));
    const Clock::Duration deadline = clock.monotonic() + limit;
    while (clock.monotonic() < deadline) {
        if (condition())
            co_return true;
        co_await clock.sleep(pollInterval);
    }
    // The last word is the condition's at the deadline, not the time's.
    co_return condition();
}

QCoro::Task<bool> waitForReadOnlyBrief(Clock &clock, double limitSeconds)
{
    co_return co_await waitUntil(clock, limitSeconds, [] {
        const std::optional<HandoffDemo::Drawn> &drawn = HandoffDemo::lastDrawn();
        // Nothing drawn yet counts as not ready, the same as an editable brief.
        return drawn && !drawn->editable;
    });
}

Json sampleNotificationRow(const QString &type, const QUuid &entryId, const QDateTime &now)
{
    Json row = Json::object();
    // Fresh ids on each call, so two rows for the same note never pass for one.
    row["id"] = lowerText(QUuid::createUuid()).toStdString();
    row["recipient_id"] = lowerText(QUuid::createUuid()).toStdString();
    row["actor_id"] = nullptr;
    row["type"] = type.toStdString();
    row["title"] = "Done: Send invoice";
    row["body"] = nullptr;
    row["entry_id"] = lowerText(entryId).toStdString();
    row["project_id"] = nullptr;
    row["task_id"] = nullptr;
    row["connection_id"] = nullptr;
    row["read_at"] = nullptr;
    row["created_at"] = DateCoding::formatInternetDateTimeWithFraction(now.toUTC()).toStdString();
    return row;
}

QCoro::Task<> run(Clock &clock)
{
    TuvoActionsDemoLog log;
    log.line(QStringLiteral("Tuvo Actions on this computer, in memory only (%1 appearance).")
                 .arg(isDarkAppearance() ? QStringLiteral("dark") : QStringLiteral("light")));
    try {
        co_await refreshSignalStep(log, clock);
        const std::optional<QUuid> signedIn = co_await waitForSignedInUser(clock);
        // The world is the run's for the rest of the app's life: the pages the steps open go on using it.
        static std::unique_ptr<World> world;
        // With nobody signed in, a random id owns the world and the run goes on.
        world = makeWorld(signedIn.value_or(QUuid::createUuid()), clock);
        co_await world->taskStore().load(false);
        log.line(QStringLiteral("A fictional voice note, its tasks and what Tuvo did on it, all in memory."));
        co_await pageSteps(*world, log, clock);
        co_await remindersToSettingsSteps(*world, log, clock);
    } catch (const EntryPageDemo::DemoWindowClosed &) {
        log.stopped();
    }
    // Outside the try block, so a run stopped early is reported too.
    log.finish(isDarkAppearance());
}

} // namespace quorvel::TuvoActionsDemo
