// The labelled header row the demonstrations lay side by side, rendered offscreen over a page model.
#include "../notes/ChatDetailPageFixture.h"

#include "DemoEntryDataStore.h"
#include "EntryPageDemoRun.h"
#include "EntryPageDemoWindow.h"

#include "planning/Project.h"

#include "editing/EntryActionService.h"

#include "QmlHarness.h"

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Walks the item tree depth first and lists an item's own text before those of its children, so
// first() and last() on the result mean tree order, not position on screen. isVisible() reports
// effective visibility, so text under a hidden parent is left out although the walk still goes
// down there. The class is matched by its meta-object name, which also takes in types derived from
// it and needs no private Qt Quick header.
QStringList shownTexts(QQuickItem *item)
{
    QStringList texts;
    if (item->isVisible() && item->inherits("QQuickText"))
        texts.append(item->property("text").toString());
    for (QQuickItem *child : item->childItems())
        texts += shownTexts(child);
    return texts;
}

// Adds nothing to its base, which supplies open() and settle(). The tests without a window use
// another suite name because GoogleTest refuses TEST and TEST_F in one suite.
class EntryPageDemoRowTest : public ChatDetailPageTest
{
};

TEST_F(EntryPageDemoRowTest, ShowsTheLabelInCapitalsTheDateRowAndTheTitle)
{
    // Declared before the harness so that it is destroyed after it: the QML context holds only the
    // raw pointer set below.
    std::shared_ptr<ChatDetailViewModel> page = open(fixtureNote());
    QmlHarness harness;
    harness.engine().addImportPath(u"qrc:/"_s);
    // Has to be set before the QML is loaded, since the binding vm: demoPage looks the name up as
    // soon as the row is created.
    harness.engine().rootContext()->setContextProperty(u"demoPage"_s, page.get());
    QQuickWindow *window = harness.loadInline(R"(
        import TuvoCortivane.Demo
        import TuvoCortivane.Notes
        import QtQuick
        Window {
            width: 440; height: 160; visible: true; color: "white"
            EntryPageDemoRow { objectName: "row"; x: 20; y: 10; width: 400; label: "Harbour"; vm: demoPage; canModify: false }
        })");
    // When loadInline returns no window, the engine gets up to 5 s to produce a root object, and
    // the newest one is adopted. The cast gives null for a root that is not a window.
    if (!window && QTest::qWaitFor([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
    QQuickItem *row = harness.findItem(u"row"_s);
    ASSERT_TRUE(row);
    const QStringList texts = shownTexts(row);
    // This reads the text property, which font.capitalization would leave as "Harbour", so the
    // capitals must be in the string itself.
    EXPECT_EQ(texts.first(), u"HARBOUR"_s);
    EXPECT_EQ(texts.last(), u"Planning"_s);
    EXPECT_TRUE(harness.showsInk(row));
    harness.saveGrab(u"entry-page-demo-row"_s);
}

TEST(EntryPageDemoPageTest, APageModelWorksOnACopyOfTheStoresNoteThroughTheGivenServices)
{
    ManualClock clock;
    // The store is declared before the service and the pages because they refer to this very
    // object, as the address checks below show. Locals are destroyed in reverse, so it outlives
    // them.
    DemoEntryDataStore store(fixtureNote(), fixtureOwner, clock);
    std::shared_ptr<EntryActionService> actions = EntryPageDemo::makeActionService(store);
    // Running totals that makePageModel raises on each call: two pages leave both at 2, and equal
    // totals mean that no page was given another service.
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
    // The title is changed only after the page has been compared with the store, so the next check
    // can tell a copy from a shared note.
    store.entry.title = u"Changed on the server"_s;
    EXPECT_EQ(first->entry().title, u"Planning"_s) << "the page holds its own copy";
}

TEST(EntryPageDemoPageTest, AProjectRowsModelListsJustItsProjectAndAnUnfiledOneNone)
{
    ManualClock clock;
    const QString owner = u"5e0b6a2c-0000-4000-8000-00000000a001"_s;
    Project hiring;
    hiring.id = QUuid::createUuid();
    hiring.userId = owner;
    hiring.name = u"Hiring"_s;
    hiring.emoji = u"\u2047"_s;

    std::shared_ptr<ChatDetailViewModel> filed = EntryPageDemo::makeProjectRowModel(hiring, EntrySourceType::meeting, owner, clock);
    EXPECT_EQ(filed->entry().projectId, hiring.id);
    EXPECT_EQ(filed->entry().sourceType, EntrySourceType::meeting);
    EXPECT_EQ(filed->entry().userId, owner);
    EXPECT_EQ(filed->entry().audioDuration, 312.0);
    // An assertion, not an expectation, so that first() below is not reached on an empty list.
    ASSERT_EQ(filed->projects().projects().size(), 1);
    EXPECT_EQ(filed->projects().projects().first().id, hiring.id);
    EXPECT_FALSE(filed->isOwner()) << "the store's own user is not the fixture's owner";

    std::shared_ptr<ChatDetailViewModel> unfiled = EntryPageDemo::makeProjectRowModel(std::nullopt, EntrySourceType::voice, owner, clock);
    EXPECT_FALSE(unfiled->entry().projectId.has_value());
    EXPECT_TRUE(unfiled->projects().projects().isEmpty());
    EXPECT_NE(unfiled->entry().id, filed->entry().id) << "each row has a fresh note";
}

TEST(EntryPageDemoPageTest, OnlyAnArgumentThatIsExactlyDarkAsksForTheDarkAppearance)
{
    const QString program = u"tuvo-cortivane"_s;
    struct Row {
        QStringList arguments;
        bool dark;
    };
    // The rows fix three things about the match: it covers the whole argument ("darkness" and
    // "--dark" do not count), it respects case ("Dark" does not count), and the position is free,
    // as "dark" may stand before the option.
    const std::vector<Row> rows{
        {{program, u"--demo-entry-page"_s, u"project"_s}, false},
        {{program, u"--demo-entry-page"_s, u"project"_s, u"dark"_s}, true},
        {{program, u"dark"_s, u"--demo-entry-page"_s, u"project"_s}, true},
        {{program, u"--demo-entry-page"_s, u"project"_s, u"darkness"_s}, false},
        {{program, u"--demo-entry-page"_s, u"project"_s, u"Dark"_s}, false},
        {{program, u"--demo-entry-page"_s, u"project"_s, u"--dark"_s}, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(EntryPageDemo::darkRequested(row.arguments), row.dark) << row.arguments.join(u' ').toStdString();
}

} // namespace
} // namespace quorvel::test
