/*
 * Checks the rules by which ReminderSchedulePlan::make turns candidate tasks, already pending
 * reminders and snoozes into one list to schedule and one list to remove. The helpers build ids,
 * candidates and expected reminders from small numbers, and makePlan feeds them in with a fixed
 * user and moment, so a test states only what it varies. Fire times are written as second offsets
 * from that moment, which makes the boundaries exact. Two parameterised suites cover a single
 * pending reminder: one where the task is still wanted, one where it is not.
 */
#include "tasks/ReminderSchedulePlan.h"

#include "support/UuidText.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace {

using Plan = ReminderSchedulePlan;

// A fixed moment instead of the clock: cases one second apart, such as 90 and 91, would give
// unsteady results if time moved on between building the input and making the plan.
const QDateTime kPlanNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
const QUuid kUser = QUuid::fromString(u"0A000000-0000-4000-8000-0000000000AA");
const QUuid kOtherUser = QUuid::fromString(u"0B000000-0000-4000-8000-0000000000BB");

// Pads n with zeros to twelve decimal digits, so 42 ends in 000000000042. The order of the ids as
// text is therefore the order of the numbers, which the tie and removal tests rely on.
QUuid planTaskId(int n)
{
    return QUuid::fromString(QStringLiteral("5C000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Gives an open task with no owner and no entry id. A negative offset puts the reminder time
// before kPlanNow, and zero puts it exactly on it.
Plan::Candidate candidate(int n, qint64 remindInSeconds)
{
    return Plan::Candidate{planTaskId(n), QStringLiteral("Task %1").arg(n), kPlanNow.addSecs(remindInSeconds), false,
                           std::nullopt, std::nullopt};
}

// The fire time is passed separately because a snooze can replace the candidate's own remindAt;
// id, title and entry id must come through unchanged.
Plan::Reminder reminderOf(const Plan::Candidate &c, const QDateTime &fireAt)
{
    return Plan::Reminder{c.taskId, c.title, fireAt, c.entryId};
}

// The arguments are ordered by how often tests set them, not as make takes them: there the user
// comes second. Leaving the user out means kUser, so a test without a user must pass std::nullopt.
Plan makePlan(const QList<Plan::Candidate> &candidates, const QHash<QUuid, Plan::Scheduled> &scheduled = {},
              const QHash<QUuid, QDateTime> &snoozes = {}, std::optional<QUuid> user = kUser)
{
    return Plan::make(candidates, user, scheduled, snoozes, kPlanNow);
}

TEST(ReminderSchedulePlanIdentifiers, roundTripInLowerCaseAndRefuseOtherNotifications)
{
    EXPECT_EQ(Plan::identifierPrefix.size(), 14);
    EXPECT_EQ(Plan::maxScheduled, 32);
    EXPECT_EQ(Plan::fireTimeTolerance, std::chrono::seconds(90));
    const QUuid id = planTaskId(42);
    const QString identifier = Plan::identifier(id);
    EXPECT_EQ(identifier, u"task-reminder-"_s + lowerText(id));
    // 14 characters of prefix and 36 of UUID text with its hyphens make 50.
    EXPECT_EQ(identifier.size(), 50);
    EXPECT_EQ(Plan::taskId(identifier), id);
    EXPECT_EQ(Plan::taskId(u"task-reminder-"_s + upperText(id)), id);
    EXPECT_EQ(reminderOf(candidate(42, 60), kPlanNow).identifier(), identifier);
    // The first case begins with the real prefix too, so matching the prefix is not enough: all
    // that follows it must be one UUID. The others lack the prefix, have another one, have nothing
    // after it, or carry one character too many.
    for (const QString &other : {u"task-reminder-local-"_s + lowerText(id), lowerText(id), u"meeting-"_s + lowerText(id),
                                 u"task-reminder-"_s, u"task-reminder-"_s + lowerText(id) + u"x"_s}) {
        EXPECT_FALSE(Plan::taskId(other)) << other.toStdString();
    }
}

TEST(ReminderSchedulePlanRules, withoutAUserNothingIsWantedAndEveryPendingReminderGoes)
{
    // Tasks 1 and 2 are pending with the time and title their candidates ask for, so only the
    // absent user can be the reason for removing them. Task 3 is pending in the past and has no
    // candidate.
    const QHash<QUuid, Plan::Scheduled> scheduled{{planTaskId(3), {kPlanNow.addSecs(-60), u"Task 3"_s}},
                                                  {planTaskId(1), {kPlanNow.addSecs(600), u"Task 1"_s}},
                                                  {planTaskId(2), {kPlanNow.addSecs(60), u"Task 2"_s}}};
    const Plan plan = makePlan({candidate(1, 600), candidate(2, 60)}, scheduled, {}, std::nullopt);
    EXPECT_TRUE(plan.toSchedule.isEmpty());
    // Ordered by id, not by time, which would give 3, 2, 1. QHash has no dependable iteration
    // order, so the plan has to sort for this to hold.
    EXPECT_EQ(plan.toRemove, (QList<QUuid>{planTaskId(1), planTaskId(2), planTaskId(3)}));
}

TEST(ReminderSchedulePlanRules, fireTimesComeFromRemindAtOrASnoozeStrictlyAhead)
{
    // Offset 0 is not strictly ahead, so remindAt does not count and the snooze at +900 decides.
    Plan::Candidate dueNow = candidate(1, 0);
    Plan::Candidate snoozedPast = candidate(2, -600);
    // Both times lie ahead, and remindAt at +300 is used although the snooze at +30 is sooner.
    Plan::Candidate remindAtWins = candidate(3, 300);
    Plan::Candidate unowned = candidate(4, 120);
    Plan::Candidate others = candidate(5, 120);
    others.ownerUserId = kOtherUser;
    Plan::Candidate mine = candidate(6, 180);
    mine.ownerUserId = kUser;
    Plan::Candidate done = candidate(7, 60);
    done.isCompleted = true;
    // With no remindAt at all, a snooze ahead is enough to get a reminder.
    Plan::Candidate noTime = candidate(8, 0);
    noTime.remindAt.reset();
    const QHash<QUuid, QDateTime> snoozes{{dueNow.taskId, kPlanNow.addSecs(900)},
                                          {snoozedPast.taskId, kPlanNow.addSecs(240)},
                                          {remindAtWins.taskId, kPlanNow.addSecs(30)},
                                          {noTime.taskId, kPlanNow.addSecs(1200)},
                                          {done.taskId, kPlanNow.addSecs(60)}};
    const Plan plan = makePlan({dueNow, snoozedPast, remindAtWins, unowned, others, mine, done, noTime}, {}, snoozes);
    // Sorted by fire time, unlike the input order. Tasks 5 and 7 are absent: one belongs to
    // another user, and the other is completed, which neither its remindAt nor its snooze ahead
    // can outweigh. A task without an owner counts for the current user.
    EXPECT_EQ(plan.toSchedule, (QList<Plan::Reminder>{reminderOf(unowned, kPlanNow.addSecs(120)),
                                                      reminderOf(mine, kPlanNow.addSecs(180)),
                                                      reminderOf(snoozedPast, kPlanNow.addSecs(240)),
                                                      reminderOf(remindAtWins, kPlanNow.addSecs(300)),
                                                      reminderOf(dueNow, kPlanNow.addSecs(900)),
                                                      reminderOf(noTime, kPlanNow.addSecs(1200))}));
    EXPECT_TRUE(plan.toRemove.isEmpty());
}

TEST(ReminderSchedulePlanRules, theSoonestThirtyTwoGoOnAndTiesGoByIdentifier)
{
    // 33 reminders at one moment: the one with the highest identifier is cut, and its pending request
    // is withdrawn whether its time lies ahead or has passed.
    QList<Plan::Candidate> candidates;
    // Appended from the highest number down, so the ascending result below cannot come from
    // keeping the input order.
    for (int n = 33; n >= 1; --n)
        candidates.append(candidate(n, 600));
    // At +600 the pending request matches what task 33 asks for, and it still has to go because
    // the task did not make the cut.
    for (const qint64 pendingOffset : {qint64(600), qint64(-600)}) {
        const QHash<QUuid, Plan::Scheduled> scheduled{{planTaskId(33), {kPlanNow.addSecs(pendingOffset), u"Task 33"_s}}};
        const Plan plan = makePlan(candidates, scheduled);
        ASSERT_EQ(plan.toSchedule.size(), 32);
        for (int n = 1; n <= 32; ++n)
            EXPECT_EQ(plan.toSchedule[n - 1].taskId, planTaskId(n));
        EXPECT_EQ(plan.toRemove, QList<QUuid>{planTaskId(33)});
    }

    // By time first: the latest of 33 is the one cut.
    candidates.clear();
    // Offsets fall as n rises: task 1 fires at +3599 and task 33 at +3567. Task 1 is cut, which
    // leaves task 33 first and task 2, at +3598, last.
    for (int n = 1; n <= 33; ++n)
        candidates.append(candidate(n, 3600 - n));
    const Plan plan = makePlan(candidates);
    ASSERT_EQ(plan.toSchedule.size(), 32);
    EXPECT_EQ(plan.toSchedule.first().taskId, planTaskId(33));
    EXPECT_EQ(plan.toSchedule.last().taskId, planTaskId(2));
}

TEST(ReminderSchedulePlanRules, identifierOrderIsTheLowerCaseTextAndRemovalOrderTheUpperCaseText)
{
    // Ids that differ only in hexadecimal letters against digits sort alike in either case.
    const QUuid a = QUuid::fromString(u"00000000-0000-4000-8000-00000000000a");
    const QUuid nine = QUuid::fromString(u"00000000-0000-4000-8000-000000000009");
    const Plan::Candidate first{a, u"A"_s, kPlanNow.addSecs(60), false, std::nullopt, std::nullopt};
    const Plan::Candidate second{nine, u"Nine"_s, kPlanNow.addSecs(60), false, std::nullopt, std::nullopt};
    const Plan plan = makePlan({first, second});
    // Both fire at +60, so the id text decides. The digit 9 sorts before the letter a in either
    // case, which puts the second candidate first.
    EXPECT_EQ(plan.toSchedule, (QList<Plan::Reminder>{reminderOf(second, kPlanNow.addSecs(60)),
                                                      reminderOf(first, kPlanNow.addSecs(60))}));
    const Plan none = makePlan({}, {{a, {kPlanNow, u"A"_s}}, {nine, {kPlanNow, u"Nine"_s}}}, {}, std::nullopt);
    EXPECT_EQ(none.toRemove, (QList<QUuid>{nine, a}));
}

struct PendingCase
{
    const char *name;
    // Counted from the wanted time, not from kPlanNow: 90 means pending at +690.
    qint64 pendingOffsetSeconds;
    const char *pendingTitle;
    // Whether the plan is expected to schedule the reminder again.
    bool scheduled;
};

class ReminderSchedulePlanPending : public ::testing::TestWithParam<PendingCase>
{
};

// A wanted reminder at +600 s titled "Task 1" against what is pending for it.
TEST_P(ReminderSchedulePlanPending, isAddedAgainOnlyWhenMovedOrRetitled)
{
    const PendingCase &c = GetParam();
    const Plan::Candidate wanted = candidate(1, 600);
    const QHash<QUuid, Plan::Scheduled> scheduled{
        {wanted.taskId, {kPlanNow.addSecs(600 + c.pendingOffsetSeconds), QString::fromUtf8(c.pendingTitle)}}};
    const Plan plan = makePlan({wanted}, scheduled);
    EXPECT_EQ(plan.toSchedule.size(), c.scheduled ? 1 : 0);
    // A moved or retitled reminder appears in toSchedule alone; its id is not listed for removal
    // as well.
    EXPECT_TRUE(plan.toRemove.isEmpty());
}

// The tolerance of 90 seconds is inclusive in both directions, so a gap of 90 leaves the pending
// reminder alone and 91 replaces it. A new title is enough by itself, even with the time
// unchanged. The names become part of the test names, which GoogleTest limits to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReminderSchedulePlanPending,
                         ::testing::Values(PendingCase{"unchanged", 0, "Task 1", false},
                                           PendingCase{"ninetySecondsLater", 90, "Task 1", false},
                                           PendingCase{"ninetySecondsEarlier", -90, "Task 1", false},
                                           PendingCase{"ninetyOneSecondsLater", 91, "Task 1", true},
                                           PendingCase{"ninetyOneSecondsEarlier", -91, "Task 1", true},
                                           PendingCase{"retitled", 0, "Task one", true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct WithdrawCase
{
    const char *name;
    // Counted from kPlanNow here, unlike in PendingCase, so a negative value is a reminder that
    // has come due.
    qint64 pendingOffsetSeconds;
    // An empty result means the task is not among the candidates at all, which differs from a
    // candidate that is completed or has no time.
    std::function<std::optional<Plan::Candidate>()> candidate;
    std::optional<qint64> snoozeOffsetSeconds;
    bool withdrawn;
};

class ReminderSchedulePlanWithdrawal : public ::testing::TestWithParam<WithdrawCase>
{
};

TEST_P(ReminderSchedulePlanWithdrawal, decidesForAPendingReminderOutsideTheKeptSet)
{
    const WithdrawCase &c = GetParam();
    const QUuid id = planTaskId(1);
    QList<Plan::Candidate> candidates;
    if (const std::optional<Plan::Candidate> offered = c.candidate())
        candidates.append(*offered);
    QHash<QUuid, QDateTime> snoozes;
    if (c.snoozeOffsetSeconds)
        snoozes.insert(id, kPlanNow.addSecs(*c.snoozeOffsetSeconds));
    const Plan plan = makePlan(candidates, {{id, {kPlanNow.addSecs(c.pendingOffsetSeconds), u"Task 1"_s}}}, snoozes);
    EXPECT_EQ(plan.toRemove, c.withdrawn ? QList<QUuid>{id} : QList<QUuid>{});
    // In none of the cases does the task have a usable time ahead, so it must not be scheduled
    // whether or not its pending reminder is withdrawn.
    for (const Plan::Reminder &reminder : plan.toSchedule)
        EXPECT_NE(reminder.taskId, id);
}

// Works on its own copy and returns it, so a case can describe a variation of candidate() in one
// expression.
Plan::Candidate changed(Plan::Candidate c, const std::function<void(Plan::Candidate &)> &change)
{
    change(c);
    return c;
}

// A reminder that came due stays while its task is still an open candidate of this user with a
// reminder time, even if a snooze has passed as well. Completion, another owner, a cleared time or
// a missing candidate withdraws it. The future cases show that withdrawal does not wait for the
// reminder to come due.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReminderSchedulePlanWithdrawal,
    ::testing::Values(
        WithdrawCase{"cameDueOpenAndMine", -60, [] { return candidate(1, -60); }, std::nullopt, false},
        WithdrawCase{"cameDueWithAPastSnooze", -60, [] { return candidate(1, -600); }, -30, false},
        WithdrawCase{"noLongerACandidate", -60, [] { return std::optional<Plan::Candidate>(); }, std::nullopt, true},
        WithdrawCase{"futureAndNoLongerACandidate", 600, [] { return std::optional<Plan::Candidate>(); },
                     std::nullopt, true},
        WithdrawCase{"completedPast", -60,
                     [] { return changed(candidate(1, -60), [](auto &c) { c.isCompleted = true; }); }, std::nullopt,
                     true},
        WithdrawCase{"completedFuture", 600,
                     [] { return changed(candidate(1, 600), [](auto &c) { c.isCompleted = true; }); }, std::nullopt,
                     true},
        WithdrawCase{"anotherOwner", -60,
                     [] { return changed(candidate(1, -60), [](auto &c) { c.ownerUserId = kOtherUser; }); },
                     std::nullopt, true},
        WithdrawCase{"reminderCleared", -60,
                     [] { return changed(candidate(1, 0), [](auto &c) { c.remindAt.reset(); }); }, std::nullopt,
                     true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReminderSchedulePlanRules, aRepeatedTaskIdGivesTwoRemindersAndTheFirstCandidateDecidesRemoval)
{
    const Plan::Candidate early = candidate(1, 60);
    const Plan::Candidate late = changed(candidate(1, 120), [](auto &c) { c.title = u"Task 1 again"_s; });
    // The plan does not merge candidates with the same id: both copies are scheduled, each with
    // its own title. The later one is passed first to show that time sets the order.
    const Plan twice = makePlan({late, early});
    EXPECT_EQ(twice.toSchedule, (QList<Plan::Reminder>{reminderOf(early, kPlanNow.addSecs(60)),
                                                       reminderOf(late, kPlanNow.addSecs(120))}));

    // A completed copy first withdraws the pending reminder that came due; an open copy first keeps it.
    const Plan::Candidate doneCopy = changed(candidate(2, -60), [](auto &c) { c.isCompleted = true; });
    const Plan::Candidate openCopy = candidate(2, -60);
    const QHash<QUuid, Plan::Scheduled> pending{{planTaskId(2), {kPlanNow.addSecs(-60), u"Task 2"_s}}};
    EXPECT_EQ(makePlan({doneCopy, openCopy}, pending).toRemove, QList<QUuid>{planTaskId(2)});
    EXPECT_TRUE(makePlan({openCopy, doneCopy}, pending).toRemove.isEmpty());
}

TEST(ReminderSchedulePlanRules, equalInputsGiveEqualPlansAndEntryIdsTravel)
{
    Plan::Candidate fromNote = candidate(1, 60);
    fromNote.entryId = QUuid::fromString(u"E0000000-0000-4000-8000-000000000001");
    const Plan first = makePlan({fromNote});
    // Compares whole plans from two separate calls, so the result may depend on nothing but the
    // arguments.
    EXPECT_EQ(first, makePlan({fromNote}));
    ASSERT_EQ(first.toSchedule.size(), 1);
    EXPECT_EQ(first.toSchedule.first().entryId, fromNote.entryId);
    EXPECT_EQ(first.toSchedule.first().title, u"Task 1"_s);
}

} // namespace
} // namespace quorvel
