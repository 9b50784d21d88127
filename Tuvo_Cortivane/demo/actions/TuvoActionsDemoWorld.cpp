/*
 * Builds the demonstration's fixture: one note, six tasks and seven action rows that refer to
 * them. One clock reading in one zone supplies the dates, so tasks, texts and payloads agree with
 * each other. The constructor works in order of dependency: dates, tasks and note, then the table,
 * the store and backend over it, the action rows, and last the refresh signals. After that
 * remindIn writes straight to the table, while isOpen asks the store.
 */
#include "TuvoActionsDemoWorld.h"

#include "DemoTuvoActionsBackend.h"
#include "TuvoActionsDemoTasks.h"

#include "MacActionsSignals.h"

#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/TaskStore.h"

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace quorvel::TuvoActionsDemo {

namespace {

constexpr Clock::Duration worldSignalDelay{300};

// Local midnight of the next `weekday` (Qt's numbering, Monday 1), a week ahead on the day itself.
QDateTime nextWeekday(const QDate &today, int weekday, const QTimeZone &zone)
{
    // Adding 7 keeps the left side positive, since % in C++ keeps the sign. Saturday (6) to Monday
    // (1) gives 2, Wednesday (3) to Friday (5) gives 2, and Friday to Friday gives 0, which
    // becomes 7 below.
    int days = (weekday - today.dayOfWeek() + 7) % 7;
    if (days == 0)
        days = 7;
    return QDateTime(today.addDays(days), QTime(0, 0), zone);
}

JournalTask fixtureTask(const QString &title, qint64 order, const QDateTime &scheduled, const QUuid &owner)
{
    JournalTask task;
    // The id is new in each run, so the action rows must take it from the task and cannot
    // hard-code it.
    task.id = QUuid::createUuid();
    task.title = title;
    task.addedToTodoList = true;
    task.priority = TaskPriority::medium;
    task.order = order;
    task.scheduledDate = scheduled;
    task.wasAutoAdded = true;
    task.ownerUserId = owner;
    return task;
}

} // namespace

FixtureDates FixtureDates::at(const QDateTime &now, const QTimeZone &zone)
{
    // The calendar day is the one in the zone: 22:30 UTC on the 14th is already the 15th at UTC+3.
    const QDate today = now.toTimeZone(zone).date();
    FixtureDates dates;
    // Built from the local date but placed at midnight UTC, so it is not the same instant as local
    // midnight unless the zone is at UTC.
    dates.anchorDay = QDateTime(today, QTime(0, 0), QTimeZone::utc());
    dates.nextFriday = nextWeekday(today, Qt::Friday, zone);
    dates.nextMonday = nextWeekday(today, Qt::Monday, zone);
    dates.fourOClock = QDateTime(today, QTime(16, 0), zone);
    dates.nineOClock = QDateTime(today, QTime(9, 0), zone);
    // A date that could not be formed falls back to the current moment, so the fixtures and texts
    // built from these fields do not carry an invalid one.
    for (QDateTime *date : {&dates.anchorDay, &dates.nextFriday, &dates.nextMonday, &dates.fourOClock, &dates.nineOClock})
        if (!date->isValid())
            *date = now;
    return dates;
}

QString dayText(const QDateTime &date, const QTimeZone &zone)
{
    // Converting first decides the day: local midnight at UTC+3 is 21:00 UTC of the day before,
    // and would print that earlier date if left in UTC.
    return date.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd"));
}

QString instantText(const QDateTime &date)
{
    // The Z is a quoted literal and is true only because of the conversion before it. 16:00 at
    // UTC+3 gives a time part of 13:00:00Z; milliseconds are dropped.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

// In the template, j stands for the hour style the locale prefers, so four in the afternoon can
// read 16:00 or 4:00 PM.
QString timeText(const QDateTime &date, const QTimeZone &zone, const QLocale &locale)
{
    // The locale's short time through its CLDR pattern: Qt's own short format of the C locale has seconds.
    QString text = DateCoding::CldrDateFormat::fromTemplate(QStringLiteral("jmm"), DateCoding::CldrDateFormat::localeId(locale),
                                                            QString::fromUtf8(zone.id()))
                       .format(date);
    // CLDR data can put a narrow no-break space before AM or PM; a plain space lets the text match
    // ordinary typed text.
    text.replace(QChar(0x202F), u' ');
    return text;
}

World::World(QUuid ownerId, Clock &clock, NotificationCenter &center, QTimeZone zone, QLocale locale)
    : owner(ownerId)
    , m_clock(clock)
{
    // Read once and reused below, so a run that crosses midnight while building does not mix two
    // days.
    const QDateTime now = clock.now();
    const FixtureDates dates = FixtureDates::at(now, zone);
    const QDateTime &anchor = dates.anchorDay;
    // The third argument is the task's order and the fourth its scheduled date. This one is
    // already completed, ten minutes ago, to agree with its done row below.
    invoice = fixtureTask(QStringLiteral("Send the invoice to the harbour group"), 0, anchor, owner);
    invoice.isCompleted = true;
    invoice.completedAt = now.addSecs(-600);
    // 259,200 seconds are three days after the anchor; the photographer's 86,400 are one day.
    report = fixtureTask(QStringLiteral("Finish the quarterly report"), 1, anchor.addSecs(259'200), owner);
    standCall = fixtureTask(QStringLiteral("Call %1 about the stand").arg(firstContact), 2, anchor, owner);
    photographer = fixtureTask(QStringLiteral("Book the photographer for the pricing page"), 3, anchor.addSecs(86'400), owner);
    brief = fixtureTask(QStringLiteral("Draft the autumn campaign brief"), 4, anchor, owner);
    deck = fixtureTask(QStringLiteral("Send %1 the pitch deck").arg(secondContact), 5, anchor, owner);

    JournalEntry note;
    note.id = QUuid::createUuid();
    note.userId = lowerText(owner);
    note.title = QStringLiteral("Walk back from the harbour");
    note.timestamp = note.createdAt = note.updatedAt = now;
    note.rawContent = QStringLiteral("I sent the invoice, move the report to Friday, remind me at 4 to call %1. Remind me at 9 "
                                     "to send %2 the deck. I sent it, by the way. I booked the photographer too, and the "
                                     "autumn brief can wait until Monday.")
                          .arg(firstContact, secondContact);
    note.aiSummary = QStringLiteral("## Done on the walk\n\n- Invoice sent to the harbour group\n- Photographer booked\n\n"
                                    "## Next\n\n- The report moves to Friday\n- Call %1 at 4")
                         .arg(firstContact);
    note.processingStatus = ProcessingStatus::completed;
    note.sourceType = EntrySourceType::voice;
    entry = JournalEntry::make(note);

    // The list holds copies. Later changes to the table do not reach the public task members,
    // which keep the values set here.
    m_tasks = std::make_unique<TuvoActionsDemoTasks>(owner, QList<JournalTask>{invoice, report, standCall, photographer, brief, deck},
                                                     clock);
    // The table must exist first, as the store and the backend both keep using it. They share this
    // one table, so a row the backend changes is what the store finds at its next read.
    m_taskStore = std::make_unique<TaskStore>(TaskStore::Collaborators{*m_tasks, clock, UuidSource::system(), m_analytics});
    m_taskStore->setReportsAnalytics(false);
    m_backend = std::make_unique<DemoTuvoActionsBackend>(entry.id, owner, *m_tasks, clock, center);

    DemoTuvoActionsBackend &rows = *m_backend;
    // Formatted once, so a row's detail and the label in its payload are the same text.
    const QString four = timeText(dates.fourOClock, zone, locale);
    const QString nine = timeText(dates.nineOClock, zone, locale);
    done1 = rows.addRow(u"task.complete"_s, u"done"_s, invoice.id, invoice.title, u"I sent the invoice"_s);
    // The payload carries plain dates in the user's zone: from today to the coming Friday, which
    // is a week ahead when today is Friday.
    done2 = rows.addRow(u"task.reschedule"_s, u"done"_s, report.id, report.title, u"move the report to Friday"_s,
                        {.detail = u"Friday"_s,
                         .payload = Json{{"scheduled_date", dayText(dates.nextFriday, zone).toStdString()},
                                         {"from_date", dayText(now, zone).toStdString()}}});
    // The past flag is written out and not worked out from the clock, so this row looks the same
    // at any hour; the missed row below does likewise with true.
    done3 = rows.addRow(u"task.remind"_s, u"done"_s, standCall.id, standCall.title, u"remind me at 4 to call "_s + firstContact,
                        {.detail = four,
                         .payload = Json{{"remind_at", instantText(dates.fourOClock).toStdString()},
                                         {"label", four.toStdString()},
                                         {"past", false}}});
    missed = rows.addRow(u"task.remind"_s, u"missed"_s, deck.id, deck.title,
                         u"remind me at 9 to send "_s + secondContact + u" the deck"_s,
                         {.detail = nine,
                          .payload = Json{{"remind_at", instantText(dates.nineOClock).toStdString()},
                                          {"label", nine.toStdString()},
                                          {"past", true}},
                          .mode = u"ask"_s});
    // The new id belongs to none of the six tasks and the title is empty, so the row has no task
    // to name and brings its own summary.
    vague = rows.addRow(u"task.complete"_s, u"skipped"_s, QUuid::createUuid(), QString(), u"I sent it"_s,
                        {.mode = u"ask"_s,
                         .fixedSummary = QStringLiteral("Couldn't tell which task you meant: \u201CI sent it\u201D"),
                         .lastError = u"ambiguous"_s});
    // Both proposed rows use the ask mode, and their tasks are still open when the world is built.
    ask1 = rows.addRow(u"task.complete"_s, u"proposed"_s, photographer.id, photographer.title,
                       u"I booked the photographer"_s, {.mode = u"ask"_s});
    ask2 = rows.addRow(u"task.reschedule"_s, u"proposed"_s, brief.id, brief.title,
                       u"the autumn brief can wait until Monday"_s,
                       {.detail = u"Monday"_s,
                        .payload = Json{{"scheduled_date", dayText(dates.nextMonday, zone).toStdString()},
                                        {"from_date", dayText(now, zone).toStdString()}},
                        .mode = u"ask"_s});
    m_signals = std::make_unique<MacActionsSignals>(*m_taskStore, center, clock, worldSignalDelay);
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs the full definitions. Members go in reverse order of declaration: signals, backend,
// store, then the table they rely on.
World::~World() = default;

void World::remindIn(const QUuid &taskId, qint64 minutes)
{
    // Only the table changes here and nothing is announced; an unknown id is ignored and negative
    // minutes give a time in the past.
    m_tasks->setRemindAt(taskId, m_clock.now().addSecs(minutes * 60));
}

bool World::isStandCallReminder(const ReminderSchedulePlan::Reminder &reminder, const QDateTime &date) const
{
    // The difference counts in either direction: 999 ms early or late matches, 1000 ms does not.
    // The task is recognised by its title, which no other fixture task has.
    return std::abs(reminder.fireAt.msecsTo(date)) < 1000 && reminder.title == standCall.title;
}

bool World::isOpen(const QUuid &taskId) const
{
    // A task the store does not hold gives false, just as a completed one does.
    const std::optional<JournalTask> task = m_taskStore->taskWithId(taskId);
    return task && !task->isCompleted;
}

std::unique_ptr<World> makeWorld(const QUuid &owner, Clock &clock)
{
    // Uses the shared notification center and, through the default arguments, the system time zone
    // and the default locale.
    return std::make_unique<World>(owner, clock, NotificationCenter::shared());
}

} // namespace quorvel::TuvoActionsDemo
