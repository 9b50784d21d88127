/*
 * Tests the project's task model against a real TaskStore over an in-memory data store, without a
 * window. Tests put tasks and contexts straight into the data store, load the TaskStore, and then
 * build a model that reads from it. They cover grouping by the user's day, folder and quadrant
 * filters, changes written through the store, and the move of quadrant choices from the
 * preferences into the tasks. The clock is manual, so the day on which a task falls due is fixed
 * by the test.
 */
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "ProjectTasksViewModel.h"
#include "analytics/AnalyticsService.h"
#include "notes/ListedEntries.h"
#include "preferences/InMemoryPreferences.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"
#include "EventWait.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace project_tasks_vm {

const QUuid user(u"2B5A1C9E-0000-4000-8000-0000000000CD"_s);
const QUuid projectId(u"3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30"_s);
const QUuid otherProject(u"A1B2C3D4-0000-4000-8000-00000000BEEF"_s);
const QUuid noteInFolder(u"7C1E0000-0000-4000-8000-0000000000AA"_s);
const QUuid noteElsewhere(u"7C1E0000-0000-4000-8000-0000000000BB"_s);

QUuid taskId(int n)
{
    // Pads n with zeros to eight decimal digits, the length of an id's first group: 12 gives
    // 00000012-0000-4000-8000-0000000000F0. Decimal digits are also valid hex digits, so the text
    // parses.
    return QUuid(u"%1-0000-4000-8000-0000000000F0"_s.arg(n, 8, 10, QLatin1Char('0')));
}

// A list of entries that the test controls, standing for the notes a folder shows.
class FakeListedEntries final : public ListedEntries
{
public:
    QList<JournalEntry> entries() const override { return listed; }
    void show(QList<QUuid> ids)
    {
        listed.clear();
        for (const QUuid &id : ids) {
            JournalEntry entry;
            entry.id = id;
            listed.append(entry);
        }
        // Emitted once, after the list is complete, so a listener that reads entries() in response
        // sees the new set.
        Q_EMIT entriesChanged();
    }
    QList<JournalEntry> listed;
};

QStringList titles(const QList<JournalTask> &tasks)
{
    QStringList result;
    for (const JournalTask &task : tasks)
        result.append(task.title);
    return result;
}

class ProjectTasksViewModelTest : public ::testing::Test
{
protected:
    ProjectTasksViewModelTest()
    {
        data.userId = user;
        project.id = projectId;
        project.name = u"Garden shed"_s;
    }

    // A task of the project due `dayOffset` days after the user's today (stored as UTC midnight).
    JournalTask &put(int n, int dayOffset, std::optional<QUuid> entry = std::nullopt, QUuid inProject = projectId)
    {
        JournalTask task;
        task.id = taskId(n);
        task.title = u"Task %1"_s.arg(n);
        task.addedToTodoList = true;
        task.entryId = entry;
        task.order = n;
        // The day is counted in the user's zone but stored as midnight UTC of that date. At 06:30
        // UTC on 10 March it is still 9 March in Los Angeles, so an offset of 0 stores 9 March
        // 00:00 UTC there.
        const QDate today = clock.now().toTimeZone(userZone()).date();
        task.scheduledDate = QDateTime(today.addDays(dayOffset), QTime(0, 0), Qt::UTC);
        data.tasks.append(task);
        data.contexts.insert(task.id, TaskContext{inProject, entry, std::nullopt});
        // The reference lets a test adjust the task in place. It points into the list, so it must
        // not be used after another put, which may reallocate, and changes belong before the store
        // is loaded.
        return data.tasks.last();
    }

    virtual QTimeZone userZone() const { return QTimeZone::systemTimeZone(); }

    std::unique_ptr<ProjectTasksViewModel> makeModel(std::optional<QUuid> themeId = std::nullopt,
                                                     std::optional<QTimeZone> zone = std::nullopt)
    {
        // Without a zone the model has to arrive at the same day as userZone(), which is the
        // system's zone; otherwise tasks made by put would land in the wrong sections.
        return std::make_unique<ProjectTasksViewModel>(project, &chats, themeId,
                                                       ProjectTasksViewModel::Collaborators{store, preferences, clock, zone});
    }

