// Hover and pointer position over a window that is not active, from the window's own events.
#include "QmlHarness.h"
#include "../notes/NoteViewHost.h"

#include "hover/InactiveWindowTracker.h"
#include "hover/IslandTrace.h"
#include "EventWait.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QCursor>
#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Both readers over a button, as the panels put them behind their content.
const QByteArray panelQml = R"(
import QtQuick
import TuvoCortivane
import TuvoCortivane.Hover

Window {
    width: 300
    height: 200
    visible: true
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
    property int clicks: 0
    Item {
        x: 50; y: 40; width: 100; height: 60
        MouseArea { anchors.fill: parent; onClicked: clicks += 1 }
        AlwaysOnHoverReader { objectName: "hover"; anchors.fill: parent }
        PointerLocationReader { objectName: "pointer"; anchors.fill: parent }
    }
}
)";

// A loaded panel window with both readers, plus a second window meant to take the focus from it.
// The folder is declared before the harness and so outlives it.
struct Panel
{
    QTemporaryDir folder;
    QmlHarness harness;
    QQuickWindow *window = nullptr;
    AlwaysOnHoverReader *hover = nullptr;
    PointerLocationReader *pointer = nullptr;
    QStringList trace;

    // The application in front: another window of its own holds the focus.
    QWindow other;

    Panel()
    {
        // The trace is switched on before loading and writes into this object, which therefore
        // must not be copied or moved while the sink is set.
        IslandTrace::setForTesting(true, [this](QString line) { trace.append(line); });
        window = loadNoteViewHost(harness, folder, panelQml);
        other.setGeometry(600, 600, 100, 100);
        other.show();
        other.requestActivate();
        // The outcome is not checked here; the first test asserts that the panel is inactive.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&other);
        hover = qobject_cast<AlwaysOnHoverReader *>(findVisualItem(window, u"hover"_s));
        pointer = qobject_cast<PointerLocationReader *>(findVisualItem(window, u"pointer"_s));
        // Events left over from loading and activation are handled first and their trace lines
        // dropped, so each test counts from zero.
        QCoreApplication::processEvents();
        trace.clear();
    }
    // The sink holds a pointer to this object, so it is removed before the trace list is
    // destroyed.
    ~Panel() { IslandTrace::setForTesting(false, {}); }

