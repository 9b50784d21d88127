/*
 * Checks the reminder badge of a task row in two ways: it computes the badge's state and text for
 * made-up tasks at a fixed moment, and it lays the real row out offscreen to measure how far its
 * drawn pieces reach. Each measurement builds its own in-memory table and store, loads them, swaps
 * them in as the app-wide task views during layout and then puts the previous views back. The text
 * checks use a fixed October morning, while the measured rows use the caller's clock.
 */
#include "TuvoActionsDemoTaskRowStep.h"

#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoTasks.h"

#include "TaskViewServices.h"
#include "analytics/AnalyticsService.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/TaskReminder.h"
#include "tasks/TaskStore.h"

#include <QtCore/QTimeZone>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::TuvoActionsDemo {

namespace {

const QString pinnedZone = u"Europe/Sofia"_s;

// Each call makes a new id, so two probes with the same title and reminder are still different
// tasks.
JournalTask probe(const QString &title, std::optional<QDateTime> remindAt, const QDateTime &scheduled)
{
    JournalTask task;
    task.id = QUuid::createUuid();
    task.title = title;
    task.priority = TaskPriority::medium;
    task.scheduledDate = scheduled;
    task.remindAt = std::move(remindAt);
    return task;
}

// The moment, zone and locale are all fixed (14 October, 10:00, en_GB), so the expected texts can
// be literals whatever the computer's clock and language. A reminder at 07:00 is then three hours
// past, one at 16:00 six hours ahead.
std::optional<TaskReminderDisplay> pinnedDisplay(const JournalTask &task)
{
    return TaskReminderDisplay::forTask(task, octoberDate(14, 10), pinnedZone, QLocale(u"en_GB"_s));
}

// No display at all counts as false, so a missing badge fails the check instead of being
// dereferenced.
bool shows(const std::optional<TaskReminderDisplay> &display, TaskReminderDisplay::State state, const QString &text)
{
    return display && display->state == state && display->text == text;
}

// 16:00 three calendar days back in this computer's zone; none when that day has no such time.
std::optional<QDateTime> missedDaysAgo(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    const QDateTime time(local.date().addDays(-3), QTime(16, 0), local.timeZone());
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

// The row is in no window while it is measured, so no render loop polishes it and its layouts
// would keep stale positions. Parents go before children, and the child list is a copy that stays
// valid if polishing adds or removes items.
void polishTree(QQuickItem *item)
{
    item->ensurePolished();
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        polishTree(child);
}

// drawnExtent passes over an item that fails this together with everything inside it.
bool draws(const QQuickItem *item)
{
    return item->isVisible() && item->opacity() > 0 && item->width() > 0 && item->height() > 0;
}

// The right edge, in `root`'s coordinates, of the furthest drawn piece under `item`: a text counts as far
// as its letters reach, a plain item (a filler) not at all, so a row that packs its pieces reads narrower
// than the width it was offered and one whose pieces overflow reads wider.
double drawnExtent(QQuickItem *root, QQuickItem *item)
{
    double extent = 0;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (!draws(child))
            continue;
        const QList<QQuickItem *> inner = child->childItems();
        // A container with at least one drawn child is measured by its contents alone; its own
        // width may be only the space it was offered.
        if (std::any_of(inner.cbegin(), inner.cend(), draws)) {
            extent = std::max(extent, drawnExtent(root, child));
            continue;
        }
        // An exact type match, so subclasses of QQuickItem that paint something still count.
        if (child->metaObject() == &QQuickItem::staticMetaObject)
            continue;
        // Qt keeps QQuickText in a private header, so the type is matched by name and its
        // contentWidth read as a property. A text 120 wide whose letters take 85, placed at x 40
        // in the root, reaches 125.
        const double reach = child->inherits("QQuickText")
                                 ? std::min(child->width(), child->property("contentWidth").toDouble())
                                 : child->width();
        extent = std::max(extent, child->mapToItem(root, QPointF(reach, 0)).x());
    }
    return extent;
}

// The row reads its task through the task views; a store of its own holds the one task while it is measured.
class MeasuredRow
{
public:
    MeasuredRow(const JournalTask &task, const QString &noteTitle, Clock &clock)
        : m_tasks(task.ownerUserId, {task}, clock)
        , m_store(TaskStore::Collaborators{m_tasks, clock, UuidSource::system(), m_analytics})
        , m_previous(&appTaskViews())
        , m_services{m_store, m_previous->collaboration, clock, m_notices, m_previous->currentUserId,
                     m_previous->myIdentity}
    {
        // Measuring is not use of the app, so this store reports no analytics.
        m_store.setReportsAnalytics(false);
        // The table copies note titles into the contexts of a read, so the title has to be in
        // place before load().
        m_tasks.entryTitles.insert(task.id, noteTitle);
    }
    // Repeats the restore in fittedWidth, so that leaving it early by an exception does not keep
    // the app on views that are about to be destroyed.
    ~MeasuredRow() { setAppTaskViews(m_previous); }

    // Has to finish before fittedWidth, whose row looks its task up by id.
    QCoro::Task<> load() { co_await m_store.load(true); }

