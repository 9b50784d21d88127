#pragma once

#include "analytics/AnalyticsService.h"
#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "tasks/ReminderSchedulePlan.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>

#include <memory>

namespace quorvel {

class Clock;
class DemoTuvoActionsBackend;
class MacActionsSignals;
class NotificationCenter;
class TaskStore;
class TuvoActionsDemoTasks;

namespace TuvoActionsDemo {

// The days and times the fixture rows name, from one reading of the clock in the user's zone.
struct FixtureDates
{
    // Midnight UTC of the local calendar date.
    QDateTime anchorDay;
    // Local midnight of the next Friday and Monday (a week ahead on the day itself).
    QDateTime nextFriday;
    QDateTime nextMonday;
    // 16:00 and 9:00 local time today, also when they have passed.
    QDateTime fourOClock;
    QDateTime nineOClock;

    static FixtureDates at(const QDateTime &now, const QTimeZone &zone);
};

// "yyyy-MM-dd" in the zone; ISO 8601 in UTC without fractions; the locale's short time in the zone.
QString dayText(const QDateTime &date, const QTimeZone &zone);
QString instantText(const QDateTime &date);
QString timeText(const QDateTime &date, const QTimeZone &zone, const QLocale &locale);

// The demonstration's one voice note, its six tasks and what Tuvo did or proposes on them, all held by
// in-memory stubs under the app's real task store and refresh signal. Built once per run.
class World
{
public:
    static inline const QString firstContact = QStringLiteral("Greta");
    static inline const QString secondContact = QStringLiteral("Jonas");

    World(QUuid owner, Clock &clock, NotificationCenter &center, QTimeZone zone = QTimeZone::systemTimeZone(),
          QLocale locale = QLocale());
    ~World();
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    // Sets the task's reminder to now plus `minutes`.
    void remindIn(const QUuid &taskId, qint64 minutes);
    // The reminder is the stand call's, within a second of `date`.
    bool isStandCallReminder(const ReminderSchedulePlan::Reminder &reminder, const QDateTime &date) const;
    // The task store holds the task, not completed.
    bool isOpen(const QUuid &taskId) const;

    const QUuid owner;
    JournalEntry entry;
    JournalTask invoice;
    JournalTask report;
    JournalTask standCall;
    JournalTask photographer;
    JournalTask brief;
    JournalTask deck;
    QUuid done1;
    QUuid done2;
    QUuid done3;
    QUuid missed;
    QUuid vague;
    QUuid ask1;
    QUuid ask2;

    TuvoActionsDemoTasks &tasks() const { return *m_tasks; }
    TaskStore &taskStore() const { return *m_taskStore; }
    DemoTuvoActionsBackend &backend() const { return *m_backend; }
    MacActionsSignals &signals() const { return *m_signals; }

private:
    Clock &m_clock;
    SilentAnalyticsService m_analytics;
    std::unique_ptr<TuvoActionsDemoTasks> m_tasks;
    std::unique_ptr<TaskStore> m_taskStore;
    std::unique_ptr<DemoTuvoActionsBackend> m_backend;
    std::unique_ptr<MacActionsSignals> m_signals;
};

// The world of the run, for `owner`.
std::unique_ptr<World> makeWorld(const QUuid &owner, Clock &clock);

} // namespace TuvoActionsDemo

} // namespace quorvel
