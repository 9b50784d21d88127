// The launched app on a private Xvfb under openbox with the control walk going through a used account's pages while
// another device changes the account's notes and tasks on the backend: between the walk's steps rows are inserted,
// deleted, moved and renamed, and each change goes out over the realtime socket as the backend sends one. At every
// rest each row of every list shown must say what its record says (`walk::rowFaults`): the notes list, the Actions
// list and, on a typed note, its to-dos after three are added and the first deleted.
#include "WalkAccounts.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Another device at work on the account: at each of the walk's steps one change, in turn, to the notes or the tasks.
class AnotherDevice
{
public:
    explicit AnotherDevice(walk_accounts::AccountRows &rows)
        : m_rows(rows)
    {
        m_rows.notes.announcesChangesElsewhere = true;
        m_rows.tasks.announcesChangesElsewhere = true;
    }

    void onReportLine(const QString &line)
    {
        static const QRegularExpression step(u"^\\d+ (press|key|type|hover|close)"_s);
        if (step.match(line).hasMatch())
            change();
    }

    int changes() const { return m_changes; }

private:
    void change()
    {
        const int turn = m_changes++;
        const int n = turn / 8 + 1;
        switch (turn % 8) {
        case 0:
            m_rows.notes.insertElsewhere(Json{{"id", walk_accounts::noteId(0x100 + n)},
                                              {"user_id", walk_accounts::userId},
                                              {"title", u"Note from another device %1"_s.arg(n).toStdString()},
                                              {"content", "Written elsewhere."},
                                              {"raw_content", "Written elsewhere."},
                                              {"timestamp", "2026-12-20T11:00:00+00:00"},
                                              {"created_at", "2026-12-20T11:00:00+00:00"},
                                              {"updated_at", "2026-12-20T11:00:00+00:00"},
                                              {"entry_type", "text"},
                                              {"status", "completed"}});
            break;
        case 1:
            m_rows.tasks.insertElsewhere(Json{{"id", u"%1-0000-4000-8000-0000000d1d1d"_s.arg(n, 8, 16, QLatin1Char('0')).toStdString()},
                                              {"user_id", walk_accounts::userId},
                                              {"title", u"Task from another device %1"_s.arg(n).toStdString()},
                                              {"priority", "medium"},
                                              {"order", -n},
                                              {"is_completed", false},
                                              {"added_to_todo_list", true}});
            break;
        case 2:
            // A note other than the typed one is renamed.
            m_rows.notes.changeElsewhere(QString::fromStdString(walk_accounts::noteId(n)),
                                         Json{{"title", u"Renamed elsewhere %1"_s.arg(n).toStdString()}});
            break;
        case 3:
            renameATask(n);
            break;
        case 4:
            // A note moves up the list (a newer time), still under the typed note.
            m_rows.notes.changeElsewhere(QString::fromStdString(walk_accounts::noteId(10 + n)),
                                         Json{{"timestamp", u"2026-12-20T12:%1:00+00:00"_s.arg(n % 60, 2, 10, QLatin1Char('0')).toStdString()}});
            break;
        case 5:
            moveTheFirstTaskDown();
            break;
        case 6:
            m_rows.notes.deleteElsewhere(QString::fromStdString(walk_accounts::noteId(20 + n)));
            break;
        case 7:
            deleteATask();
            break;
        }
    }

    // Tasks of the account's Actions list that no note holds (a typed note's to-dos are the walk's own).
    QList<QString> freeTasks() const
    {
        QList<QString> ids;
        for (const auto &[id, row] : m_rows.tasks.rows) {
            if (!row.contains("journal_entry_id") || row["journal_entry_id"].is_null())
                ids.append(QString::fromStdString(id));
        }
        return ids;
    }

    void renameATask(int n)
    {
        const QList<QString> ids = freeTasks();
        if (!ids.isEmpty())
            m_rows.tasks.changeElsewhere(ids.at(n % ids.size()), Json{{"title", u"Renamed task %1"_s.arg(n).toStdString()}});
    }

    void moveTheFirstTaskDown()
    {
        const QList<QString> ids = freeTasks();
        if (ids.isEmpty())
            return;
        int last = 0;
        for (const QString &id : ids)
            last = std::max(last, m_rows.tasks.row(id)->value("order", 0));
        m_rows.tasks.changeElsewhere(ids.constFirst(), Json{{"order", last + 1}});
    }

    void deleteATask()
    {
        const QList<QString> ids = freeTasks();
        if (ids.size() > 4)
            m_rows.tasks.deleteElsewhere(ids.at(ids.size() / 2));
    }

    walk_accounts::AccountRows &m_rows;
    int m_changes = 0;
};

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
    AnotherDevice device(*rows);
    ControlWalkPlan plan{.seed = 1,
                         .presses = int(script.size()) * rounds,
                         .script = script,
                         .onlyScript = true,
                         .ceilingMs = 300000,
                         .cycle = true,
                         .restEvery = restEvery};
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
