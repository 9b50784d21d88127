#pragma once

// The accounts the control walk runs over (ControlWalkTest, bench/ControlWalkBench): a brand-new one whose first
// run is still to come, and one someone has used, with notes and tasks, on a backend that answers at most 1,000
// rows a request as a hosted one does (also over row tables that take the app's writes and another device's, and
// another device that writes them while the walk goes on).
#include "ControlWalkRun.h"
#include "DodorAccountBackend.h"
#include "RowTableDouble.h"
#include "SignedInAppOnScreen.h"
#include "StoredSession.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>

#include <memory>

namespace walk_accounts {

using quorvel::test::AppLaunch;
using quorvel::test::BackendDouble;
using quorvel::test::ScriptedReply;
using Json = nlohmann::ordered_json;

inline const char *const userId = "4f1c2d3e-0000-4000-8000-00000000a1c7";

// A brand-new account: nothing in its tables, the first run not walked yet. False (and `problem`) when the
// launch could not be staged.
inline bool stageNewAccount(AppLaunch &launch, BackendDouble &backend)
{
    signed_in_app::serveAccount(backend, userId, {});
    launch.useBackend(backend.url(), quorvel::test::storedSession(userId));
    QDir().mkpath(launch.homeFile(QStringLiteral("xdg_config_home/Quorvel")));
    QSettings preferences(launch.homeFile(QStringLiteral("xdg_config_home/Quorvel/preferences.conf")), QSettings::IniFormat);
    preferences.setValue(QStringLiteral("mac.firstRun.completed.v1"), false);
    preferences.sync();
    return launch.problem().isEmpty();
}

inline std::string noteId(int i)
{
    return QStringLiteral("%1-0000-4000-8000-00000000e1e1").arg(i, 8, 16, QLatin1Char('0')).toStdString();
}

// `count` notes with summaries, the newest first.
inline Json usedNoteRows(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        // Some notes say more: their rows (a search hit's snippet) take two lines.
        const char *text = i % 3 == 0 ? "We met about the launch. Robin drafts the notes; Sam books the room. "
                                        "Then we went through the budget line by line, what the vendors asked, "
                                        "what the venue costs and who signs the contract before the end of May."
                                      : "We met about the launch. Robin drafts the notes; Sam books the room.";
        rows.push_back(Json{{"id", noteId(i)},
                            {"user_id", userId},
                            {"title", QStringLiteral("Planning note %1").arg(i + 1).toStdString()},
                            {"summary", "What we decided, who does what, and when it is due."},
                            {"content", text},
                            {"raw_content", text},
                            {"timestamp", "2026-12-20T10:00:00+00:00"},
                            {"created_at", "2026-12-20T10:00:00+00:00"},
                            {"updated_at", "2026-12-20T10:00:00+00:00"},
                            {"entry_type", "text"},
                            {"status", "completed"}});
    }
    return rows;
}

// `count` open tasks on the Actions list.
inline Json usedTaskRows(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        rows.push_back(Json{{"id", QStringLiteral("%1-0000-4000-8000-00000000c1c1").arg(i, 8, 16, QLatin1Char('0')).toStdString()},
                            {"user_id", userId},
                            {"title", QStringLiteral("Follow up on item %1").arg(i + 1).toStdString()},
                            {"priority", "medium"},
                            {"order", i},
                            {"is_completed", false},
                            {"added_to_todo_list", true},
                            {"created_at", "2026-12-20T10:00:00+00:00"},
                            {"journal_entries", nullptr}});
    }
    return rows;
}

// An account someone has used: `notes` notes with summaries and `tasks` open tasks, the first run behind them.
inline bool stageUsedAccount(AppLaunch &launch, BackendDouble &backend, int notes, int tasks)
{
    backend.maxRows = 1000;
    signed_in_app::serveAccount(backend, userId, {"journal_entries", "journal_tasks"});
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, usedNoteRows(notes)));
    backend.on("GET", "/rest/v1/journal_tasks", ScriptedReply::json(200, usedTaskRows(tasks)));
    launch.useBackend(backend.url(), quorvel::test::storedSession(userId));
    launch.answerFirstRunPrompts();
    return launch.problem().isEmpty();
}

