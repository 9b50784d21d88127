// On every page of the main window, in both appearances: Tab stops at each control in turn, and the mark that
// shows where the keyboard is stands out from what it is drawn on (the sidebar's grey, the page's white) by 3:1,
// measured from the pixels before and after Tab lands there.
#include "MainWindowPages.h"

#include "EventWait.h"
#include "FocusMarks.h"
#include "QmlHarness.h"

#include "appearance/AppAppearance.h"

#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(FocusMarksTest, EveryFocusMarkOfEveryPageStandsOutFromItsSurfaceInBothAppearances)
{
    AppAppearance &appearance = AppAppearance::shared();
    const std::optional<ColorAppearance> forcedBefore = appearance.forced();
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        const std::string name = look == ColorAppearance::dark ? "dark" : "light";
        appearance.setForced(look);
        QmlHarness harness;
        MainWindowPages pages;
        QQuickWindow *window = pages.open(harness);
        ASSERT_NE(window, nullptr);
        window->requestActivate();
        QStringList reached;
        for (const QString &view : pages.views()) {
            pages.show(view);
            QStringList stops;
            EXPECT_EQ(FocusMarks::faint(window, &stops, 60), QStringList()) << name << " " << view.toStdString();
            reached += stops;
        }
        EXPECT_TRUE(std::any_of(reached.cbegin(), reached.cend(), [](const QString &stop) { return stop.startsWith(u"newProjectButton"_s); }))
            << name << ": Tab reaches the sidebar's New Project button: " << reached.join(u", "_s).toStdString();
    }
    appearance.setForced(forcedBefore);
}

// A mark that runs across the words beside its control (a ring too wide, a bar over a caption) is named with the
// text it hides; a control whose mark keeps to itself is not.
TEST(FocusMarksTest, AMarkDrawnAcrossTheWordsBesideItIsNamed)
{
    QmlHarness harness;
    QQuickWindow *window = harness.loadInline(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 360; height: 120; visible: true; color: "white"
    Row {
        x: 20; y: 40; spacing: 6
        AbstractButton {
            objectName: "wideMark"
            width: 40; height: 24
            contentItem: Text { text: "Go"; color: "black"; font.pixelSize: 14 }
            Rectangle { x: -2; y: 4; width: 160; height: 16; color: "#80405c"; visible: parent.visualFocus }
        }
        Text { objectName: "caption"; text: "The caption beside it"; color: "#333333"; font.pixelSize: 14 }
        AbstractButton {
            objectName: "ownMark"
            width: 40; height: 24
            contentItem: Text { text: "Stop"; color: "black"; font.pixelSize: 14 }
            Rectangle { anchors.fill: parent; anchors.margins: -2; color: "transparent"; border.width: 2; border.color: "#b00c70"; visible: parent.visualFocus }
        }
    }
}
)");
    // The engine may make the window once its imports are read.
    if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QStringList stops;
    const QStringList found = FocusMarks::faint(window, &stops, 10);
    const auto covers = [&](const QString &stop) {
        return std::any_of(found.cbegin(), found.cend(), [&](const QString &line) {
            return line.startsWith(stop) && line.contains(u"its mark covers"_s) && line.contains(u"The caption beside it"_s);
        });
    };
    EXPECT_TRUE(covers(u"wideMark"_s)) << found.join(u'\n').toStdString() << " (stops: " << stops.join(u", "_s).toStdString() << ")";
    EXPECT_FALSE(covers(u"ownMark"_s)) << found.join(u'\n').toStdString();
}

} // namespace
} // namespace quorvel::test
