/*
 * Gives tests of single note views a task store, a QML window and short ways to question it. A
 * test normally fills the store with loadTasks(), puts a piece of QML on screen with show(), then
 * looks items up by name. Those lookups search the window that show() stored, so it has to come
 * first.
 */
#pragma once

// The note page's tabs over a scripted page model, a private task store on the in-memory task data, and
// the QML host that shows one view with the page as "notePage".
#include "ChatDetailPageFixture.h"
#include "NoteViewHost.h"
#include "SceneAtRest.h"

#include "analytics/AnalyticsService.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <QtQml/QQmlContext>

namespace quorvel::test {

// Pads n with zeros to twelve digits, so 7 gives an id ending in 000000000007. The same n gives
// the same id each time.
inline QUuid noteTaskId(int n)
{
    return QUuid::fromString(QStringLiteral("5C000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

inline JournalTask noteTask(int n, std::optional<QUuid> entryId, bool completed = false)
{
    JournalTask task;
    task.id = noteTaskId(n);
    task.entryId = entryId;
    task.title = QStringLiteral("Task %1").arg(n);
    task.isCompleted = completed;
    task.scheduledDate = QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC);
    return task;
}

class NoteTabsTest : public ChatDetailPageTest
{
protected:
    NoteTabsTest() { taskData.userId = fixtureOwner; }

    void loadTasks(QList<JournalTask> tasks)
    {
        taskData.tasks = std::move(tasks);
        runTask(taskStore.load(true));
        // The load itself is recorded, so the list is cleared to leave just the calls made by the
        // test.
        taskData.calls.clear();
    }

    // A window of `width` holding `body`, which sees the page as "notePage".
    QQuickWindow *show(const std::shared_ptr<ChatDetailViewModel> &page, const QByteArray &body, int width = 560,
                       int height = 400)
    {
        // Set before the host loads so that its bindings find the page. The context does not own
        // it, so the caller must keep the page alive.
        harness.engine().rootContext()->setContextProperty(QStringLiteral("notePage"), page.get());
        const QByteArray host = "import TuvoCortivane\nimport TuvoCortivane.Notes\nimport QtQuick\nimport QtQuick.Controls\n"
                                "ApplicationWindow {\n width: " + QByteArray::number(width) + "\n height: "
                                + QByteArray::number(height) + "\n visible: true\n color: \"#ffffff\"\n"
                                + body + "\n}\n";
        window = loadNoteViewHost(harness, folder, host);
        return window;
    }

    QObject *stateOf(const QString &view, const char *property) const
    {
        QObject *item = harness.find(view);
        return item ? item->property(property).value<QObject *>() : nullptr;
    }
    QString text(const QString &name) const
    {
        QQuickItem *item = findVisualItem(window, name);
        // The marker tells an item that does not exist from one whose text is empty.
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }
    bool shown(const QString &name) const
    {
        QQuickItem *item = findVisualItem(window, name);
        return item && item->isVisible();
    }
    void render(const QString &name)
    {
        // Waits until the scene stops changing, so the picture is not taken halfway through an
        // animation.
        ASSERT_TRUE(test::waitUntilAtRest(harness.window()));
        EXPECT_FALSE(harness.saveGrab(name).isEmpty());
    }

    // Declared before the store, which is built from it.
    InMemoryTaskDataStore taskData{clock};
    InMemoryAnalyticsService analytics;
    TaskStore taskStore{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone::utc()}};
    QTemporaryDir folder;
    QmlHarness harness;
    QQuickWindow *window = nullptr;
};

} // namespace quorvel::test