// The used account's notes and tasks kept as rows the app reads and writes, and another device changes.
struct AccountRows
{
    explicit AccountRows(BackendDouble &backend)
        : notes(backend, "journal_entries")
        , tasks(backend, "journal_tasks")
    {
    }
    quorvel::test::RowTableDouble notes;
    quorvel::test::RowTableDouble tasks;
};

inline const char *const typedNoteTitle = "Typed note";

// The used account over row tables, with a typed note of its user's, the newest, with no to-dos yet.
inline std::unique_ptr<AccountRows> stageAccountWithRows(AppLaunch &launch, BackendDouble &backend, int notes, int tasks)
{
    backend.maxRows = 1000;
    signed_in_app::serveAccount(backend, userId, {"journal_entries", "journal_tasks"});
    auto rows = std::make_unique<AccountRows>(backend);
    for (Json note : usedNoteRows(notes))
        rows->notes.put(std::move(note));
    rows->notes.put(Json{{"id", noteId(0xfff)},
                         {"user_id", userId},
                         {"title", typedNoteTitle},
                         {"content", "A few words typed on this computer."},
                         {"raw_content", "A few words typed on this computer."},
                         {"timestamp", "2026-12-21T09:00:00+00:00"},
                         {"created_at", "2026-12-21T09:00:00+00:00"},
                         {"updated_at", "2026-12-21T09:00:00+00:00"},
                         {"entry_type", "text"},
                         {"source_type", "text"},
                         {"status", "completed"},
                         {"generated_tasks", Json::array()}});
    for (Json task : usedTaskRows(tasks))
        rows->tasks.put(std::move(task));
    rows->tasks.defaults = Json{{"created_at", "2026-12-21T09:30:00+00:00"}, {"journal_entries", nullptr}};
    launch.useBackend(backend.url(), quorvel::test::storedSession(userId));
    launch.answerFirstRunPrompts();
    return launch.problem().isEmpty() ? std::move(rows) : nullptr;
}

// Another device at work on the account, through the backend as the server takes its writes, each told over the
// realtime socket: at every `every`th of the walk's steps one change, in turn, to the notes or the tasks (a note
// and a task inserted, renamed, moved and deleted).
class AnotherDevice
{
public:
    explicit AnotherDevice(AccountRows &rows, int every = 1)
        : m_rows(rows)
        , m_every(every)
    {
        m_rows.notes.announcesChangesElsewhere = true;
        m_rows.tasks.announcesChangesElsewhere = true;
    }

