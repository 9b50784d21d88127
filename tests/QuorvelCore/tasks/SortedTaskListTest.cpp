// The task store's list against the way the order was kept before: a plain list re-sorted as a whole
// (stable, by JournalTask::sortsBefore) whenever the store re-sorts. Random changes must leave both with
// the same tasks in the same order, find the same tasks and report a new order at the same moments.

#include "TaskStoreFixture.h"

#include "tasks/SortedTaskList.h"
#include "tasks/TaskDateBucket.h"
#include "tasks/TaskListOrder.h"

#include <QtCore/QPointer>

#include <random>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The list as the store kept it before: every change in place, a whole stable sort to re-sort.
struct WholeSortList
{
    // The test also edits, inserts and removes here directly, so between two calls of resort the
    // list may be out of order, just as the list under test may be.
    QList<JournalTask> tasks;

    void assign(QList<JournalTask> list)
    {
        sortInListOrder(list);
        tasks = std::move(list);
    }

    // Returns the lowest position, which matters when an id occurs twice: SortedTaskList has to
    // name the same one of the two. An unknown id gives -1.
    qsizetype indexOf(const QUuid &id) const
    {
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            if (tasks[i].id == id)
                return i;
        }
        return -1;
    }

    // True when the sequence of ids changed (and only then the list takes the sorted order).
    bool resort()
    {
        // positions[k] is the present index of the task that belongs at place k.
        const QList<qsizetype> positions = listOrderPermutation(tasks);
        // Compares ids, not positions. If two tasks with the same id would trade places, as with
        // positions 1, 0 for ids A, A, the sequence of ids is unchanged, so the tasks stay where
        // they are and no new order is reported.
        bool same = true;
        for (qsizetype k = 0; k < positions.size() && same; ++k)
            same = tasks[positions[k]].id == tasks[k].id;
        if (same)
            return false;
        QList<JournalTask> sorted;
        for (const qsizetype from : positions)
            sorted.append(tasks[from]);
        tasks = sorted;
        return true;
    }

    // An empty except differs from every id, so nothing is left out then. The matches are sorted
    // afterwards because the list itself may still await a re-sort.
    QList<JournalTask> openTodoTasksOfDay(const QDateTime &day, const std::optional<QUuid> &except) const
    {
        QList<JournalTask> found;
        for (const JournalTask &task : tasks) {
            if (task.id != except && task.addedToTodoList && !task.isCompleted
                && TaskDateBuckets::startOfUtcDay(task.scheduledDate) == day)
                found.append(task);
        }
        sortInListOrder(found);
        return found;
    }
};

// Turns whole tasks into text, so that a difference in any field toJson writes shows up, not only
// one in the id.
QStringList textsOf(const QList<JournalTask> &tasks)
{
    QStringList texts;
    for (const JournalTask &task : tasks)
        texts.append(QString::fromStdString(task.toJson().dump()));
    return texts;
}

QList<QUuid> idsOf(const QList<JournalTask> &tasks)
{
    QList<QUuid> ids;
    for (const JournalTask &task : tasks)
        ids.append(task.id);
    return ids;
}

// Applies one announced change to a copy of the ids, as a list model would.
void follow(QList<QUuid> &ids, const TaskListChange &change, const SortedTaskList &list)
{
    // The list must already contain the change, since the id of an updated or inserted row is read
    // from it at the announced index.
    switch (change.kind) {
    case TaskListChange::Kind::reset:
        ids = idsOf(list.toList());
        break;
    case TaskListChange::Kind::updated:
        ids[change.index] = list.at(change.index).id;
        break;
    case TaskListChange::Kind::inserted:
        ids.insert(change.index, list.at(change.index).id);
        break;
    case TaskListChange::Kind::removed:
        ids.removeAt(change.index);
        break;
    case TaskListChange::Kind::moved:
        // The target is the index after the row has been taken out: moving 0 to 2 in a, b, c gives
        // b, c, a.
        ids.move(change.index, change.to);
        break;
    }
}

// Draws everything from one seeded generator, so a failing run can be repeated from its seed with
// the same standard library.
class TaskChanges
{
public:
    explicit TaskChanges(unsigned seed, bool repeatIds)
        : m_random(seed)
        , m_repeatIds(repeatIds)
    {
    }

