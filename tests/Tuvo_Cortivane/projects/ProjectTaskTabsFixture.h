/*
 * Gives tests one project's task model, the state objects of its tasks and matrix tabs, and a way
 * to show either in a real window. A test loads tasks through loadProjectTasks, passes a QML body
 * and a state object to show, then looks items up by object name. The model shares its store,
 * preferences and clock with the base fixture, so changes made through a tab can be checked in the
 * store.
 */
#pragma once

// The project page's task tabs over the task views' store: one project's model, its tasks made with a
// context in that project, and a window that shows one tab.
#include "../actions/TaskViewsFixture.h"

#include "QmlHarness.h"

#include "ProjectMatrixViewState.h"
#include "ProjectTasksViewModel.h"
#include "ProjectTasksViewState.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>

namespace quorvel::test {

inline const QUuid tabsProject = QUuid::fromString(QStringLiteral("3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30"));
inline const QUuid tabsOtherProject = QUuid::fromString(QStringLiteral("A1B2C3D4-0000-4000-8000-00000000BEEF"));

class ProjectTaskTabsTest : public TaskViewsTest
{
protected:
    static Project gardenShed()
    {
        Project made;
        made.id = tabsProject;
        made.name = QStringLiteral("Garden shed");
        return made;
    }

    // Tasks of the page's project unless `elsewhere` lists them.
    void loadProjectTasks(QList<JournalTask> tasks, QList<QUuid> elsewhere = {})
    {
        QHash<QUuid, TaskContext> contexts;
        // The contexts are keyed by the tasks' ids, so they must be built before the list is moved
        // into loadTasks.
        for (const JournalTask &made : tasks)
            contexts.insert(made.id, TaskContext{elsewhere.contains(made.id) ? tabsOtherProject : tabsProject,
                                                 std::nullopt, std::nullopt});
        loadTasks(std::move(tasks), std::move(contexts));
    }

    // Writes a host QML file around the body, loads it and waits until the window is exposed. A
    // null result means the file could not be opened, the load gave no window or exposure timed
    // out, so callers assert on it first.
    QQuickWindow *show(const QString &body, QObject *tabState, QSize size = {760, 640})
    {
        harness.engine().addImportPath(QStringLiteral("qrc:/"));
        // Set before the load, because the body's bindings look up tabState as soon as they are
        // evaluated.
        harness.engine().rootContext()->setContextProperty(QStringLiteral("tabState"), tabState);
        QFile file(folder.filePath(QStringLiteral("Host.qml")));
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        // The body is substituted last, so a percent sign followed by a digit inside it is not
        // taken for a placeholder.
        file.write(QStringLiteral(R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Projects
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: %1
    height: %2
    visible: true
    color: Palette.window
    %3
}
)").arg(size.width()).arg(size.height()).arg(body).toUtf8());
        // Closing flushes the text to disk before the engine reads the file.
        file.close();
        QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    // Repeaters' items are children of their visual parent only.
    static QQuickItem *findVisual(QQuickItem *root, const QString &name)
    {
        // Depth first, and the first match wins. A null root comes back as null.
        if (!root || root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = findVisual(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *item(const QString &name) const
    {
        return harness.window() ? findVisual(harness.window()->contentItem(), name) : nullptr;
    }
    bool shows(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }

    // Members are built in this order: the model needs the project, and both tab states need the
    // model.
    Project project = gardenShed();
    ProjectTasksViewModel model{project, nullptr, std::nullopt,
                                ProjectTasksViewModel::Collaborators{store, preferences, clock, QTimeZone::utc()}};
    // Before the window, so they outlive it.
    ProjectTasksViewState tab{model, notifications};
    ProjectMatrixViewState matrix{model, notifications};
    QmlHarness harness;
    QTemporaryDir folder;
};

} // namespace quorvel::test
