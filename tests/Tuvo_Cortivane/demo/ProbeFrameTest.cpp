/*
 * Tests the parts that the probes share: reading launch arguments, wording verdicts, writing
 * report files, and sending clicks and keys to the app's own window. The report tests redirect
 * XDG_DATA_HOME to private folders, so the files land there and not in the user's data. The input
 * tests place two counting items side by side in a real window and check which one an event
 * reached, at what point and when.
 */
#include "ProbeFrame.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// Points the data folder at a private one for one test and puts the previous one back.
class DataHome
{
public:
    // The old value is read in the initialiser, before the body overwrites it.
    explicit DataHome(const QString &path) : m_previous(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", path.toUtf8()); }
    // A variable that was unset comes back as empty, which the XDG convention treats the same way.
    // Nested objects undo their changes in reverse order.
    ~DataHome() { qputenv("XDG_DATA_HOME", m_previous); }

private:
    QByteArray m_previous;
};

QString readAll(const QString &path)
{
    QFile file(path);
    // The marker makes a missing file differ from an empty one in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : u"<missing>"_s;
}

TEST(ProbeFrameTest, SwitchesAndValuesAreWholeCaseSensitiveArgumentsAndTheFirstOccurrenceCounts)
{
    // One command line with the expected answers of the three readers. The value is empty
    // (nullopt) when nothing follows the switch, which is not the same as an empty text given
    // after it.
    struct Row {
        const char *why;
        QStringList arguments;
        bool present;
        std::optional<QString> value;
        std::optional<double> number;
    };
    const QString sw = u"--snapshot"_s;
    const std::vector<Row> rows = {
        {"absent", {u"app"_s}, false, std::nullopt, std::nullopt},
        {"other case", {u"app"_s, u"--Snapshot"_s, u"2"_s}, false, std::nullopt, std::nullopt},
        {"only a prefix", {u"app"_s, u"--snapshot-delay"_s, u"2"_s}, false, std::nullopt, std::nullopt},
        {"the program's own path", {u"--snapshot"_s, u"2"_s}, false, std::nullopt, std::nullopt},
        {"last argument", {u"app"_s, u"--snapshot"_s}, true, std::nullopt, std::nullopt},
        {"twice", {u"app"_s, u"--snapshot"_s, u"1"_s, u"--snapshot"_s, u"7"_s}, true, u"1"_s, 1.0},
        {"a number", {u"app"_s, u"--snapshot"_s, u"2.5"_s}, true, u"2.5"_s, 2.5},
        {"a leading blank", {u"app"_s, u"--snapshot"_s, u" 2.5"_s}, true, u" 2.5"_s, std::nullopt},
        {"a trailing blank", {u"app"_s, u"--snapshot"_s, u"2.5 "_s}, true, u"2.5 "_s, std::nullopt},
        {"a unit", {u"app"_s, u"--snapshot"_s, u"2.5s"_s}, true, u"2.5s"_s, std::nullopt},
        {"a decimal comma", {u"app"_s, u"--snapshot"_s, u"2,5"_s}, true, u"2,5"_s, std::nullopt},
        {"empty", {u"app"_s, u"--snapshot"_s, u""_s}, true, u""_s, std::nullopt},
        {"a negative number", {u"app"_s, u"--snapshot"_s, u"-3"_s}, true, u"-3"_s, -3.0},
        {"a switch as value", {u"app"_s, u"--snapshot"_s, u"--demo"_s}, true, u"--demo"_s, std::nullopt},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(hasLaunchSwitch(row.arguments, sw), row.present) << row.why;
        EXPECT_EQ(launchValue(row.arguments, sw), row.value) << row.why;
        // Number reading is strict: "2.5s" is a present switch with the value "2.5s" but without a
        // number, and blanks or a decimal comma rule a number out as well. The value itself is
        // handed over unchanged.
        EXPECT_EQ(launchNumber(row.arguments, sw), row.number) << row.why;
    }
}

TEST(ProbeFrameTest, VerdictWordsUseAnEmDashWithASpaceOnEachSide)
{
    EXPECT_EQ(passLine(u"all held"_s), u"PASS \u2014 all held"_s);
    EXPECT_EQ(failLine(u"late"_s), u"FAIL \u2014 late"_s);
    EXPECT_EQ(failedLine(u"no main window"_s), u"FAILED \u2014 no main window"_s);
    EXPECT_EQ(skippedLine(u"no microphone"_s), u"SKIPPED \u2014 no microphone"_s);
}

TEST(ProbeFrameTest, AReportWrittenTwiceLeavesTheLastJoinedWithoutATrailingNewline)
{
    QTemporaryDir data;
    DataHome home(data.path());
    // The prefix belongs to the log output; the file compared below holds the lines without it.
    ProbeReport report(u"🎛️ [capture-probe] "_s);
    report.log(failedLine(u"early"_s));
    // Nothing exists under the fresh data folder yet, so the write has to create Quorvel/snapshots
    // before it returns the full path.
    ASSERT_EQ(writeProbeReport(report.lines(), u"twice.txt"_s), data.filePath(u"Quorvel/snapshots/twice.txt"_s));
    report.log(passLine(u"done"_s));
    writeProbeReport(report.lines(), u"twice.txt"_s);
    EXPECT_EQ(readAll(data.filePath(u"Quorvel/snapshots/twice.txt"_s)), u"FAILED \u2014 early\nPASS \u2014 done"_s);

    QString error;
    // A name that leads out of the snapshots folder is refused: no path comes back, the error text
    // is filled and no file appears.
    EXPECT_EQ(writeProbeReport({u"x"_s}, u"../outside.txt"_s, &error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(data.filePath(u"Quorvel/outside.txt"_s)));
}

TEST(ProbeFrameTest, AQuittingProbeQuitsWhenTheFolderCannotBeMade)
{
    QTemporaryDir data;
    // A plain file where the data folder should be: nothing can be made under it.
    QFile blocker(data.filePath(u"file"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DataHome home(blocker.fileName());
    int quits = 0;
    // The report cannot be written, yet the quit callback must run; otherwise a probe meant to end
    // the app would leave it running.
    EXPECT_EQ(quitAfterReport({passLine(u"x"_s)}, u"r.txt"_s, [&] { ++quits; }), std::nullopt);
    EXPECT_EQ(quits, 1);
    QTemporaryDir writable;
    // Replaces the blocked folder until the end of the test; the successful write must quit
    // exactly once as well.
    DataHome good(writable.path());
    EXPECT_TRUE(quitAfterReport({passLine(u"x"_s)}, u"r.txt"_s, [&] { ++quits; }));
    EXPECT_EQ(quits, 2);
}

// Counts what reaches it, the way a control would.
class InputCounter : public QQuickItem
{
public:
    InputCounter()
    {
        // Qt Quick delivers no mouse press to an item that accepts no buttons, which is the
        // default.
        setAcceptedMouseButtons(Qt::LeftButton);
        setFlag(ItemIsFocusScope);
        setActiveFocusOnTab(true);
    }
    int presses = 0, releases = 0;
    // The last press in the item's own coordinates, not the window's.
    QPointF at;
    QStringList keys;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        at = event->position();
        // Accepting the press makes this item the one that receives the matching release.
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        ++releases;
        event->accept();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Records text and modifier together, as in "n+ctrl". Only Control alone counts as ctrl;
        // other combinations are noted as none.
        keys << QStringLiteral("%1+%2").arg(event->text()).arg(event->modifiers() == Qt::ControlModifier ? u"ctrl"_s : u"none"_s);
    }
};

TEST(ProbeFrameTest, ClicksAndKeysReachTheItemUnderThePointInTheAppsOwnWindow)
{
    QQuickWindow window;
    window.resize(200, 100);
    // Declared after the window, so both items are destroyed before it. The left one covers x from
    // 0 to 100 and the right one from 100 to 200.
    InputCounter left, right;
    left.setParentItem(window.contentItem());
    left.setSize({100, 100});
    right.setParentItem(window.contentItem());
    right.setPosition({100, 0});
    right.setSize({100, 100});
    window.show();

    // Without a delivery argument the click is handled before the call returns, so the counts can
    // be checked at once. At x = 150 it hits the right item, 50 from that item's left edge.
    postClick(&window, {150, 40});
    EXPECT_EQ(left.presses, 0);
    EXPECT_EQ(right.presses, 1);
    EXPECT_EQ(right.releases, 1);
    EXPECT_EQ(right.at, QPointF(50, 40)) << "the point is the window's own, turned into the item's";

    postClick(&window, {10, 10}, InputDelivery::posted);
    EXPECT_EQ(left.presses, 0) << "a posted click waits for the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(left.presses, 1);
    EXPECT_EQ(left.releases, 1);

    // Keys go to the item with active focus, wherever the last click was.
    left.forceActiveFocus();
    pressKey(&window, u"n"_s, Qt::Key_N, Qt::ControlModifier);
    pressKey(&window, u"\r"_s, Qt::Key_Return);
    EXPECT_EQ(left.keys, (QStringList{u"n+ctrl"_s, u"\r+none"_s}));
    // With no window both helpers must do nothing; reaching the end of the test is the check.
    postClick(nullptr, {1, 1});
    pressKey(nullptr, u"n"_s, Qt::Key_N);
}

// The system's pointer may move over the window (a window mapped or resized under it) while a posted click
// waits in the queue: the click still lands where it was aimed, press and release alike.
TEST(ProbeFrameTest, APostedClickLandsWhereItWasAimedThoughThePointerMovesWhileItWaits)
{
    QQuickWindow window;
    window.resize(200, 100);
    InputCounter left, right;
    left.setParentItem(window.contentItem());
    left.setSize({100, 100});
    right.setParentItem(window.contentItem());
    right.setPosition({100, 0});
    right.setSize({100, 100});
    window.show();

    // Aimed at the right item but only queued; nothing is delivered until the events are
    // processed.
    postClick(&window, {150, 40}, InputDelivery::posted);
    // Puts the pointer over the left item while the click waits, so a click that followed the
    // pointer would be counted there.
    QTest::mouseMove(&window, QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(left.presses, 0) << "the press went where the pointer was when it was delivered";
    EXPECT_EQ(right.presses, 1);
    // Checked apart from the press, since a release that went astray would leave a control held
    // down.
    EXPECT_EQ(right.releases, 1);
    EXPECT_EQ(right.at, QPointF(50, 40));
}

} // namespace
} // namespace quorvel
