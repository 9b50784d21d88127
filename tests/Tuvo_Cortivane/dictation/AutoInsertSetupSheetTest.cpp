/*
 * Opens the auto-insert sheet's QML in a real window, over a state object whose trust answer,
 * preferences, shortcuts and clock belong to the test. A test flips `trusted`; the state picks
 * that up when the sheet is shown or when the virtual clock completes a second, and the sheet then
 * shows either the instructions or the confirmation. The way out matters too: leaving the
 * instructions stores a dismissal, leaving the confirmation stores nothing. open() has to succeed
 * before the other helpers are used, because they work on the sheet and window it finds.
 */
#include "EventWait.h"
#include "ManualClock.h"
#include "QmlHarness.h"

#include "dictation/AutoInsertSetupSheetState.h"
#include "shell/FirstRunPromptKeys.h"
#include "preferences/InMemoryPreferences.h"
#include "shortcuts/GlobalShortcutName.h"
#include "shortcuts/InMemoryShortcutRegistry.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The sheet over a scripted trust answer, the in-memory preferences and virtual time.
struct AutoInsertSheetFixture
{
    explicit AutoInsertSheetFixture(bool trustedAtStart)
        : trusted(trustedAtStart)
    {
    }

    // These fields stand above `state` because members are built in order and the state is handed
    // the clock, the preferences and the shortcuts. The harness comes after it, so the window goes
    // before the state it points at.
    bool trusted;
    // Compared with an earlier reading and not with a fixed number, so the tests don't depend on
    // how often building and opening ask.
    int trustChecks = 0;
    ManualClock clock;
    InMemoryPreferences defaults;
    InMemoryShortcutRegistry shortcuts{defaults};
    // The lambda reads `trusted` at each call, so setting the field changes the next answer
    // without telling the state.
    AutoInsertSetupSheetState state{{[this] {
                                         ++trustChecks;
                                         return trusted;
                                     },
                                     defaults, clock, shortcuts}};
    QmlHarness harness;
    QObject *sheet = nullptr;

    // Reports failure as false instead of asserting, so a test can stop itself with
    // ASSERT_TRUE(open()).
    bool open()
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        harness.loadInline("import TuvoCortivane\nimport TuvoCortivane.Appearance\nimport TuvoCortivane.Dictation\nimport QtQuick\nWindow { width: 620; height: 560; visible: true;"
                           " color: Palette.window; property alias sheet: setupSheet;"
                           " AutoInsertSetupSheet { id: setupSheet } }");
        // The harness may have no window yet when the load returns. The root object is then
        // awaited and adopted; a root that is no window casts to null and fails the check below.
        if (!harness.window() && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }))
            harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        if (!harness.window() || !QTest::qWaitForWindowExposed(harness.window()))
            return false;
        sheet = harness.window()->property("sheet").value<QObject *>();
        if (!sheet)
            return false;
        // The state is set before the sheet opens, so the opening already has someone to ask.
        // Waiting for `opened` keeps later key presses from reaching a half-open sheet.
        sheet->setProperty("sheetState", QVariant::fromValue<QObject *>(&state));
        QMetaObject::invokeMethod(sheet, "open");
        return waitUntil([&] { return sheet->property("opened").toBool(); });
    }
    bool closed() { return waitUntil([&] { return !sheet->property("visible").toBool(); }); }
    // An item that can't be found counts as not shown, the same as a hidden one.
    bool shown(const char *name) const
    {
        QQuickItem *item = harness.findItem(QString::fromLatin1(name));
        return item && item->isVisible();
    }
    // The item must exist, since the lookup's result is used unchecked.
    QString text(const char *name) const { return harness.findItem(QString::fromLatin1(name))->property("text").toString(); }
    // nullopt means the key was never written, which is different from a stored false.
    std::optional<bool> dismissedKey() const { return defaults.boolValue(FirstRunPromptKeys::autoInsertSetupDismissed); }
};