    QStringList sectionIds(const ProjectTasksViewModel &model) const
    {
        // Flattens each section into one string, for example "today:Task 1,Buy cedar", so a single
        // comparison covers the order of sections, their ids and the order of tasks inside them.
        QStringList ids;
        for (const ProjectTasksViewModel::Section &section : model.sections())
            ids.append(section.id + u":"_s + titles(section.tasks).join(u','));
        return ids;
    }

    // Chosen so that the local date can differ from the UTC date: 06:30 UTC is 23:30 the day
    // before in Los Angeles. The clock, id source and analytics are declared before the data store
    // and the TaskStore, which are constructed from them.
    ManualClock clock{QDateTime(QDate(2026, 3, 10), QTime(6, 30), Qt::UTC)};
    SequentialUuidSource uuids;
    InMemoryAnalyticsService analytics;
    InMemoryTaskDataStore data{clock, &uuids};
    TaskStore store{TaskStore::Collaborators{data, clock, uuids, analytics}};
    InMemoryPreferences preferences;
    FakeListedEntries chats;
    Project project;
};

// Runs in the ambient zone and again under TZ=America/Los_Angeles and TZ=Pacific/Kiritimati (ctest): a
// task due on the user's today is in "today" on either side of UTC, and a task added here reads back there.
TEST_F(ProjectTasksViewModelTest, SectionsFollowTheUsersDayAsTheActionsListDoes)
{
    // The offsets cover the five sections: -1 is overdue, 0 today, 1 tomorrow, 3 this week and 7
    // already later. Task 6 is completed and so appears in completedTasks() instead, and Task 7
    // belongs to another project and must appear in neither.
    put(1, 0);
    put(2, -1);
    put(3, 1);
    put(4, 3);
    put(5, 7);
    put(6, 0).isCompleted = true;
    put(7, 0, std::nullopt, otherProject);
    runTask(store.load(true));
    auto model = makeModel();

    EXPECT_EQ(sectionIds(*model), (QStringList{u"overdue:Task 2"_s, u"today:Task 1"_s, u"tomorrow:Task 3"_s,
                                               u"thisWeek:Task 4"_s, u"later:Task 5"_s}));
    EXPECT_EQ(model->sections()[1].title, u"Today"_s);
    EXPECT_EQ(titles(model->completedTasks()), QStringList{u"Task 6"_s});

    // A task added with a title alone gets medium priority and today's date, and comes after the
    // task already in that section.
    const std::optional<JournalTask> added = runTask(model->addTask(u"Buy cedar"_s));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->priority, TaskPriority::medium);
    EXPECT_EQ(sectionIds(*model)[1], u"today:Task 1,Buy cedar"_s);
    runTask(store.load(true));
    EXPECT_EQ(sectionIds(*model)[1], u"today:Task 1,Buy cedar"_s) << "read back from the data store";
}

