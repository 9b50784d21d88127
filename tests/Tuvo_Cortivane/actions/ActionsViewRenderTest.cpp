// The Actions page, its rows, chips and detail sheet drawn offscreen; drops arrive as real drag events.
#include "../components/ListKeysCheck.h"
#include "TaskViewsFixture.h"

#include "HighlightedRows.h"
#include "QmlHarness.h"
#include "WindowReadability.h"

#include "ActionsViewState.h"
#include "AppProjects.h"
#include "TaskAssigneeChipState.h"
#include "TaskDetailSheetState.h"

#include "appearance/AppAppearance.h"
#include "assistant/TuvoAction.h"
#include "backend/BackendError.h"
#include "editing/AccountDraftStore.h"
#include "editing/OwedEditConflict.h"
#include "editing/OwedEdits.h"
#include "planning/ProjectsViewModel.h"
#include "support/QuorvelError.h"
#include "tasks/TaskContext.h"
#include "EventWait.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QDrag>
#include <QtGui/QDropEvent>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Every text drawn by a visible item under `root`.
QStringList textsUnder(QQuickItem *root)
{
    QStringList texts;
    // A hidden item ends the walk at that point, since its children are not drawn either; a null
    // root gives an empty list, so a failed lookup can be passed straight in.
    if (!root || !root->isVisible())
        return texts;
    const QVariant text = root->property("text");
    // Buttons and text fields have a `text` property too; taking QQuickText alone counts a label
    // once, and leaves out words typed into a field.
    if (text.isValid() && !text.toString().isEmpty() && root->inherits("QQuickText"))
        texts << text.toString();
    for (QQuickItem *child : root->childItems())
        texts += textsUnder(child);
    return texts;
}

// Depth first, and the first match wins, hidden items included. A null root gives null, so lookups
// can be nested: the group first, then the count inside it. That is the way to reach names that
// repeat from row to row.
QQuickItem *itemNamed(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    return nullptr;
}

// How many of the page's rows are built under `root` (a list view keeps a few rows aside for reuse, which are
// no longer listed).
int countNamed(QQuickItem *root, const QString &prefix)
{
    if (!root || !root->isVisible())
        return 0;
    // A row kept aside still has its object name, so the name alone would count it; `listed` tells
    // the rows in use. The walk goes on below a match.
    int count = root->objectName().startsWith(prefix) && root->property("listed").toBool() ? 1 : 0;
    for (QQuickItem *child : root->childItems())
        count += countNamed(child, prefix);
    return count;
}

// The action's id and its task_id both come from the one number, so 5 completes task 5. The
// creation time is fixed, not taken from the fixture's clock.
TuvoAction completionOf(int task)
{
    TuvoAction action;
    action.id = QUuid::fromString(u"3D000000-0000-4000-8000-%1"_s.arg(task, 12, 10, QLatin1Char('0')));
    action.kind = TuvoActionKind::taskComplete;
    action.status = TuvoActionStatus::done;
    action.hasUndo = true;
    action.createdAt = QDateTime(QDate(2026, 12, 18), QTime(11, 0), QTimeZone::utc());
    action.result = Json{{"task_id", lowerText(viewTaskId(task)).toStdString()}};
    return action;
}

class ActionsViewRenderTest : public TaskViewsTest
{
protected:
    // Tasks 1, 2 and 3 on the page, in that order in one group.
    QQuickWindow *loadThreeTasks()
    {
        loadTasks({task(1, 0, 0), task(2, 0, 1024), task(3, 0, 2048)});
        // The tasks are in the store before the page is made, so its first layout already has
        // them. A failed load is passed on as null for the caller to assert.
        QQuickWindow *window = load("ActionsView { anchors.fill: parent }");
        if (window)
            settle();
        return window;
    }

    // Forty open tasks due today on a page shorter than their list, its first row holding the keyboard.
    QQuickWindow *loadFortyTasksFocused()
    {
        QList<JournalTask> tasks;
        for (int n = 1; n <= 40; ++n)
            tasks << task(n, 0, n * 1024);
        loadTasks(tasks);
        QQuickWindow *window = load("ActionsView { anchors.fill: parent }", 900, 520);
        if (!window)
            return nullptr;
        settle();
        // Needs the settled page: the row item exists once the list view has laid out.
        QQuickItem *first = itemNamed(contentRoot(), u"actionsRow_"_s + viewTaskText(1));
        if (!first)
            return nullptr;
        first->forceActiveFocus(Qt::TabFocusReason);
        settle();
        return window;
    }

    // `windowType`: AppWindow for the app's own colours in both appearances.
    QQuickWindow *load(const QByteArray &body, int width = 900, int height = 900, const QByteArray &windowType = "ApplicationWindow")
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        const QByteArray qml = "import TuvoCortivane\nimport TuvoCortivane.Actions\nimport TuvoCortivane.Appearance\n"
                               "import QtQuick\nimport QtQuick.Controls\n" + windowType + " {\n visible: true\n width: " +
                               QByteArray::number(width) + "\n height: " + QByteArray::number(height) + "\n" + body +
                               "\n}\n";
        // The harness loads by URL, so the page under test is written out as a small host file in
        // the temporary folder. A second load in the same test would overwrite it.
        QFile file(folder.filePath(u"Host.qml"_s));
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(qml);
        // Closed before loading, so that the text is on disk when the engine reads it.
        file.close();
        QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
        // A window that is not exposed draws nothing, so this is a failed load too: the caller
        // gets null.
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    QQuickItem *contentRoot() const { return harness.window()->contentItem(); }
    QStringList texts() const { return textsUnder(contentRoot()); }
    // Reads the state object off the item named actionsView, so call it once a window with an
    // ActionsView is loaded.
    ActionsViewState *pageState() const
    {
        return qobject_cast<ActionsViewState *>(harness.find(u"actionsView"_s)->property("pageState").value<QObject *>());
    }
    // Brings the window to rest. The steps are repeated because one makes work for the next: an
    // event changes a model, layout makes rows, and new rows post events of their own. Tests call
    // it after anything that changes the page and before they read items from it.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            // processEvents leaves deferred deletions in the queue; without this, items already
            // let go could still turn up in the lookups.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The page's list view builds and lets go of rows as it lays out, which it otherwise does at a frame.
            if (QQuickItem *list = harness.window() ? itemNamed(contentRoot(), u"actionsRows"_s) : nullptr)
                QMetaObject::invokeMethod(list, "forceLayout");
        }
        // A grab lays out and draws what is pending, as a shown frame would (the scroll that brings a row into
        // view among it), however busy the machine.
        if (QQuickWindow *window = harness.window(); window && window->isVisible())
            window->grabWindow();
        // Handles what the drawing itself posted.
        QCoreApplication::processEvents();
    }
    // A point on the middle of the item's width, `fraction` of the way down: 0.2 lies in the upper
    // half, 0.8 in the lower, which decides the edge a drag targets. The row must be built.
    QPoint centreOf(const QString &name, double fraction = 0.5) const
    {
        QQuickItem *item = itemNamed(contentRoot(), name);
        const QPointF local(item->width() / 2, item->height() * fraction);
        return item->mapToScene(local).toPoint();
    }

    // Owed edits over the test's folder for the signed-in user; the views keep them from then on.
    OwedEdits &useOwedEdits()
    {
        owedDrafts = std::make_unique<AccountDraftStore>(folder.path(), u"owed-edits"_s, [] { return std::optional(viewsUser); });
        // The resend callback reports success without sending, so outcomes come from the test's
        // own calls to failed, taken or refusedAsChangedElsewhere.
        owedEdits = std::make_unique<OwedEdits>(*owedDrafts, clock, [](QUuid) -> QCoro::Task<bool> { co_return true; });
        // Call this before load, so that the rows and the sheet find the owed edits when they are
        // made.
        views.owedEdits = owedEdits.get();
        return *owedEdits;
    }

    // Declared first and so removed last, after the draft store and the window that use files in
    // it.
    QTemporaryDir folder;
    // Outlive the window's rows and sheet, which read them.
    std::unique_ptr<AccountDraftStore> owedDrafts;
    // Refers to the draft store, so it must come after it here and go before it.
    std::unique_ptr<OwedEdits> owedEdits;
    QmlHarness harness;
};