    // Delivers the event straight to the window, without the real pointer. The position is in
    // window coordinates; Leave ignores it, and a type other than Enter or Leave goes out as a
    // mouse move with no button pressed.
    void send(QEvent::Type type, QPointF at = {})
    {
        const QPointF global = window->mapToGlobal(at);
        if (type == QEvent::Enter) {
            QEnterEvent event(at, at, global);
            QCoreApplication::sendEvent(window, &event);
        } else if (type == QEvent::Leave) {
            QEvent event(QEvent::Leave);
            QCoreApplication::sendEvent(window, &event);
        } else {
            QMouseEvent event(QEvent::MouseMove, at, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
        }
    }
    // Matches part of a line, so "mouseEntered" finds the lines of both readers and "hover
    // mouseEntered" just those of one.
    QStringList lines(const QString &kind) const
    {
        QStringList found;
        for (const QString &line : trace) {
            if (line.contains(kind))
                found.append(line);
        }
        return found;
    }
};

TEST(HoverReadersTest, EnterMoveAndLeaveOnAnInactiveWindowReportOnceEach)
{
    Panel panel;
    ASSERT_NE(panel.hover, nullptr);
    ASSERT_NE(panel.pointer, nullptr);
    EXPECT_FALSE(panel.window->isActive());
    QSignalSpy hovered(panel.hover, &AlwaysOnHoverReader::changed);
    QSignalSpy located(panel.pointer, &PointerLocationReader::changed);

    // The item sits at (50, 40) and measures 100 by 60, so this point is (10, 10) inside it.
    panel.send(QEvent::Enter, {60, 50});
    panel.send(QEvent::MouseMove, {70, 55});
    panel.send(QEvent::MouseMove, {70, 55});
    panel.send(QEvent::Leave);

    // Hover is reported on entering and leaving; the moves in between change nothing for it.
    ASSERT_EQ(hovered.size(), 2);
    EXPECT_TRUE(hovered[0][0].toBool());
    EXPECT_FALSE(hovered[1][0].toBool());
    EXPECT_EQ(located.size(), 3) << "enter, one move (the repeat is not reported), leave";
    EXPECT_FALSE(panel.pointer->hasPoint());

    // 170 - 50 = 120, beyond the item's width of 100.
    panel.send(QEvent::MouseMove, {170, 50});
    EXPECT_EQ(hovered.size(), 2) << "outside the item nothing changes";
    EXPECT_EQ(located.size(), 3);

    ASSERT_EQ(panel.lines(u"mouseEntered"_s).size(), 2) << panel.trace.join(u'\n').toStdString();
    // The trace gives the point in window coordinates and the frame in the item's own. value(0)
    // yields an empty string if the line is absent, so the match fails without an invalid index.
    const QString line = panel.lines(u"hover mouseEntered"_s).value(0);
    EXPECT_TRUE(QRegularExpression(u"^🏝️ \\d+\\.\\d{3} hover mouseEntered at \\{60, 50\\} frame=\\{\\{0, 0\\}, \\{100, 60\\}\\}$"_s)
                    .match(line)
                    .hasMatch())
        << line.toStdString();
}

TEST(HoverReadersTest, TheReportedPointIsInTheItemsOwnCoordinates)
{
    Panel panel;
    panel.send(QEvent::MouseMove, {60, 50});
    EXPECT_EQ(panel.pointer->point(), QPointF(10, 10));
    EXPECT_TRUE(panel.hover->isInside());
    // 150 - 50 = 100, equal to the width: the left edge belongs to the item, the right edge does
    // not.
    panel.send(QEvent::MouseMove, {150, 50});
    EXPECT_FALSE(panel.pointer->hasPoint()) << "the right edge is outside";
}

TEST(HoverReadersTest, AWindowMovedUnderAStillPointerIsReCheckedOnce)
{
    Panel panel;
    QSignalSpy hovered(panel.hover, &AlwaysOnHoverReader::changed);
    // Window x 20 lies left of the item, which begins at 50, so the pointer starts outside.
    QCursor::setPos(panel.window->mapToGlobal(QPoint(20, 60)));
    if (QCursor::pos() != panel.window->mapToGlobal(QPoint(20, 60)))
        GTEST_SKIP() << "this platform cannot place the pointer";

    // Three moves in one turn: one re-check, under the pointer now.
    panel.window->setX(panel.window->x() - 10);
    // The moves add up to 40 pixels to the left, which puts the still pointer at (60, 60) in the
    // window and (10, 20) in the item. After the first two it would be at 40 and still outside, so
    // only a check of the final place reports a hover.
    panel.window->setX(panel.window->x() - 10);
    panel.window->setX(panel.window->x() - 20);
    ASSERT_TRUE(test::waitUntil([&] { return !panel.lines(u"hover sync"_s).isEmpty(); }, 5000));
    // One more turn gives a surplus re-check the chance to show up before the lines are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.lines(u"hover sync"_s).size(), 1) << panel.trace.join(u'\n').toStdString();
    ASSERT_EQ(hovered.size(), 1);
    EXPECT_TRUE(hovered[0][0].toBool());
    EXPECT_EQ(panel.pointer->point(), QPointF(10, 20));

    QCoreApplication::processEvents();
    EXPECT_EQ(panel.lines(u"hover sync"_s).size(), 1) << "nothing more without a move";
}

TEST(HoverReadersTest, ClicksReachTheControlsBelow)
{
    Panel panel;
    // The point is (30, 20) in the item. Both readers are declared after the MouseArea and lie on
    // top of it, so the click counts only if they let it through.
    QTest::mouseClick(panel.window, Qt::LeftButton, Qt::NoModifier, QPoint(80, 60));
    EXPECT_EQ(panel.window->property("clicks").toInt(), 1);
}

TEST(HoverReadersTest, TheTraceSwitchIsTheExactArgument)
{
    // The whole argument must match; the same switch with a value added does not turn the trace
    // on.
    EXPECT_TRUE(IslandTrace::enabledFor({u"tuvo"_s, u"--debug-island-trace"_s}));
    EXPECT_FALSE(IslandTrace::enabledFor({u"tuvo"_s, u"--debug-island-trace=1"_s}));
    // A time 1 second and 250 ms past midnight prints as 1.250: seconds with three decimals, the
    // last zero kept.
    EXPECT_EQ(IslandTrace::line(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 250), Qt::UTC), u"x"_s), u"🏝️ 1.250 x"_s);
}

} // namespace
} // namespace quorvel::test
