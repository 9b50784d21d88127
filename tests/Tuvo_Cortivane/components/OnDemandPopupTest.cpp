// A popup made when first asked for: nothing of it exists before, it is made once and kept, it belongs to the item
// it is declared in (placed over it, ended with it), and one made by its state shows itself.
#include "EventWait.h"
#include "QmlHarness.h"

#include "components/OnDemandPopup.h"

#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(OnDemandPopupTest, APopupIsMadeOnceWhenAskedForAndBelongsToWhereItIsDeclared)
{
    QmlHarness harness;
    harness.engine().addImportPath(u"qrc:/"_s);
    QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
Window {
    width: 400; height: 300; visible: true
    property bool showsError: false
    Item {
        id: row
        objectName: "row"
        x: 40; y: 60; width: 200; height: 30
        property int menusMade: 0
        OnDemandPopup {
            objectName: "rowMenu"
            sourceComponent: Menu {
                objectName: "made"
                Component.onCompleted: row.menusMade++
                MenuItem { text: "Copy" }
            }
        }
        OnDemandPopup {
            objectName: "errorDialog"
            when: showsError
            sourceComponent: Popup { objectName: "error"; visible: showsError; width: 100; height: 40 }
        }
    }
}
)");
    // The engine may finish the window's making after the call returns.
    if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_NE(window, nullptr);
    QQuickItem *row = qobject_cast<QQuickItem *>(harness.find(u"row"_s));
    auto *menu = qobject_cast<OnDemandPopup *>(harness.find(u"rowMenu"_s));
    auto *error = qobject_cast<OnDemandPopup *>(harness.find(u"errorDialog"_s));
    ASSERT_TRUE(row && menu && error);
    EXPECT_EQ(row->findChild<QObject *>(u"made"_s), nullptr) << "nothing is made before it is asked for";
    EXPECT_EQ(menu->item(), nullptr);
    menu->close();
    EXPECT_EQ(menu->item(), nullptr) << "a close makes nothing";

    menu->open();
    QObject *made = menu->item();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), row);
    EXPECT_EQ(made->property("parent").value<QQuickItem *>(), row) << "placed over the item it is declared in";
    EXPECT_TRUE(waitUntil([&] { return menu->opened(); }, 5000));
    menu->close();
    EXPECT_TRUE(waitUntil([&] { return !menu->opened(); }, 5000));
    EXPECT_EQ(menu->make(), made) << "made once and kept";
    EXPECT_EQ(row->property("menusMade").toInt(), 1);

    // One its state shows is made by that state and shows itself.
    EXPECT_EQ(error->item(), nullptr);
    window->setProperty("showsError", true);
    ASSERT_NE(error->item(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return error->opened(); }, 5000));
    window->setProperty("showsError", false);
    EXPECT_TRUE(waitUntil([&] { return !error->opened(); }, 5000));

    // Ended with its item.
    QPointer<QObject> kept = made;
    delete row;
    EXPECT_TRUE(kept.isNull());
}

} // namespace
} // namespace quorvel::test