TEST_F(ActionsViewRenderTest, ThePageShowsItsGroupsRowsAndTheAssistantsCompletions)
{
    JournalTask overdue = task(1, -1, 0);
    overdue.title = u"Send the invoice"_s;
    overdue.priority = TaskPriority::high;
    JournalTask reminder = task(2, 0, 0);
    reminder.title = u"Call the plumber"_s;
    // Three hours before noon and still open: the reminder's time has passed, which is what gives
    // the "Missed" badge checked below.
    reminder.remindAt = noon().addSecs(-3 * 3600);
    reminder.priority = TaskPriority::low;
    JournalTask plain = task(3, 0, 1024);
    plain.title = u"Water the ferns"_s;
    plain.description = u"The big ones by the window"_s;
    plain.priority = TaskPriority::minimal;
    JournalTask later = task(4, 1, 0);
    later.title = u"Book the vet"_s;
    JournalTask tuvoDone = task(5, 0, 0);
    tuvoDone.title = u"Order printer ink"_s;
    tuvoDone.isCompleted = true;
    tuvoDone.completedAt = noon().addSecs(-3600);
    JournalTask done = task(6, 0, 0);
    done.title = u"Renew passport"_s;
    done.isCompleted = true;
    done.completedAt = noon().addSecs(-7200);
    // Put in place before the page exists, since the page reads completions on opening.
    actions.completed = {completionOf(5)};
    loadTasks({overdue, reminder, plain, later, tuvoDone, done});

    ASSERT_NE(load("ActionsView { anchors.fill: parent }"), nullptr);
    settle();
    const QStringList shown = texts();
    // Four open tasks, and two completed whoever ticked them: task 5 has an assistant's action,
    // task 6 has none.
    EXPECT_TRUE(shown.contains(u"4 pending · 2 completed"_s)) << shown.join(u" | "_s).toStdString();
    for (const QString &expected : {u"Overdue"_s, u"Today"_s, u"Tomorrow"_s, u"Done by Tuvo today"_s,
                                     u"Done by Tuvo · Undo"_s, u"Completed"_s, u"High"_s, u"Low"_s, u"Minimal"_s,
                                     u"Yesterday"_s, u"The big ones by the window"_s, u"Me"_s})
        EXPECT_TRUE(shown.contains(expected)) << expected.toStdString();
    EXPECT_FALSE(shown.contains(u"Medium"_s));
    EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [](const QString &t) { return t.startsWith(u"Missed · "_s); }));
    // Counts beside the group titles: Overdue 1, Today 2, Tomorrow 1.
    QStringList counts;
    // The count's object name repeats from group to group, so the group is found first and the
    // count within it.
    for (const char *bucket : {"overdue", "today", "tomorrow"})
        counts << itemNamed(itemNamed(contentRoot(), u"actionsGroup_"_s + QLatin1String(bucket)), u"actionsGroupCount"_s)
                      ->property("text")
                      .toString();
    EXPECT_EQ(counts, (QStringList{u"1"_s, u"2"_s, u"1"_s}));
    EXPECT_FALSE(shown.contains(u"Renew passport"_s)) << "the completed group starts closed";
    harness.saveGrab(u"actions-page"_s);
    // The page's rows are laid out while the page finds its width; a wide row still shows its reminder whole.
    QQuickItem *badge = itemNamed(itemNamed(contentRoot(), u"actionsRow_"_s + viewTaskText(2)), u"taskRowReminderText"_s);
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->property("truncated").toBool()) << badge->width();

    // Opening the group brings in task 6, whose title was absent above.
    pageState()->setCompletedExpanded(true);
    settle();
    harness.saveGrab(u"actions-page-open"_s);
    EXPECT_TRUE(texts().contains(u"Renew passport"_s)) << texts().join(u" | "_s).toStdString();
}

// The meta line of one row: its drawn pieces left to right, and what each shows.
struct MetaLine
{
    QQuickItem *line = nullptr;
    QList<QQuickItem *> pieces;

    // Plain pointers into the row: read them before anything rebuilds or resizes it, since the
    // list of pieces is taken once, here in the constructor.
    explicit MetaLine(QQuickItem *row)
        : line(itemNamed(row, u"taskRowMeta"_s))
    {
        // A row without a meta line leaves `line` null; the test asserts on that before asking
        // anything more.
        if (!line)
            return;
        // The pieces are the children of the line's first child. A piece squeezed out has no width
        // or is hidden, and counting it would break the spacing check.
        for (QQuickItem *piece : line->childItems().constFirst()->childItems())
            if (piece->isVisible() && piece->width() > 0)
                pieces << piece;
        // Child order need not be drawing order, and the spacing check and `end` rely on left to
        // right.
        std::sort(pieces.begin(), pieces.end(), [](QQuickItem *a, QQuickItem *b) { return a->x() < b->x(); });
    }
    // Expects the label to exist, so ask `shows` first about a piece that can be missing.
    bool truncated(const QString &label) const { return itemNamed(line, label)->property("truncated").toBool(); }
    bool shows(const QString &label) const
    {
        QQuickItem *text = itemNamed(line, label);
        return text && text->isVisible() && text->width() > 0;
    }
    // The right edge of the last drawn piece; an empty line ends at 0.
    double end() const { return pieces.isEmpty() ? 0 : pieces.constLast()->x() + pieces.constLast()->width(); }
};

TEST_F(ActionsViewRenderTest, AWideRowShowsEveryPieceWholeAndANarrowOneCutsTheReminderLast)
{
    JournalTask deck = task(1, -3, 0);
    deck.title = u"Send Anna the pitch deck"_s;
    deck.priority = TaskPriority::high;
    deck.remindAt = noon().addDays(-3).addSecs(4 * 3600);
    const QString note = u"Walk back from the harbour"_s;
    // The context has no project, just the words; the project chip's place then shows them, found
    // below as projectChipFallback.
    loadTasks({deck}, {{deck.id, TaskContext{std::nullopt, std::nullopt, note}}});

    struct Case
    {
        int width;
        const char *density;
        bool reminderWhole;
        bool noteWhole;
    };
    // As the width shrinks the note goes first: whole at 560, no longer at 400, gone at 230. The
    // reminder stays whole down to 400 and is cut at 230.
    const QList<Case> cases{{900, "compact", true, true},  {900, "regular", true, true},   {560, "compact", true, true},
                            {400, "compact", true, false}, {230, "compact", false, false}, {230, "regular", false, false}};
    QByteArray rows;
    // Rows are named by their index, row0 to row5, since the widths repeat.
    for (qsizetype i = 0; i < cases.size(); ++i)
        rows += "    TaskRowView { objectName: \"row" + QByteArray::number(i) + "\"; width: " +
                QByteArray::number(cases[i].width) + "; density: \"" + cases[i].density + "\"; taskId: \"" +
                viewTaskText(1).toLatin1() + "\"; showsProjectChip: true; showsOnActionsToggle: false }\n";
    // One more is laid out narrow first and widened afterwards, as a page finding its width does.
    rows += "    TaskRowView { objectName: \"grown\"; width: 169; density: \"regular\"; taskId: \"" +
            viewTaskText(1).toLatin1() + "\"; showsProjectChip: true; showsOnActionsToggle: false }\n";
    ASSERT_NE(load("Column {\n    spacing: 8\n" + rows + "}", 920, 640), nullptr);
    settle();
    harness.saveGrab(u"task-rows-narrow-first"_s);
    // The row has been drawn at 169 by now, so this tests that pieces once cut come back whole
    // when room appears.
    harness.find(u"grown"_s)->setProperty("width", 820);
    settle();
    harness.saveGrab(u"task-rows-at-widths"_s);

    // One turn more than there are cases: index 6 is the row that grew, held to what a wide
    // regular row must show.
    for (qsizetype i = 0; i <= cases.size(); ++i) {
        const bool grown = i == cases.size();
        auto *row = qobject_cast<QQuickItem *>(harness.find(grown ? u"grown"_s : u"row%1"_s.arg(i)));
        const Case c = grown ? Case{820, "regular", true, true} : cases[i];
        const MetaLine meta(row);
        ASSERT_NE(meta.line, nullptr);
        const std::string where = std::to_string(c.width) + ' ' + c.density + (grown ? " grown" : "");
        // The half pixel allows for rounding in the layout.
        EXPECT_LE(meta.line->mapToItem(row, QPointF(meta.end(), 0)).x(), c.width + 0.5)
            << where << ": the meta line stays inside the row";
        EXPECT_TRUE(meta.shows(u"taskRowReminderText"_s)) << where << ": the reminder keeps some words";
        EXPECT_TRUE(meta.shows(u"taskRowPriority"_s)) << where;
        EXPECT_EQ(meta.truncated(u"taskRowReminderText"_s), !c.reminderWhole) << where;
        // A hidden note and a cut one both count as not whole, so the 400 and 230 rows pass either
        // way here; the 230 rows are held to hidden further down.
        EXPECT_EQ(meta.shows(u"projectChipFallback"_s) && !meta.truncated(u"projectChipFallback"_s), c.noteWhole) << where;
        if (c.reminderWhole) {
            // With the reminder whole the due day must be whole too, as it gives way before the
            // reminder.
            EXPECT_FALSE(meta.truncated(u"taskRowDueText"_s)) << where;
            // Packed at the leading edge: each piece follows the one before it by the line's spacing.
            for (qsizetype n = 1; n < meta.pieces.size(); ++n)
                EXPECT_NEAR(meta.pieces[n]->x(), meta.pieces[n - 1]->x() + meta.pieces[n - 1]->width() + 8, 0.5)
                    << where << " piece " << n;
        } else {
            // The reminder goes last: by now the note is gone and the due day is cut.
            EXPECT_FALSE(meta.shows(u"projectChipFallback"_s)) << where;
            EXPECT_TRUE(meta.truncated(u"taskRowDueText"_s) || !meta.shows(u"taskRowDueText"_s)) << where;
        }
    }
}

