// A menu's rows that can be ticked, in both appearances and highlighted or not: the app's row draws a box and a
// tick that stand out from the menu by 3:1, and the readability measure names the style's own box, which does not.
#include "EventWait.h"
#include "QmlHarness.h"
#include "WindowReadability.h"

#include "appearance/AppAppearance.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(AppMenuItemTest, ATickableRowsBoxStandsOutFromItsMenuInBothAppearances)
{
    AppAppearance &appearance = AppAppearance::shared();
    const std::optional<ColorAppearance> forcedBefore = appearance.forced();
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        SCOPED_TRACE(look == ColorAppearance::dark ? "dark" : "light");
        appearance.setForced(look);
        QmlHarness harness;
        harness.engine().addImportPath(u"qrc:/"_s);
        QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
AppWindow {
    width: 320; height: 320; visible: true
    Menu {
        objectName: "menu"
        MenuItem { objectName: "styleOff"; text: "Style, not ticked"; checkable: true }
        MenuItem { objectName: "styleOn"; text: "Style, ticked"; checkable: true; checked: true }
        AppMenuItem { objectName: "appOff"; text: "App, not ticked"; checkable: true }
        AppMenuItem { objectName: "appOn"; text: "App, ticked"; checkable: true; checked: true }
        AppMenuItem { objectName: "plain"; text: "Not tickable" }
    }
}
)");
        if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        ASSERT_NE(window, nullptr);
        QObject *menu = harness.find(u"menu"_s);
        ASSERT_NE(menu, nullptr);
        QMetaObject::invokeMethod(menu, "open");
        ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }, 5000));
        QQuickItem *rows = menu->property("contentItem").value<QQuickItem *>();
        ASSERT_NE(rows, nullptr);
        // Each row measured plain, then highlighted as the keys highlight it.
        for (int highlighted : {-1, 0, 1, 2, 3}) {
            SCOPED_TRACE(highlighted);
            menu->setProperty("currentIndex", highlighted);
            QCoreApplication::processEvents();
            const QStringList faint = WindowReadability::unclearControls(rows, window->grabWindow());
            QStringList named;
            for (const QString &line : faint)
                named << line.section(u' ', 0, 0);
            named.removeDuplicates();
            // The style's unticked box is a grey outline on the menu (on the highlight its fill stands out).
            if (highlighted != 0)
                EXPECT_TRUE(named.contains(u"styleOff"_s)) << faint.join(u'\n').toStdString();
            EXPECT_FALSE(named.contains(u"appOff"_s) || named.contains(u"appOn"_s) || named.contains(u"plain"_s))
                << faint.join(u'\n').toStdString();
        }
        harness.saveGrab(u"menu-ticks-"_s + (look == ColorAppearance::dark ? u"dark"_s : u"light"_s));
        QMetaObject::invokeMethod(menu, "close");
    }
    appearance.setForced(forcedBefore);
}

} // namespace
} // namespace quorvel::test