    void onReportLine(const QString &line)
    {
        static const QRegularExpression step(QStringLiteral("^\\d+ (press|key|type|hover|close)"));
        if (step.match(line).hasMatch() && m_steps++ % m_every == 0)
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
            m_rows.notes.insertElsewhere(Json{{"id", QStringLiteral("%1-0000-4000-8000-00000000e2e2").arg(n, 8, 16, QLatin1Char('0')).toStdString()},
                                              {"user_id", userId},
                                              {"title", QStringLiteral("Note from another device %1").arg(n).toStdString()},
                                              {"content", "Written elsewhere."},
                                              {"raw_content", "Written elsewhere."},
                                              {"timestamp", "2026-12-20T11:00:00+00:00"},
                                              {"created_at", "2026-12-20T11:00:00+00:00"},
                                              {"updated_at", "2026-12-20T11:00:00+00:00"},
                                              {"entry_type", "text"},
                                              {"status", "completed"}});
            break;
        case 1:
            m_rows.tasks.insertElsewhere(Json{{"id", QStringLiteral("%1-0000-4000-8000-0000000d1d1d").arg(n, 8, 16, QLatin1Char('0')).toStdString()},
                                              {"user_id", userId},
                                              {"title", QStringLiteral("Task from another device %1").arg(n).toStdString()},
                                              {"priority", "medium"},
                                              {"order", -n},
                                              {"is_completed", false},
                                              {"added_to_todo_list", true}});
            break;
        case 2:
            // A note other than the typed one is renamed.
            changeANote(noteId(n), Json{{"title", QStringLiteral("Renamed elsewhere %1").arg(n).toStdString()}});
            break;
        case 3:
            renameATask(n);
            break;
        case 4:
            // A note moves up the list (a newer time), still under the typed note.
            changeANote(noteId(10 + n), Json{{"timestamp", QStringLiteral("2026-12-20T12:%1:00+00:00").arg(n % 60, 2, 10, QLatin1Char('0')).toStdString()}});
            break;
        case 5:
            moveTheFirstTaskDown();
            break;
        case 6:
            m_rows.notes.deleteElsewhere(QString::fromStdString(noteId(20 + n)));
            break;
        case 7:
            deleteATask();
            break;
        }
    }

    // A note still there (a change to a row the server does not hold makes none).
    void changeANote(const std::string &id, const Json &columns)
    {
        if (m_rows.notes.row(QString::fromStdString(id)))
            m_rows.notes.changeElsewhere(QString::fromStdString(id), columns);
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
            m_rows.tasks.changeElsewhere(ids.at(n % ids.size()), Json{{"title", QStringLiteral("Renamed task %1").arg(n).toStdString()}});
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

    AccountRows &m_rows;
    int m_every;
    int m_steps = 0;
    int m_changes = 0;
};

// The used account with lists to walk besides: `projects` projects (the note page's picker, and the map's
// sidebar, whose boards come from their own functions) and a personal dictionary of words and replacements.
inline bool stageAccountWithLists(AppLaunch &launch, BackendDouble &backend, int projects)
{
    if (!stageUsedAccount(launch, backend, 30, 30))
        return false;
    Json projectRows = Json::array();
    for (int i = 0; i < projects; ++i)
        projectRows.push_back(Json{{"id", QStringLiteral("%1-0000-4000-8000-00000000b1b1").arg(i, 8, 16, QLatin1Char('0')).toStdString()},
                                   {"user_id", userId},
                                   {"name", QStringLiteral("Project %1").arg(i + 1).toStdString()},
                                   {"keywords", Json::array()},
                                   {"color", "#4A90E2"},
                                   {"emoji", "🚀"},
                                   {"is_hidden", false},
                                   {"created_at", "2026-02-01T08:12:45+00:00"},
                                   {"updated_at", "2026-04-18T19:03:07+00:00"}});
    backend.replace("GET", "/rest/v1/projects", [projectRows](const quorvel::test::RecordedRequest &) {
        return ScriptedReply::json(200, projectRows);
    });
    quorvel::test::dodor_account::serveLarge(backend, projects, 2, 40, 10);
    Json words = Json::array();
    for (int i = 0; i < 12; ++i)
        words.push_back(QStringLiteral("Word%1").arg(i + 1, 2, 10, QLatin1Char('0')).toStdString());
    const Json replacements = Json::array({Json{{"from", "tah vee"}, {"to", "Tavi"}}, Json{{"from", "cor tie"}, {"to", "Corti"}}});
    backend.replace("GET", "/rest/v1/profiles", [words, replacements](const quorvel::test::RecordedRequest &request) {
        const Json profile{{"id", userId},
                           {"display_name", "Robin Ash"},
                           // A profile without its times is not read, and the dictionary would show its failure.
                           {"created_at", "2026-02-01T08:12:45+00:00"},
                           {"updated_at", "2026-04-18T19:03:07+00:00"},
                           {"custom_vocabulary", words},
                           {"vocabulary_replacements", replacements}};
        return ScriptedReply::json(200, request.header("Accept").contains("vnd.pgrst.object") ? profile : Json::array({profile}));
    });
    return launch.problem().isEmpty();
}

} // namespace walk_accounts
