/*
 * Drives the focus timer settings page in a QML window, with shortcut registries held by the test.
 * The first test follows a key combination from a click on the recorder face, through
 * ShortcutRecorderState, into the registry, then presses it there to see whether the handler runs.
 * The second swaps in a registry for desktops that bind nothing and compares the caption under two
 * desktop names. In both, the recorder reaches the QML as the context property testRecorder, which
 * has to be set before the window loads because the page binds to it on creation.
 */
#include "CurrentDesktopForTest.h"
#include "EventWait.h"
#include "InlineWindow.h"
#include "QmlHarness.h"
#include "../shortcuts/CommandsOnlyRegistry.h"

#include "InMemoryShortcutRegistry.h"
#include "ShortcutRecorderState.h"
#include "preferences/InMemoryPreferences.h"

#include <QtQml/QQmlContext>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The page's recorder is the one the focus timer's handler listens through: a new combination answers at
// once and the old one stops; clearing leaves the timer without a shortcut.
TEST(FocusTimerSettingsPageTest, ARecordedShortcutReplacesTheOldOneForTheHandlerAndClearingRemovesIt)
{
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry registry(preferences);
    int toggles = 0;
    // The handler is registered once, before anything is recorded, and not again after the change.
    // The count below therefore shows that it belongs to the shortcut's name, whatever keys are
    // bound to that name.
    registry.onKeyDown(GlobalShortcutName::toggleFocusTimer, [&] { ++toggles; });
    ShortcutRecorderState recorder(registry);
    QmlHarness harness;
    harness.engine().rootContext()->setContextProperty(u"testRecorder"_s, &recorder);
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Settings
        Window {
            width: 620; height: 260; visible: true
            FocusTimerSettingsPage { anchors.fill: parent; recorder: testRecorder }
        })");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem *face = harness.findItem(u"shortcutRecorderFace"_s);
    ASSERT_NE(face, nullptr);
    // Nothing has been recorded yet, so this is the default. The face writes the Meta modifier as
    // Super: the same combination is pressed further down as Meta+Shift+T.
    EXPECT_EQ(face->property("text").toString(), u"Super+Shift+T"_s);
    EXPECT_FALSE(harness.saveGrab(u"focus-timer-settings-page"_s).isEmpty());

    // mouseClick takes window coordinates, so the centre of the face is mapped from the item to
    // the scene first.
    QTest::mouseClick(window, Qt::LeftButton, {}, face->mapToScene(QPointF(face->width() / 2, face->height() / 2)).toPoint());
    ASSERT_TRUE(recorder.recording());
    EXPECT_EQ(face->property("text").toString(), u"Press a shortcut…"_s);
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(face->property("text").toString(), u"Ctrl+Alt+K"_s);

    // The new keys must match and the old ones must not, so a registry that kept both would fail
    // here. The count is waited for, which holds whether the handler runs inside press or on a
    // later turn of the event loop.
    EXPECT_TRUE(registry.press(QKeySequence(u"Ctrl+Alt+K"_s)));
    EXPECT_FALSE(registry.press(QKeySequence(u"Meta+Shift+T"_s)));
    EXPECT_TRUE(waitUntil([&] { return toggles == 1; }));

    QQuickItem *clear = harness.findItem(u"shortcutRecorderClear"_s);
    ASSERT_TRUE(clear->isVisible());
    QMetaObject::invokeMethod(clear, "clicked");
    // A cleared shortcut is std::nullopt in the registry and a dash on the face, and the clear
    // button hides because nothing is left to clear.
    EXPECT_EQ(registry.shortcut(GlobalShortcutName::toggleFocusTimer), std::nullopt);
    EXPECT_EQ(face->property("text").toString(), u"—"_s);
    EXPECT_FALSE(clear->isVisible());
    EXPECT_FALSE(registry.press(QKeySequence(u"Ctrl+Alt+K"_s)));
}

// Where the desktop binds nothing for the app, the page does not tell the user to press a shortcut it cannot hear.
TEST(FocusTimerSettingsPageTest, OnADesktopThatBindsNothingTheCaptionSpeaksOfTheBoundCommand)
{
    InMemoryPreferences preferences;
    CommandsOnlyRegistry desktop(preferences);
    ShortcutRecorderState recorder(desktop);
    // A desktop with keyboard settings is sent there; weston, which has none, is not.
    const std::pair<QByteArray, QString> desktops[] = {
        {"ubuntu:GNOME", u"Give the command a key in the desktop's keyboard settings: that key starts, pauses, or "
                         "resumes the focus timer anywhere."_s},
        {{}, u"The command starts, pauses, or resumes the focus timer. This desktop has no settings that give it a key: "
             "run it from a terminal or a launcher."_s},
    };
    for (const auto &[names, caption] : desktops) {
        // Declared before the harness, so the desktop name is in place when the page is created
        // and outlasts it at the end of the pass.
        const CurrentDesktopForTest current(names);
        QmlHarness harness;
        harness.engine().rootContext()->setContextProperty(u"testRecorder"_s, &recorder);
        QQuickWindow *window = loadInlineWindow(harness, R"(
            import QtQuick
            import TuvoCortivane
            import TuvoCortivane.Settings
            Window {
                width: 620; height: 260; visible: true
                FocusTimerSettingsPage { anchors.fill: parent; recorder: testRecorder }
            })");
        ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(harness.findItem(u"shortcutRecorderCommand"_s)->isVisible());
        EXPECT_EQ(harness.find(u"focusShortcutCaption"_s)->property("text").toString(), caption);
        // Both passes would use the same picture name, so only the pass with a named desktop takes
        // one.
        if (!names.isEmpty())
            EXPECT_FALSE(harness.saveGrab(u"focus-timer-settings-page-commands-only"_s).isEmpty());
    }
}

} // namespace
} // namespace quorvel::test