// A task's project with a long name: at every width the capsule keeps to the room the meta line gives it,
// elides the name and ends before the assignee chip; a narrow row gives the chip up before it overlaps.
TEST_F(ActionsViewRenderTest, AProjectChipKeepsToItsRoomAndEndsBeforeTheAssignee)
{
    service.publishSignedIn(BackendUser::fromJson(
        Json{{"id", lowerText(viewsUser).toStdString()}, {"email", "ada@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}}));
    const QUuid relaunch = QUuid::fromString(u"7E000000-0000-4000-8000-0000000000A7"_s);
    // The name has to be cut even in the 900 pixel row, so it must stay longer than the capsule's
    // greatest width.
    backend.on("GET", "/rest/v1/projects",
               ScriptedReply::json(200, Json::array({Json{{"id", lowerText(relaunch).toStdString()},
                                                          {"user_id", lowerText(viewsUser).toStdString()},
                                                          {"name", "Website relaunch for the northern warehouse expansion"},
                                                          {"keywords", Json::array()},
                                                          {"color", "#4A90E2"},
                                                          {"emoji", "🚀"},
                                                          {"is_hidden", false},
                                                          {"created_at", "2026-02-01T08:12:45+00:00"},
                                                          {"updated_at", "2026-04-18T19:03:07+00:00"}}})));
    // The projects model is local while the window belongs to the fixture and outlives it, which
    // is why it has to be uninstalled at the end of the test.
    ProjectsViewModel projects{service};
    runTask(projects.load());
    ASSERT_EQ(projects.count(), 1);
    setAppProjects(&projects);
    // A scope guard: the deleter ignores its pointer and clears the app-wide one. Declared after
    // `projects`, it runs before that goes, also when an ASSERT leaves the test early.
    const std::unique_ptr<void, void (*)(void *)> uninstall(&projects, [](void *) { setAppProjects(nullptr); });
    JournalTask launch = task(1, 0, 0);
    launch.title = u"Ship the landing page"_s;
    loadTasks({launch}, {{launch.id, TaskContext{relaunch, std::nullopt, std::nullopt}}});

    const int widths[] = {900, 420, 300, 200};
    QByteArray rows;
    for (const int width : widths)
        rows += "    TaskRowView { objectName: \"row" + QByteArray::number(width) + "\"; width: " + QByteArray::number(width)
                + "; taskId: \"" + viewTaskText(1).toLatin1() + "\"; showsProjectChip: true; canOpenProject: true;"
                  " showsOnActionsToggle: false }\n";
    ASSERT_NE(load("Column {\n    spacing: 8\n" + rows + "}", 920, 300), nullptr);
    settle();
    harness.saveGrab(u"task-rows-long-project"_s);
    for (const int width : widths) {
        QQuickItem *row = qobject_cast<QQuickItem *>(harness.find(u"row%1"_s.arg(width)));
        ASSERT_NE(row, nullptr) << width;
        QQuickItem *capsule = itemNamed(row, u"projectChipButton"_s);
        QQuickItem *assignee = itemNamed(row, u"assigneeChip"_s);
        ASSERT_NE(assignee, nullptr) << width;
        const double assigneeLeft = assignee->mapToItem(row, QPointF(0, 0)).x();
        EXPECT_LE(assignee->mapToItem(row, QPointF(assignee->width(), 0)).x(), width + 0.5) << width;
        // A chip given up can be hidden itself, sit in a hidden parent or be squeezed to nothing,
        // so it must pass these tests to count as shown.
        const bool chipShown = capsule && capsule->isVisible() && capsule->parentItem()->isVisible() && capsule->width() > 0;
        // At 200 the chip may be missing, and the row is then done; from 300 up it has to be
        // there.
        if (width >= 300)
            EXPECT_TRUE(chipShown) << width << ": a row with room keeps the chip";
        if (!chipShown)
            continue;
        const double chipRight = capsule->mapToItem(row, QPointF(capsule->width(), 0)).x();
        EXPECT_LE(chipRight, assigneeLeft + 0.5) << width << ": the chip ends before the assignee";
        QQuickItem *name = itemNamed(capsule, u"projectChipName"_s);
        // The name must end inside the capsule, not merely be marked as cut.
        EXPECT_LE(name->mapToItem(row, QPointF(name->width(), 0)).x(), chipRight + 0.5) << width;
        EXPECT_TRUE(name->property("truncated").toBool()) << width << ": the long name elides";
    }
}

// A project's colour is the user's: light ones as well as dark ones. Its chip's words, and the priority chips',
// are drawn in their tint's hue yet read on that tint in both appearances, measured from the pixels.
TEST_F(ActionsViewRenderTest, PriorityAndProjectChipsReadOnTheirTintsInBothAppearances)
{
    service.publishSignedIn(BackendUser::fromJson(
        Json{{"id", lowerText(viewsUser).toStdString()}, {"email", "ada@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}}));
    // Five project colours against three priorities; the loop's counter `n` ends at 5 and is then
    // the number of projects, tasks and rows alike.
    const struct
    {
        const char *colour;
        TaskPriority priority;
    } rowsWanted[] = {{"#50C878", TaskPriority::low}, {"#F5D76E", TaskPriority::minimal}, {"#4A90E2", TaskPriority::high},
                      {"#E5484D", TaskPriority::low}, {"#8E8E93", TaskPriority::high}};
    Json projectRows = Json::array();
    QList<JournalTask> tasks;
    QHash<QUuid, TaskContext> contexts;
    QByteArray rows;
    int n = 0;
    for (const auto &wanted : rowsWanted) {
        ++n;
        const QUuid project = QUuid::fromString(u"7E000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0')));
        projectRows.push_back(Json{{"id", lowerText(project).toStdString()}, {"user_id", lowerText(viewsUser).toStdString()},
                                   {"name", "Website relaunch"}, {"keywords", Json::array()}, {"color", wanted.colour},
                                   {"emoji", nullptr}, {"is_hidden", false}, {"created_at", "2026-02-01T08:12:45+00:00"},
                                   {"updated_at", "2026-04-18T19:03:07+00:00"}});
        JournalTask row = task(n, 0, n * 1024);
        row.priority = wanted.priority;
        tasks << row;
        contexts.insert(row.id, TaskContext{project, std::nullopt, std::nullopt});
        rows += "    TaskRowView { objectName: \"chipRow" + QByteArray::number(n) + "\"; width: 600; taskId: \""
                + viewTaskText(n).toLatin1() + "\"; showsProjectChip: true; canOpenProject: true; showsOnActionsToggle: false }\n";
    }
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, projectRows));
    ProjectsViewModel projects{service};
    runTask(projects.load());
    ASSERT_EQ(projects.count(), n);
    setAppProjects(&projects);
    const std::unique_ptr<void, void (*)(void *)> uninstall(&projects, [](void *) { setAppProjects(nullptr); });
    loadTasks(tasks, contexts);
    // The forced look is shared by the whole process, so the earlier value, possibly none, is kept
    // here and put back at the end for the tests that follow.
    const std::optional<ColorAppearance> before = AppAppearance::shared().forced();
    ASSERT_NE(load("Column {\n    x: 10; y: 10; spacing: 8\n" + rows + "}", 640, 400, "AppWindow"), nullptr);
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        // The look changes first, the page settles, and one grab is taken; the measurements for
        // all five rows read that picture, so a grab before settling would measure the old
        // colours.
        AppAppearance::shared().setForced(look);
        settle();
        const QString name = u"task-row-chips-"_s + (look == ColorAppearance::dark ? u"dark"_s : u"light"_s);
        harness.saveGrab(name);
        const QImage picture = harness.grab();
        for (int row = 1; row <= n; ++row) {
            QQuickItem *rowItem = qobject_cast<QQuickItem *>(harness.find(u"chipRow%1"_s.arg(row)));
            ASSERT_NE(rowItem, nullptr);
            // Two chips in each of five rows, in two looks: twenty chips measured, for text and
            // for symbols.
            for (const char *chipName : {"taskRowPriority", "projectChipButton"}) {
                QQuickItem *chip = itemNamed(rowItem, QString::fromLatin1(chipName));
                ASSERT_TRUE(chip && chip->isVisible()) << name.toStdString() << " row " << row << ' ' << chipName;
                // The check returns what falls short; compared with an empty list, a failure
                // prints the entries themselves.
                EXPECT_EQ(WindowReadability::belowTextContrast(chip, picture), QStringList())
                    << name.toStdString() << " row " << row << ' ' << chipName;
                EXPECT_EQ(WindowReadability::faintSymbols(chip, picture), QStringList())
                    << name.toStdString() << " row " << row << ' ' << chipName;
            }
        }
    }
    AppAppearance::shared().setForced(before);
}

TEST_F(ActionsViewRenderTest, AnEmptyListSaysSoWithAndWithoutAProject)
{
    // Nothing was loaded into the store, so the page starts from no tasks.
    ASSERT_NE(load("ActionsView { anchors.fill: parent }", 900, 520), nullptr);
    settle();
    EXPECT_TRUE(texts().contains(u"Nothing on the list"_s));
    EXPECT_TRUE(texts().contains(u"Nothing here yet"_s));
    harness.saveGrab(u"actions-empty"_s);
    // There are no tasks with or without this project, so the filter alone changes the sentence.
    pageState()->setFilterProjectId(u"3B000000-0000-4000-8000-0000000000B1"_s);
    settle();
    EXPECT_TRUE(texts().contains(u"Nothing in this project"_s));
}

TEST_F(ActionsViewRenderTest, AFailedFirstLoadShowsWhyAndNoEmptyList)
{
    // Gated before the page exists, so that the page's own first read is the one that waits.
    gated.gate({u"fetchTasks"_s});
    ASSERT_NE(load("ActionsView { anchors.fill: parent }", 900, 520), nullptr);
    settle();
    // The read must have reached the gate; there is nothing to fail before that.
    ASSERT_TRUE(test::waitUntil([&] { return gated.waiting(u"fetchTasks"_s) > 0; }, 10000));
    gated.fail(u"fetchTasks"_s, std::make_exception_ptr(QuorvelError(u"The network connection was lost."_s)));
    ASSERT_TRUE(test::waitUntil([&] { return !store.isLoading(); }, 10000));
    settle();
    QQuickItem *error = itemNamed(contentRoot(), u"actionsLoadError"_s);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    // The page's own opening words, then the message the error carries.
    EXPECT_EQ(error->property("text"), u"Couldn't load your tasks. The network connection was lost."_s);
    EXPECT_FALSE(itemNamed(contentRoot(), u"actionsEmpty"_s)->isVisible()) << "not \"Nothing on the list\"";
    EXPECT_FALSE(texts().contains(u"Nothing here yet"_s));
    harness.saveGrab(u"actions-load-failed"_s);
}

// A tick the server refuses is put back and said on the page, in words picked by its cause (never the
// server's own); the next change that goes through takes the sentence away.
TEST_F(ActionsViewRenderTest, ARefusedTickIsSaidOnThePage)
{
    QQuickWindow *window = loadThreeTasks();
    ASSERT_NE(window, nullptr);
    QQuickItem *notice = itemNamed(contentRoot(), u"actionsWriteFailure"_s);
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    // The write is held at the gate, so the test picks the moment and cause of its failure.
    gated.gate({u"setTaskCompleted"_s});
    QQuickItem *row = itemNamed(contentRoot(), u"actionsRow_"_s + viewTaskText(1));
    ASSERT_NE(row, nullptr);
    QQuickItem *check = itemNamed(row, u"taskRowCheck"_s);
    ASSERT_NE(check, nullptr);
    // The click goes to the middle of the check itself; in the middle of the row a click opens the
    // detail sheet.
    QTest::mouseClick(window, Qt::LeftButton, {}, check->mapToScene(QPointF(check->width() / 2, check->height() / 2)).toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return gated.waiting(u"setTaskCompleted"_s) > 0; }, 10000));
    gated.fail(u"setTaskCompleted"_s,
               std::make_exception_ptr(BackendError::fromHttpReply(500, R"({"code":"XX000","message":"internal server error"})")));
    settle();
    EXPECT_FALSE(store.tasks()[0].isCompleted) << "the tick is put back";
    ASSERT_TRUE(notice->isVisible());
    const QString said = notice->property("text").toString();
    EXPECT_EQ(said, u"Couldn't update task: The server had a problem. Try again in a moment."_s);
    EXPECT_FALSE(said.contains(u"XX000"_s) || said.contains(u"500"_s) || said.contains(u"internal server error"_s));
    // The property could be right on an item that is not drawn; this looks for the words among the
    // visible texts.
    EXPECT_TRUE(texts().contains(said)) << "drawn on the page";
    harness.saveGrab(u"actions-tick-refused"_s);

    // The same tick again, taken this time: the sentence goes.
    gated.ungate(u"setTaskCompleted"_s);
    // `check` is still the same item: the refused tick left the row in place.
    QTest::mouseClick(window, Qt::LeftButton, {}, check->mapToScene(QPointF(check->width() / 2, check->height() / 2)).toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return store.writeFailure().isEmpty(); }, 10000));
    settle();
    EXPECT_FALSE(notice->isVisible());

    // A refused add is said beside the add field, by its cause, and once.
    gated.gate({u"insertTask"_s});
    pageState()->setDraftTask(u"Call the bank"_s);
    pageState()->submitDraft();
    ASSERT_TRUE(test::waitUntil([&] { return gated.waiting(u"insertTask"_s) > 0; }, 10000));
    gated.fail(u"insertTask"_s,
               std::make_exception_ptr(BackendError::fromHttpReply(500, R"({"code":"XX000","message":"internal server error"})")));
    settle();
    QQuickItem *addFailed = itemNamed(contentRoot(), u"actionsAddFailed"_s);
    ASSERT_NE(addFailed, nullptr);
    EXPECT_TRUE(addFailed->isVisible());
    EXPECT_EQ(addFailed->property("text").toString(), u"Couldn't add that task. The server had a problem. Try again in a moment."_s);
    // The add's failure belongs beside its field, so the page's general notice must stay hidden,
    // or it would be said twice.
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(ActionsViewRenderTest, TheChipReadsMeACollaboratorAnInviteOrTheOwner)
{
    Collaborator boss;
    boss.id = QUuid::fromString(u"99999999-0000-4000-8000-000000000001"_s);
    boss.collaboratorId = viewsBoss;
    boss.fullName = u"Grace Hopper"_s;
    const QUuid third = QUuid::fromString(u"CC000000-0000-4000-8000-0000000000C0"_s);
    Collaborator helper;
    helper.id = QUuid::fromString(u"99999999-0000-4000-8000-000000000002"_s);
    helper.collaboratorId = third;
    helper.fullName = u"Alan Turing"_s;
    collaboration.setCollaborators({boss, helper});
    // Task 1 has no assignee and reads as the user's own; task 2 is given to a collaborator; task
    // 3 has an invite waiting; task 4 belongs to the boss and is assigned to the user, so its chip
    // names the owner and cannot be edited.
    JournalTask mine = task(1, 0, 0);
    JournalTask given = task(2, 0, 1024);
    given.assignedToUserId = third;
    JournalTask invited = task(3, 0, 2048);
    JournalTask handed = task(4, 0, 4096);
    handed.ownerUserId = viewsBoss;
    handed.assignedToUserId = viewsUser;
    collaboration.setPendingTaskInvites(
        {{invited.id, PendingTaskInvite{QUuid::fromString(u"AAAAAAAA-0000-4000-8000-000000000001"_s), invited.id,
                                        u"cy@example.com"_s, noon()}}});
    loadTasks({mine, given, invited, handed});

    // The raw string cannot call viewTaskText, so the ids are written out; they must match the ids
    // viewTaskId gives for 1 to 4.
    ASSERT_NE(load(R"(
Column {
    x: 16; y: 16; spacing: 10
    TaskAssigneeChip { objectName: "chip1"; taskId: "5C000000-0000-4000-8000-000000000001" }
    TaskAssigneeChip { objectName: "chip2"; taskId: "5C000000-0000-4000-8000-000000000002" }
    TaskAssigneeChip { objectName: "chip3"; taskId: "5C000000-0000-4000-8000-000000000003" }
    TaskAssigneeChip { objectName: "chip4"; taskId: "5C000000-0000-4000-8000-000000000004" }
})",
                   360, 160),
              nullptr);
    settle();
    QStringList labels;
    QList<bool> editable;
    for (int n = 1; n <= 4; ++n) {
        auto *state = qobject_cast<TaskAssigneeChipState *>(
            harness.find(u"chip%1"_s.arg(n))->property("chipState").value<QObject *>());
        labels << state->label();
        editable << state->isEditable();
    }
    EXPECT_EQ(labels, (QStringList{u"Me"_s, u"Alan Turing"_s, u"Invited · cy@example.com"_s, u"From Grace Hopper"_s}));
    EXPECT_EQ(editable, (QList<bool>{true, true, true, false}));
    for (const QString &label : labels)
        EXPECT_TRUE(texts().contains(label)) << label.toStdString();
    EXPECT_TRUE(texts().contains(u"AT"_s) && texts().contains(u"GH"_s)) << "avatars show the subject's initials";
    harness.saveGrab(u"actions-assignee-chips"_s);
}

TEST_F(ActionsViewRenderTest, ChoosingAPersonAssignsAndWithdrawsThePendingInvite)
{
    JournalTask invited = task(3, 0, 0);
    const PendingTaskInvite pending{QUuid::fromString(u"AAAAAAAA-0000-4000-8000-00000000000A"_s), invited.id,
                                    u"cy@example.com"_s, noon()};
    collaboration.setPendingTaskInvites({{invited.id, pending}});
    Collaborator helper;
    helper.id = QUuid::fromString(u"99999999-0000-4000-8000-000000000002"_s);
    helper.collaboratorId = viewsBoss;
    helper.fullName = u"Grace Hopper"_s;
    collaboration.setCollaborators({helper});
    loadTasks({invited});
    // Withdrawing the invite is a PATCH to its row, answered here with an empty array.
    backend.on("PATCH", "/rest/v1/app_invites", ScriptedReply::json(200, nlohmann::ordered_json::array()));

    // The chip's state works without a window, so this test builds it alone over the fixture's
    // views.
    TaskAssigneeChipState chip(views);
    chip.setTaskIdText(viewTaskText(3));
    runTask(chip.assign(helper));
    EXPECT_EQ(store.taskWithId(invited.id)->assignedToUserId, viewsBoss);
    // The assignment goes to the task data store; the one request the backend sees is the
    // invite's.
    ASSERT_EQ(backend.requests().size(), 1);
    // The query is compared after decoding; the id is sent in lower case although the invite was
    // made from upper-case text.
    EXPECT_EQ(QUrl::fromPercentEncoding(backend.requests().first().rawQuery), u"id=eq.aaaaaaaa-0000-4000-8000-00000000000a");
    EXPECT_TRUE(collaboration.pendingTaskInvites().isEmpty());
    EXPECT_EQ(chip.label(), u"Grace Hopper");

    // A refused write without a message of the store's own reads the fallback sentence.
    gated.gate({u"setTaskAssignee"_s});
    // choose is not awaited: it runs up to the gate, and fail then lets it end in an error.
    chip.choose(u"me"_s);
    gated.fail(u"setTaskAssignee"_s, std::make_exception_ptr(std::runtime_error("denied")));
    EXPECT_FALSE(chip.assignError().isEmpty());
    EXPECT_EQ(store.taskWithId(invited.id)->assignedToUserId, viewsBoss) << "the store put the task back";
    chip.clearAssignError();
    EXPECT_TRUE(chip.assignError().isEmpty());
    // This choice names no assignee: it turns on showInvite.
    chip.choose(u"invite"_s);
    EXPECT_TRUE(chip.showInvite());
}

TEST_F(ActionsViewRenderTest, TheSheetSaysWhenItsTaskIsGone)
{
    loadTasks({task(1, 0, 0)});
    // The sheet is placed in a plain window and opens itself, so no page is involved.
    ASSERT_NE(load(R"(
TaskDetailSheet { objectName: "sheetHost"; taskId: "5C000000-0000-4000-8000-000000000001"; Component.onCompleted: open() })",
                   560, 640),
              nullptr);
    settle();
    // The title can be drawn by a text field, whose words textsUnder leaves out; either place will
    // do.
    EXPECT_TRUE(texts().contains(u"Task 1"_s) || harness.find(u"detailTitle"_s)->property("text").toString() == u"Task 1");
    EXPECT_TRUE(texts().contains(u"Action"_s));
    harness.saveGrab(u"actions-detail-sheet"_s);

    // The task goes from the store while the sheet is still open on it; the sheet has to notice by
    // itself.
    runTask(store.deleteTask(viewTaskId(1)));
    settle();
    const QStringList shown = textsUnder(harness.findItem(u"detailMissing"_s));
    EXPECT_TRUE(shown.contains(u"This task no longer exists."_s)) << shown.join(u" | "_s).toStdString();
    harness.saveGrab(u"actions-detail-sheet-missing"_s);
}

TEST_F(ActionsViewRenderTest, ATaskWhoseEditIsStillOwedSaysSoOnItsRowAndItsSheetShowsTheNewestTitle)
{
    OwedEdits &owed = useOwedEdits();
    loadTasks({task(1, 0, 0)});
    owed.owe(viewTaskId(1), OwedEdits::taskDetails, Json{{"title", "Task 1, renamed"}});
    // An edit is owed first and then reported as failed; both the row and the sheet show their
    // line from that state.
    owed.failed(viewTaskId(1), OwedEdits::taskDetails, std::make_exception_ptr(std::runtime_error("the server answered 500")));
    ASSERT_NE(load(R"(
TaskRowView { objectName: "owedRow"; width: parent.width; density: "regular"; taskId: "5C000000-0000-4000-8000-000000000001" }
TaskDetailSheet { objectName: "sheetHost"; taskId: "5C000000-0000-4000-8000-000000000001"; Component.onCompleted: open() })",
                   560, 720),
              nullptr);
    settle();
    const QString unsaved = u"Not saved yet — Tuvo will keep trying"_s;
    // An exact match of the texts under the line, so extra words would fail too.
    EXPECT_EQ(textsUnder(harness.findItem(u"taskRowUnsaved"_s)), QStringList{unsaved});
    EXPECT_EQ(textsUnder(harness.findItem(u"detailUnsaved"_s)), QStringList{unsaved});
    EXPECT_EQ(harness.findItem(u"detailTitle"_s)->property("text").toString(), u"Task 1, renamed"_s);
    EXPECT_EQ(textsUnder(harness.findItem(u"taskRowTitle"_s)), QStringList{u"Task 1"_s}) << "the row lists what the server holds";
    harness.saveGrab(u"task-owed-row-and-sheet"_s);

    // Taken by the backend: both lines go.
    owed.taken(viewTaskId(1), OwedEdits::taskDetails, Json{{"title", "Task 1, renamed"}});
    settle();
    EXPECT_FALSE(harness.findItem(u"taskRowUnsaved"_s)->isVisible());
    EXPECT_FALSE(harness.findItem(u"detailUnsaved"_s)->isVisible());
}

