#include "CaretBlinkRest.h"

#include "IdleFrames.h"
#include "ManualClock.h"
#include "QmlHarness.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QStyleHints>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A window whose one field has the keyboard.
class CaretBlinkRestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(blink, 0) << "the platform blinks the caret";
        QFile host(folder.filePath(QStringLiteral("Field.qml")));
        ASSERT_TRUE(host.open(QIODevice::WriteOnly));
        host.write("import QtQuick\nWindow { width: 320; height: 80; visible: true\n"
                   " TextInput { objectName: \"field\"; anchors.fill: parent; text: \"Ask anything\"; focus: true } }");
        host.close();
        window = harness.load(QUrl::fromLocalFile(host.fileName()));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    QStyleHints &hints = *QGuiApplication::styleHints();
    const int blink = hints.cursorFlashTime();
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = nullptr;
};

} // namespace

// A window with a focused field: its caret blinks while someone types, then holds still and the window draws
// no frame; the next key sets it blinking again, and the caret keeps its blink once the watch goes.
TEST_F(CaretBlinkRestTest, AFocusedFieldLeftAloneStopsBlinkingUntilTheNextKey)
{
    window->requestActivate();
    QQuickItem *field = harness.findItem(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());
    {
        ManualClock clock;
        CaretBlinkRest rest(*qGuiApp, clock);
        EXPECT_GT(framesWhileIdle(window, 1500, 300, 3000).drawn, 0) << "the caret blinks";

        clock.advance(CaretBlinkRest::restAfter - std::chrono::milliseconds(1));
        QTest::keyClick(window, Qt::Key_End);
        clock.advance(std::chrono::milliseconds(2));
        EXPECT_FALSE(rest.isResting()) << "a key just now";
        clock.advance(CaretBlinkRest::restAfter);
        EXPECT_TRUE(rest.isResting());
        EXPECT_EQ(hints.cursorFlashTime(), 0);
        const IdleFrames idle = framesWhileIdle(window, 1500, 300, 5000);
        EXPECT_TRUE(idle.settled);
        EXPECT_EQ(idle.drawn, 0) << "at rest the caret draws nothing";
        EXPECT_TRUE(field->property("cursorVisible").toBool()) << "the caret is still there";

        QTest::keyClick(window, Qt::Key_Home);
        EXPECT_FALSE(rest.isResting());
        EXPECT_EQ(hints.cursorFlashTime(), blink);
        clock.advance(CaretBlinkRest::restAfter);
        EXPECT_TRUE(rest.isResting());
    }
    EXPECT_EQ(hints.cursorFlashTime(), blink) << "the watch gave the blink back";
}

// Where the windows are drawn in software each blink draws the whole window on the processor: the first input
// holds the caret still, and no later input sets it blinking.
TEST_F(CaretBlinkRestTest, DrawnInSoftwareTheCaretHoldsStillFromTheFirstInput)
{
    QQuickItem *field = harness.findItem(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    {
        ManualClock clock;
        bool software = false;
        CaretBlinkRest rest(*qGuiApp, clock, [&software] { return !software; });
        // Known once the renderer is read, before the first window.
        software = true;
        QTest::keyClick(window, Qt::Key_End);
        EXPECT_TRUE(rest.isResting());
        EXPECT_EQ(hints.cursorFlashTime(), 0);
        const IdleFrames idle = framesWhileIdle(window, 1500, 300, 5000);
        EXPECT_TRUE(idle.settled);
        EXPECT_EQ(idle.drawn, 0) << "right after a key the caret draws nothing";
        EXPECT_TRUE(field->property("cursorVisible").toBool()) << "the caret is still there";
        clock.advance(CaretBlinkRest::restAfter * 2);
        QTest::keyClick(window, Qt::Key_Home);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_EQ(hints.cursorFlashTime(), 0) << "no input sets it blinking";
    }
    EXPECT_EQ(hints.cursorFlashTime(), blink) << "the watch gave the blink back";
}