TEST_F(ProjectTasksViewModelTest, SectionsKeepTheirDayAcrossZonesAndTimesOfDay)
{
    const struct
    {
        const char *zone;
        QDateTime now;
    } cases[] = {
        {"America/Los_Angeles", QDateTime(QDate(2026, 3, 10), QTime(6, 30), Qt::UTC)}, // 23:30 the evening before
        // In time order: the manual clock never goes back.
        {"Pacific/Kiritimati", QDateTime(QDate(2026, 3, 10), QTime(9, 59), Qt::UTC)},  // 23:59 local
        {"Pacific/Kiritimati", QDateTime(QDate(2026, 3, 10), QTime(11, 0), Qt::UTC)},  // 01:00 the next morning
    };
    for (const auto &c : cases) {
        const QTimeZone zone(c.zone);
        // The clock moves before the model is built, so the model starts with the case's time.
        clock.advanceTo(c.now);
        const QDate localToday = c.now.toTimeZone(zone).date();
        data.tasks.clear();
        data.contexts.clear();
        JournalTask &today = put(1, 0);
        // put counted the day in the system's zone, which need not be the zone of the case, so the
        // date is replaced. In the last case 11:00 UTC plus 14 hours is 01:00 on 11 March, and
        // today is stored as 11 March 00:00 UTC although the UTC date is still the 10th.
        today.scheduledDate = QDateTime(localToday, QTime(0, 0), Qt::UTC);
        JournalTask &tomorrow = put(2, 0);
        tomorrow.scheduledDate = QDateTime(localToday.addDays(1), QTime(0, 0), Qt::UTC);
        runTask(store.load(true));
        auto model = makeModel(std::nullopt, zone);
        EXPECT_EQ(sectionIds(*model), (QStringList{u"today:Task 1"_s, u"tomorrow:Task 2"_s}))
            << c.zone << " " << c.now.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(ProjectTasksViewModelTest, FoldersQuadrantsAndChangesGoThroughTheStore)
{
    // Three tasks for the folder filter: one from a note in the folder, one from a note elsewhere,
    // and one with no note at all.
    put(1, 0, noteInFolder).priority = TaskPriority::high;
    put(2, 0, noteElsewhere);
    put(3, 0).isCompleted = true;
    runTask(store.load(true));

    auto folderModel = makeModel(QUuid(u"99999999-0000-4000-8000-000000000001"_s));
    // The spy is attached after construction, so it counts just the changes that follow; one new
    // list of notes must give one signal.
    QSignalSpy changed(folderModel.get(), &ProjectTasksViewModel::changed);
    EXPECT_EQ(titles(folderModel->projectTasks()), QStringList{u"Task 3"_s}) << "no note listed yet";
    chats.show({noteInFolder});
    EXPECT_EQ(changed.size(), 1);
    // The listed note brings in Task 1, while Task 2 stays out because its note is not listed.
    // Task 3 has no note and passes the folder filter in both states.
    EXPECT_EQ(titles(folderModel->projectTasks()), (QStringList{u"Task 1"_s, u"Task 3"_s}));

    auto model = makeModel();
    // No quadrant is stored yet, so priority decides: high gives q1 and the default gives q2. The
    // completed Task 3 stays in q2 until completed tasks are hidden, and completedTasks() lists it
    // even then.
    EXPECT_EQ(titles(model->tasks(EisenhowerQuadrant::q1)), QStringList{u"Task 1"_s});
    EXPECT_EQ(titles(model->tasks(EisenhowerQuadrant::q2)), (QStringList{u"Task 2"_s, u"Task 3"_s}));
    model->setShowCompleted(false);
    EXPECT_EQ(titles(model->tasks(EisenhowerQuadrant::q2)), QStringList{u"Task 2"_s});
    EXPECT_EQ(titles(model->completedTasks()), QStringList{u"Task 3"_s});

    // The task is fetched from the store for each change, so the model gets its current state. The
    // dereference needs the task to exist there.
    runTask(model->setQuadrant(*store.taskWithId(taskId(1)), EisenhowerQuadrant::q3));
    EXPECT_TRUE(model->tasks(EisenhowerQuadrant::q1).isEmpty());
    EXPECT_EQ(titles(model->tasks(EisenhowerQuadrant::q3)), QStringList{u"Task 1"_s});
    runTask(model->toggleCompleted(*store.taskWithId(taskId(2))));
    EXPECT_TRUE(store.taskWithId(taskId(2))->isCompleted);
    runTask(model->deleteTask(*store.taskWithId(taskId(2))));
    EXPECT_FALSE(store.taskWithId(taskId(2)));
    // The recorded calls show that the changes reached the data store and not just the list that
    // TaskStore holds.
    EXPECT_TRUE(data.calls.contains(u"setTaskCompleted"_s));
    EXPECT_TRUE(data.calls.contains(u"deleteTask"_s));
}

// Covers the quadrants kept in the preferences per project, which are written into the tasks and
// then removed from the preferences.
class QuadrantMigrationTest : public ProjectTasksViewModelTest
{
protected:
    // Spelled out by hand, with the project's id in upper case and without braces, so a change in
    // how the key is built makes these tests fail instead of following along.
    QString key() const { return u"ProjectMatrixOverrides.3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30"_s; }
    void migrate()
    {
        runTask(ProjectTasksViewModel::migrateLocalQuadrants(&store, &preferences, project.id, project.name));
    }
};

TEST_F(QuadrantMigrationTest, TheKeyGoesOnlyWhenEveryWriteTookEffect)
{
    put(1, 0).eisenhowerQuadrant = EisenhowerQuadrant::q2; // the stored quadrant wins
    put(2, 0);                                             // medium: q2 by priority
    put(3, 0).priority = TaskPriority::high;               // q1 by priority, as chosen locally
    runTask(store.load(true));
    // Five overrides lead to one write, Task 2 to q3. Task 1 already has a stored quadrant, Task 3
    // is already in q1 by its priority, one key is no id and the last id matches no task. None of
    // the four that are passed over keeps the key from being removed.
    preferences.setValue(key(), QVariantMap{{taskId(1).toString(QUuid::WithoutBraces).toUpper(), u"q4"_s},
                                            {taskId(2).toString(QUuid::WithoutBraces).toUpper(), u"q3"_s},
                                            {taskId(3).toString(QUuid::WithoutBraces).toUpper(), u"q1"_s},
                                            {u"not-a-task"_s, u"q1"_s},
                                            {u"00000000-0000-4000-8000-0000000000FF"_s, u"q2"_s}});
    LogCapture log;
    migrate();
    EXPECT_FALSE(preferences.contains(key()));
    EXPECT_EQ(store.taskWithId(taskId(1))->eisenhowerQuadrant, EisenhowerQuadrant::q2);
    EXPECT_EQ(store.taskWithId(taskId(2))->eisenhowerQuadrant, EisenhowerQuadrant::q3);
    EXPECT_EQ(data.calls.count(u"setTaskQuadrant"_s), 1);
    ASSERT_EQ(log.lines().size(), 1);
    // The logged number is the size of the map, 5, and not the number of writes, which is 1.
    EXPECT_TRUE(log.lines()[0].startsWith(u"[ProjectTasksVM] migrated 5 local quadrant override(s) for "_s))
        << log.lines()[0].toStdString();
}

TEST_F(QuadrantMigrationTest, ARolledBackWriteKeepsTheKeyAndAnEmptyOrOddValueStays)
{
    put(1, 0);
    runTask(store.load(true));
    const QVariantMap overrides{{taskId(1).toString(QUuid::WithoutBraces).toUpper(), u"q4"_s}};
    preferences.setValue(key(), overrides);
    // Set after the load, so the failure hits the migration's write and not the reading of the
    // tasks.
    data.failNext = std::make_exception_ptr(std::runtime_error("offline"));
    LogCapture log;
    migrate();
    EXPECT_EQ(preferences.value(key()).toMap(), overrides);
    EXPECT_FALSE(store.taskWithId(taskId(1))->eisenhowerQuadrant) << "rolled back by the store";
    EXPECT_FALSE(log.contains(u"migrated"_s));

    // The next page of the project tries again, from its constructor.
    auto model = makeModel();
    // The constructor starts the migration but does not wait for it, hence the polling. The
    // failure applied to one call, so this attempt goes through.
    ASSERT_TRUE(test::waitUntil([&] { return !preferences.contains(key()); }, 5000));
    EXPECT_EQ(store.taskWithId(taskId(1))->eisenhowerQuadrant, EisenhowerQuadrant::q4);

    // An empty map, a plain string and a map whose value is a number instead of text. Each must
    // stay as it is and cause no call to the data store.
    const QVariant stays[] = {QVariant(QVariantMap{}), QVariant(u"q1"_s),
                              QVariant(QVariantMap{{taskId(1).toString(QUuid::WithoutBraces).toUpper(), 3}})};
    for (const QVariant &value : stays) {
        preferences.setValue(key(), value);
        const qsizetype callsBefore = data.calls.size();
        migrate();
        EXPECT_EQ(preferences.value(key()), value);
        EXPECT_EQ(data.calls.size(), callsBefore);
    }
}

TEST_F(QuadrantMigrationTest, WithoutTheAccountsTasksNothingIsLost)
{
    put(1, 0);
    data.userId.reset(); // signed out: the store loads nothing
    const QVariantMap overrides{{taskId(1).toString(QUuid::WithoutBraces).toUpper(), u"q4"_s}};
    preferences.setValue(key(), overrides);
    migrate();
    // With nothing loaded, an unknown task id says nothing about whether the task still exists, so
    // the key must stay. In the first migration test the tasks were loaded, and an unknown id did
    // not hold the key back.
    EXPECT_EQ(preferences.value(key()).toMap(), overrides);
}

} // namespace project_tasks_vm
} // namespace quorvel::test
