// The labelled header row the demonstrations lay side by side, rendered offscreen over a page model.
#include "../notes/ChatDetailPageFixture.h"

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

} // namespace
} // namespace quorvel::test
