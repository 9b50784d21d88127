// The frame of the note page demonstrations: the button and write descriptions, the hit and dialog readers
// over a small window, the focus report's name, and a launch without a mode that starts nothing.
#include "DemoEntryDataStore.h"
#include "EntryPageDemoChecks.h"
#include "EntryPageDemoInput.h"
#include "EntryPageDemoReport.h"
#include "EntryPageDemoRun.h"
#include "StartupSequence.h"

#include "LogCapture.h"
#include "ManualClock.h"
#include "QmlHarness.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using EntryPageDemo::ButtonDescription;

// The key comes first in the brackets, with "no key" spelled out, and "destructive" is added after
// it. The two marks are independent: a destructive button may have no key, as the last row shows.
TEST(EntryPageDemoFrameTest, ButtonsAreDescribedByTitleKeyAndDestructiveness)
{
    struct Row {
        ButtonDescription button;
        QString expected;
    };
    const std::vector<Row> rows{
        {{u"Remove"_s, ButtonDescription::Key::returnKey, true}, u"Remove (Return, destructive)"_s},
        {{u"Cancel"_s, ButtonDescription::Key::escape, false}, u"Cancel (Esc)"_s},
        {{u"Regenerate"_s, ButtonDescription::Key::none, false}, u"Regenerate (no key)"_s},
        {{u"Delete"_s, ButtonDescription::Key::none, true}, u"Delete (no key, destructive)"_s},
    };
    for (const Row &row : rows)
        EXPECT_EQ(EntryPageDemo::describeButton(row.button), row.expected);
}

TEST(EntryPageDemoFrameTest, ExtraWritesAreCutAt36CharactersAndKeptOnOneLine)
{
    ManualClock clock;
    DemoEntryDataStore store(JournalEntry(), std::nullopt, clock);
    // Sits exactly on the limit: 36 characters stay whole without an ellipsis, and the next row's
    // 37th character is replaced by one.
    const QString exactly36 = u"123456789012345678901234567890123456"_s;
    store.extraWrites = {{u"email_draft"_s, exactly36},
                         {u"linked_in_post"_s, exactly36 + u"7"_s},
                         {u"handoff_brief"_s, u"# Title\n\nGoal"_s},
                         {u"audio_summary_url"_s, std::nullopt},
                         {u"email_draft"_s, u"👩‍👩‍👧 family: 1234567890123456789012345678"_s}};
    // Each line break becomes one space, so "\n\n" leaves two. Characters are counted as a reader
    // sees them: the family emoji, several code points joined together, counts as one, so emoji,
    // space, "family:" and space make 10, and 26 of the 28 digits fit before the cut.
    EXPECT_EQ(EntryPageDemo::describeExtraWrites(store),
              (QStringList{u"email_draft = “123456789012345678901234567890123456”"_s,
                           u"linked_in_post = “123456789012345678901234567890123456…”"_s,
                           u"handoff_brief = “# Title  Goal”"_s, u"audio_summary_url cleared"_s,
                           u"email_draft = “👩‍👩‍👧 family: 12345678901234567890123456…”"_s}));

    // Text and kind must match the same write: "Goal" is found inside the longer handoff_brief
    // text, but not under email_draft. A part of the written text is enough.
    EXPECT_TRUE(EntryPageDemo::extraWritten(u"Goal"_s, u"handoff_brief"_s, store));
    EXPECT_FALSE(EntryPageDemo::extraWritten(u"Goal"_s, u"email_draft"_s, store));
    EXPECT_TRUE(EntryPageDemo::extraWritten(QString(), u"audio_summary_url"_s, store)) << "a clearing is the empty text";
    EXPECT_FALSE(EntryPageDemo::extraWritten(u"x"_s, u"audio_summary_url"_s, store));
}

