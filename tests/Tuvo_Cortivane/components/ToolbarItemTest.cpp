// A toolbar item's tooltip (the map's "Dodor view" and "…" among them) hides while the item's menu is open.
#include "../notes/NoteViewHost.h"

#include "EventWait.h"
#include "QmlHarness.h"

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlExpression>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The menu is declared inside the item and opened by the item's own onClicked, so a clicked signal
// is enough to open it. Its MenuItem gives the popup something to show.
const QByteArray toolbarHost = R"(
import TuvoCortivane
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 320
    height: 240
    visible: true
    ToolbarItem {
        id: lensButton
        objectName: "lensButton"
        x: 20; y: 20
        title: "Dodor view"
        symbol: "circle"
        help: "Choose map, tree, or focus view"
        // A desktop with a pointer hovers; the offscreen platform says it has none.
        hoverEnabled: true
        menu: lensMenu
        onClicked: lensMenu.open()
        Menu {
            id: lensMenu
            objectName: "lensMenu"
            y: lensButton.height
            MenuItem { text: "Galaxy" }
        }
    }
}
)";

// The expression runs in the item's own QML context with the item as its scope, so the attached
// ToolTip it reads is this item's. An expression that fails gives an invalid value, which reads as
// false.
bool toolTipShown(QQuickItem *item)
{
    // The attached tooltip reads as visible while the shared one shows for this item.
    QQmlExpression expression(qmlContext(item), item, u"ToolTip.visible"_s);
    return expression.evaluate().toBool();
}

// The pointer is moved once and then left alone, so the tooltip going and coming back can only
// follow from the menu opening and closing.
TEST(ToolbarItemTest, TheTooltipHidesWhileTheItemsMenuIsOpen)
{
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = loadNoteViewHost(harness, folder, toolbarHost);
    ASSERT_NE(window, nullptr);
    QQuickItem *button = findVisualItem(window, u"lensButton"_s);
    ASSERT_NE(button, nullptr);
    QTest::mouseMove(window, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return button->property("hovered").toBool(); }, 5000));
    // The shared tooltip shows after the app's delay.
    ASSERT_TRUE(waitUntil([&] { return toolTipShown(button); }, 5000));
    // Invoking the signal runs onClicked with no mouse press, as a press could hide the tooltip by
    // itself and prove nothing about the menu.
    QMetaObject::invokeMethod(button, "clicked");
    QObject *menu = harness.find(u"lensMenu"_s);
    ASSERT_TRUE(waitUntil([&] { return menu->property("visible").toBool(); }, 5000));
    // Checked without a wait: the tooltip has to be gone by the time the menu reads as visible.
    EXPECT_FALSE(toolTipShown(button)) << "the open menu is not covered";
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return toolTipShown(button); }, 5000)) << "back once the menu closed";
}


// A tooltip that shows while its control changes state says the new state's text.
TEST(ToolbarItemTest, AShownTooltipFollowsItsControlsState)
{
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = loadNoteViewHost(harness, folder, R"(
import TuvoCortivane
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 320
    height: 240
    visible: true
    ToolbarItem {
        objectName: "toggle"
        x: 120; y: 60
        hoverEnabled: true
        checkable: true
        symbol: "circle"
        help: checked ? "On your Actions list — click to remove" : "Add to your Actions list"
    }
}
)");
    ASSERT_NE(window, nullptr);
    QQuickItem *button = findVisualItem(window, u"toggle"_s);
    ASSERT_NE(button, nullptr);
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseMove(window, centre);
    ASSERT_TRUE(waitUntil([&] { return toolTipShown(button); }, 5000));
    // Reads the text from the shared tooltip rather than from the item's help property, since help
    // could already have changed while the tooltip still shows the old words.
    const auto shownText = [&] {
        QQmlExpression expression(qmlContext(button), button, u"ToolTip.toolTip.text"_s);
        return expression.evaluate().toString();
    };
    EXPECT_EQ(shownText(), u"Add to your Actions list"_s);
    // The click lands where the pointer already rests, so the hover goes on. Press and release are
    // both delivered before the call returns, so checked is asserted at once, while the tooltip
    // gets time to follow.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(button->property("checked").toBool());
    EXPECT_TRUE(waitUntil([&] { return shownText() == u"On your Actions list — click to remove"_s; }, 5000))
        << shownText().toStdString();
}

} // namespace
} // namespace quorvel::test
