// Due groups and list ranks. These tests also run under TZ=Pacific/Kiritimati and
// TZ=America/Los_Angeles (ctest task_ranks_in_*): "today" is the user's local day, while a task's day is
// the UTC day of its scheduled date.

#include "TaskStoreFixture.h"

#include "tasks/TaskDateBucket.h"
#include "tasks/TaskReorder.h"

using namespace Qt::Literals::StringLiterals;

namespace quorvel::test {
namespace {

// Noon UTC: the local day is the 6th in Kiritimati and the 5th in Los Angeles.
const QDateTime noon(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC);

QTimeZone userZone()
{
    return QTimeZone::systemTimeZone();
}

// The user's today and its neighbours as the UTC midnights that scheduled dates hold.
QDateTime localDay(int offset)
{
    // In Kiritimati, 14 hours ahead, noon UTC is 02:00 on the 6th, so offset 0 gives
    // 2026-01-06T00:00Z; in Los Angeles it is 04:00 on the 5th and gives 2026-01-05T00:00Z. The
    // local date is taken first and only then labelled as a UTC midnight. Converting local
    // midnight to UTC instead would give a moment that can fall on another UTC day.
    return QDateTime(noon.toTimeZone(userZone()).date().addDays(offset), QTime(0, 0), Qt::UTC);
}

// The offset counts from the user's today, and an empty rank leaves the task unranked. Order
// equals the number, so tests can tell tasks apart by it and unranked ones of a day keep their
// numerical order.
JournalTask ranked(int n, int dayOffset, std::optional<double> rank)
{
    JournalTask t;
    t.id = QUuid::fromString(QStringLiteral("6F1C2D3E-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    t.title = QStringLiteral("Task %1").arg(n);
    t.addedToTodoList = true;
    t.order = n;
    t.scheduledDate = localDay(dayOffset);
    t.listRank = rank;
    return t;
}

// ---- pure rules ------------------------------------------------------------------------------------

TEST(TaskDateBucketRules, aTaskOfTheLocalDayIsTodayInEveryZone)
{
    const QTimeZone zone = userZone();
    struct Case
    {
        int offset;
        TaskDateBucket bucket;
    };
    for (const Case c : {Case{-2, TaskDateBucket::overdue}, Case{-1, TaskDateBucket::overdue}, Case{0, TaskDateBucket::today},
                         Case{1, TaskDateBucket::tomorrow}, Case{2, TaskDateBucket::thisWeek},
                         Case{6, TaskDateBucket::thisWeek}, Case{7, TaskDateBucket::later}}) {
        EXPECT_EQ(TaskDateBuckets::bucket(localDay(c.offset), noon, zone), c.bucket) << c.offset;
        EXPECT_EQ(TaskDateBuckets::dayOffset(localDay(c.offset), noon, zone), c.offset);
    }
    // The time of day and the zone never shift a group: the first and last minute of the user's day.
    const QDate today = noon.toTimeZone(zone).date();
    for (const QDateTime &moment : {QDateTime(today, QTime(0, 0), zone), QDateTime(today, QTime(23, 59), zone)})
        EXPECT_EQ(TaskDateBuckets::bucket(localDay(0), moment, zone), TaskDateBucket::today);

    // Completion decides here, not the day: a finished task from yesterday isn't overdue and isn't
    // open, yet dueTodayOrOverdue still counts it.
    JournalTask doneYesterday = ranked(1, -1, std::nullopt);
    doneYesterday.isCompleted = true;
    EXPECT_FALSE(TaskDateBuckets::isOverdue(doneYesterday, noon, zone));
    EXPECT_EQ(TaskDateBuckets::dueTodayOrOverdue({doneYesterday}, noon, zone).size(), 1);
    EXPECT_TRUE(TaskDateBuckets::openDueTodayOrOverdue({doneYesterday}, noon, zone).isEmpty());
}

// Sets the application's locale for one test.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }

private:
    // Needs no initializer: a default-constructed QLocale is the current default, and members are
    // set up before the constructor body calls setDefault. Filling it after that call would store
    // the new locale, and the destructor would restore nothing.
    QLocale m_previous;
};

TEST(TaskDateBucketRules, dueLabelsNameNearDaysAndShowOtherDaysAsStored)
{
    const QTimeZone zone = userZone();
    struct Case
    {
        QLocale locale;
        QStringList weekdays; // Monday first, as the locale writes a weekday standing alone
        // Empty for US English, whose expected text is built by hand from monthsEn, as in Jan 14,
        // 2026.
        QString mediumDate;   // QLocale::toString form of the locale's medium date
    };
    const QStringList monthsEn{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                               u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
    for (const Case &c : {Case{QLocale(QLocale::English, QLocale::UnitedStates),
                               {u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s, u"Sun"_s}, {}},
                          Case{QLocale(QLocale::German, QLocale::Germany),
                               {u"Mo"_s, u"Di"_s, u"Mi"_s, u"Do"_s, u"Fr"_s, u"Sa"_s, u"So"_s}, u"dd.MM.yyyy"_s},
                          // Locales written in a script other than their language's usual one.
                          Case{QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan),
                               {u"週一"_s, u"週二"_s, u"週三"_s, u"週四"_s, u"週五"_s, u"週六"_s, u"週日"_s},
                               u"yyyy年M月d日"_s},
                          Case{QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia),
                               {u"pon"_s, u"uto"_s, u"sre"_s, u"čet"_s, u"pet"_s, u"sub"_s, u"ned"_s},
                               u"d. M. yyyy."_s},
                          Case{QLocale(QLocale::Uzbek, QLocale::CyrillicScript, QLocale::Uzbekistan),
                               {u"душ"_s, u"сеш"_s, u"чор"_s, u"пай"_s, u"жум"_s, u"шан"_s, u"якш"_s},
                               u"d MMM, yyyy"_s}}) {
        const DefaultLocale locale(c.locale);
        const auto medium = [&](const QDate &day) {
            return c.mediumDate.isEmpty() ? u"%1 %2, %3"_s.arg(monthsEn[day.month() - 1]).arg(day.day()).arg(day.year())
                                          : c.locale.toString(day, c.mediumDate);
        };
        // The range passes each limit on both sides and, at -9, reaches back into December 2025,
        // where month and year differ from today's.
        for (int offset = -9; offset <= 10; ++offset) {
            // Late in the stored UTC day: the label still names that day, wherever the user is.
            const QDateTime date = localDay(offset).addSecs(23 * 3600 + 59 * 60);
            // Weekdays are looked up by the stored UTC date. With today on Monday the 5th, offset
            // 2 is Wednesday the 7th, day 3 of the week, and picks index 2. Yesterday, Today and
            // Tomorrow are expected in English in each of the locales.
            const QDate day = date.toUTC().date();
            QString expected;
            if (offset == -1)
                expected = u"Yesterday"_s;
            else if (offset == 0)
                expected = u"Today"_s;
            else if (offset == 1)
                expected = u"Tomorrow"_s;
            else if (offset >= 2 && offset <= 6)
                expected = c.weekdays[day.dayOfWeek() - 1];
            else
                expected = medium(day);
            EXPECT_EQ(TaskDateBuckets::dueLabel(date, noon, zone), expected) << c.locale.name().toStdString() << " " << offset;
        }
        const JournalTask task = ranked(1, 9, std::nullopt);
        EXPECT_EQ(TaskDateBuckets::dueLabel(task, noon, zone), medium(task.scheduledDate.date()));
    }
}

TEST(TaskDateBucketRules, dayStampIsTheStartOfTheLocalDayWrittenInUtc)
{
    struct Case
    {
        QDateTime date;
        const char *zone;
        QString stamp;
    };
    const QDateTime morning(QDate(2026, 1, 5), QTime(3, 0), Qt::UTC);
    // In Tokyo noon UTC is 21:00 on the 5th; that day began at 00:00 with an offset of 9 hours,
    // which is 15:00 UTC on the 4th. For 8 March the offset in force at midnight counts, 8 hours,
    // and not the 7 hours that apply at the given time, or the stamp would read 07:00.
    for (const Case &c : {Case{noon, "UTC", u"2026-01-05T00:00:00Z"_s},
                          // East of UTC: the previous date with an evening hour.
                          Case{noon, "Asia/Tokyo", u"2026-01-04T15:00:00Z"_s},
                          Case{noon, "Pacific/Kiritimati", u"2026-01-05T10:00:00Z"_s},
                          // Still the 4th in Los Angeles at 03:00 UTC.
                          Case{morning, "America/Los_Angeles", u"2026-01-04T08:00:00Z"_s},
                          // The day summer time starts there begins at standard-time midnight.
                          Case{QDateTime(QDate(2026, 3, 8), QTime(20, 0), Qt::UTC), "America/Los_Angeles",
                               u"2026-03-08T08:00:00Z"_s}}) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        EXPECT_EQ(TaskDateBuckets::dayStamp(c.date, zone), c.stamp) << c.zone;
    }
}

TEST(TaskDateBucketRules, sectionsHoldOpenTodoTasksInFixedGroupOrder)
{
    JournalTask offList = ranked(1, 0, std::nullopt);
    offList.addedToTodoList = false;
    // The input mixes the groups; the result has overdue, tomorrow and later, in that order, and
    // no section for a group without tasks. The task off the to-do list is due today but must not
    // bring up a today section.
    const QList<ActionListSection> sections = TaskDateBuckets::sections(
        {ranked(2, 9, std::nullopt), offList, ranked(3, 1, 5), ranked(4, 1, std::nullopt), ranked(5, -3, std::nullopt)},
        noon, userZone());
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].id(), u"overdue");
    EXPECT_EQ(sections[1].bucket, TaskDateBucket::tomorrow);
    EXPECT_EQ(sections[1].tasks.first().order, 3); // ranked before unranked
    EXPECT_EQ(sections[2].bucket, TaskDateBucket::later);
    EXPECT_TRUE(TaskDateBuckets::sections({}, noon, userZone()).isEmpty());
    EXPECT_EQ(label(TaskDateBucket::thisWeek), u"This week");
    EXPECT_EQ(parseTaskDateBucket(u"thisWeek"), TaskDateBucket::thisWeek);
    EXPECT_FALSE(parseTaskDateBucket(u"ThisWeek"));
}

