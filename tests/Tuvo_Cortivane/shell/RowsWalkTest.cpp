// The launched app on a private Xvfb under openbox with the control walk going through a used account's pages while
// another device changes the account's notes and tasks on the backend: between the walk's steps rows are inserted,
// deleted, moved and renamed, and each change goes out over the realtime socket as the backend sends one. At every
// rest each row of every list shown must say what its record says (`walk::rowFaults`): the notes list, the Actions
// list and, on a typed note, its to-dos after three are added and the first deleted.
#include "WalkAccounts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

struct RowsWalk
{
    ControlWalkResult result;
    QString report;
    int changes = 0;
};

// The script's steps, round after round, with a rest (and the rows' check) after every `restEvery` steps.
RowsWalk walkWhileAnotherDeviceWrites(const QStringList &script, int rounds, int restEvery)
{
    BackendDouble backend;
    AppLaunch launch(AppLaunch::Display::WindowManaged);
    RowsWalk walked;
    // scripts/setup installs Xvfb and openbox: a run without them is a failure, never a skip.
    EXPECT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    const std::unique_ptr<walk_accounts::AccountRows> rows = walk_accounts::stageAccountWithRows(launch, backend, 30, 30);
    EXPECT_TRUE(rows) << launch.problem().toStdString();
    if (launch.missingTool() || !rows)
        return walked;
    walk_accounts::AnotherDevice device(*rows);
    ControlWalkPlan plan{.seed = 1,
                         .presses = int(script.size()) * rounds,
                         .script = script,
                         .onlyScript = true,
                         .ceilingMs = 300000,
                         .cycle = true,
                         .restEvery = restEvery};
    plan.server = &backend;
    plan.onReportLine = [&device](const QString &line) { device.onReportLine(line); };
    prepareControlWalk(launch, plan);
    EXPECT_TRUE(launch.start({})) << launch.problem().toStdString();
    walked.result = finishControlWalk(launch, plan);
    launch.stop();
    walked.report = AppLaunch::contents(launch.homeFile(u"walk.txt"_s));
    walked.changes = device.changes();
    return walked;
}

void expectRowsSayTheirRecords(const RowsWalk &walked, const QStringList &places)
{
    const ControlWalkResult &result = walked.result;
    EXPECT_TRUE(result.appAlive) << "the app ended during the walk\n" << result.tail.toStdString();
    EXPECT_TRUE(result.finished) << result.tail.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(result.stalls.isEmpty()) << "the user-interface thread stayed away from its event loop:\n"
                                         << result.stalls.join(u'\n').toStdString();
    EXPECT_TRUE(result.missing.isEmpty()) << "steps whose item never showed: " << result.missing.join(u", ").toStdString() << "\n"
                                          << walked.report.toStdString();
    EXPECT_GE(walked.changes, 8) << "another device changed too little";
    for (const QString &place : places) {
        EXPECT_TRUE(std::any_of(result.rowsChecked.begin(), result.rowsChecked.end(),
                                [&](const QString &checked) { return checked.contains(place); }))
            << place.toStdString() << "'s rows were never checked; checked: " << result.rowsChecked.join(u", ").toStdString();
    }
    EXPECT_TRUE(result.rowFaults.isEmpty()) << "rows that do not say what their records say:\n"
                                            << result.rowFaults.join(u'\n').toStdString() << "\n"
                                            << walked.report.toStdString();
}

TEST(RowsWalkTest, NotesAndActionsRowsSayWhatTheirRecordsSayWhileAnotherDeviceChangesThem)
{
    const QStringList script{u"press:sidebarRow_chats"_s, u"press:sidebarRow_actions"_s, u"press:sidebarRow_dashboard"_s,
                             u"press:sidebarRow_actions"_s, u"press:sidebarRow_chats"_s, u"press:\"Typed note\""_s};
    expectRowsSayTheirRecords(walkWhileAnotherDeviceWrites(script, 2, 2), {u"chatsList"_s, u"actionsRows"_s});
}

// A typed note's to-dos: three added, then the first deleted, the rows below it moving up.
TEST(RowsWalkTest, ATypedNotesToDoRowsSayWhatTheirRecordsSay)
{
    const QStringList script{
        u"press:sidebarRow_chats"_s,       u"press:\"Typed note\""_s,   u"type:newTodoTitle:Alpha task"_s, u"key:Return"_s,
        u"type:newTodoTitle:Bravo task"_s, u"key:Return"_s,             u"type:newTodoTitle:Charlie task"_s, u"key:Return"_s,
        u"press:todoDelete"_s,             u"press:sidebarRow_actions"_s,
    };
    expectRowsSayTheirRecords(walkWhileAnotherDeviceWrites(script, 1, 1), {u"chatsList"_s, u"plainSections/QQuickRepeater"_s});
}

} // namespace
} // namespace quorvel::test