    // Gives 0 to count - 1. A count of 0 would wrap around to a huge upper bound, so callers first
    // make sure that there is something to pick from.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random); }
    bool chance(int percent) { return int(pick(100)) < percent; }

    static QDateTime day(int d) { return QDateTime(QDate(2026, 1, 1 + d), QTime(0, 0), Qt::UTC); }

    QUuid id()
    {
        // A few numbers only, so that ids come back after removal (and, when allowed, twice at once).
        return QUuid(0x6F1C2D3E, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, uchar(pick(m_repeatIds ? 40 : 250)));
    }

    JournalTask task()
    {
        // Only one random change is made to a new task, so many tasks share their sort fields.
        // Such ties show whether the sort is stable.
        JournalTask t;
        t.id = id();
        t.title = QStringLiteral("Task %1").arg(pick(1000));
        change(t);
        return t;
    }

    // A change of any field the order reads, and of some it does not.
    void change(JournalTask &t)
    {
        // The values come from small ranges so that they collide often: ranks, for instance, are
        // multiples of 512 from 0 to 2048. Completion time is drawn apart from the flag, so an
        // open task can have one, and about one date in twenty is invalid.
        switch (pick(8)) {
        case 0:
            t.isCompleted = !t.isCompleted;
            t.completedAt = chance(80) ? std::optional<QDateTime>(day(int(pick(6))).addSecs(qint64(pick(5)) * 60))
                                       : std::nullopt;
            break;
        case 1:
            t.scheduledDate = chance(95) ? day(int(pick(6))).addSecs(qint64(pick(3)) * 3600) : QDateTime();
            break;
        case 2:
            t.listRank = chance(70) ? std::optional<double>(double(pick(5)) * 512) : std::nullopt;
            break;
        case 3:
            t.eisenhowerQuadrant = chance(60) ? std::optional<EisenhowerQuadrant>(EisenhowerQuadrant(pick(4))) : std::nullopt;
            break;
        case 4:
            t.priority = TaskPriority(pick(4));
            break;
        case 5:
            t.order = qint64(pick(4));
            break;
        case 6:
            t.addedToTodoList = !t.addedToTodoList;
            break;
        default:
            t.title += QLatin1Char('!');
        }
    }

private:
    // Shared by every draw: one extra call of pick anywhere changes all later steps for the same
    // seed.
    std::mt19937 m_random;
    bool m_repeatIds;
};

