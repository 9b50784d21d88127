/*
 * Exercises the menu of single function keys and the shortcut recorder, first as plain state
 * objects and then inside a real QML window. Both states work on one registry, which writes its
 * bindings to in-memory preferences, so a pick in the menu shows up in the recorder and in the
 * stored text. The window tests hand the states to QML as context properties, trigger its items by
 * name and read the outcome back from the registry, the items or the clipboard. The last test uses
 * a registry that only offers commands, where the recorder shows a command line in place of its
 * key field.
 */
#include "EventWait.h"
#include "QmlHarness.h"
#include "../settings/InlineWindow.h"
#include "CommandsOnlyRegistry.h"

#include "InMemoryShortcutRegistry.h"
#include "ShortcutActions.h"
#include "ShortcutRecorderState.h"
#include "ShortcutText.h"
#include "SingleKeyMenuState.h"
#include "preferences/InMemoryPreferences.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(SingleKeyMenuTable, TwelveKeysThenSevenExtendedOnesEachWithItsKeysym)
{
    struct Case
    {
        const char16_t *label;
        // These codes follow no order (F1 is 122, F2 is 120, F3 is 99), so each one is spelled
        // out.
        int macKeyCode;
        int key;
        quint32 keysym;
    };
    // The keysyms of the plain function keys are consecutive from 0xffbe: F12 is 0xffbe + 11 =
    // 0xffc9, and F19 below is 0xffbe + 18 = 0xffd0.
    const QList<Case> primary = {
        {u"F1", 122, Qt::Key_F1, 0xffbe},  {u"F2", 120, Qt::Key_F2, 0xffbf},  {u"F3", 99, Qt::Key_F3, 0xffc0},
        {u"F4", 118, Qt::Key_F4, 0xffc1},  {u"F5", 96, Qt::Key_F5, 0xffc2},   {u"F6", 97, Qt::Key_F6, 0xffc3},
        {u"F7", 98, Qt::Key_F7, 0xffc4},   {u"F8", 100, Qt::Key_F8, 0xffc5},  {u"F9", 101, Qt::Key_F9, 0xffc6},
        {u"F10", 109, Qt::Key_F10, 0xffc7}, {u"F11", 103, Qt::Key_F11, 0xffc8}, {u"F12", 111, Qt::Key_F12, 0xffc9},
    };
    // F13–F18 are the XF86 keysyms X's keyboard maps give those keys; F19 has none and keeps XK_F19.
    const QList<Case> extended = {
        {u"F13", 105, Qt::Key_Tools, 0x1008ff81},   {u"F14", 107, Qt::Key_Launch5, 0x1008ff45},
        {u"F15", 113, Qt::Key_Launch6, 0x1008ff46}, {u"F16", 106, Qt::Key_Launch7, 0x1008ff47},
        {u"F17", 64, Qt::Key_Launch8, 0x1008ff48},  {u"F18", 79, Qt::Key_Launch9, 0x1008ff49},
        {u"F19", 80, Qt::Key_F19, 0xffd0},
    };
    // The pairs hold addresses, so both tables are compared in place, entry by entry and in order.
    for (const auto &[expected, actual] : {std::pair{&primary, &SingleKeyMenu::primaryKeys()},
                                           std::pair{&extended, &SingleKeyMenu::extendedKeys()}}) {
        // A fatal check, because the loop indexes the actual list by the expected size.
        ASSERT_EQ(actual->size(), expected->size());
        for (qsizetype i = 0; i < expected->size(); ++i) {
            const Case &c = expected->at(i);
            const SingleKey &key = actual->at(i);
            SCOPED_TRACE(QString::fromUtf16(c.label).toStdString());
            EXPECT_EQ(key.label, QString::fromUtf16(c.label));
            EXPECT_EQ(key.macKeyCode, c.macKeyCode);
            EXPECT_EQ(key.key, c.key);
            EXPECT_EQ(key.keysym, c.keysym);
            // The recorder says what the keyboard says, also for the XF86-named keys.
            EXPECT_EQ(ShortcutText::displayText(QKeySequence(c.key)), QString::fromUtf16(c.label));
            EXPECT_EQ(ShortcutText::readable(QKeySequence(c.key)), QString::fromUtf16(c.label));
        }
    }
    // The keyboard label is also used within a chord, so Key_Tools reads as F13 after the
    // modifier.
    EXPECT_EQ(ShortcutText::displayText(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Tools))), u"Ctrl+F13"_s);
}

class SingleKeyMenuTest : public ::testing::Test
{
protected:
    // The registry is built on the preferences, so they must be declared first: members are
    // constructed in this order and destroyed in reverse. Each test gets a fresh pair, and no
    // binding carries over.
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry registry{preferences};
};