// The sheet on screen shows a title still owed; its resend is then refused because the task was renamed on
// another device (the store takes the server's task, the notice takes the words): the title field shows the
// server's title, and Return (Done) writes nothing.
TEST_F(ActionsViewRenderTest, AnOpenSheetShowsTheServersTitleOnceItsOwedEditIsRefused)
{
    OwedEdits &owed = useOwedEdits();
    loadTasks({task(1, 0, 0)});
    // Kept in a variable because the refusal further down names the same owed words.
    const Json mine{{"title", "Task 1, renamed"}};
    owed.owe(viewTaskId(1), OwedEdits::taskDetails, mine);
    owed.failed(viewTaskId(1), OwedEdits::taskDetails, std::make_exception_ptr(std::runtime_error("the server answered 500")));
    QQuickWindow *window = load(R"(
TaskDetailSheet { objectName: "sheetHost"; taskId: "5C000000-0000-4000-8000-000000000001"; Component.onCompleted: open() })",
                                560, 720);
    ASSERT_NE(window, nullptr);
    settle();
    QQuickItem *title = harness.findItem(u"detailTitle"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), u"Task 1, renamed"_s);

    JournalTask server = *store.taskWithId(viewTaskId(1));
    server.title = u"Task 1 (phone)"_s;
    // The changed copy goes into the store first; when the refusal then drops the owed title, the
    // sheet has the server's one to fall back on.
    store.takeServerDetails(server);
    owed.refusedAsChangedElsewhere(viewTaskId(1), OwedEdits::taskDetails, mine,
                                   std::make_exception_ptr(OwedEditConflict(u"Task 1"_s, Json{{"title", "Task 1 (phone)"}})));
    settle();
    ASSERT_FALSE(owed.noticeText().isEmpty());
    EXPECT_EQ(title->property("text").toString(), u"Task 1 (phone)"_s) << "the sheet shows the server's title";

    // Cleared so that the check below sees the writes of Return alone.
    taskData.calls.clear();
    title->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    settle();
    EXPECT_FALSE(taskData.calls.contains(u"updateTask"_s)) << taskData.calls.join(u", "_s).toStdString();
    // The refusal ended the debt, and Return did not make a new one.
    EXPECT_FALSE(owed.hasOwed());
    EXPECT_EQ(store.taskWithId(viewTaskId(1))->title, u"Task 1 (phone)"_s);
}