TEST(AutoInsertSetupSheetTest, TheInstructionsSayHowToGetAnX11SessionAndNotNowIsRemembered)
{
    AutoInsertSheetFixture f(false);
    f.shortcuts.setShortcut(GlobalShortcutName::startDictation, QKeySequence(u"Meta+Shift+D"_s));
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.text("autoInsertSetupTitle"), u"Let dictation type for you"_s);
    EXPECT_TRUE(f.text("autoInsertSetupIntro").startsWith(u"Press "_s));
    EXPECT_TRUE(f.text("autoInsertSetupIntro").endsWith(u" in any app, speak, and the text lands right in the field you were typing in."_s));
    // The dash is what stands in the sentence when no shortcut is set, so its absence shows that
    // the keys were filled in.
    EXPECT_FALSE(f.text("autoInsertSetupIntro").contains(u"—"_s));
    EXPECT_EQ(f.text("autoInsertInstructionsHeading"), u"This desktop does not let programs type for you:"_s);
    EXPECT_EQ(f.text("autoInsertStep1"), u"Log out and pick an X11 session (“on Xorg”) at the login screen."_s);
    EXPECT_EQ(f.text("autoInsertStep2"), u"Log in again — Tuvo Cortivane needs no other setting."_s);
    EXPECT_EQ(f.text("autoInsertStep3"),
              u"Done — this window notices on its own. Until then, dictations are copied to the clipboard so nothing is ever lost."_s);
    EXPECT_TRUE(f.shown("autoInsertNotNow"));
    EXPECT_FALSE(f.shown("autoInsertDone"));
    EXPECT_FALSE(f.shown("autoInsertConfirmation"));
    f.harness.saveGrab(u"auto-insert-setup-sheet-instructions"_s);

    // Return takes the one button on offer, here Not now, which is why the dismissal is stored.
    QTest::keyClick(f.harness.window(), Qt::Key_Return);
    EXPECT_TRUE(f.closed());
    EXPECT_EQ(f.dismissedKey(), true);
    EXPECT_FALSE(f.state.shown()) << "no poll once the sheet is gone";
}

TEST(AutoInsertSetupSheetTest, EscapeIsNotNowWhileTypingIsImpossible)
{
    AutoInsertSheetFixture f(false);
    f.shortcuts.setShortcut(GlobalShortcutName::startDictation, std::nullopt);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.text("autoInsertSetupIntro"),
              u"Press — in any app, speak, and the text lands right in the field you were typing in."_s);
    QTest::keyClick(f.harness.window(), Qt::Key_Escape);
    EXPECT_TRUE(f.closed());
    EXPECT_EQ(f.dismissedKey(), true);
}

TEST(AutoInsertSetupSheetTest, ThePollTurnsTheSheetBothWaysEverySecondWhileShown)
{
    AutoInsertSheetFixture f(false);
    ASSERT_TRUE(f.open());
    const int checksAtOpen = f.trustChecks;
    f.trusted = true;
    // 999 ms and then 1 ms put the check on the exact edge of the second: one more trust check in
    // all, and none early.
    f.clock.advance(999ms);
    EXPECT_FALSE(f.state.granted()) << "not before the second has passed";
    f.clock.advance(1ms);
    EXPECT_TRUE(f.state.granted());
    EXPECT_EQ(f.trustChecks, checksAtOpen + 1);
    // The state turns as the clock is advanced, but the QML items are given time to follow.
    EXPECT_TRUE(waitUntil([&] { return f.shown("autoInsertConfirmation"); }));
    EXPECT_EQ(f.text("autoInsertConfirmationText"),
              u"Auto-insert is on — dictations now type themselves into the focused field."_s);
    EXPECT_TRUE(f.shown("autoInsertDone"));
    EXPECT_FALSE(f.shown("autoInsertNotNow"));
    EXPECT_FALSE(f.shown("autoInsertInstructions"));
    f.harness.saveGrab(u"auto-insert-setup-sheet-confirmation"_s);

    f.trusted = false;
    f.clock.advance(1s);
    EXPECT_FALSE(f.state.granted()) << "a lost permission brings the instructions back";
    EXPECT_TRUE(waitUntil([&] { return f.shown("autoInsertInstructions"); }));

    f.trusted = true;
    f.clock.advance(1s);
    ASSERT_TRUE(f.state.granted());
    QTest::keyClick(f.harness.window(), Qt::Key_Escape);
    EXPECT_TRUE(f.sheet->property("visible").toBool()) << "once typing works nothing answers Escape";
    QTest::keyClick(f.harness.window(), Qt::Key_Return);
    EXPECT_TRUE(f.closed());
    EXPECT_EQ(f.dismissedKey(), std::nullopt) << "Done remembers nothing";

    const int checksAtClose = f.trustChecks;
    // A poll still running would have asked five more times here.
    f.clock.advance(5s);
    EXPECT_EQ(f.trustChecks, checksAtClose) << "the poll stops with the sheet";
}

TEST(AutoInsertSetupSheetTest, OpenedWhileTypingWorksItShowsOnlyTheConfirmation)
{
    // Made while nothing could be typed, shown once it can: the showing asks again.
    AutoInsertSheetFixture f(false);
    f.trusted = true;
    ASSERT_TRUE(f.open());
    EXPECT_TRUE(f.shown("autoInsertConfirmation"));
    EXPECT_TRUE(f.shown("autoInsertDone"));
    EXPECT_FALSE(f.shown("autoInsertNotNow"));
    QMetaObject::invokeMethod(f.harness.findItem(u"autoInsertDone"_s), "clicked");
    EXPECT_TRUE(f.closed());
    EXPECT_EQ(f.dismissedKey(), std::nullopt);
}

} // namespace
} // namespace quorvel::test
