// The to-do rows of a typed note as the page shows them, over the in-memory note store: a row kept while the list
// above it changes shows the to-do it stands for now, and what is typed or ticked in it reaches that to-do only.
#include "ChatDetailPageFixture.h"
#include "NoteViewHost.h"

#include "EventWait.h"

#include <QtQml/QQmlContext>
#include <QtTest/QTest>

#include <algorithm>
#include <string_view>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QByteArray todosHost = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 640
    height: 480
    visible: true
    ManualTasksSection { width: parent.width; page: notePage }
}
)";

class ManualTaskRowsView : public ChatDetailPageTest
{
protected:
    void SetUp() override
    {
        JournalEntry entry = fixtureNote();
        for (const QString &title : {u"Alpha task"_s, u"Bravo task"_s, u"Charlie task"_s}) {
            JournalTask task;
            task.id = QUuid::createUuid();
            task.entryId = fixtureNoteId;
            task.title = title;
            entry.generatedTasks.append(task);
            ids.append(task.id);
        }
        model = open(entry);
        harness.engine().rootContext()->setContextProperty(u"notePage"_s, model.get());
        window = loadNoteViewHost(harness, folder, todosHost);
        ASSERT_NE(window, nullptr);
    }

    // The rows' controls named `name`, top to bottom.
    QList<QQuickItem *> controls(const QString &name) const
    {
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->objectName() == name && item->isVisible())
                found.append(item);
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(window->contentItem());
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return found;
    }
    QStringList shownTitles() const
    {
        QStringList titles;
        for (QQuickItem *field : controls(u"todoTitle"_s))
            titles.append(field->property("text").toString());
        return titles;
    }
    void click(QQuickItem *control)
    {
        QTest::mouseClick(window, Qt::LeftButton, {},
                          control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint());
        settle();
    }
    std::optional<JournalTask> stored(const QUuid &id) const
    {
        for (const JournalTask &task : store.entries.value(fixtureNoteId).generatedTasks)
            if (task.id == id)
                return task;
        return std::nullopt;
    }

    QTemporaryDir folder;
    QmlHarness harness;
    std::shared_ptr<ChatDetailViewModel> model;
    QQuickWindow *window = nullptr;
    QList<QUuid> ids;
};

// Three to-dos, the first deleted: the two rows left show Bravo and Charlie; the first row edited writes Bravo, the
// second ticked ticks Charlie, and neither reaches another to-do.
TEST_F(ManualTaskRowsView, eachRowWritesTheToDoItShowsAfterTheOneAboveWent)
{
    ASSERT_TRUE(waitUntil([&] { return shownTitles().size() == 3; }, 5000));
    EXPECT_EQ(shownTitles(), (QStringList{u"Alpha task"_s, u"Bravo task"_s, u"Charlie task"_s}));

    click(controls(u"todoDelete"_s).at(0));
    ASSERT_TRUE(waitUntil([&] { return shownTitles().size() == 2; }, 5000)) << shownTitles().join(u", ").toStdString();
    EXPECT_EQ(shownTitles(), (QStringList{u"Bravo task"_s, u"Charlie task"_s}));
    EXPECT_FALSE(stored(ids.at(0)));

    QQuickItem *firstTitle = controls(u"todoTitle"_s).at(0);
    firstTitle->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_End);
    for (const char key : std::string_view(" edited"))
        QTest::keyClick(window, key);
    QTest::keyClick(window, Qt::Key_Return);
    settle();
    click(controls(u"todoCompletion"_s).at(1));

    EXPECT_TRUE(waitUntil([&] { return stored(ids.at(1)).value_or(JournalTask{}).title == u"Bravo task edited"_s; }, 5000))
        << stored(ids.at(1)).value_or(JournalTask{}).title.toStdString();
    EXPECT_TRUE(waitUntil([&] { return stored(ids.at(2)).value_or(JournalTask{}).isCompleted; }, 5000));
    EXPECT_EQ(stored(ids.at(2))->title, u"Charlie task"_s);
    EXPECT_FALSE(stored(ids.at(1))->isCompleted);
    EXPECT_EQ(shownTitles(), (QStringList{u"Bravo task edited"_s, u"Charlie task"_s}));
}

} // namespace
} // namespace quorvel::test