// Drag events with plain text over the page's rows, as another row or another application sends them.
TEST_F(ActionsViewRenderTest, DragEventsShowTheEdgeAndDropsMoveTasks)
{
    // By day offset, tasks 1 and 2 are today, 4 is tomorrow, 6 and 7 are overdue.
    loadTasks({task(1, 0, 0), task(2, 0, 1024), task(4, 1, 0), task(6, -1, 0), task(7, -2, 0)});
    QQuickWindow *window = load("ActionsView { anchors.fill: parent }");
    ASSERT_NE(window, nullptr);
    settle();
    ActionsViewState *state = pageState();

    // Sends the event straight to the window, with no drag in progress in the platform. sendEvent
    // returns once it is handled, so the data and the event can live on the stack. A type other
    // than enter and move is sent as a drop.
    auto send = [&](QEvent::Type type, const QPoint &at, const QString &text) {
        QMimeData data;
        data.setText(text);
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
            return event.isAccepted();
        }
        if (type == QEvent::DragMove) {
            QDragMoveEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
            return event.isAccepted();
        }
        QDropEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
        return event.isAccepted();
    };
    // A target learns of a drag by the enter, and the move sets the position; the same point is
    // returned so that the drop lands where the line was shown.
    auto dragOnto = [&](const QString &text, int row, double fraction) {
        const QString name = u"actionsRow_"_s + viewTaskText(row);
        const QPoint at = centreOf(name, fraction);
        send(QEvent::DragEnter, at, text);
        send(QEvent::DragMove, at, text);
        return at;
    };

    // The edge line sits on the hovered half of the hovered row.
    dragOnto(viewTaskText(1), 4, 0.8);
    EXPECT_EQ(state->targetedEdgeId(), viewTaskText(4));
    EXPECT_FALSE(state->targetedEdgeAbove());
    harness.saveGrab(u"actions-drag-edge"_s);
    // 0.2 of the way down is the upper half, so the same row now has its line above it.
    QPoint at = dragOnto(viewTaskText(1), 4, 0.2);
    EXPECT_TRUE(state->targetedEdgeAbove());

    // Today → Tomorrow, above its row.
    send(QEvent::Drop, at, viewTaskText(1));
    settle();
    EXPECT_EQ(state->targetedEdgeId(), QString());
    EXPECT_EQ(titlesOn(day(1)), (QStringList{u"Task 1"_s, u"Task 4"_s}));

    // Onto its own row: nothing changes.
    at = dragOnto(viewTaskText(2), 2, 0.8);
    send(QEvent::Drop, at, viewTaskText(2));
    settle();
    EXPECT_EQ(titlesOn(day(0)), QStringList{u"Task 2"_s});

    // Today → Overdue is refused; overdue onto Overdue goes to Today.
    at = dragOnto(viewTaskText(2), 7, 0.2);
    send(QEvent::Drop, at, viewTaskText(2));
    settle();
    EXPECT_EQ(titlesOn(day(0)), QStringList{u"Task 2"_s});
    // Task 6 is dropped on the upper half of overdue task 7, yet lands at the top of today, ahead
    // of task 2, rather than in the overdue group.
    at = dragOnto(viewTaskText(6), 7, 0.2);
    send(QEvent::Drop, at, viewTaskText(6));
    settle();
    EXPECT_EQ(titlesOn(day(0)), (QStringList{u"Task 6"_s, u"Task 2"_s}));

    // Text from another application shows the edge but moves nothing.
    const QStringList before = gated.calls;
    at = dragOnto(u"some words"_s, 2, 0.2);
    EXPECT_EQ(state->targetedEdgeId(), viewTaskText(2));
    send(QEvent::Drop, at, u"some words"_s);
    settle();
    EXPECT_EQ(gated.calls, before);
}

