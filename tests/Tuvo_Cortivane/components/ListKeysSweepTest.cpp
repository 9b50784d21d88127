// Every list of selectable rows in the table below, opened on its page with more rows than it shows: the list
// keys move its selection (Home, Down, Up, Page Down, End, Home). A list of selectable rows the app gains gets
// its row here.
#include "ListKeysCheck.h"

#include "../media/MediaLibraryFakes.h"
#include "../notes/NoteViewHost.h"
#include "../projects/ProjectTaskTabsFixture.h"

#include "EventWait.h"

#include "MacMediaImageState.h"
#include "MacMediaLibraryViewState.h"
#include "MediaCardListModel.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class ListKeysSweepTest : public ProjectTaskTabsTest
{
protected:
    ~ListKeysSweepTest() override
    {
        MacMediaImageState::replaceAppCollaborators(std::nullopt);
        MacMediaLibraryViewState::replaceAppCollaborators(std::nullopt);
    }

    // An opened page: its window, the list the keys walk, and that list's last selectable row.
    struct Opened
    {
        QQuickWindow *window = nullptr;
        QQuickItem *list = nullptr;
        int lastRow = -1;
    };

    static QQuickItem *listWithRows(QQuickItem *root, const QString &name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name && root->property("count").toInt() > 0)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = listWithRows(child, name))
                return found;
        }
        return nullptr;
    }

    // Forty open tasks in four due groups, each group under its heading.
    void loadFortyTasks()
    {
        QList<JournalTask> tasks;
        for (int n = 1; n <= 40; ++n)
            tasks << task(n, n % 4, n * 16.0);
        loadProjectTasks(tasks);
    }

    Opened openProjectTasks()
    {
        loadFortyTasks();
        Opened opened;
        opened.window = show(u"ProjectTasksView { anchors.fill: parent; tasksState: tabState }"_s, &tab);
        ActionsListModel *rows = tab.rows();
        for (int row = rows->rowCount() - 1; row >= 0 && opened.lastRow < 0; --row) {
            if (rows->isTaskRow(row))
                opened.lastRow = row;
        }
        return opened;
    }

    Opened openProjectMatrix()
    {
        QList<JournalTask> tasks;
        for (int n = 1; n <= 40; ++n) {
            JournalTask made = task(n, 0);
            made.priority = TaskPriority::high;
            tasks << made;
        }
        loadProjectTasks(tasks);
        Opened opened;
        opened.window = show(u"ProjectMatrixView { anchors.fill: parent; matrixState: tabState }"_s, &matrix, {900, 820});
        opened.lastRow = 39;
        return opened;
    }

    Opened openMedia()
    {
        MacMediaImageState::replaceAppCollaborators(MacMediaImageState::Collaborators{
            [this](QString) -> QCoro::Task<QUrl> { co_return backend.url().resolved(QUrl(u"/img/missing.png"_s)); },
            [] { return std::optional<QUuid>(QUuid::fromString(u"11111111-2222-3333-4444-555555555555"_s)); },
            backend.url()});
        MacMediaLibraryViewState::replaceAppCollaborators(MacMediaLibraryViewState::Collaborators{
            [] { return std::optional<QString>(u"USER-A"_s); }, media.fetchPage(), media.fetchPreview(), &clock,
            [] { return QList<QPair<QUuid, QString>>{}; }});
        Opened opened;
        opened.window = loadNoteViewHost(harness, folder, R"(
import TuvoCortivane
import TuvoCortivane.Media
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 1000
    height: 1000
    visible: true
    MacMediaLibraryView { anchors.fill: parent; accountId: "USER-A" }
}
)");
        clock.advance(std::chrono::milliseconds(250));
        if (!waitUntil([&] { return !media.pages.isEmpty(); }))
            return opened;
        media.pages.last()->answer(mediaPage(0, 60, false));
        waitUntil([&] {
            QQuickItem *grid = listWithRows(opened.window->contentItem(), u"mediaGrid"_s);
            return grid && grid->property("count").toInt() == 60;
        });
        opened.lastRow = 59;
        return opened;
    }

    // The table: each list, how its page is opened with rows, and the list's name.
    struct Row
    {
        const char *name;
        std::function<Opened(ListKeysSweepTest &)> open;
        QString list;
    };
    const std::vector<Row> rows{
        {"project tasks", &ListKeysSweepTest::openProjectTasks, u"projectTasksRows"_s},
        {"project matrix", &ListKeysSweepTest::openProjectMatrix, u"matrixCards"_s},
        {"media", &ListKeysSweepTest::openMedia, u"mediaGrid"_s},
    };

    FakeMediaFetcher media;
};

TEST_F(ListKeysSweepTest, TheListKeysMoveTheSelectionInEveryList)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Opened opened = row.open(*this);
        ASSERT_NE(opened.window, nullptr);
        QQuickItem *list = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (list = listWithRows(opened.window->contentItem(), row.list)) != nullptr; }));
        expectListKeysMoveTheSelection(opened.window, list, opened.lastRow);
        // The next page's host is written to the same file, over another state.
        opened.window->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        harness.engine().clearComponentCache();
    }
}

} // namespace
} // namespace quorvel::test
