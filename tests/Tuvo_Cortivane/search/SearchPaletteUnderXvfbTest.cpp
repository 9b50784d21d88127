// The search palette on a real X server (Xvfb), clicked with the X server's own pointer (XTEST) as a user's
// hand would: a click on the card's empty lower part, where a button of the page lies under it, stays in the
// card; a click on a button beside the card closes the palette and still presses that button.
#include "EventWait.h"
#include "XTestKeyboard.h"
#include "XTestPointer.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Walks the visual tree (childItems) depth first, not QObject ownership, so an item counts by
// where it is shown. The first match in that order wins, and the root itself can be the match. A
// null root and a name that isn't found both give null, which is why the caller checks its three
// results.
QQuickItem *namedItem(QQuickItem *root, const QString &name)
{
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = namedItem(child, name))
            return found;
    return nullptr;
}

TEST(SearchPaletteUnderXvfb, TheCardSwallowsItsClicksAndAClickBesideItReachesItsTarget)
{
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine);
    QTemporaryDir folder;
    // Host.qml is never written to the folder: the source is this string, and the path serves as
    // the component's URL.
    component.setData(R"(
        import TuvoCortivane
        import TuvoCortivane.Appearance
        import TuvoCortivane.Search
        import QtQuick
        import QtQuick.Controls
        Window {
            x: 0; y: 0; width: 760; height: 560; visible: true; color: Palette.surface
            property bool shown: true
            property int pressesUnder: 0
            property int pressesBeside: 0
            // A key typed after a click arrives after it: what the window held then is what the click left.
            property var marks: []
            Shortcut { sequence: "F2"; onActivated: marks = marks.concat([{ "shown": shown, "under": pressesUnder }]) }
            Button { objectName: "under"; x: 300; y: 430; width: 160; text: "Under"; onClicked: pressesUnder++ }
            Button { objectName: "beside"; x: 12; y: 500; text: "Beside"; onClicked: pressesBeside++ }
            SearchPalettePresentation {
                anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
                presented: shown
                onDismiss: shown = false
            }
        })", QUrl::fromLocalFile(QDir(folder.path()).filePath(u"Host.qml"_s)));
    // create() hands its object to the caller, so the window is owned here. It is declared after
    // the engine and is therefore destroyed before it.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 10000));
    window->requestActivate();
    // F2 is a window shortcut, so it fires only while this window is active.
    ASSERT_TRUE(test::waitUntil([&] { return window->isActive(); }, 10000));
    QQuickItem *under = namedItem(window->contentItem(), u"under"_s);
    QQuickItem *beside = namedItem(window->contentItem(), u"beside"_s);
    QQuickItem *card = namedItem(window->contentItem(), u"searchPalette"_s);
    ASSERT_TRUE(under && beside && card);
    ASSERT_TRUE(test::waitUntil([&] { return card->opacity() >= 1.0; }, 10000));
    // Centre of an item in screen coordinates, since XTEST moves the pointer on the screen and
    // knows nothing of the scene.
    const auto onScreen = [&window](QQuickItem *item) {
        return window->mapToGlobal(item->mapToScene(QPointF(item->width() / 2, item->height() / 2))).toPoint();
    };
    // Guards the premise: if the card did not cover the button's centre, the first click would
    // prove nothing.
    ASSERT_TRUE(card->mapRectToScene(card->boundingRect()).contains(under->mapToScene(QPointF(under->width() / 2, under->height() / 2))));

    XTestPointer hand;
    const auto click = [&hand](QPoint at) {
        hand.moveTo(at);
        hand.press();
        hand.release();
    };
    // The keyboard shares the pointer's connection. The X server takes one connection's requests
    // in order, so F2 cannot overtake the click before it.
    XTestKeyboard keys(hand.connection());
    click(onScreen(under));
    keys.chord({0xffbf}); // F2
    ASSERT_TRUE(test::waitUntil([&] { return window->property("marks").toList().size() == 1; }, 10000));
    // Read from the mark and not from the live properties: a click that does nothing leaves no
    // event to wait for, so F2 marks the moment when it has been handled.
    const QVariantMap afterInside = window->property("marks").toList().constFirst().toMap();
    EXPECT_TRUE(afterInside.value(u"shown"_s).toBool()) << "a click inside the card keeps the palette open";
    EXPECT_EQ(afterInside.value(u"under"_s).toInt(), 0) << "and never reaches the page under it";

    click(onScreen(beside));
    ASSERT_TRUE(test::waitUntil([&] { return !window->property("shown").toBool(); }, 10000)) << "a click beside closes it";
    ASSERT_TRUE(test::waitUntil([&] { return window->property("pressesBeside").toInt() == 1; }, 10000))
        << "and reaches what it was aimed at";
    // `shown` turns false before the card has to be gone, and a card still visible could take the
    // next click.
    ASSERT_TRUE(test::waitUntil([&] { return !card->isVisible(); }, 10000));
    click(onScreen(under));
    // Exactly 1 also shows that the first click was not delivered late, as it would have made this
    // 2.
    ASSERT_TRUE(test::waitUntil([&] { return window->property("pressesUnder").toInt() == 1; }, 10000))
        << "the page has its clicks back once the palette is closed";
}

} // namespace
} // namespace quorvel::test
