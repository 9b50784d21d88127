// The detail sheet over the real task store on the backend double, with the owed edits over a private
// folder: an edit the backend did not take is sent again without the user after the sheet went, also
// when the services were dropped without quitting and built again over the same folder.
#include "AppProjects.h"
#include "EventWait.h"
#include "OwedTaskDetails.h"
#include "RowTableDouble.h"
#include "SignedInGatewayFixture.h"
#include "TaskDetailSheetState.h"
#include "TaskRowState.h"
#include "TaskViewServices.h"

#include "editing/AccountDraftStore.h"
#include "editing/OwedEdits.h"
#include "planning/ProjectsViewModel.h"
#include "sharing/CollaborationService.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/SupabaseDataStores.h"
#include "tasks/TaskStore.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QUuid owedTaskId = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000F3"_s);

Json taskRow()
{
    return {{"id", lowerText(owedTaskId).toStdString()},
            {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
            {"title", "Prune roses"},
            {"priority", "low"},
            {"order", 1},
            {"is_completed", false},
            {"added_to_todo_list", true},
            {"created_at", "2026-03-01T10:00:00.123456+00:00"},
            {"scheduled_date", "2026-03-05"}};
}

QCoro::Task<bool> noNotes(QUuid)
{
    co_return true;
}

// The task services as a start builds them, over the same folder each time.
struct TaskServices
{
    TaskServices(SupabaseService &service, CollaborationService &collaboration, ManualClock &clock,
                 AnalyticsService &analytics, NotificationCenter &notifications, const QString &folder)
        : data(service, collaboration, &uuids)
        , store(TaskStore::Collaborators{data, clock, uuids, analytics, QTimeZone::utc()})
        , drafts(folder, u"owed-edits"_s, [&service] { return service.currentUserId(); })
        , owed(drafts, clock, &noNotes)
        , views{store,
                collaboration,
                clock,
                notifications,
                [&service] { return service.currentUserId(); },
                [] { return std::optional<SharedUserInfo>(); },
                QTimeZone::utc()}
    {
        views.owedEdits = &owed;
        sendOwedTaskDetailsThrough(owed, store, service);
    }

    SequentialUuidSource uuids;
    SupabaseTaskDataStore data;
    TaskStore store;
    AccountDraftStore drafts;
    OwedEdits owed;
    TaskViewServices views;
};

class TaskDetailOwedEdits : public SignedInGatewayTest
{
protected:
    TaskDetailOwedEdits()
    {
        signIn();
        backend.on("GET", "/rest/v1/journal_tasks", [this](const RecordedRequest &) {
            return ScriptedReply::json(200, taskGone ? Json::array() : Json::array({serverTask}));
        });
        backend.on("PATCH", "/rest/v1/journal_tasks", [this](const RecordedRequest &) {
            if (failuresLeft > 0) {
                --failuresLeft;
                return ScriptedReply::json(500, Json{{"code", "XX000"}, {"message", "internal server error"}});
            }
            return ScriptedReply::oneRowChanged();
        });
        build();
    }

    void build()
    {
        tasks.reset();
        tasks = std::make_unique<TaskServices>(service, collaboration, clock, analytics, notifications, folder.path());
        runTask(tasks->store.load(true));
        ASSERT_TRUE(tasks->store.taskWithId(owedTaskId));
    }

    // Dropped without quitting: only what reached the disk is left.
    void kill()
    {
        tasks->drafts.waitForWrites();
        tasks.reset();
    }

    // Opens the sheet, edits through `edit`, presses Done; the sheet goes with the press.
    void editAndDone(const std::function<void(TaskDetailSheetState &)> &edit)
    {
        auto sheet = std::make_unique<TaskDetailSheetState>(tasks->views);
        sheet->setTaskIdText(upperText(owedTaskId));
        ASSERT_TRUE(sheet->hasLoaded());
        edit(*sheet);
        sheet->done();
        sheet.reset();
    }

    QList<Json> patches() const
    {
        QList<Json> bodies;
        for (const RecordedRequest &patch : backend.requestsTo("PATCH", "/rest/v1/journal_tasks"))
            bodies.append(patch.json());
        return bodies;
    }

    bool patchedWith(const char *column, const Json &value) const
    {
        for (const Json &body : patches())
            if (body.contains(column) && body[column] == value)
                return true;
        return false;
    }

    // Time passes; nobody touches anything.
    void letTimePass(const std::function<bool()> &until)
    {
        for (int turn = 0; turn < 12 && !until(); ++turn) {
            clock.advance(OwedEdits::longestRetry);
            waitUntil(until, 2000);
        }
    }

    QTemporaryDir folder;
    CollaborationService collaboration{service};
    std::unique_ptr<TaskServices> tasks;
    int failuresLeft = 1;
    bool taskGone = false;
    // The row as the server holds it; another device may change it.
    Json serverTask = taskRow();
};

TEST_F(TaskDetailOwedEdits, aFailedEditReachesTheBackendAfterTheSheetWent)
{
    editAndDone([](TaskDetailSheetState &sheet) {
        sheet.setTitle(u"Prune roses tonight"_s);
        sheet.setPriorityIndex(0);
    });
    ASSERT_TRUE(waitUntil([&] { return tasks->owed.isFailing(owedTaskId); }));
    EXPECT_EQ(tasks->store.taskWithId(owedTaskId)->title, u"Prune roses"_s) << "the list shows what the server holds";
    backend.clearRequests();

    letTimePass([&] { return !tasks->owed.hasOwed(); });
    EXPECT_TRUE(patchedWith("title", "Prune roses tonight"));
    EXPECT_TRUE(patchedWith("priority", "high"));
    EXPECT_FALSE(tasks->owed.hasOwed());
    EXPECT_EQ(tasks->store.taskWithId(owedTaskId)->title, u"Prune roses tonight"_s);
    EXPECT_EQ(tasks->owed.noticeText(), QString());
}

TEST_F(TaskDetailOwedEdits, theNewestValueOfEachFieldIsSentAfterARebuildOverTheSameFolder)
{
    failuresLeft = 2;
    editAndDone([](TaskDetailSheetState &sheet) {
        sheet.setTitle(u"Prune roses tonight"_s);
        sheet.setQuadrantIndex(0);
    });
    ASSERT_TRUE(waitUntil([&] { return tasks->owed.isFailing(owedTaskId) && failuresLeft == 1; }));
    // Opened again before any retry: a newer title and a priority.
    editAndDone([](TaskDetailSheetState &sheet) {
        sheet.setTitle(u"Prune roses at dawn"_s);
        sheet.setPriorityIndex(0);
    });
    ASSERT_TRUE(waitUntil([&] { return failuresLeft == 0 && tasks->owed.isFailing(owedTaskId); }));
    kill();

    backend.clearRequests();
    build();
    tasks->owed.start();
    letTimePass([&] { return !tasks->owed.hasOwed(); });
    EXPECT_TRUE(patchedWith("title", "Prune roses at dawn"));
    EXPECT_FALSE(patchedWith("title", "Prune roses tonight")) << "the older title is not sent";
    EXPECT_TRUE(patchedWith("priority", "high"));
    EXPECT_TRUE(patchedWith("eisenhower_quadrant", "do_first"));
    EXPECT_FALSE(tasks->owed.hasOwed());
}

TEST_F(TaskDetailOwedEdits, theSheetAndTheRowSaySoAndAReopenedSheetShowsTheNewestValues)
{
    const QString unsaved = u"Not saved yet — Tuvo will keep trying"_s;
    failuresLeft = 1000;
    TaskRowState row(tasks->views);
    row.setTaskIdText(upperText(owedTaskId));
    QSignalSpy rowNotice(&row, &TaskRowState::unsavedNoticeChanged);
    EXPECT_EQ(row.unsavedNotice(), QString());
    editAndDone([](TaskDetailSheetState &sheet) {
        sheet.setTitle(u"Prune roses tonight"_s);
        sheet.setDescription(u"Front bed first"_s);
        sheet.setPriorityIndex(0);
    });
    ASSERT_TRUE(waitUntil([&] { return tasks->owed.isFailing(owedTaskId); }));
    EXPECT_EQ(row.unsavedNotice(), unsaved);
    EXPECT_FALSE(rowNotice.isEmpty()) << "the row is told, not only asked";
    EXPECT_EQ(row.title(), u"Prune roses"_s) << "the row shows what the server holds";

    // Opened again: the words the user gave, not the server's older ones the store put back.
    auto sheet = std::make_unique<TaskDetailSheetState>(tasks->views);
    sheet->setTaskIdText(upperText(owedTaskId));
    ASSERT_TRUE(sheet->hasLoaded());
    EXPECT_EQ(sheet->unsavedNotice(), unsaved);
    EXPECT_EQ(sheet->title(), u"Prune roses tonight"_s);
    EXPECT_EQ(sheet->description(), u"Front bed first"_s);
    EXPECT_EQ(sheet->priorityIndex(), 0);
    EXPECT_EQ(sheet->day(), QDate(2026, 3, 5)) << "a field not owed keeps the stored value";

    // The title brought back to what the server holds is no longer owed; the rest still is.
    sheet->setTitle(u"Prune roses"_s);
    sheet->done();
    sheet.reset();
    const std::optional<Json> stillOwed = tasks->owed.owed(owedTaskId, OwedEdits::taskDetails);
    ASSERT_TRUE(stillOwed);
    EXPECT_FALSE(stillOwed->contains("title")) << stillOwed->dump();

    failuresLeft = 0;
    backend.clearRequests();
    letTimePass([&] { return !tasks->owed.hasOwed(); });
    EXPECT_FALSE(patchedWith("title", "Prune roses tonight")) << "the title the user took back is not sent";
    EXPECT_TRUE(patchedWith("description", "Front bed first"));
    EXPECT_TRUE(patchedWith("priority", "high"));
    EXPECT_EQ(row.unsavedNotice(), QString());

    sheet = std::make_unique<TaskDetailSheetState>(tasks->views);
    sheet->setTaskIdText(upperText(owedTaskId));
    EXPECT_EQ(sheet->unsavedNotice(), QString());
    EXPECT_EQ(sheet->title(), u"Prune roses"_s);
}

TEST_F(TaskDetailOwedEdits, aReopenedSheetThatPutsEveryFieldBackOwesNothing)
{
    failuresLeft = 1000;
    editAndDone([](TaskDetailSheetState &sheet) { sheet.setTitle(u"Prune roses tonight"_s); });
    ASSERT_TRUE(waitUntil([&] { return tasks->owed.isFailing(owedTaskId); }));
    editAndDone([](TaskDetailSheetState &sheet) {
        EXPECT_EQ(sheet.title(), u"Prune roses tonight"_s);
        sheet.setTitle(u"Prune roses"_s);
    });
    EXPECT_FALSE(tasks->owed.hasOwed());
    EXPECT_FALSE(tasks->owed.isFailing(owedTaskId));
}

TEST_F(TaskDetailOwedEdits, anEditOfATaskGoneFromTheServerIsDroppedAndSaidOnce)
{
    editAndDone([](TaskDetailSheetState &sheet) { sheet.setTitle(u"Prune roses tonight"_s); });
    ASSERT_TRUE(waitUntil([&] { return tasks->owed.isFailing(owedTaskId); }));
    taskGone = true;
    backend.clearRequests();

    letTimePass([&] { return !tasks->owed.hasOwed(); });
    EXPECT_FALSE(tasks->owed.hasOwed());
    EXPECT_TRUE(patches().isEmpty()) << "nothing is written for a task that is gone";
    EXPECT_EQ(tasks->owed.noticeText(),
              u"An action you changed was deleted elsewhere, so your last changes to it couldn't be saved."_s);
}

// The rows keep no version: a field the other device changed since the edit was made holds neither what the
// edit found nor what it writes. Such an edit is not written; a field changed elsewhere that the edit does not
// touch keeps nothing back.
TEST_F(TaskDetailOwedEdits, anOwedFieldNeverOverwritesANewerChangeMadeOnAnotherDevice)
{
    editAndDone([](TaskDetailSheetState &sheet) { sheet.setTitle(u"Prune roses tonight"_s); });
    ASSERT_TRUE(waitUntil([&] { return tasks->owed.isFailing(owedTaskId); }));
    kill();
    serverTask["title"] = "Prune the climbing roses";
    backend.clearRequests();
    build();
    tasks->owed.start();
    letTimePass([&] { return !tasks->owed.hasOwed(); });
    EXPECT_FALSE(patchedWith("title", "Prune roses tonight")) << "the newer title stays";
    EXPECT_EQ(tasks->owed.noticeText(),
              u"Your change to \u201CPrune roses\u201D wasn't saved because the action was changed on another device"_s);
    EXPECT_EQ(tasks->owed.noticeUnsentText(), u"Prune roses tonight"_s);

    // Used after all, with one click.
    tasks->owed.applyUnsent();
    letTimePass([&] { return patchedWith("title", "Prune roses tonight"); });
    EXPECT_TRUE(patchedWith("title", "Prune roses tonight"));
    EXPECT_TRUE(waitUntil([&] { return !tasks->owed.hasOwed(); }));
    EXPECT_EQ(tasks->owed.noticeText(), QString());

    // Another field changed elsewhere: the owed priority still goes.
    failuresLeft = 1;
    editAndDone([](TaskDetailSheetState &sheet) { sheet.setPriorityIndex(0); });
    ASSERT_TRUE(waitUntil([&] { return tasks->owed.isFailing(owedTaskId); }));
    serverTask["description"] = "Front bed first";
    backend.clearRequests();
    letTimePass([&] { return !tasks->owed.hasOwed(); });
    EXPECT_TRUE(patchedWith("priority", "high"));
    EXPECT_EQ(tasks->owed.noticeText(), QString());
}

// A failed title edit, the title then changed on another device, then the edit resent: by the sheet opened
// again (its next Done), or by the owed edits on their own. Either way the newer title stays, the notice
// holds the user's words, and the Actions row shows the server's title, not the one from before both.
TEST_F(TaskDetailOwedEdits, aResentFieldKeepsANewerChangeAndTheRowShowsTheServersValue)
{
    for (const bool bySheet : {true, false}) {
        SCOPED_TRACE(bySheet ? "resent by the sheet" : "resent by the owed edits");
        serverTask = taskRow();
        failuresLeft = 1;
        tasks->drafts.clear();
        runTask(tasks->store.load(true));
        TaskRowState row(tasks->views);
        row.setTaskIdText(upperText(owedTaskId));
        editAndDone([](TaskDetailSheetState &sheet) { sheet.setTitle(u"Prune roses tonight"_s); });
        ASSERT_TRUE(waitUntil([&] { return tasks->owed.isFailing(owedTaskId); }));
        EXPECT_EQ(row.title(), u"Prune roses"_s);

        serverTask["title"] = "Prune the climbing roses";
        backend.clearRequests();
        if (bySheet)
            editAndDone([](TaskDetailSheetState &sheet) { sheet.setPriorityIndex(0); });
        else
            letTimePass([&] { return !tasks->owed.noticeText().isEmpty(); });
        ASSERT_TRUE(waitUntil([&] { return !tasks->owed.noticeText().isEmpty(); }));

        EXPECT_FALSE(patchedWith("title", "Prune roses tonight")) << "the newer title stays";
        EXPECT_EQ(tasks->owed.noticeText(),
                  u"Your change to \u201CPrune roses\u201D wasn't saved because the action was changed on another device"_s);
        EXPECT_EQ(tasks->owed.noticeUnsentText(), u"Prune roses tonight"_s);
        EXPECT_TRUE(waitUntil([&] { return row.title() == u"Prune the climbing roses"_s; }))
            << "the row shows " << row.title().toStdString();
        tasks->owed.dismissNotice();
    }
}

const QUuid gardenProject = QUuid::fromString(u"3B000000-0000-4000-8000-0000000000B1"_s);
const QUuid officeProject = QUuid::fromString(u"3B000000-0000-4000-8000-0000000000B2"_s);

Json projectRow(const QUuid &id, const char *name)
{
    return {{"id", lowerText(id).toStdString()},
            {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
            {"name", name},
            {"keywords", Json::array()},
            {"color", "#4A90E2"},
            {"emoji", "🌱"},
            {"is_hidden", false},
            {"created_at", "2026-02-01T08:12:45+00:00"},
            {"updated_at", "2026-02-01T08:12:45+00:00"}};
}

// One editor of the sheet: how the user sets it to their value, the column it writes, that value as
// the row keeps it, another device's value, and whether the sheet shows a given row value.
struct SheetEditor
{
    const char *name;
    const char *column;
    Json mine;
    Json theirs;
    std::function<void(TaskDetailSheetState &)> type;
    std::function<bool(const TaskDetailSheetState &, const Json &)> shows;
};

// Every editor the sheet has: a field the sheet gains does not build without its row here.
SheetEditor editorOf(TaskDetailField field)
{
    const auto text = [](const Json &value) { return QString::fromStdString(value.get<std::string>()); };
    switch (field) {
    case TaskDetailField::title:
        return {"the title", "title", "Prune roses tonight", "Prune the climbing roses",
                [](TaskDetailSheetState &sheet) { sheet.setTitle(u"Prune roses tonight"_s); },
                [text](const TaskDetailSheetState &sheet, const Json &value) { return sheet.title() == text(value); }};
    case TaskDetailField::description:
        return {"the notes", "description", "Front bed first", "Back bed first",
                [](TaskDetailSheetState &sheet) { sheet.setDescription(u"Front bed first"_s); },
                [text](const TaskDetailSheetState &sheet, const Json &value) { return sheet.description() == text(value); }};
    case TaskDetailField::day:
        return {"the day", "scheduled_date", "2026-03-09", "2026-03-12",
                [](TaskDetailSheetState &sheet) { sheet.pickDay(2026, 2, 9); },
                [text](const TaskDetailSheetState &sheet, const Json &value) {
                    return sheet.day() == QDate::fromString(text(value), Qt::ISODate);
                }};
    case TaskDetailField::priority:
        return {"the priority", "priority", "high", "minimal", [](TaskDetailSheetState &sheet) { sheet.setPriorityIndex(0); },
                [](const TaskDetailSheetState &sheet, const Json &value) {
                    return sheet.priorityIndex() == (value == "high" ? 0 : value == "minimal" ? 3 : 2);
                }};
    case TaskDetailField::quadrant:
        return {"the matrix", "eisenhower_quadrant", "do_first", "eliminate",
                [](TaskDetailSheetState &sheet) { sheet.setQuadrantIndex(0); },
                [](const TaskDetailSheetState &sheet, const Json &value) {
                    return sheet.quadrantIndex() == (value == "do_first" ? 0 : value == "eliminate" ? 3 : 2);
                }};
    case TaskDetailField::project:
        return {"the project", "project_id", lowerText(gardenProject).toStdString(), lowerText(officeProject).toStdString(),
                [](TaskDetailSheetState &sheet) { sheet.setProjectIndex(1); },
                [](const TaskDetailSheetState &sheet, const Json &value) {
                    return sheet.projectIndex() == (value == lowerText(gardenProject).toStdString() ? 1 : 2);
                }};
    }
    return {};
}

// The task table keeps its rows and applies each write; the picker offers two projects.
class TaskDetailSheetOverTheRows : public TaskDetailOwedEdits
{
protected:
    TaskDetailSheetOverTheRows()
    {
        backend.on("GET", "/rest/v1/projects",
                   ScriptedReply::json(200, Json::array({projectRow(gardenProject, "Garden"), projectRow(officeProject, "Office")})));
        runTask(projects.load());
        setAppProjects(&projects);
    }
    ~TaskDetailSheetOverTheRows() override { setAppProjects(nullptr); }

    void startOver()
    {
        table.rows.clear();
        table.put(taskRow());
        table.failUpdates = false;
        tasks->drafts.clear();
        runTask(tasks->store.load(true));
        ASSERT_TRUE(tasks->store.taskWithId(owedTaskId));
    }

    std::unique_ptr<TaskDetailSheetState> openSheet()
    {
        auto sheet = std::make_unique<TaskDetailSheetState>(tasks->views);
        sheet->setTaskIdText(upperText(owedTaskId));
        return sheet;
    }

    Json &stored() { return table.rows.begin()->second; }

    // The editor's edit failed (the backend down for writes), then the sheet opened again; none when the edit
    // was not kept owed.
    std::unique_ptr<TaskDetailSheetState> openAcrossAFailedEdit(const SheetEditor &editor)
    {
        startOver();
        table.failUpdates = true;
        editAndDone(editor.type);
        if (!waitUntil([&] { return tasks->owed.isFailing(owedTaskId); }))
            return nullptr;
        auto sheet = openSheet();
        return sheet->hasLoaded() ? std::move(sheet) : nullptr;
    }

    // A write may take more than one request (a resend reads the row first), so a read sent after the press can
    // be answered before it: wait until nothing is owed, then read what the backend holds.
    void letWritesArrive()
    {
        waitUntil([&] { return !tasks->owed.hasOwed(); });
        runTask(tasks->store.load(true));
    }

    ProjectsViewModel projects{service};
    RowTableDouble table{backend, "journal_tasks"};
};

// An edit that failed, the sheet opened again (showing it) and left open, the same field changed on another
// device, the backend back: the owed resend is refused and the notice comes. The open sheet then shows the
// server's value, its Done writes nothing, and only Use My Change writes the refused words.
TEST_F(TaskDetailSheetOverTheRows, aSheetOpenAcrossARefusalShowsTheServersValueAndOnlyUseMyChangeWritesTheWords)
{
    for (TaskDetailField field : taskDetailFields) {
        const SheetEditor editor = editorOf(field);
        SCOPED_TRACE(editor.name);
        auto sheet = openAcrossAFailedEdit(editor);
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(editor.shows(*sheet, editor.mine)) << "the sheet shows the words still owed";
        stored()[editor.column] = editor.theirs;
        table.failUpdates = false;
        letTimePass([&] { return !tasks->owed.noticeText().isEmpty(); });
        ASSERT_EQ(tasks->owed.noticeText(),
                  u"Your change to \u201CPrune roses\u201D wasn't saved because the action was changed on another device"_s);
        EXPECT_EQ(stored()[editor.column], editor.theirs);
        EXPECT_TRUE(editor.shows(*sheet, editor.theirs)) << "the open sheet shows the server's value";

        backend.clearRequests();
        sheet->done();
        sheet.reset();
        letWritesArrive();
        EXPECT_TRUE(patches().isEmpty()) << "Done, touching nothing, writes nothing";
        EXPECT_EQ(stored()[editor.column], editor.theirs) << "the other device's change stays";

        tasks->owed.applyUnsent();
        EXPECT_TRUE(waitUntil([&] { return stored()[editor.column] == editor.mine; })) << stored().dump();
        EXPECT_TRUE(waitUntil([&] { return !tasks->owed.hasOwed(); }));
    }
}

// The same, but the user types newer words into that field before the refusal arrives: the editor keeps them,
// and Done writes them only over what the sheet showed, so the other device's value stays and the newer words
// are offered in the notice.
TEST_F(TaskDetailSheetOverTheRows, wordsTypedBeforeTheRefusalAreOfferedNotWrittenOverTheNewerChange)
{
    for (TaskDetailField field : {TaskDetailField::title, TaskDetailField::description}) {
        const SheetEditor editor = editorOf(field);
        SCOPED_TRACE(editor.name);
        auto sheet = openAcrossAFailedEdit(editor);
        ASSERT_TRUE(sheet);
        if (field == TaskDetailField::title)
            sheet->setTitle(u"Prune roses at noon"_s);
        else
            sheet->setDescription(u"Prune roses at noon"_s);
        stored()[editor.column] = editor.theirs;
        table.failUpdates = false;
        letTimePass([&] { return !tasks->owed.noticeText().isEmpty(); });
        ASSERT_FALSE(tasks->owed.noticeText().isEmpty());
        tasks->owed.dismissNotice();
        EXPECT_TRUE(editor.shows(*sheet, "Prune roses at noon")) << "what the user typed since stays theirs";

        sheet->done();
        sheet.reset();
        ASSERT_TRUE(waitUntil([&] { return !tasks->owed.noticeText().isEmpty(); }));
        EXPECT_EQ(stored()[editor.column], editor.theirs) << "the other device's change stays";
        EXPECT_EQ(tasks->owed.noticeUnsentText(), u"Prune roses at noon"_s);
        tasks->owed.dismissNotice();
    }
}

// A sheet open while another device changes one field, the user changing another: Done writes only the
// field the user changed, and the other device's value stays.
TEST_F(TaskDetailSheetOverTheRows, anEditorTheUserLeftAloneNeverWritesOverAChangeMadeElsewhere)
{
    for (TaskDetailField field : taskDetailFields) {
        const SheetEditor elsewhere = editorOf(field);
        const SheetEditor mine = editorOf(field == TaskDetailField::title ? TaskDetailField::priority : TaskDetailField::title);
        SCOPED_TRACE(elsewhere.name);
        startOver();
        auto sheet = openSheet();
        ASSERT_TRUE(sheet->hasLoaded());
        stored()[elsewhere.column] = elsewhere.theirs;
        // The store reads the newer row while the sheet stays open.
        runTask(tasks->store.load(true));
        mine.type(*sheet);
        backend.clearRequests();
        sheet->done();
        sheet.reset();
        letWritesArrive();
        EXPECT_EQ(stored()[elsewhere.column], elsewhere.theirs) << "the other device's change stays";
        EXPECT_EQ(stored()[mine.column], mine.mine) << "the user's change is written";
        for (const Json &patch : patches())
            EXPECT_FALSE(patch.contains(elsewhere.column)) << patch.dump();
    }
}

TEST(OwedTaskDetailFields, KeepEveryChangedFieldThroughTheFile)
{
    TaskDetailWrite write;
    write.title = u"Prune roses"_s;
    write.description = clearedField<QString>();
    write.scheduledDate = QDateTime(QDate(2026, 12, 24), QTime(0, 0), QTimeZone::utc());
    write.priority = TaskPriority::minimal;
    write.projectId = FieldChange<QUuid>(owedTaskId);
    write.quadrant = EisenhowerQuadrant::q4;
    const TaskDetailWrite back = writeOfOwedFields(parseJson(QByteArray::fromStdString(owedFieldsOf(write).dump())));
    EXPECT_EQ(back.title, write.title);
    EXPECT_EQ(back.description, write.description);
    EXPECT_EQ(back.scheduledDate, write.scheduledDate);
    EXPECT_EQ(back.priority, write.priority);
    EXPECT_EQ(back.projectId, write.projectId);
    EXPECT_EQ(back.quadrant, write.quadrant);

    TaskDetailWrite notes;
    notes.description = FieldChange<QString>(u"Front bed"_s);
    const TaskDetailWrite onlyNotes = writeOfOwedFields(owedFieldsOf(notes));
    EXPECT_EQ(onlyNotes.description, notes.description);
    EXPECT_FALSE(onlyNotes.title || onlyNotes.scheduledDate || onlyNotes.priority || onlyNotes.projectId || onlyNotes.quadrant);
}

} // namespace
} // namespace quorvel::test