struct RankCase
{
    const char *name;
    QList<JournalTask> group; // the target group as shown, without the moved task
    QList<JournalTask> others; // further open to-do tasks outside the group
    TaskDateBucket bucket;
    // Counts places in the group without the moved task: 0 is the top and the group's size is the
    // end.
    int dropIndex;
    JournalTask moved;
    double rank;
    std::optional<int> newDayOffset;
    QList<QPair<int, double>> backfill; // task number → rank
};

class RankTable : public ::testing::TestWithParam<RankCase>
{
};

TEST_P(RankTable, placesTheDroppedTask)
{
    const RankCase &c = GetParam();
    // The other open tasks go in besides the group shown, because the rank must fit the day the
    // task lands on: an overdue drop lands on today, whose tasks are then in others.
    const TaskReorder::Placement placement =
        TaskReorder::placement(c.moved, c.bucket, c.group, c.dropIndex, c.group + c.others, noon, userZone());
    EXPECT_DOUBLE_EQ(placement.rank, c.rank);
    EXPECT_EQ(placement.scheduledDate, c.newDayOffset ? std::optional(localDay(*c.newDayOffset)) : std::nullopt);
    QList<TaskReorder::RankAssignment> backfill;
    // Only the id of ranked() is used here. The list is compared as a whole, so the backfill must
    // come in list order too and name no task that keeps its rank.
    for (const auto &[n, rank] : c.backfill)
        backfill.append({ranked(n, 0, std::nullopt).id, rank});
    EXPECT_EQ(placement.backfill, backfill);
}