TEST_F(ActionsViewRenderTest, AltArrowsMoveTheFocusedRow)
{
    QQuickWindow *window = loadThreeTasks();
    ASSERT_NE(window, nullptr);
    QQuickItem *row = itemNamed(contentRoot(), u"actionsRow_"_s + viewTaskText(2));
    ASSERT_NE(row, nullptr);
    row->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Up, Qt::AltModifier);
    settle();
    EXPECT_EQ(titlesOn(day(0)), (QStringList{u"Task 2"_s, u"Task 1"_s, u"Task 3"_s}));
    // The row that moved still has the keyboard, so both presses act on task 2: 2,1,3 becomes
    // 1,2,3 and then 1,3,2. The second press comes without settling in between.
    QTest::keyClick(window, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(window, Qt::Key_Down, Qt::AltModifier);
    settle();
    EXPECT_EQ(titlesOn(day(0)), (QStringList{u"Task 1"_s, u"Task 3"_s, u"Task 2"_s}));

    // Space ticks the row that holds the keyboard, still task 2.
    QTest::keyClick(window, Qt::Key_Space);
    settle();
    EXPECT_TRUE(store.taskWithId(viewTaskId(2))->isCompleted);
    // Looked up again: after the tick the list was laid out anew, and an old pointer may belong to
    // another row.
    row = itemNamed(contentRoot(), u"actionsRow_"_s + viewTaskText(1));
    row->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    settle();
    EXPECT_EQ(pageState()->detailTaskId(), viewTaskText(1));
}


// Opened from a row by Return, the sheet takes the keyboard: Space and Alt+Down change neither the row behind
// it nor the list, Escape closes it and the row has the keyboard again.
TEST_F(ActionsViewRenderTest, TheDetailSheetHoldsTheKeyboardUntilItCloses)
{
    QQuickWindow *window = loadThreeTasks();
    ASSERT_NE(window, nullptr);
    QQuickItem *row = itemNamed(contentRoot(), u"actionsRow_"_s + viewTaskText(2));
    ASSERT_NE(row, nullptr);
    row->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    settle();
    ASSERT_EQ(pageState()->detailTaskId(), viewTaskText(2));
    QQuickItem *title = itemNamed(contentRoot(), u"detailTitle"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->hasActiveFocus()) << "the sheet's first field has the keyboard";

    // Space and Alt+Down would tick and move the row behind if the keys got through; with no new
    // call on record, neither did.
    const QStringList writesBefore = gated.calls;
    QTest::keyClick(window, Qt::Key_Space);
    QTest::keyClick(window, Qt::Key_Down, Qt::AltModifier);
    settle();
    EXPECT_FALSE(store.taskWithId(viewTaskId(2))->isCompleted);
    EXPECT_EQ(titlesOn(day(0)), (QStringList{u"Task 1"_s, u"Task 2"_s, u"Task 3"_s}));
    EXPECT_EQ(gated.calls, writesBefore);

    QTest::keyClick(window, Qt::Key_Escape);
    settle();
    EXPECT_EQ(pageState()->detailTaskId(), QString());
    // Fetched afresh after the sheet closed, as the view may have rebuilt its rows.
    row = itemNamed(contentRoot(), u"actionsRow_"_s + viewTaskText(2));
    EXPECT_TRUE(row->hasActiveFocus()) << "the row has the keyboard back";
    // The same Space that did nothing to the row under the sheet ticks it now.
    QTest::keyClick(window, Qt::Key_Space);
    settle();
    EXPECT_TRUE(store.taskWithId(viewTaskId(2))->isCompleted);
}

// Opened by a click while another row held the keyboard, the sheet gives the keyboard back, on closing, to the
// row it was opened from.
TEST_F(ActionsViewRenderTest, ASheetOpenedByAClickGivesTheKeyboardBackToItsRow)
{
    QQuickWindow *window = loadThreeTasks();
    ASSERT_NE(window, nullptr);
    QQuickItem *first = itemNamed(contentRoot(), u"actionsRow_"_s + viewTaskText(1));
    QQuickItem *clicked = itemNamed(contentRoot(), u"actionsRow_"_s + viewTaskText(3));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(clicked, nullptr);
    // Another row takes the keyboard first; if the sheet gave it back to the last holder, the test
    // would see row 1 focused instead of row 3.
    first->forceActiveFocus();
    const QPointF at = clicked->mapToScene(QPointF(clicked->width() / 2, clicked->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, at.toPoint());
    settle();
    ASSERT_EQ(pageState()->detailTaskId(), viewTaskText(3));

    QTest::keyClick(window, Qt::Key_Escape);
    settle();
    ASSERT_EQ(pageState()->detailTaskId(), QString());
    // The view may have rebuilt the row meanwhile, so the old pointer is replaced before the focus
    // is read.
    clicked = itemNamed(contentRoot(), u"actionsRow_"_s + viewTaskText(3));
    ASSERT_NE(clicked, nullptr);
    EXPECT_TRUE(clicked->hasActiveFocus()) << "the clicked row has the keyboard";
}

// The sheet's Priority and Matrix segments in both appearances: the chosen one stands out from the others.
TEST_F(ActionsViewRenderTest, TheDetailSheetsChosenSegmentsStandOutInBothAppearances)
{
    const std::optional<ColorAppearance> before = AppAppearance::shared().forced();
    JournalTask urgent = task(1, 0, 0);
    urgent.priority = TaskPriority::high;
    loadTasks({urgent});
    QQuickWindow *window = load("ActionsView { anchors.fill: parent }", 900, 700, "AppWindow");
    ASSERT_NE(window, nullptr);
    settle();
    pageState()->openDetail(viewTaskText(1));
    settle();
    QQuickItem *priority = itemNamed(contentRoot(), u"detailPriority"_s);
    ASSERT_NE(priority, nullptr);
    // Climbs from the Priority field to the popup item, or to the outermost item under the
    // window's content, so the measurements cover the sheet and not the page behind it.
    QQuickItem *sheet = priority;
    while (sheet->parentItem() && sheet->parentItem() != window->contentItem() && !sheet->inherits("QQuickPopupItem"))
        sheet = sheet->parentItem();
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        AppAppearance::shared().setForced(look);
        settle();
        const QString name = look == ColorAppearance::dark ? u"dark"_s : u"light"_s;
        const QImage picture = harness.grab();
        // The first check is given the grabbed picture; the second takes the items alone and needs
        // no picture.
        EXPECT_EQ(WindowReadability::unclearSegments(sheet, picture), QStringList()) << name.toStdString();
        EXPECT_EQ(WindowReadability::overlappingTexts(sheet), QStringList()) << name.toStdString();
        harness.saveGrab(u"task-detail-sheet-"_s + name);
    }
    AppAppearance::shared().setForced(before);
}

