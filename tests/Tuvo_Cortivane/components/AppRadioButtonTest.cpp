// The app's radio buttons move the choice by the arrows, as a group of radio buttons does, and to its ends by
// Home and End.
#include "EventWait.h"
#include "QmlHarness.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(AppRadioButtonTest, TheArrowsMoveTheChoiceAlongItsGroupAndStopAtItsEnds)
{
    // One harness and one window serve the whole test, so every key press below starts from where
    // the last one left the choice.
    QmlHarness harness;
    harness.engine().addImportPath(u"qrc:/"_s);
    QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import TuvoCortivane.Components
import QtQuick
Window {
    width: 240; height: 160; visible: true
    Column {
        AppRadioButton { objectName: "light"; text: "Light"; checked: true }
        AppRadioButton { objectName: "dark"; text: "Dark" }
        AppRadioButton { objectName: "hidden"; text: "Hidden"; visible: false }
        AppRadioButton { objectName: "system"; text: "System" }
    }
}
)");
    // A null window is not yet a failure: the wait gives the engine up to five seconds to produce
    // a root object, and the last one is adopted.
    if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_NE(window, nullptr);
    QQuickItem *light = harness.findItem(u"light"_s);
    QQuickItem *dark = harness.findItem(u"dark"_s);
    QQuickItem *system = harness.findItem(u"system"_s);
    ASSERT_TRUE(light && dark && system);
    window->requestActivate();
    // Key clicks go to the window, which hands them to the focused item, so the checked button
    // needs focus before the first arrow.
    light->forceActiveFocus(Qt::TabFocusReason);

    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(dark->property("checked").toBool());
    EXPECT_TRUE(dark->hasActiveFocus());
    // Right does what Down does; from "dark" the next button in the column is hidden, so the
    // choice lands on "system".
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_TRUE(system->property("checked").toBool()) << "a hidden button is passed over";
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(system->property("checked").toBool()) << "the last stays chosen";
    // Going back also skips the hidden button, so the choice returns to "dark", the middle of the
    // three shown.
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_TRUE(dark->property("checked").toBool());
    EXPECT_FALSE(light->property("checked").toBool());
    // Home and Page Up go to the first shown button, End and Page Down to the last.
    const struct { Qt::Key key; QQuickItem *to; } ends[] = {
        {Qt::Key_End, system}, {Qt::Key_Home, light}, {Qt::Key_PageDown, system}, {Qt::Key_PageUp, light}};
    // The keys alternate between the two ends, so each has to move the choice: End goes from
    // "dark" to "system", Home back to "light", and so on. A key that did nothing would fail.
    for (const auto &end : ends) {
        QTest::keyClick(window, end.key);
        EXPECT_TRUE(end.to->property("checked").toBool()) << end.to->objectName().toStdString() << " after key " << end.key;
        EXPECT_TRUE(end.to->hasActiveFocus()) << end.to->objectName().toStdString();
    }
}

} // namespace
} // namespace quorvel::test