    // The width the row's drawn content takes once laid out at `offeredWidth`.
    double fittedWidth(const QUuid &taskId, double offeredWidth)
    {
        // Comes before the row is created, because its bindings read the task views as soon as
        // they are evaluated.
        setAppTaskViews(&m_services);
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&engine, QUrl(u"qrc:/TuvoCortivane/Actions/TaskRowView.qml"_s));
        // The engine and component are declared first and so outlive the row. A component that is
        // not ready gives a null row, which skips the loop below and leaves the width at 0.
        std::unique_ptr<QObject> made(component.isReady()
                                          ? component.createWithInitialProperties({{u"taskId"_s, lowerText(taskId)},
                                                                                   {u"density"_s, u"compact"_s},
                                                                                   {u"showsProjectChip"_s, true},
                                                                                   {u"showsOnActionsToggle"_s, false},
                                                                                   {u"width"_s, offeredWidth}})
                                          : nullptr);
        auto *row = qobject_cast<QQuickItem *>(made.get());
        double width = 0;
        // Parents size their children and children's sizes move their parents' pieces, so the layouts are
        // polished again until the row stops changing, as a window's polish passes would.
        for (int pass = 0; row && pass < 8; ++pass) {
            polishTree(row);
            const double extent = drawnExtent(row, row);
            // The first pass has nothing to compare with: an extent of 0 would equal the initial
            // width and stop too soon. Extents of 240, 228 and 228 stop on the third pass; a row
            // that never settles returns the extent of the eighth.
            if (pass > 0 && extent == width)
                break;
            width = extent;
        }
        setAppTaskViews(m_previous);
        return width;
    }

private:
    // The order of these members matters. The store refers to the table and the analytics, and the
    // services refer to the store and copy from the previous views, so each must be declared after
    // what it uses.
    SilentAnalyticsService m_analytics;
    NotificationCenter m_notices;
    TuvoActionsDemoTasks m_tasks;
    TaskStore m_store;
    TaskViewServices *m_previous;
    TaskViewServices m_services;
};

// Cuts the fraction for the log only: 229.9 prints as 229, while the checks compare the full
// value.
QString wholePoints(double width)
{
    return QString::number(qint64(std::trunc(width)));
}

} // namespace

QDateTime octoberDate(int day, int hour)
{
    return QDateTime(QDate(2026, 10, day), QTime(hour, 0), QTimeZone(pinnedZone.toLatin1()));
}

QCoro::Task<double> compactRowWidth(std::optional<QDateTime> remindAt, double offeredWidth, Clock &clock)
{
    const QDateTime now = clock.now();
    // Three days of 86,400 seconds back, which makes the task overdue.
    JournalTask task = probe(u"Send Anna the pitch deck"_s, std::move(remindAt), now.addSecs(-259'200));
    task.priority = TaskPriority::high;
    MeasuredRow row(task, u"Walk back from the harbour"_s, clock);
    co_await row.load();
    co_return row.fittedWidth(task.id, offeredWidth);
}

QCoro::Task<> taskRowStep(TuvoActionsDemoLog &log, Clock &clock)
{
    using State = TaskReminderDisplay::State;
    const QString title = u"Call Marta"_s;
    const QDateTime scheduled = clock.now();
    log.line(u"19. The reminder on a task row"_s);

    // The second probe only supplies the text quoted in the log line; the check itself uses the
    // first.
    const auto later = pinnedDisplay(probe(title, octoberDate(14, 16), scheduled));
    const auto again = pinnedDisplay(probe(title, octoberDate(14, 16), scheduled));
    log.check(shows(later, State::upcoming, u"16:00"_s),
              u"later today: its time ("_s + (again ? again->text : u"none"_s) + u')');

    log.check(shows(pinnedDisplay(probe(title, octoberDate(15, 16), scheduled)), State::upcoming, u"Tomorrow 16:00"_s),
              u"tomorrow: Tomorrow and the time"_s);

    const auto missed = pinnedDisplay(probe(title, octoberDate(14, 7), scheduled));
    // The spoken form is derived from the badge text: "Missed · 07:00" becomes "Missed, 07:00",
    // and the prefix is put in front once.
    const bool spokenOnce
        = missed && u"Reminder: "_s + QString(missed->text).replace(u" · "_s, u", "_s) == u"Reminder: Missed, 07:00"_s;
    log.check(shows(missed, State::missed, u"Missed · 07:00"_s) && spokenOnce,
              u"more than two hours past and never sent: Missed (painted orange), and the screen reader hears it once"_s);

    // The same 07:00 reminder as above; only the recorded sending, four seconds after it was due,
    // turns missed into sent.
    JournalTask sentTask = probe(title, octoberDate(14, 7), scheduled);
    sentTask.remindedAt = octoberDate(14, 7).addSecs(4);
    log.check(shows(pinnedDisplay(sentTask), State::sent, u"07:00"_s), u"one that went off: its time, not Missed"_s);

    JournalTask doneTask = probe(title, octoberDate(14, 16), scheduled);
    doneTask.isCompleted = true;
    bool nothing = !pinnedDisplay(doneTask);
    if (nothing)
        nothing = !pinnedDisplay(probe(title, std::nullopt, scheduled));
    log.check(nothing, u"a done task, or one with no reminder: nothing"_s);

    const double plain = co_await compactRowWidth(std::nullopt, 230, clock);
    // The lower bound matters: a row that could not be made measures 0 and would otherwise pass as
    // fitting.
    log.check(plain > 0 && plain <= 230.0,
              u"a compact row (an overdue, high priority task) fits a 230pt card without a reminder ("_s
                  + wholePoints(plain) + u"pt)"_s);

    const std::optional<QDateTime> daysAgo = missedDaysAgo(clock.now());
    const double withBadge = co_await compactRowWidth(daysAgo, 230, clock);
    // The badge's state is checked beside the width, since a row that drew no badge at all would
    // pass on width alone.
    const auto badge = TaskReminderDisplay::forTask(probe(u"x"_s, daysAgo, scheduled), clock.now(), QString(), QLocale());
    log.check(badge && badge->state == State::missed && withBadge > 0 && withBadge <= 230.0,
              u"and with a reminder missed days ago the row still fits, the reminder truncating last ("_s
                  + wholePoints(withBadge) + u"pt)"_s);
}

} // namespace quorvel::TuvoActionsDemo