// The name takes the first eight digits of the id in lower case, so upper case and braces lead to
// the same file. A missing switch or a switch without a value is not invalid; it gives the "none"
// name. A value that is no note id gives that name too, but is also reported as invalid, and its
// text never enters the file name.
TEST(EntryPageDemoFrameTest, TheFocusReportIsNamedOnlyFromANoteId)
{
    const QString program = u"tuvo-cortivane"_s;
    const QString open = u"--open-entry"_s;
    struct Row {
        const char *why;
        QStringList arguments;
        QString name;
        bool invalid;
    };
    const std::vector<Row> rows{
        {"no switch", {program}, u"entry-focus-none.txt"_s, false},
        {"the switch last", {program, open}, u"entry-focus-none.txt"_s, false},
        {"an upper-case id", {program, open, u"ABCDEF12-0000-4000-8000-0000000000A1"_s}, u"entry-focus-abcdef12.txt"_s, false},
        {"an id in braces", {program, open, u"{abcdef12-0000-4000-8000-0000000000a1}"_s}, u"entry-focus-abcdef12.txt"_s, false},
        {"a path", {program, open, u"/../../x"_s}, u"entry-focus-none.txt"_s, true},
        {"a short word", {program, open, u"abc"_s}, u"entry-focus-none.txt"_s, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(EntryPageDemo::focusReportName(row.arguments), row.name);
        EXPECT_EQ(EntryPageDemo::focusEntryIsInvalid(row.arguments), row.invalid);
    }
}

// Follows the same rules as the focus report, with two differences: the result is a base name
// without extension, and the fallback is plain "entry-title" without "none". A following switch
// such as --snapshot is taken as the value and found invalid, not skipped.
TEST(EntryPageDemoFrameTest, TheTitleReportIsNamedOnlyFromTheFirstNoteIdInLowerCase)
{
    const QString program = u"tuvo-cortivane"_s;
    const QString id = u"ABCDEF12-1111-4111-8111-111111111111"_s;
    struct Row {
        const char *why;
        QStringList arguments;
        QString name;
        bool invalid;
    };
    const std::vector<Row> rows{
        {"no switch", {program}, u"entry-title"_s, false},
        {"the switch last", {program, u"--demo-entry-id"_s}, u"entry-title"_s, false},
        {"an upper-case id", {program, u"--demo-entry-id"_s, id}, u"entry-title-abcdef12"_s, false},
        {"an id in braces", {program, u"--demo-entry-id"_s, u"{"_s + id + u"}"_s}, u"entry-title-abcdef12"_s, false},
        {"only the first switch counts",
         {program, u"--demo-entry-id"_s, id, u"--demo-entry-id"_s, u"00000000-1111-4111-8111-111111111111"_s},
         u"entry-title-abcdef12"_s, false},
        {"a path", {program, u"--demo-entry-id"_s, u"../../x"_s}, u"entry-title"_s, true},
        {"another switch", {program, u"--demo-entry-id"_s, u"--snapshot"_s}, u"entry-title"_s, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(EntryPageDemo::titleBaseName(row.arguments), row.name);
        EXPECT_EQ(EntryPageDemo::titleEntryIdIsInvalid(row.arguments), row.invalid);
    }
}

TEST(EntryPageDemoFrameTest, JudgementsHaveTheirTwoShapesAndTheReportHasNoTrailingLineBreak)
{
    QTemporaryDir data;
    // The variable belongs to the whole process, so its earlier value is kept and written back at
    // the end.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // Sends the report below the temporary directory, where the test reads it from
    // Quorvel/snapshots. This must happen before anything is written.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    ProbeReport lines = EntryPageDemo::makeLog();
    // The two judges keep score differently: expect clears this one flag on a failure and writes
    // unindented lines, while tally adds to one of two counters and indents its lines by two
    // spaces.
    bool allPassed = true;
    int passed = 0;
    int failed = 0;
    EntryPageDemo::expect(true, u"one"_s, lines, allPassed);
    EntryPageDemo::expect(false, u"two"_s, lines, allPassed);
    EntryPageDemo::tally(true, u"three"_s, lines, passed, failed);
    EntryPageDemo::tally(false, u"four"_s, lines, passed, failed);
    EntryPageDemo::snapshot(u"entry-nothing"_s, nullptr, lines);
    EXPECT_EQ(lines.lines().last(), u"  (picture: snapshots/entry-nothing.png)"_s) << "the line comes without a window too";
    EXPECT_FALSE(allPassed);
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(failed, 1);
    // Written first so that the second write meets an existing file: "old" must be gone
    // afterwards, which shows that a report replaces the earlier one and isn't appended to it.
    EntryPageDemo::writeReport({u"old"_s}, u"entry-test.txt"_s);
    EntryPageDemo::writeReport(lines.lines(), u"entry-test.txt"_s);
    QFile report(data.path() + u"/Quorvel/snapshots/entry-test.txt"_s);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(report.readAll()),
              u"PASS one\nFAIL two\n  PASS three\n  FAIL four\n  (picture: snapshots/entry-nothing.png)"_s);
    qputenv("XDG_DATA_HOME", previous);
}

TEST(EntryPageDemoFrameTest, ClicksReachTheItemUnderThePointAndDialogsReadAsSheets)
{
    QmlHarness harness;
    // Item positions add up to the click points used below. The panel starts at (10, 10), so the
    // button covers x 20 to 140 and the title x 160 to 360, both y 20 to 60: (60, 40) hits the
    // button and (200, 40) the title. Moving an item here means moving those points too.
    QQuickWindow *window = harness.loadInline(R"(
        import QtQuick
        import QtQuick.Controls
        Window {
            width: 400; height: 300; visible: true
            property int presses: 0
            Item {
                objectName: "panel"; x: 10; y: 10; width: 380; height: 120
                Button { objectName: "button"; x: 10; y: 10; width: 120; height: 40; text: "Press"; onClicked: presses++ }
                TextEdit { objectName: "title"; x: 150; y: 10; width: 200; height: 40
                           readonly property string probeRole: "titleEditor"; text: "A title" }
            }
            Dialog {
                objectName: "question"; title: "Remove the email draft?"; width: 300
                contentItem: Label { text: "It can't be undone." }
                footer: DialogButtonBox {
                    Button { text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
                    Button { text: "Remove"; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole; property bool destructive: true }
                }
            }
        })");
    // The controls' types may finish loading on a later turn.
    if (!window && QTest::qWaitFor([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    // Covers both ways of loading: the window returned at once, or the one adopted after the wait.
    ASSERT_TRUE(window);
    // Clicks and keyboard focus need a window that is really on screen, so nothing is sent before
    // it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QQuickItem *button = harness.findItem(u"button"_s);
    EXPECT_EQ(EntryPageDemo::hitItem(window, QPointF(60, 40)), button);
    // The description climbs from the hit item through its parents: button, panel, then the
    // window's root item.
    EXPECT_EQ(EntryPageDemo::describeHit(button), u"Button in QQuickItem in QQuickRootItem"_s) << "the style's type, without the engine's suffix";
    EXPECT_EQ(EntryPageDemo::describeHit(nullptr), u"nothing"_s);
    EntryPageDemo::click(window, QPointF(60, 40));
    EXPECT_EQ(window->property("presses").toInt(), 1);

    // The search starts at the window's content item and has to go down into the panel. The
    // TextEdit declares a probeRole of titleEditor; the harness finds the same item by object name
    // for comparison.
    QQuickItem *title = EntryPageDemo::firstTitleEditor(window->contentItem());
    ASSERT_EQ(title, harness.findItem(u"title"_s));
    EntryPageDemo::click(window, QPointF(200, 40));
    EXPECT_EQ(window->activeFocusItem(), title);
    // The Dialog object already exists at this point, so the reader must go by whether it is open,
    // not by whether it is there.
    EXPECT_FALSE(EntryPageDemo::sheet(window)) << "no dialog is open";

    QMetaObject::invokeMethod(harness.find(u"question"_s), "open");
    // The dialog may not be readable straight after open, so the event loop runs until it is, for
    // at most 5 seconds. The assertion also guards the dereferences of the optional below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return EntryPageDemo::sheet(window).has_value(); }, 5000));
    const std::optional<EntryPageDemo::Sheet> open = EntryPageDemo::sheet(window);
    EXPECT_EQ(open->title, u"Remove the email draft?"_s);
    EXPECT_EQ(open->text, u"It can't be undone."_s);
    QStringList described;
    for (const QQuickItem *item : open->buttons)
        described.append(EntryPageDemo::describeButton(item));
    // The QML sets no keys: the button with the reject role is expected to read as Esc and the one
    // with the accept role as Return, while "destructive" comes from the property that Remove
    // alone declares.
    EXPECT_EQ(described, (QStringList{u"Cancel (Esc)"_s, u"Remove (Return, destructive)"_s}));
}

TEST(EntryPageDemoFrameTest, WithoutAModeNothingStartsAndNoReporterIsAskedFor)
{
    // The test program itself has no "--demo-entry-page".
    EXPECT_EQ(EntryPageDemo::requestedMode(), std::nullopt);
    const QString program = u"tuvo-cortivane"_s;
    struct Row {
        QStringList arguments;
        std::optional<EntryPageDemo::Mode> started;
        bool notBuiltLine;
    };
    const std::vector<Row> rows{
        {{program}, std::nullopt, false},
        {{program, u"--demo-entry-page"_s, u"Todos"_s}, std::nullopt, false},
        {{program, u"--demo-entry-page"_s, u"todos"_s}, EntryPageDemo::Mode::todos, false},
        {{program, u"--demo-entry-page"_s, u"focus"_s, u"--open-entry"_s, u"x"_s}, EntryPageDemo::Mode::focus, false},
        {{program, u"--demo-entry-page"_s, u"actions"_s}, EntryPageDemo::Mode::actions, false},
        {{program, u"--demo-entry-page"_s, u"title"_s}, EntryPageDemo::Mode::title, false},
        {{program, u"--demo-entry-page"_s, u"failed"_s}, EntryPageDemo::Mode::failed, false},
        {{program, u"--demo-entry-page"_s, u"handoff"_s}, EntryPageDemo::Mode::handoff, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        // A new sequence for each row, so a starter or a replaced step can't carry over from the
        // row before.
        StartupSequence sequence(row.arguments);
        // Real startup steps would run the application itself. Each is replaced by an empty
        // action, except the one that reads the mode, which is the step under test.
        for (const StartupSequence::Step &step : sequence.steps())
            if (step.name != u"EntryPageDemo.requestedMode")
                sequence.replaceAction(step.name, [] {});
        std::optional<EntryPageDemo::Mode> started;
        // Records the mode instead of opening a demonstration; started stays empty if the step
        // never calls it, which is what the first two rows expect.
        sequence.setEntryPageDemoStarter([&started](EntryPageDemo::Mode mode) { started = mode; });
        // Has to exist before run, or lines logged during the sequence would be missed.
        LogCapture log;
        sequence.run();
        EXPECT_EQ(started, row.started);
        EXPECT_EQ(log.contains(u"is not part of this build"_s), row.notBuiltLine);
    }
}

} // namespace
} // namespace quorvel::test
