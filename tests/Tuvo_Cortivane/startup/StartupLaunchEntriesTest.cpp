#include "LaunchEntries.h"
#include "StartupSequence.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

const QString launchProgram = QStringLiteral("/usr/bin/tuvo-cortivane");

// The steps whose work the demonstrations fill in, in the order the sequence runs them.
const QStringList entrySteps{StartupSequence::pendingCapturesEntry, StartupSequence::actionsTaskViewsEntry,
                             StartupSequence::claudeCodeProbeEntry, StartupSequence::launchSwitchEntries,
                             StartupSequence::notePageClicksEntry};

// Fills every launch entry with a recorder for the test's length, and empties them again after it.
struct RecordedEntries
{
    RecordedEntries()
    {
        for (const QString &name : entrySteps + QStringList{StartupSequence::entryPageDemoEntry})
            LaunchEntries::set(name, [this, name](const QStringList &arguments) {
                ran.append(name);
                seen.append(arguments);
            });
    }
    ~RecordedEntries()
    {
        for (const QString &name : entrySteps + QStringList{StartupSequence::entryPageDemoEntry})
            LaunchEntries::set(name, {});
    }

    QStringList ran;
    QList<QStringList> seen;
};

// The sequence with the work of every other step replaced by nothing.
void runWithOnlyTheEntries(StartupSequence &sequence)
{
    for (const StartupSequence::Step &step : sequence.steps())
        if (!entrySteps.contains(step.name) && step.name != u"EntryPageDemo.requestedMode")
            sequence.replaceAction(step.name, [] {});
    sequence.run();
}

TEST(StartupLaunchEntriesTest, EachEntryStepRunsTheWorkFilledUnderItsNameOverTheLaunchArguments)
{
    RecordedEntries entries;
    const QStringList arguments{launchProgram, QStringLiteral("--demo-entry-page"), QStringLiteral("todos")};
    StartupSequence sequence(arguments);
    runWithOnlyTheEntries(sequence);
    // The note-page demonstration's default start runs between the switch entries and the clicks probe.
    EXPECT_EQ(entries.ran, (QStringList{StartupSequence::pendingCapturesEntry, StartupSequence::actionsTaskViewsEntry,
                                        StartupSequence::claudeCodeProbeEntry, StartupSequence::launchSwitchEntries,
                                        StartupSequence::entryPageDemoEntry, StartupSequence::notePageClicksEntry}));
    for (const QStringList &seen : entries.seen)
        EXPECT_EQ(seen, arguments);
}

TEST(StartupLaunchEntriesTest, WithoutEntriesOrWithAStarterTheStepsStartNothingElse)
{
    {
        // No demonstration filled anything: the steps run and do nothing.
        StartupSequence sequence({launchProgram, QStringLiteral("--demo-entry-page"), QStringLiteral("focus")});
        runWithOnlyTheEntries(sequence);
        EXPECT_EQ(sequence.entryPageMode(), EntryPageDemo::Mode::focus);
    }
    RecordedEntries entries;
    StartupSequence sequence({launchProgram, QStringLiteral("--demo-entry-page"), QStringLiteral("title")});
    std::optional<EntryPageDemo::Mode> started;
    sequence.setEntryPageDemoStarter([&started](EntryPageDemo::Mode mode) { started = mode; });
    runWithOnlyTheEntries(sequence);
    EXPECT_EQ(started, EntryPageDemo::Mode::title);
    EXPECT_FALSE(entries.ran.contains(StartupSequence::entryPageDemoEntry)) << "a given starter replaces the entry";
    // Without a mode the note-page entry is not asked for.
    RecordedEntries plain;
    StartupSequence noMode({launchProgram});
    runWithOnlyTheEntries(noMode);
    EXPECT_EQ(plain.ran, entrySteps);
}

} // namespace
} // namespace quorvel::test
