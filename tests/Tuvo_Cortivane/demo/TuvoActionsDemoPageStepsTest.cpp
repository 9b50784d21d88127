// The assistant-actions demonstration's task-row and settings steps: the reminder badge on a pinned
// clock whatever this computer's zone, the compact row's width, and the Tuvo Actions switch against the
// demo's backend.
#include "ManualClock.h"
#include "TuvoActionsDemoStepRun.h"

#include "DemoTuvoActionsBackend.h"
#include "TuvoActionsDemoActionsPageStep.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoSettingsStep.h"
#include "TuvoActionsDemoTaskRowStep.h"
#include "TuvoActionsDemoTasks.h"
#include "TuvoActionsDemoWorld.h"

#include "support/NotificationCenter.h"
#include "tasks/TaskReminder.h"
#include "tasks/TaskStore.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

} // namespace

// The badge test asks the reminder display directly, with a fixed moment, zone and locale, so the
// computer's own settings play no part. The other tests run one demonstration step to its end on a
// manual clock, then read the lines it logged and the state it left in the demo backend. A step
// logs a heading followed by its checks, and the tests look at the whole log, at single lines by
// position, or at the failed ones. The actions page must leave no failure armed, because the
// settings step starts from there.
TEST(TaskReminderDisplayPinnedTest, BadgeWordsOnTheSofiaClock)
{
    struct Case
    {
        int day;
        int hour;
        // Seconds from the reminder's due time to its sending; none means it was not sent.
        std::optional<qint64> remindedAfter;
        bool completed;
        std::optional<TaskReminderDisplay> expected;
    };
    using State = TaskReminderDisplay::State;
    // Seen from 10:00 on the 14th: the same day shows the bare time, the next day adds "Tomorrow",
    // and 07:00 is three hours past, so it is missed unless it was sent, here 4 s after it was
    // due. A completed task has no badge even with its reminder still ahead.
    const QList<Case> cases{
        {14, 16, std::nullopt, false, TaskReminderDisplay{State::upcoming, u"16:00"_s}},
        {15, 16, std::nullopt, false, TaskReminderDisplay{State::upcoming, u"Tomorrow 16:00"_s}},
        {14, 7, std::nullopt, false, TaskReminderDisplay{State::missed, u"Missed · 07:00"_s}},
        {14, 7, 4, false, TaskReminderDisplay{State::sent, u"07:00"_s}},
        {14, 16, std::nullopt, true, std::nullopt},
    };
    const QDateTime now = TuvoActionsDemo::octoberDate(14, 10);
    // Ten in the morning in Sofia is 07:00 UTC. A helper that built the date in the computer's
    // zone would fail here on machines in other zones.
    EXPECT_EQ(now.toUTC(), QDateTime(QDate(2026, 10, 14), QTime(7, 0), Qt::UTC)) << "Sofia is UTC+3 in summer time";
    for (const Case &c : cases) {
        JournalTask task;
        task.id = QUuid::createUuid();
        task.title = u"Call Marta"_s;
        task.remindAt = TuvoActionsDemo::octoberDate(c.day, c.hour);
        if (c.remindedAfter)
            task.remindedAt = task.remindAt->addSecs(*c.remindedAfter);
        task.isCompleted = c.completed;
        const auto display = TaskReminderDisplay::forTask(task, now, u"Europe/Sofia"_s, QLocale(u"en_GB"_s));
        EXPECT_EQ(display, c.expected) << c.day << ' ' << c.hour;
    }
}

TEST(TaskRowStepTest, EveryLinePassesAndTheWidthsAreMeasured)
{
    test::ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC));
    TuvoActionsDemoLog log;
    ASSERT_TRUE(test::runStepToEnd(clock, TuvoActionsDemo::taskRowStep(log, clock)));
    EXPECT_TRUE(test::failedLines(log).isEmpty()) << log.lines().join(u'\n').toStdString();
    // The heading and seven checks. It is an ASSERT because the lines are then read by index, up
    // to 7.
    ASSERT_EQ(log.lines().size(), 8);
    EXPECT_EQ(log.lines().at(0), u"19. The reminder on a task row"_s);
    EXPECT_EQ(log.lines().at(1), u"  PASS later today: its time (16:00)"_s);
    EXPECT_EQ(log.lines().at(3),
              u"  PASS more than two hours past and never sent: Missed (painted orange), and the screen reader hears it once"_s);
    EXPECT_TRUE(log.lines().at(7).startsWith(u"  PASS and with a reminder missed days ago the row still fits"_s));
}

TEST(SettingsStepTest, TheSwitchOnlyShowsAndSavesTheServersSetting)
{
    test::ManualClock clock;
    NotificationCenter notices;
    // The backend is handed the tasks, the clock and the notices, so they are declared before it
    // and outlive it.
    TuvoActionsDemoTasks tasks(QUuid::createUuid(), {}, clock);
    DemoTuvoActionsBackend backend(QUuid::createUuid(), QUuid::createUuid(), tasks, clock, notices);
    TuvoActionsDemoLog log;
    ASSERT_TRUE(test::runStepToEnd(clock, TuvoActionsDemo::settingsStep(backend, log, clock)));
    const QStringList expected{
        u"21. Settings → Tuvo Actions"_s,
        u"  PASS a read that fails says so, and nothing is saved before a read has landed"_s,
        u"  PASS the next read lands: the switch shows the server's setting (off)"_s,
        u"  PASS the switch reads the server's setting (on)"_s,
        u"  PASS turning it off saves off (settings_set false)"_s,
        u"  PASS a save that fails puts the switch back and says so"_s,
    };
    // Comparing the whole list fixes the order as well: the failed read has to come before the
    // first one that lands.
    EXPECT_EQ(log.lines(), expected);
    // One save landed. The later save that fails leaves no entry here, and the setting stays off.
    EXPECT_EQ(backend.enabledWrites, QList<bool>{false});
    EXPECT_FALSE(backend.enabled);
    EXPECT_FALSE(backend.failNextWith);
}

TEST(ActionsPageStepTest, EveryUndoOutcomeShowsAsTheRowsSay)
{
    test::ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC));
    NotificationCenter notices;
    TuvoActionsDemo::World world(QUuid::createUuid(), clock, notices);
    // The step works on the world's tasks, so they are loaded before it starts.
    ASSERT_TRUE(test::runStepToEnd(clock, world.taskStore().load(false)));
    TuvoActionsDemoLog log;
    ASSERT_TRUE(test::runStepToEnd(clock, TuvoActionsDemo::actionsPageStep(world, log, clock, notices)));
    EXPECT_TRUE(test::failedLines(log).isEmpty()) << log.lines().join(u'\n').toStdString();
    // The heading and nine checks, asserted before the line at index 5 is read.
    ASSERT_EQ(log.lines().size(), 10) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.lines().at(5),
              u"  PASS a second click on Undo while the first is in flight does nothing: one request, the task open, no note (1 request)"_s);

    // What the settings step starts from.
    const DemoTuvoActionsBackend &backend = world.backend();
    EXPECT_EQ(backend.undone.size(), 2) << "the venue and the caterer";
    // A failure left armed would strike the first call of whatever uses this backend next.
    EXPECT_FALSE(backend.failNextWith);
}