void runRandomChanges(unsigned seed, bool repeatIds)
{
    SCOPED_TRACE(::testing::Message() << "seed " << seed << (repeatIds ? " with repeated ids" : ""));
    TaskChanges changes(seed, repeatIds);
    SortedTaskList list;
    WholeSortList whole;
    // A third copy of the order, kept up only through follow. It shows whether the announced
    // changes alone are enough to keep a view in step.
    QList<QUuid> followed;

    QList<JournalTask> start;
    for (int i = 0; i < 60; ++i) {
        JournalTask t = changes.task();
        if (repeatIds || whole.indexOf(t.id) < 0)
            start.append(t);
    }
    if (!repeatIds) {
        // Unique ids from the start: drop the repeats the draw made.
        QList<JournalTask> unique;
        // Keeps the first task of each id, in the order drawn.
        for (const JournalTask &t : start) {
            if (std::none_of(unique.cbegin(), unique.cend(), [&t](const JournalTask &u) { return u.id == t.id; }))
                unique.append(t);
        }
        start = unique;
    }
    list.assign(start);
    whole.assign(start);
    followed = idsOf(list.toList());

    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE(step);
        // Stays empty when a step changes nothing, as when the list is empty or a drawn id is
        // already taken; followed is then left alone.
        std::optional<TaskListChange> announced;
        bool resorted = false;
        bool wasResort = false;
        // Of ten equal chances, three edit without sorting, three only sort, and one each inserts,
        // takes a row, removes by id, or edits and sorts at once. Edits can therefore pile up
        // before a sort, and the other operations also meet an unsorted list.
        switch (changes.pick(10)) {
        case 0:
        case 1:
        case 2:
            if (!whole.tasks.isEmpty()) {
                const qsizetype at = qsizetype(changes.pick(std::size_t(whole.tasks.size())));
                // The change is drawn once, on the task inside the list, and then copied across.
                // Calling change for each list would draw different values.
                JournalTask &mine = list.edit(at);
                changes.change(mine);
                whole.tasks[at] = mine;
                announced = TaskListChange{TaskListChange::Kind::updated, at};
            }
            break;
        case 3:
        case 4:
        case 5:
            wasResort = true;
            announced = list.place();
            resorted = whole.resort();
            break;
        case 6: {
            JournalTask t = changes.task();
            if (!repeatIds && whole.indexOf(t.id) >= 0)
                break;
            if (changes.chance(50)) {
                list.append(t);
                whole.tasks.append(t);
                announced = TaskListChange{TaskListChange::Kind::inserted, whole.tasks.size() - 1};
            } else {
                // One more than the size, so that the position after the last task can be drawn
                // too.
                const qsizetype at = qsizetype(changes.pick(std::size_t(whole.tasks.size() + 1)));
                list.insert(at, t);
                whole.tasks.insert(at, t);
                announced = TaskListChange{TaskListChange::Kind::inserted, at};
            }
            break;
        }
        case 7:
            if (!whole.tasks.isEmpty()) {
                const qsizetype at = qsizetype(changes.pick(std::size_t(whole.tasks.size())));
                EXPECT_EQ(list.takeAt(at).id, whole.tasks.takeAt(at).id);
                announced = TaskListChange{TaskListChange::Kind::removed, at};
            }
            break;
        case 8: {
            // The id may match no task, one, or with repeated ids several. Both sides must remove
            // the same number.
            const QUuid id = changes.id();
            const qsizetype removed = whole.tasks.removeIf([&id](const JournalTask &t) { return t.id == id; });
            EXPECT_EQ(list.removeAll(id), removed);
            announced = TaskListChange{};
            break;
        }
        default: {
            // A change in place and a re-sort right after: the store's usual write.
            if (whole.tasks.isEmpty())
                break;
            const qsizetype at = qsizetype(changes.pick(std::size_t(whole.tasks.size())));
            JournalTask &mine = list.edit(at);
            changes.change(mine);
            whole.tasks[at] = mine;
            // The edit has to be followed before place() runs, because afterwards the row at this
            // index may hold another task. This step thus replays two changes, the update here and
            // the move below.
            follow(followed, TaskListChange{TaskListChange::Kind::updated, at}, list);
            wasResort = true;
            announced = list.place();
            resorted = whole.resort();
        }
        }
        if (wasResort) {
            // A new order must be reported exactly when the sequence of ids changed: silence would
            // leave a view stale, and a needless report is an error as well.
            ASSERT_EQ(announced.has_value(), resorted);
        }
        if (announced)
            follow(followed, *announced, list);

        ASSERT_EQ(idsOf(list.toList()), idsOf(whole.tasks));
        // Writing every task as JSON is slow, so it happens on 60 of the 1500 steps. It finds what
        // the ids cannot show, such as two tasks with one id in exchanged places.
        if (step % 25 == 0) {
            ASSERT_EQ(textsOf(list.toList()), textsOf(whole.tasks));
        }
        ASSERT_EQ(followed, idsOf(whole.tasks));
        // Often an id that is not in the list, so the answer for a missing task is compared as
        // well.
        const QUuid probe = changes.id();
        ASSERT_EQ(list.indexOf(probe), whole.indexOf(probe));
        if (!whole.tasks.isEmpty()) {
            const JournalTask &sample = whole.tasks[qsizetype(changes.pick(std::size_t(whole.tasks.size())))];
            ASSERT_EQ(list.indexOf(sample.id), whole.indexOf(sample.id));
            // One time in five the query is a minute past midnight instead of a start of day, and
            // both lists must treat such a value alike.
            const QDateTime day = changes.chance(80) ? TaskDateBuckets::startOfUtcDay(sample.scheduledDate)
                                                     : TaskChanges::day(int(changes.pick(6))).addSecs(60);
            const std::optional<QUuid> except = changes.chance(50) ? std::optional<QUuid>(sample.id) : std::nullopt;
            ASSERT_EQ(idsOf(list.openTodoTasksOfDay(day, except)), idsOf(whole.openTodoTasksOfDay(day, except)));
        }
    }
}

} // namespace

