// The labelled header row the demonstrations lay side by side, rendered offscreen over a page model.
#include "../notes/ChatDetailPageFixture.h"

#include "DemoEntryDataStore.h"
#include "EntryPageDemoWindow.h"

#include "editing/EntryActionService.h"

#include "QmlHarness.h"

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

QStringList shownTexts(QQuickItem *item)
{
    QStringList texts;
    if (item->isVisible() && item->inherits("QQuickText"))
        texts.append(item->property("text").toString());
    for (QQuickItem *child : item->childItems())
        texts += shownTexts(child);
    return texts;
}

class EntryPageDemoRowTest : public ChatDetailPageTest
{
};

TEST_F(EntryPageDemoRowTest, ShowsTheLabelInCapitalsTheDateRowAndTheTitle)
{
    std::shared_ptr<ChatDetailViewModel> page = open(fixtureNote());
    QmlHarness harness;
    harness.engine().addImportPath(u"qrc:/"_s);
    harness.engine().rootContext()->setContextProperty(u"demoPage"_s, page.get());
    QQuickWindow *window = harness.loadInline(R"(
        import TuvoCortivane
        import QtQuick
        Window {
            width: 440; height: 160; visible: true; color: "white"
            EntryPageDemoRow { objectName: "row"; x: 20; y: 10; width: 400; label: "Harbour"; vm: demoPage; canModify: false }
        })");
    if (!window && QTest::qWaitFor([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
    QQuickItem *row = harness.findItem(u"row"_s);
    ASSERT_TRUE(row);
    const QStringList texts = shownTexts(row);
    EXPECT_EQ(texts.first(), u"HARBOUR"_s);
    EXPECT_EQ(texts.last(), u"Planning"_s);
    EXPECT_TRUE(harness.showsInk(row));
    harness.saveGrab(u"entry-page-demo-row"_s);
}

TEST(EntryPageDemoPageTest, APageModelWorksOnACopyOfTheStoresNoteThroughTheGivenServices)
{
    ManualClock clock;
    DemoEntryDataStore store(fixtureNote(), fixtureOwner, clock);
    std::shared_ptr<EntryActionService> actions = EntryPageDemo::makeActionService(store);
    int made = 0;
    int sameService = 0;
    std::shared_ptr<ChatDetailViewModel> first = EntryPageDemo::makePageModel(store, actions, made, sameService);
    std::shared_ptr<ChatDetailViewModel> second = EntryPageDemo::makePageModel(store, actions, made, sameService);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(sameService, 2);
    EXPECT_EQ(&first->actions(), actions.get());
    EXPECT_EQ(&first->manualEdits().dataStore(), &store) << "title, text and to-dos go to the store";
    EXPECT_EQ(&first->edits().dataStore(), &store) << "Retry goes to the store";
    EXPECT_EQ(first->entry().title, store.entry.title);
    EXPECT_TRUE(first->isOwner() && first->canEdit()) << "the store's user is the page's signed-in user, the note's owner";
    store.entry.title = u"Changed on the server"_s;
    EXPECT_EQ(first->entry().title, u"Planning"_s) << "the page holds its own copy";
}

} // namespace
} // namespace quorvel::test
