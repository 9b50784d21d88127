/*
 * Fixes the order of the task list and the handling of other people's details on tasks. Each order
 * case names a pair that is checked both ways with sortsBefore, and a sort test then runs
 * sortInListOrder on a mixed list. The people test first collects the user ids whose details have
 * to be looked up, then attaches the known ones to the tasks in place.
 */
#include "tasks/TaskListOrder.h"
#include "tasks/TaskPeopleInfo.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace {

// Two of these tasks differ only in id, so whatever a case changes on top is what decides the
// order.
JournalTask open(int n)
{
    JournalTask t;
    t.id = QUuid::fromString(QStringLiteral("6F1C2D3E-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    t.title = QStringLiteral("Task %1");
    t.scheduledDate = QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC);
    return t;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct OrderCase
{
    const char *name;
    JournalTask first;
    JournalTask second;
};

class TaskListOrderTest : public ::testing::TestWithParam<OrderCase>
{
};

// Each case names two tasks in list order: the first sorts before the second and not the other way.
TEST_P(TaskListOrderTest, putsTheFirstBeforeTheSecond)
{
    // Sorting needs a strict order: both directions are checked, and a task must never sort before
    // itself.
    const OrderCase &c = GetParam();
    EXPECT_TRUE(c.first.sortsBefore(c.second));
    EXPECT_FALSE(c.second.sortsBefore(c.first));
    EXPECT_FALSE(c.first.sortsBefore(c.first));
}

JournalTask with(JournalTask t, const std::function<void(JournalTask &)> &change)
{
    change(t);
    return t;
}

const QDateTime morning(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);

// Where a rule other than the id is tested, the first task has the higher number, so falling
// through to the id would give the opposite result. The quadrant cases place a medium task without
// a quadrant between q1 and q3, level with q2, where priority then decides. Completed tasks ignore
// order: with equal completion times, order 9 on task 1 does not push it behind task 2. In the
// last case the fourth id group decides, 8000 before C000, although the final digits F and 1 point
// the other way.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskListOrderTest,
    ::testing::Values(
        OrderCase{"openBeforeCompleted", with(open(9), [](JournalTask &t) { t.scheduledDate = t.scheduledDate.addYears(1); }),
                  with(open(1), [](JournalTask &t) { t.isCompleted = true; })},
        OrderCase{"laterCompletionFirst",
                  with(open(2), [](JournalTask &t) { t.isCompleted = true, t.completedAt = morning.addSecs(60); }),
                  with(open(1), [](JournalTask &t) { t.isCompleted = true, t.completedAt = morning; })},
        OrderCase{"aCompletionTimeBeforeNone",
                  with(open(2), [](JournalTask &t) { t.isCompleted = true, t.completedAt = morning; }),
                  with(open(1), [](JournalTask &t) { t.isCompleted = true; })},
        OrderCase{"equalCompletionsByIdText",
                  with(open(1), [](JournalTask &t) { t.isCompleted = true, t.completedAt = morning, t.order = 9; }),
                  with(open(2), [](JournalTask &t) { t.isCompleted = true, t.completedAt = morning; })},
        OrderCase{"earlierDayFirst", with(open(2), [](JournalTask &t) { t.priority = TaskPriority::minimal; }),
                  with(open(1), [](JournalTask &t) { t.scheduledDate = t.scheduledDate.addDays(1); })},
        OrderCase{"rankedBeforeUnrankedWhateverTheQuadrant",
                  with(open(2), [](JournalTask &t) { t.listRank = 5000, t.eisenhowerQuadrant = EisenhowerQuadrant::q4; }),
                  with(open(1), [](JournalTask &t) { t.priority = TaskPriority::high; })},
        OrderCase{"smallerRankFirst", with(open(2), [](JournalTask &t) { t.listRank = -1024; }),
                  with(open(1), [](JournalTask &t) { t.listRank = 0; })},
        OrderCase{"q1BeforeAMediumWithoutQuadrant",
                  with(open(2), [](JournalTask &t) { t.eisenhowerQuadrant = EisenhowerQuadrant::q1; }), open(1)},
        OrderCase{"aMediumWithoutQuadrantBeforeQ3", open(2),
                  with(open(1), [](JournalTask &t) { t.eisenhowerQuadrant = EisenhowerQuadrant::q3; })},
        OrderCase{"higherPriorityWithinAQuadrant",
                  with(open(2), [](JournalTask &t) { t.eisenhowerQuadrant = EisenhowerQuadrant::q2, t.priority = TaskPriority::high; }),
                  with(open(1), [](JournalTask &t) { t.priority = TaskPriority::medium; })},
        OrderCase{"smallerOrderFirst", with(open(2), [](JournalTask &t) { t.order = 1; }),
                  with(open(1), [](JournalTask &t) { t.order = 2; })},
        OrderCase{"remainingTiesByIdText", open(1), open(2)},
        OrderCase{"idTextDecidesAcrossVariants",
                  with(open(1), [](JournalTask &t) { t.id = QUuid::fromString(u"00000000-0000-4000-8000-00000000000F"); }),
                  with(open(2), [](JournalTask &t) { t.id = QUuid::fromString(u"00000000-0000-4000-C000-000000000001"); })}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TaskListOrderSort, isStableAndTotal)
{
    // Tasks 2 and 3 tie on all but the id and so come out by number, while the completed task goes
    // last in spite of its lower one.
    QList<JournalTask> tasks{open(3), with(open(1), [](JournalTask &t) { t.isCompleted = true; }), open(2)};
    sortInListOrder(tasks);
    EXPECT_EQ(tasks[0].id, open(2).id);
    EXPECT_EQ(tasks[1].id, open(3).id);
    EXPECT_EQ(tasks[2].id, open(1).id);
}

TEST(TaskPeopleInfoTest, looksUpOtherPeopleOnceAndAttachesWhatIsKnown)
{
    const QUuid me = QUuid::fromString(u"11111111-0000-4000-8000-000000000001");
    const QUuid bob = QUuid::fromString(u"22222222-0000-4000-8000-000000000002");
    const QUuid eve = QUuid::fromString(u"33333333-0000-4000-8000-000000000003");
    QList<JournalTask> tasks{with(open(1), [&](JournalTask &t) { t.ownerUserId = me, t.assignedToUserId = bob; }),
                             with(open(2), [&](JournalTask &t) { t.ownerUserId = bob, t.assignedToUserId = me; }),
                             with(open(3), [&](JournalTask &t) { t.ownerUserId = eve; })};
    // Eve's own task is not shared with anyone: nobody's identity is needed for it.
    EXPECT_EQ(TaskPeopleInfo::userIdsNeedingInfo(tasks, me), (QSet<QUuid>{bob}));
    // Without a signed-in user nobody counts as oneself, so all three ids are wanted, even the
    // owner of the unshared task.
    EXPECT_EQ(TaskPeopleInfo::userIdsNeedingInfo(tasks, std::nullopt), (QSet<QUuid>{me, bob, eve}));

    const SharedUserInfo bobInfo{bob, u"BB"_s, u"Bob"_s, std::nullopt, std::nullopt};
    // The map holds bob alone: ids it lacks, like me on the second task, leave their info unset.
    TaskPeopleInfo::attach({{bob, bobInfo}}, tasks);
    EXPECT_EQ(tasks[0].assigneeInfo, bobInfo);
    EXPECT_EQ(tasks[1].ownerInfo, bobInfo);
    EXPECT_FALSE(tasks[1].assigneeInfo);
    EXPECT_FALSE(tasks[2].ownerInfo);
}

} // namespace
} // namespace quorvel