// Every menu and combo list the page and its detail sheet hold (the sheet's Project list among them), each row
// highlighted in turn: its words read on the highlight in both appearances, measured from the pixels.
TEST_F(ActionsViewRenderTest, TheDetailSheetsListsReadOnTheirHighlightedRowsInBothAppearances)
{
    const std::optional<ColorAppearance> before = AppAppearance::shared().forced();
    loadTasks({task(1, 0, 0)});
    QQuickWindow *window = load("ActionsView { anchors.fill: parent }", 900, 700, "AppWindow");
    ASSERT_NE(window, nullptr);
    settle();
    // Opened so that the sheet's own lists are among those found in the window.
    pageState()->openDetail(viewTaskText(1));
    settle();
    ASSERT_NE(itemNamed(contentRoot(), u"detailProject"_s), nullptr);
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        AppAppearance::shared().setForced(look);
        settle();
        const QString name = look == ColorAppearance::dark ? u"dark"_s : u"light"_s;
        // The check fills this with the lists it went through. Without looking at it, a run that
        // opened nothing would pass with an empty result.
        QSet<QString> measured;
        EXPECT_EQ(HighlightedRows::unreadable(window, &measured), QStringList()) << name.toStdString();
        EXPECT_TRUE(std::any_of(measured.cbegin(), measured.cend(), [](const QString &key) { return key.contains(u"detailProject"_s); }))
            << "the Project list was opened: " << QStringList(measured.cbegin(), measured.cend()).join(u", "_s).toStdString();
    }
    AppAppearance::shared().setForced(before);
}

// Down through a list taller than the window keeps the focused row inside the view; Ctrl+N brings the add
// field back into view.
TEST_F(ActionsViewRenderTest, TheFocusedRowAndTheAddFieldScrollIntoView)
{
    QQuickWindow *window = loadFortyTasksFocused();
    ASSERT_NE(window, nullptr);
    // Vertical bounds alone are compared, since the list scrolls up and down.
    const auto insideWindow = [&](QQuickItem *item) {
        const QRectF shown = item->mapRectToScene(item->boundingRect());
        return shown.top() >= 0 && shown.bottom() <= window->height();
    };
    // Twelve presses from row 1 reach row 13. Settling after each lets the view bring the next row
    // in, so there is an item for the keyboard to go to.
    for (int step = 0; step < 12; ++step) {
        QTest::keyClick(window, Qt::Key_Down);
        settle();
    }
    QQuickItem *focused = itemNamed(contentRoot(), u"actionsRow_"_s + viewTaskText(13));
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused->hasActiveFocus());
    EXPECT_TRUE(insideWindow(focused)) << focused->mapRectToScene(focused->boundingRect()).top();
    harness.saveGrab(u"actions-focus-scrolled"_s);

    // With row 13 focused the add field may have scrolled away; the shortcut has to bring back
    // both the keyboard and the field.
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    settle();
    QQuickItem *addField = itemNamed(contentRoot(), u"actionsAddField"_s);
    EXPECT_TRUE(addField->hasActiveFocus());
    EXPECT_TRUE(insideWindow(addField));
}

// Page Down/Up move the keyboard a page of rows, End and Home to the ends, each row brought into view.
TEST_F(ActionsViewRenderTest, PageKeysAndTheEndsMoveTheFocusedRow)
{
    QQuickWindow *window = loadFortyTasksFocused();
    ASSERT_NE(window, nullptr);
    // Gives the number of the row with the keyboard, or 0 for none, and checks on the way that the
    // row is in view. Rows not built are null and skipped; the focused one has to be built to be
    // found.
    const auto focusedTask = [&]() -> int {
        for (int n = 1; n <= 40; ++n) {
            QQuickItem *row = itemNamed(contentRoot(), u"actionsRow_"_s + viewTaskText(n));
            if (row && row->hasActiveFocus()) {
                const QRectF shown = row->mapRectToScene(row->boundingRect());
                EXPECT_TRUE(shown.top() >= 0 && shown.bottom() <= window->height())
                    << "row " << n << " in view: " << shown.top() << " to " << shown.bottom();
                return n;
            }
        }
        return 0;
    };
    QTest::keyClick(window, Qt::Key_PageDown);
    settle();
    const int paged = focusedTask();
    EXPECT_GT(paged, 2) << "a page is more than a row";
    QTest::keyClick(window, Qt::Key_PageUp);
    settle();
    // Up a page from where one page down landed gives row 1 again, whatever the page size is.
    EXPECT_EQ(focusedTask(), 1);
    QTest::keyClick(window, Qt::Key_End);
    settle();
    EXPECT_EQ(focusedTask(), 40);
    QTest::keyClick(window, Qt::Key_PageDown);
    settle();
    EXPECT_EQ(focusedTask(), 40) << "the end stays the end";
    QTest::keyClick(window, Qt::Key_Home);
    settle();
    EXPECT_EQ(focusedTask(), 1);
}

// A list of thousands: the page builds the rows in and near its view, not the list, and a row far down
// still shows its own undo badge once it is scrolled to.
TEST_F(ActionsViewRenderTest, ALongListBuildsOnlyTheRowsNearTheView)
{
    constexpr int count = 3000;
    QList<JournalTask> tasks;
    // n % 5 - 1 runs from -1 to 3, so each day offset gets 600 of the 3000 tasks; the overdue
    // group, offset -1, must count 600.
    for (int n = 1; n <= count; ++n)
        tasks << task(n, n % 5 - 1, n * 16.0);
    JournalTask tuvoDone = task(count + 1, 0, 0);
    tuvoDone.isCompleted = true;
    tuvoDone.completedAt = noon().addSecs(-3600);
    JournalTask done = task(count + 2, 0, 0);
    done.isCompleted = true;
    done.completedAt = noon().addSecs(-7200);
    tasks << tuvoDone << done;
    // Task 3001 is the assistant's completion and 3002 an ordinary one; their groups sit at the
    // end of the page, where the test scrolls to.
    actions.completed = {completionOf(count + 1)};
    loadTasks(tasks);

    ASSERT_NE(load("ActionsView { anchors.fill: parent }", 900, 600), nullptr);
    settle();
    EXPECT_TRUE(texts().contains(u"3000 pending · 2 completed"_s));
    harness.saveGrab(u"actions-long-list"_s);
    const int built = countNamed(contentRoot(), u"actionsRow_"_s);
    // The lower bound keeps an empty page from passing the upper one.
    EXPECT_GT(built, 3);
    EXPECT_LE(built, 40) << "rows built for a window of 600 pixels";
    ASSERT_NE(itemNamed(contentRoot(), u"actionsGroup_overdue"_s), nullptr);
    EXPECT_EQ(itemNamed(itemNamed(contentRoot(), u"actionsGroup_overdue"_s), u"actionsGroupCount"_s)
                  ->property("text")
                  .toString(),
              u"600"_s);

    QQuickItem *list = itemNamed(contentRoot(), u"actionsRows"_s);
    ASSERT_NE(list, nullptr);
    // ListView's functions are called by name, as its C++ type is not part of Qt's public headers.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    settle();
    const QStringList shown = texts();
    for (const QString &expected : {u"Done by Tuvo today"_s, u"Done by Tuvo · Undo"_s, u"Completed"_s})
        EXPECT_TRUE(shown.contains(expected)) << expected.toStdString();
    EXPECT_LE(countNamed(contentRoot(), u"actionsRow_"_s), 40) << "rows scrolled past are let go";
    // Row 1 may be gone or kept aside for reuse; in the second case it must not be listed.
    QQuickItem *first = itemNamed(contentRoot(), u"actionsRow_"_s + viewTaskText(1));
    EXPECT_TRUE(!first || !first->property("listed").toBool());
    // Rows handed on to other tasks as the view moved show their new task.
    QList<QQuickItem *> rows;
    // A std::function so that the lambda can call itself. It takes the same rows countNamed
    // counts.
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (item->objectName().startsWith(u"actionsRow_"_s) && item->property("listed").toBool())
            rows << item;
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(contentRoot());
    ASSERT_FALSE(rows.isEmpty());
    for (QQuickItem *row : std::as_const(rows)) {
        // The name is "actionsRow_", eleven characters, then the task's id, so mid(11) leaves the
        // id. A reused row that kept its old title would differ from the store's.
        const QUuid id = QUuid::fromString(row->objectName().mid(11));
        EXPECT_EQ(itemNamed(row, u"taskRowTitle"_s)->property("text").toString(), store.taskWithId(id)->title);
    }
    harness.saveGrab(u"actions-long-list-end"_s);
}