TEST(SortedTaskListTest, RandomChangesKeepTheOrderOfAWholeSort)
{
    // Ids are drawn from 250 values here and from 40 in the test with repeats, where duplicates
    // are common.
    for (unsigned seed = 1; seed <= 3; ++seed)
        runRandomChanges(seed, false);
}

TEST(SortedTaskListTest, RandomChangesWithRepeatedIdsKeepTheOrderOfAWholeSort)
{
    for (unsigned seed = 11; seed <= 12; ++seed)
        runRandomChanges(seed, true);
}

// The store's own announcements replayed row by row give its list, whatever succeeds or fails.
TEST_F(TaskStoreTest, AnnouncedChangesReplayedRowByRowGiveTheList)
{
    QList<JournalTask> tasks;
    // The remainders mix the fields without randomness. Task 9, for example, is completed, has
    // priority 1, falls on day(4) and gets rank 4 * 1024 = 4096; tasks not divisible by three have
    // no rank set here.
    for (int n = 1; n <= 40; ++n) {
        JournalTask t = task(n);
        t.scheduledDate = day(1 + n % 6);
        t.priority = TaskPriority(n % 4);
        t.isCompleted = n % 9 == 0;
        if (n % 3 == 0)
            t.listRank = double(n % 5) * 1024;
        tasks.append(t);
    }
    loadWith(tasks);
    QList<QUuid> followed = idsInList();
    // Sender and receiver are the same object, so the lambda runs during the signal and reads the
    // list as it is at that moment. The store must therefore change its list before it announces,
    // one signal for each change.
    QObject::connect(&store, &TaskStore::tasksEdited, &store,
                     [this, &followed](const TaskListChange &change) { follow(followed, change, store.tasks()); });
    LogCapture quiet;

    std::mt19937 random(404);
    auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE(step);
        if (store.tasks().isEmpty())
            break;
        // About one step in four is set up to fail.
        if (pick(4) == 0)
            memory.failNext = networkError();
        // A copy, because the operation below may move or remove the row while it still needs the
        // task.
        const JournalTask target = store.tasks().at(pick(int(store.tasks().size())));
        switch (pick(7)) {
        case 0:
            runTask(store.setCompleted(target, !target.isCompleted));
            break;
        case 1:
            runTask(store.updateDetails(target, std::nullopt, std::nullopt, day(1 + pick(6)), std::nullopt, std::nullopt));
            break;
        case 2:
            runTask(store.setQuadrant(target, EisenhowerQuadrant(pick(4))));
            break;
        case 3:
            runTask(store.setOnTodoList(target, !target.addedToTodoList));
            break;
        case 4:
            runTask(store.addTask(QStringLiteral("New %1").arg(step), std::nullopt, std::nullopt, day(1 + pick(6)),
                                  TaskPriority(pick(4))));
            break;
        case 5:
            runTask(store.deleteTask(target.id));
            break;
        default: {
            const QList<ActionListSection> sections = store.sections(day(3));
            // Leaves only the switch, so the comparison below still runs for a step without a
            // move.
            if (sections.isEmpty() || sections.first().tasks.size() < 2)
                break;
            const ActionListSection &section = sections.at(pick(int(sections.size())));
            if (section.tasks.isEmpty())
                break;
            // The target position runs from 0 to the section's size, so a drop after the last task
            // is covered.
            runTask(store.moveTask(section.tasks.at(pick(int(section.tasks.size()))), pick(int(section.tasks.size()) + 1),
                                   section.bucket, section.tasks, day(3)));
        }
        }
        // Cleared because a step may end without using up the failure, which would otherwise
        // strike a later step.
        memory.failNext = nullptr;
        // Holds after failed steps too: if the store puts a task back as it was, it has to
        // announce that like any other change.
        ASSERT_EQ(followed, idsInList());
    }
}