TEST_F(SingleKeyMenuTest, APickReplacesOrGivesTheShortcutAndTwoNamesMayShareAKey)
{
    SingleKeyMenuState meetings(registry);
    meetings.setName(u"startMeetingRecording"_s);
    ShortcutRecorderState recorder(registry);
    recorder.setName(u"startMeetingRecording"_s);
    // There must be a shortcut to begin with, otherwise the pick below would give one instead of
    // replacing it.
    ASSERT_TRUE(registry.shortcut(GlobalShortcutName::startMeetingRecording).has_value());

    meetings.assign(u"F5"_s);
    EXPECT_EQ(registry.shortcut(GlobalShortcutName::startMeetingRecording), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(preferences.stringValue(u"shortcuts/startMeetingRecording"_s), u"F5"_s) << "stored by name";
    EXPECT_EQ(recorder.text(), u"F5"_s) << "the recorder beside the menu shows the pick";
    // A pick takes the place of the earlier binding and is not added to it, so this chord must
    // find nothing to run.
    EXPECT_FALSE(registry.press(QKeySequence(u"Meta+Shift+M"_s)));

    SingleKeyMenuState quickNote(registry);
    quickNote.setName(u"startRecording"_s);
    // The opposite start: this name has no shortcut yet, so the pick gives it its first.
    ASSERT_EQ(registry.shortcut(GlobalShortcutName::startRecording), std::nullopt);
    quickNote.assign(u"F5"_s);
    EXPECT_EQ(registry.shortcut(GlobalShortcutName::startRecording), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(registry.shortcut(GlobalShortcutName::startMeetingRecording), QKeySequence(Qt::Key_F5))
        << "no conflict check: both names have F5";

    quickNote.assign(u"F13"_s);
    EXPECT_EQ(registry.shortcut(GlobalShortcutName::startRecording), QKeySequence(Qt::Key_Tools));
    // The table ends at F19, so F20 is ignored and the F13 binding, held as Key_Tools, stays.
    quickNote.assign(u"F20"_s);
    EXPECT_EQ(registry.shortcut(GlobalShortcutName::startRecording), QKeySequence(Qt::Key_Tools)) << "not an entry";
}

TEST_F(SingleKeyMenuTest, TheRecorderTakesChordsAndFunctionKeysButNoBareLetter)
{
    ShortcutRecorderState recorder(registry);
    recorder.setName(u"toggleFocusTimer"_s);
    const QString initial = recorder.text();
    // Outside a recording a key is not taken, which the false result reports, so it remains free
    // for other handling.
    EXPECT_FALSE(recorder.keyPressed(Qt::Key_K, Qt::ControlModifier)) << "not recording";

    struct Case
    {
        const char *what;
        int key;
        int modifiers;
        // This is the portable text in the preferences, not the label on screen: Key_Launch5 is
        // stored as "Launch (5)" but displayed as F14.
        const char16_t *stored; // after the press; null: unchanged and still recording
    };
    // The cases share one registry and run in order; the last one leaves F14 bound, which the
    // checks after the loop rely on.
    const QList<Case> cases = {
        {"a modifier alone waits", Qt::Key_Control, Qt::ControlModifier, nullptr},
        {"a bare letter would fire while typing", Qt::Key_K, Qt::NoModifier, nullptr},
        {"Shift is no command modifier", Qt::Key_K, Qt::ShiftModifier, nullptr},
        {"a chord", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, u"Ctrl+Shift+K"},
        {"a function key alone", Qt::Key_F9, Qt::NoModifier, u"F9"},
        {"an extended function key alone", Qt::Key_Launch5, Qt::NoModifier, u"Launch (5)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew in each pass, since the accepted cases change the binding.
        const std::optional<QKeySequence> before = registry.shortcut(GlobalShortcutName::toggleFocusTimer);
        recorder.startRecording();
        // While recording, even a refused key counts as handled; only the recording flag and the
        // stored text tell refusal from acceptance.
        EXPECT_TRUE(recorder.keyPressed(c.key, c.modifiers));
        if (c.stored) {
            EXPECT_FALSE(recorder.recording());
            EXPECT_EQ(preferences.stringValue(u"shortcuts/toggleFocusTimer"_s), QString::fromUtf16(c.stored));
        } else {
            EXPECT_TRUE(recorder.recording());
            EXPECT_EQ(registry.shortcut(GlobalShortcutName::toggleFocusTimer), before);
        }
        // A refused key leaves the recorder waiting, so it is stopped here before the next case
        // starts.
        recorder.cancelRecording();
    }
    EXPECT_EQ(recorder.text(), u"F14"_s);
    EXPECT_NE(recorder.text(), initial);

    recorder.startRecording();
    EXPECT_TRUE(recorder.keyPressed(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(recorder.text(), u"F14"_s) << "Escape cancels";

    recorder.startRecording();
    // A bare Backspace is a command to the recorder and not a key to bind: it ends the recording
    // and removes the shortcut.
    EXPECT_TRUE(recorder.keyPressed(Qt::Key_Backspace, Qt::NoModifier));
    EXPECT_EQ(registry.shortcut(GlobalShortcutName::toggleFocusTimer), std::nullopt);
    EXPECT_EQ(recorder.text(), u"—"_s);
    EXPECT_FALSE(recorder.hasShortcut());
    EXPECT_FALSE(registry.press(QKeySequence(u"Meta+Shift+T"_s))) << "cleared, the default stays away";
}

TEST_F(SingleKeyMenuTest, PictureOfTheMenuOpen)
{
    // Neither state gets a name here; the name property in the QML below has to pass it on. Both
    // are declared before the harness, so they are destroyed after it.
    SingleKeyMenuState menu(registry);
    ShortcutRecorderState recorder(registry);
    QmlHarness harness;
    // Set before the QML is loaded, because its bindings look these names up while they are
    // evaluated.
    harness.engine().rootContext()->setContextProperty(u"testMenu"_s, &menu);
    harness.engine().rootContext()->setContextProperty(u"testRecorder"_s, &recorder);
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import QtQuick.Layouts
        import TuvoCortivane
        import TuvoCortivane.Shortcuts
        Window {
            width: 420; height: 640; visible: true
            RowLayout {
                x: 16; y: 16; spacing: 8
                ShortcutRecorder { name: "startDictation"; recorder: testRecorder }
                SingleKeyMenu { name: "startDictation"; menuState: testMenu }
            }
        })");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(menu.name(), u"startDictation"_s);
    QQuickItem *button = harness.findItem(u"singleKeyMenu"_s);
    ASSERT_NE(button, nullptr);
    // Emitting the signal directly opens the menu without depending on where the button lies.
    QMetaObject::invokeMethod(button, "clicked");
    QObject *list = harness.find(u"singleKeyMenuList"_s);
    ASSERT_NE(list, nullptr);
    // The property turns true only when the opening transition has ended, so the picture does not
    // catch a half-open menu.
    ASSERT_TRUE(waitUntil([&] { return list->property("opened").toBool(); }, 5000));
    EXPECT_FALSE(harness.saveGrab(u"single-key-menu-open"_s).isEmpty());

    // Twelve keys, the separator and the header come first.
    QQuickItem *f13 = nullptr;
    // Indexes start at 0: the keys take 0 to 11, the separator 12 and the header 13, so F13 is at
    // 14.
    QMetaObject::invokeMethod(list, "itemAt", Q_RETURN_ARG(QQuickItem *, f13), Q_ARG(int, 14));
    ASSERT_NE(f13, nullptr);
    EXPECT_EQ(f13->objectName(), u"singleKeyF13"_s);
    QMetaObject::invokeMethod(f13, "triggered");
    // The pick travels from the menu item through its state to the registry, and from there to the
    // recorder's face, which is checked next.
    EXPECT_EQ(registry.shortcut(GlobalShortcutName::startDictation), QKeySequence(Qt::Key_Tools));
    EXPECT_EQ(harness.findItem(u"shortcutRecorderFace"_s)->property("text").toString(), u"F13"_s);
}

TEST(ShortcutRecorderCommandTest, WhereNothingListensTheRowShowsTheCommandToBindWithACopyButton)
{
    InMemoryPreferences preferences;
    CommandsOnlyRegistry registry(preferences);
    // Set before the command is read, as the expected text is this path followed by the action's
    // name.
    ShortcutActions::setProgram(u"/usr/bin/tuvo-cortivane"_s);
    ShortcutRecorderState recorder(registry);
    recorder.setName(u"polishSelection"_s);
    EXPECT_TRUE(recorder.commandsOnly());
    EXPECT_EQ(recorder.command(), u"/usr/bin/tuvo-cortivane --action polish"_s);

    QmlHarness harness;
    harness.engine().rootContext()->setContextProperty(u"testRecorder"_s, &recorder);
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import QtQuick.Layouts
        import TuvoCortivane
        import TuvoCortivane.Shortcuts
        Window {
            width: 520; height: 80; visible: true
            RowLayout {
                x: 16; y: 16; spacing: 8
                ShortcutRecorder { name: "polishSelection"; recorder: testRecorder }
            }
        })");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The key field and its clear button still exist as items and are merely hidden, so they can
    // be looked up and asked.
    EXPECT_FALSE(harness.findItem(u"shortcutRecorderFace"_s)->isVisible()) << "no recorder that cannot work here";
    EXPECT_FALSE(harness.findItem(u"shortcutRecorderClear"_s)->isVisible());
    QQuickItem *command = harness.findItem(u"shortcutRecorderCommand"_s);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isVisible());
    EXPECT_EQ(command->property("text").toString(), u"/usr/bin/tuvo-cortivane --action polish"_s);
    QQuickItem *copy = harness.findItem(u"shortcutRecorderCopyCommand"_s);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isVisible());
    // The button's right edge is mapped to window coordinates: a button 40 wide at x 470 ends at
    // 510 and fits in 520. A long command must give way instead of pushing it out.
    EXPECT_LE(copy->mapToScene(QPointF(copy->width(), 0)).x(), window->width()) << "the button stays in the window";
    QMetaObject::invokeMethod(copy, "clicked");
    // The clipboard must hold exactly the displayed command, ready to paste into a desktop's own
    // shortcut settings.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"/usr/bin/tuvo-cortivane --action polish"_s);
    EXPECT_FALSE(harness.saveGrab(u"shortcut-recorder-command"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