// Pixels of `picture` in `area` (window coordinates) that are not `colour`.
int pixelsOtherThan(const QImage &picture, const QRect &area, const QColor &colour)
{
    // The grab can be denser than the window. Callers use windows 900 wide, so a picture 1800 wide
    // gives a scale of 2, and the area 900 by 52 becomes x 0 to 1799 and y 0 to 103.
    const double scale = double(picture.width()) / 900;
    // QRect's right and bottom are the last pixels inside it. Adding 1 before scaling and taking 1
    // off after keeps the whole last line of the area and nothing beyond it.
    const QRect inPicture(QPoint(int(area.left() * scale), int(area.top() * scale)),
                          QPoint(int((area.right() + 1) * scale) - 1, int((area.bottom() + 1) * scale) - 1));
    int other = 0;
    // The mask leaves out alpha, and a differing pixel adds 1.
    for (int y = inPicture.top(); y <= inPicture.bottom(); ++y)
        for (int x = inPicture.left(); x <= inPicture.right(); ++x)
            other += (picture.pixel(x, y) & 0xffffff) != (colour.rgb() & 0xffffff);
    return other;
}

// The page under a strip as the main window's toolbar lies above it (the strip drawn first, so whatever the
// page drew outside its area would cover it): rows scrolled up, and the header a failed refresh's banner
// makes taller, stay inside the page; the header stays whole at the page's top.
TEST_F(ActionsViewRenderTest, NothingThePageDrawsLeavesItsAreaScrolledOrAfterAFailedRefresh)
{
    QList<JournalTask> tasks;
    for (int n = 1; n <= 40; ++n)
        tasks << task(n, 0, n * 1024);
    loadTasks(tasks);
    // The QML below repeats this height as a literal 52, three times; change them together.
    constexpr int strip = 52;
    QQuickWindow *window = load("Rectangle { objectName: \"toolbarStrip\"; width: parent.width; height: 52; color: \"#123456\" }\n"
                                "ActionsView { y: 52; width: parent.width; height: parent.height - 52 }",
                                900, 600);
    ASSERT_NE(window, nullptr);
    settle();
    const QColor stripColour(u"#123456"_s);
    const QRect stripArea(0, 0, 900, strip);
    // A baseline: the later counts mean something only if the strip starts out in one colour.
    ASSERT_EQ(pixelsOtherThan(harness.grab(), stripArea, stripColour), 0) << "the strip before anything moved";

    QQuickItem *list = itemNamed(contentRoot(), u"actionsRows"_s);
    ASSERT_NE(list, nullptr);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 20), Q_ARG(int, 1)); // ListView.Center
    settle();
    // Guards the next check, which would prove nothing on a list still at its top.
    ASSERT_GT(list->property("contentY").toDouble(), 200) << "the list scrolled";
    harness.saveGrab(u"actions-under-strip-scrolled"_s);
    EXPECT_EQ(pixelsOtherThan(harness.grab(), stripArea, stripColour), 0) << "no scrolled row drawn into the strip";

    // Back at the top before the refresh fails, since the growing header is there.
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    settle();
    gated.gate({u"fetchTasks"_s});
    pageState()->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return gated.waiting(u"fetchTasks"_s) > 0; }, 10000));
    gated.fail(u"fetchTasks"_s, std::make_exception_ptr(QuorvelError(u"The network connection was lost."_s)));
    ASSERT_TRUE(test::waitUntil([&] { return !store.isLoading(); }, 10000));
    // The banner lays out at the next frame, the view keeps its top at the turn of the loop after it.
    settle();
    harness.grab();
    settle();
    QQuickItem *banner = itemNamed(contentRoot(), u"actionsLoadError"_s);
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->isVisible()) << "the refresh failed";
    harness.saveGrab(u"actions-under-strip-refresh-failed"_s);
    EXPECT_EQ(pixelsOtherThan(harness.grab(), stripArea, stripColour), 0) << "the grown header stays off the strip";
    // The page's own area: 548 pixels high below the strip.
    const QRectF page(0, strip, 900, 600 - strip);
    for (const QString &name : {u"actionsTitle"_s, u"actionsMineOnly"_s, u"actionsNewTask"_s, u"actionsLoadError"_s}) {
        QQuickItem *shown = itemNamed(contentRoot(), name);
        ASSERT_NE(shown, nullptr) << name.toStdString();
        const QRectF at = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        EXPECT_TRUE(page.contains(at)) << name.toStdString() << " at " << at.top();
    }
    EXPECT_TRUE(texts().contains(u"Task 1"_s)) << "what was listed stays under the banner";
}

// The sheet's scroll view ends with its last section: scrolled to the end, "From" and its link show whole.
TEST_F(ActionsViewRenderTest, TheDetailSheetScrollsToItsLastLine)
{
    JournalTask sourced = task(1, 0, 0);
    sourced.description = u"Ask about the second quote and the gutters before Friday."_s;
    // The context has a source id and its title but no project, which is what fills the From
    // section.
    loadTasks({sourced}, {{viewTaskId(1), TaskContext{std::nullopt, QUuid::fromString(u"E0000000-0000-4000-8000-0000000000E1"_s),
                                                      u"Roofer call"_s}}});
    QQuickWindow *window = load("ActionsView { anchors.fill: parent }", 900, 600, "AppWindow");
    ASSERT_NE(window, nullptr);
    settle();
    pageState()->openDetail(viewTaskText(1));
    settle();
    QQuickItem *source = itemNamed(contentRoot(), u"detailSource"_s);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->isVisible());
    // The scrolling item is found by climbing from the source link, however deep the link lies in
    // it.
    QQuickItem *view = source->parentItem();
    while (view && !view->inherits("QQuickFlickable"))
        view = view->parentItem();
    ASSERT_NE(view, nullptr);
    // The largest contentY: content height less the view's own. Scrolling there shows the last
    // pixel of the fields.
    const double end = view->property("contentHeight").toDouble() - view->height();
    ASSERT_GT(end, 0) << "the sheet's fields are taller than its view at this size";
    view->setProperty("contentY", end);
    settle();
    harness.saveGrab(u"task-detail-sheet-end"_s);
    const QRectF shownArea = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
    // Both the link and its symbol have to lie inside the view, since a cut-off last line could
    // still hide part of one.
    for (QQuickItem *item : {source, itemNamed(source, u"symbolGlyph"_s)}) {
        ASSERT_NE(item, nullptr);
        const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        EXPECT_TRUE(shownArea.contains(at)) << at.bottom() << " past " << shownArea.bottom();
    }
    // Both words are searched among the drawn texts, and the exact list also rules out either
    // appearing twice.
    QStringList fromLabels;
    for (const QString &text : texts())
        if (text == u"From"_s || text == u"Roofer call"_s)
            fromLabels << text;
    EXPECT_EQ(fromLabels, (QStringList{u"From"_s, u"Roofer call"_s}));
}

// A scroll by the scroll bar after the keys moved to a row (no flick starts) stays where the hand put it: the row
// the keys reached, its slot reused for a row down there, does not take the view back.
TEST_F(ActionsViewRenderTest, AScrollByHandAfterTheKeysStaysWhereTheHandPutIt)
{
    QQuickWindow *window = loadFortyTasksFocused();
    ASSERT_NE(window, nullptr);
    // The keys move first, so that the view has a focused row to go back to; the shared check then
    // scrolls the list by hand and expects it to stay.
    QTest::keyClick(window, Qt::Key_PageDown);
    settle();
    QQuickItem *list = itemNamed(contentRoot(), u"actionsRows"_s);
    ASSERT_NE(list, nullptr);
    expectAScrollByHandStays(window, list);
}

} // namespace
} // namespace quorvel::test