// A place between two ranks takes the midpoint, 1024 and 2048 giving 1536; past either end it is
// 1024 away. A day holding an unranked task is ranked anew from 0 in steps of 1024: task 1 keeps
// 0, task 2 goes from 4096 to 1024, task 3 gets 2048 and the drop below them 3072. In later, the
// drop between days 9 and 12 takes day 12 from the task below; only that day's ranks count, so it
// goes 1024 above 0, to -1024.
INSTANTIATE_TEST_SUITE_P(
    Drops, RankTable,
    ::testing::Values(
        RankCase{"midpointOfTheNeighbours", {ranked(1, 0, 1024), ranked(2, 0, 2048)}, {}, TaskDateBucket::today, 1,
                 ranked(9, 0, 0), 1536, std::nullopt, {}},
        RankCase{"aboveTheFirstIsMinus1024", {ranked(1, 0, 0), ranked(2, 0, 1024)}, {}, TaskDateBucket::today, 0,
                 ranked(9, 0, 4096), -1024, std::nullopt, {}},
        RankCase{"belowTheLastIsPlus1024", {ranked(1, 0, 0), ranked(2, 0, 1024), ranked(3, 0, 2048)}, {},
                 TaskDateBucket::today, 3, ranked(9, 0, std::nullopt), 3072, std::nullopt, {}},
        RankCase{"anEmptyTomorrowIsZeroOnTomorrow", {}, {}, TaskDateBucket::tomorrow, 0, ranked(9, 0, 512), 0, 1, {}},
        RankCase{"anUnrankedDayIsBackfilledInListOrder",
                 {ranked(1, 0, 0), ranked(2, 0, 4096), ranked(3, 0, std::nullopt)}, {}, TaskDateBucket::today, 3,
                 ranked(9, 2, std::nullopt), 3072, 0, {{2, 1024}, {3, 2048}}},
        RankCase{"anOverdueDropAboveAnotherLandsOnTopOfToday",
                 {ranked(5, -2, std::nullopt)}, {ranked(1, 0, 0), ranked(2, 0, 1024)}, TaskDateBucket::overdue, 0,
                 ranked(9, -1, 7), -1024, 0, {}},
        RankCase{"anOverdueDropAtTheEndLandsAtTheBottomOfToday",
                 {ranked(5, -2, std::nullopt)}, {ranked(1, 0, 0), ranked(2, 0, 1024)}, TaskDateBucket::overdue, 1,
                 ranked(9, -1, 7), 2048, 0, {}},
        RankCase{"laterAdoptsTheDayOfTheTaskBelow", {ranked(1, 9, 0), ranked(2, 12, 0)}, {}, TaskDateBucket::later, 1,
                 ranked(9, 8, std::nullopt), -1024, 12, {}},
        RankCase{"aDropIndexBeyondTheEndCountsAsTheEnd", {ranked(1, 0, 0)}, {}, TaskDateBucket::today, 7,
                 ranked(9, 0, std::nullopt), 1024, std::nullopt, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RankTableRenumbering, collidedRanksAndFreshRanks)
{
    // A gap of 0.0000005 counts as collided, and so do two equal ranks that aren't next to each
    // other in the list.
    EXPECT_TRUE(TaskReorder::needsRenumbering({0, 0.0000005}));
    EXPECT_TRUE(TaskReorder::needsRenumbering({3, 1, 3}));
    EXPECT_FALSE(TaskReorder::needsRenumbering({0, 1024}));
    EXPECT_FALSE(TaskReorder::needsRenumbering({5}));
    EXPECT_EQ(TaskReorder::evenRanks(3), (QList<double>{0, 1024, 2048}));
    EXPECT_TRUE(TaskReorder::evenRanks(0).isEmpty());
    EXPECT_TRUE(TaskReorder::evenRanks(-2).isEmpty());
    // With no neighbour on either side the rank starts at 0; with one, it lies 1024 beyond it.
    EXPECT_EQ(TaskReorder::rankBetween(std::nullopt, std::nullopt), 0);
    EXPECT_EQ(TaskReorder::rankBetween(std::nullopt, 10), 10 - 1024);
    EXPECT_EQ(TaskReorder::rankBetween(10, std::nullopt), 10 + 1024);
}

// ---- the store's moves -----------------------------------------------------------------------------

class MoveTaskTest : public TaskStoreTest
{
protected:
    // The fixture gets the same zone as the helpers above, and the clock is set to noon, so that
    // the store's today is the day localDay(0) stands for.
    MoveTaskTest()
        : TaskStoreTest(userZone())
    {
        clock.advanceTo(noon);
    }

    QCoro::Task<bool> move(int n, int index, TaskDateBucket bucket)
    {
        // Picks out the section as the screen would show it, moved task included if it is already
        // there, and index counts places in that list. A bucket without a section is passed as an
        // empty list.
        const QList<ActionListSection> shown = store.sections(noon);
        QList<JournalTask> section;
        for (const ActionListSection &s : shown) {
            if (s.bucket == bucket)
                section = s.tasks;
        }
        // The screen passes the start of the user's day in their own zone.
        const QDateTime startOfToday(noon.toTimeZone(userZone()).date(), QTime(0, 0), userZone());
        return store.moveTask(listed(n), index, bucket, section, startOfToday);
    }

    // What the backend holds, in load order and not in list order; -1 stands for a task without a
    // rank.
    QList<double> schedules() const
    {
        QList<double> ranks;
        for (const JournalTask &t : memory.tasks)
            ranks.append(t.listRank.value_or(-1));
        return ranks;
    }
};

TEST_F(MoveTaskTest, aDropIntoAPartlyRankedDayBackfillsItAfterTheMovedTasksWrite)
{
    loadWith({ranked(1, 0, 0), ranked(2, 0, std::nullopt), ranked(3, 1, std::nullopt)});
    data.gate({u"setTaskSchedule"_s});

    // A QCoro task starts at once, so when this returns the move has already changed the local
    // list and is waiting in its first write.
    auto moving = move(3, 2, TaskDateBucket::today);
    EXPECT_EQ(listed(2).listRank, 1024); // the backfill shows at once
    EXPECT_EQ(listed(3).listRank, 2048);
    EXPECT_EQ(listed(3).scheduledDate, localDay(0));
    data.release(u"setTaskSchedule"_s); // the moved task first
    // Index 2 is task 3. Its new place is stored before the backfill, so if that first write
    // fails, no other task has been changed in the backend.
    EXPECT_EQ(memory.tasks[2].listRank, 2048);
    EXPECT_EQ(memory.tasks[2].scheduledDate, localDay(0));
    EXPECT_FALSE(memory.tasks[1].listRank);
    EXPECT_EQ(store.writesInFlight().value(ranked(2, 0, 0).id), 1);
    data.release(u"setTaskSchedule"_s);
    EXPECT_TRUE(runTask(std::move(moving)));
    EXPECT_EQ(schedules(), (QList<double>{0, 1024, 2048}));
    // One for the moved task and one for task 2; task 1 already has rank 0 and needs none.
    EXPECT_EQ(data.calls.count(u"setTaskSchedule"_s), 2);
    EXPECT_TRUE(store.writesInFlight().isEmpty());
    EXPECT_EQ(idsInList(), (QList<QUuid>{ranked(1, 0, 0).id, ranked(2, 0, 0).id, ranked(3, 0, 0).id}));
}

TEST_F(MoveTaskTest, aFailedMoveRestoresTheTaskAndTheBackfillAndWritesNoBackfill)
{
    loadWith({ranked(1, 0, 0), ranked(2, 0, std::nullopt), ranked(3, 1, std::nullopt)});
    // Hits the first write, which is the moved task's. The local list has the new ranks by then,
    // so the move has to put back task 2's backfilled rank as well as task 3's rank and day.
    memory.failNext = networkError();

    EXPECT_FALSE(runTask(move(3, 0, TaskDateBucket::today)));
    EXPECT_FALSE(listed(2).listRank);
    EXPECT_FALSE(listed(3).listRank);
    EXPECT_EQ(listed(3).scheduledDate, localDay(1));
    EXPECT_EQ(store.errorMessage(), u"Couldn't update task: The network connection was lost.");
    EXPECT_EQ(data.calls.count(u"setTaskSchedule"_s), 1);
    EXPECT_TRUE(store.writesInFlight().isEmpty());
}

TEST_F(MoveTaskTest, aCrowdedDayIsRenumberedInItsOrderAndFailuresOnlyLog)
{
    // Task 3 goes to the midpoint, 0.00000075, which leaves gaps on both sides so small that the
    // day is renumbered after the move's own write.
    loadWith({ranked(1, 0, 0), ranked(2, 0, 0.0000015), ranked(3, 1, std::nullopt)});
    LogCapture log;
    data.gate({u"setTaskSchedule"_s});

    auto moving = move(3, 1, TaskDateBucket::today); // between 0 and 0.0000015
    data.release(u"setTaskSchedule"_s);
    EXPECT_DOUBLE_EQ(memory.tasks[2].listRank.value_or(-1), 0.00000075);
    // Renumbered locally at once, in the day's order, then written one task after another.
    EXPECT_EQ(idsInList(), (QList<QUuid>{ranked(1, 0, 0).id, ranked(3, 0, 0).id, ranked(2, 0, 0).id}));
    EXPECT_EQ(listed(1).listRank, 0);
    EXPECT_EQ(listed(3).listRank, 1024);
    EXPECT_EQ(listed(2).listRank, 2048);
    // Three writes follow, in the day's order: task 1 is sent even though its rank stays 0, task 3
    // fails, and task 2 still gets its turn after that failure.
    data.release(u"setTaskSchedule"_s);
    data.fail(u"setTaskSchedule"_s, networkError());
    data.release(u"setTaskSchedule"_s);
    EXPECT_TRUE(runTask(std::move(moving)));

    EXPECT_EQ(schedules(), (QList<double>{0, 2048, 0.00000075}));
    EXPECT_EQ(listed(3).listRank, 1024); // the failed write keeps the local rank
    EXPECT_TRUE(log.contains(u"[TaskStore] renumber of "_s + ranked(3, 0, 0).id.toString(QUuid::WithoutBraces).toUpper()
                             + u" failed (non-fatal): The network connection was lost."_s));
    EXPECT_FALSE(store.errorMessage());
    EXPECT_TRUE(store.writesInFlight().isEmpty());
}

TEST_F(MoveTaskTest, aFailedBackfillWriteOnlyLogsAndTheMoveStillCounts)
{
    // With no rank in the day, task 1 is given 0 and task 2 gets 1024, so the drop at the end
    // takes 2048 and three writes follow.
    loadWith({ranked(1, 0, std::nullopt), ranked(2, 0, std::nullopt), ranked(3, 1, std::nullopt)});
    LogCapture log;
    data.gate({u"setTaskSchedule"_s});
    auto moving = move(3, 2, TaskDateBucket::today);
    data.release(u"setTaskSchedule"_s); // the moved task
    data.release(u"setTaskSchedule"_s); // task 1's backfill
    data.fail(u"setTaskSchedule"_s, networkError()); // task 2's backfill
    EXPECT_TRUE(runTask(std::move(moving)));
    EXPECT_EQ(listed(2).listRank, 1024);
    EXPECT_EQ(listed(3).listRank, 2048);
    EXPECT_TRUE(log.contains(u"[TaskStore] rank backfill for "_s
                             + ranked(2, 0, 0).id.toString(QUuid::WithoutBraces).toUpper()
                             + u" failed (non-fatal): The network connection was lost."_s));
    EXPECT_FALSE(store.errorMessage());
    EXPECT_TRUE(store.writesInFlight().isEmpty());
}

// How the moved task reaches another day while its backfill is still being written.
enum class DayChangeDuringBackfill { localEdit, load };

// MoveTaskTest is already a gtest fixture, so the parameter comes in through WithParamInterface
// and not through a second TestWithParam base.
class MoveTaskDayChangeTest : public MoveTaskTest, public ::testing::WithParamInterface<DayChangeDuringBackfill>
{
};

TEST_P(MoveTaskDayChangeTest, theRenumberingFollowsTheDayTheTaskEndsOn)
{
    // Task 4 sits on tomorrow just above the rank the move gives task 3 (2048).
    loadWith({ranked(1, 0, 0), ranked(2, 0, std::nullopt), ranked(3, 2, std::nullopt), ranked(4, 1, 2048.0000001)});
    data.gate({u"setTaskSchedule"_s});

    auto moving = move(3, 2, TaskDateBucket::today);
    data.release(u"setTaskSchedule"_s); // the moved task: today, rank 2048
    ASSERT_EQ(data.waiting(u"setTaskSchedule"_s), 1); // task 2's backfill is in flight
    if (GetParam() == DayChangeDuringBackfill::localEdit) {
        // This edit finishes while setTaskSchedule is still gated, so the move stays halted in
        // task 2's backfill as the day changes under it.
        runTask(store.updateDetails(listed(3), std::nullopt, std::nullopt, localDay(1), std::nullopt, std::nullopt));
    } else {
        // Another device put it on tomorrow; the load takes that, as task 3 has no write left.
        for (JournalTask &t : memory.tasks) {
            if (t.id == taskId(3))
                t.scheduledDate = localDay(1);
        }
        runTask(store.load(true));
    }
    ASSERT_EQ(listed(3).scheduledDate, localDay(1));
    // Opened before the waiting write is released: that write lets the move go on to the
    // renumbering, whose writes would otherwise stop at the gate and keep runTask from finishing.
    data.ungate(u"setTaskSchedule"_s);
    data.release(u"setTaskSchedule"_s);
    EXPECT_TRUE(runTask(std::move(moving)));

    // Tomorrow, where task 3 now collides with task 4, is renumbered; today is left as the backfill made it.
    EXPECT_EQ(listed(3).listRank, 0);
    // 2048 and 2048.0000001 lie too close together, so tomorrow is spread out again to 0 and 1024
    // in the same order.
    EXPECT_EQ(listed(4).listRank, 1024);
    EXPECT_EQ(listed(1).listRank, 0);
    EXPECT_EQ(listed(2).listRank, 1024);
    EXPECT_EQ(schedules(), (QList<double>{0, 1024, 0, 1024}));
    EXPECT_EQ(data.calls.count(u"setTaskSchedule"_s), 4);
    EXPECT_TRUE(store.writesInFlight().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveTaskDayChangeTest,
                         ::testing::Values(DayChangeDuringBackfill::localEdit, DayChangeDuringBackfill::load),
                         [](const auto &info) {
                             return std::string(info.param == DayChangeDuringBackfill::localEdit ? "localEdit" : "load");
                         });

TEST_F(MoveTaskTest, refusedAndNeutralDropsWriteNothing)
{
    // Being assigned a task isn't enough to move it; ownership decides, as the next task shows
    // from the other side.
    JournalTask theirs = ranked(4, 0, std::nullopt);
    theirs.ownerUserId = other;
    theirs.assignedToUserId = me;
    JournalTask mineAssignedAway = ranked(5, 0, std::nullopt);
    mineAssignedAway.ownerUserId = me;
    mineAssignedAway.assignedToUserId = other;
    loadWith({ranked(1, 0, 0), ranked(2, 0, 1024), theirs, mineAssignedAway});
    // Loading has recorded calls of its own, which would spoil the check for an empty list below.
    data.calls.clear();

    // False means refused; true means the task is where it was asked to be, even if nothing had to
    // be written.
    EXPECT_FALSE(runTask(move(1, 0, TaskDateBucket::overdue))); // not overdue itself
    EXPECT_FALSE(runTask(move(4, 0, TaskDateBucket::today)));   // someone else's task
    EXPECT_TRUE(runTask(move(2, 1, TaskDateBucket::today)));    // onto its own place
    EXPECT_TRUE(runTask(move(2, 2, TaskDateBucket::today)));    // just below itself: the same place
    EXPECT_TRUE(data.calls.isEmpty());

    EXPECT_TRUE(runTask(move(5, 0, TaskDateBucket::today))); // owned, assigned to someone else: movable
    EXPECT_EQ(listed(5).listRank, -1024);
}

} // namespace
} // namespace quorvel::test
