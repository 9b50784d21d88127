// A press on a row goes to the record the row stood for when the user aimed at it, in each shape a list takes:
// a list view over an item model whose rows go, move or change under a pointer that stands still, and a Repeater
// over a plain list. A press there within the double-click interval of the change is taken by nobody; a pointer
// moved onto the row, or a press once the interval has passed, acts on the row there; a press whose row changes
// before its release acts on nothing.
#include "../notes/NoteViewHost.h"
#include "RowDoubleClicks.h"

#include "EventWait.h"
#include "ManualClock.h"
#include "QmlHarness.h"

#include "RowPressGuard.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QByteArray lists = R"(
import QtQuick
import QtQuick.Controls

Window {
    id: window
    width: 400
    height: 400
    visible: true
    property var clicked: []
    property var words: ["one", "two", "three"]
    function reset() {
        people.clear()
        for (const name of ["Ann", "Ben", "Cat"])
            people.append({ name: name })
        words = ["one", "two", "three"]
        uploads.setProperty(0, "progress", 0)
        clicked = []
    }
    function changeRows(how) {
        if (how === "remove") people.remove(0)
        else if (how === "move") people.move(0, 2, 1)
        else if (how === "rename") people.setProperty(0, "name", "Zed")
        else if (how === "insert") people.insert(0, { name: "New" })
        else if (how === "same words") words = ["one", "two", "three"]
        else if (how === "words") words = ["two", "three"]
        else if (how === "progress") uploads.setProperty(0, "progress", uploads.get(0).progress + 10)
    }
    ListModel {
        id: people
        ListElement { name: "Ann" }
        ListElement { name: "Ben" }
        ListElement { name: "Cat" }
    }
    ListModel {
        id: uploads
        ListElement { uploadId: "u1"; progress: 0 }
        ListElement { uploadId: "u2"; progress: 0 }
    }
    ListView {
        x: 220
        y: 200
        width: 160
        height: 100
        model: uploads
        delegate: Button {
            required property string uploadId
            required property int progress
            width: 160
            height: 40
            text: uploadId + " " + progress + "%"
            onClicked: window.clicked = window.clicked.concat([uploadId])
        }
    }
    ListView {
        objectName: "people"
        width: 200
        height: 300
        model: people
        delegate: Button {
            required property string name
            objectName: "person_" + name
            width: 200
            height: 40
            text: name
            onClicked: window.clicked = window.clicked.concat([name])
        }
    }
    Column {
        x: 220
        Repeater {
            model: window.words
            delegate: Button {
                required property string modelData
                width: 160
                height: 40
                text: modelData
                onClicked: window.clicked = window.clicked.concat([modelData])
            }
        }
    }
}
)";

class RowPressGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = loadNoteViewHost(harness, folder, lists);
        ASSERT_NE(window, nullptr);
        settleWithFrame(*window);
    }

    // The lists as they started, the pointer brought to `at` from outside them.
    void startOver(QPoint at)
    {
        QMetaObject::invokeMethod(window, "reset");
        QTest::mouseMove(window, {390, 390});
        QTest::mouseMove(window, at);
        settleWithFrame(*window);
        clock.advance(interval * 4);
    }
    QStringList clicked() const { return window->property("clicked").toStringList(); }
    void change(const char *how)
    {
        QMetaObject::invokeMethod(window, "changeRows", Q_ARG(QVariant, QString::fromLatin1(how)));
        settleWithFrame(*window);
    }
    void click(QPoint at)
    {
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        settleWithFrame(*window);
    }

    const std::chrono::milliseconds interval{QGuiApplication::styleHints()->mouseDoubleClickInterval()};
    ManualClock clock;
    RowPressGuard guard{*qGuiApp, clock};
    QTemporaryDir folder;
    QmlHarness harness;
    QQuickWindow *window = nullptr;
};

// The pointer rests on the first row of a list; the rows change under it by no doing of the user. A row that
// still stands for its record (its id the same) keeps taking presses while what it shows changes.
TEST_F(RowPressGuardTest, ARowThatCameUnderAStillPointerTakesNoPressUntilTheIntervalPassed)
{
    const struct
    {
        const char *how;
        QPoint at;
        // What a press right after the change does, and one once the interval has passed.
        QStringList atOnce;
        QStringList later;
    } cases[] = {
        {"remove", {100, 20}, {}, {u"Ben"_s}},
        {"move", {100, 20}, {}, {u"Ben"_s}},
        {"rename", {100, 20}, {}, {u"Zed"_s}},
        {"insert", {100, 20}, {}, {u"New"_s}},
        {"words", {300, 20}, {}, {u"two"_s}},
        // The same rows read again, a row's progress moving on: nothing else came under the pointer.
        {"same words", {300, 20}, {u"one"_s}, {u"one"_s}},
        {"progress", {300, 220}, {u"u1"_s}, {u"u1"_s}},
    };
    for (const auto &each : cases) {
        startOver(each.at);
        change(each.how);
        clock.advance(std::chrono::milliseconds(150));
        click(each.at);
        EXPECT_EQ(clicked(), each.atOnce) << each.how << ": a press right after the change";
        clock.advance(interval);
        click(each.at);
        EXPECT_EQ(clicked(), each.atOnce + each.later) << each.how << ": a press once the interval has passed";
    }

    // The user moves onto the row that came: the press is theirs at once.
    startOver({100, 20});
    change("remove");
    QTest::mouseMove(window, {100, 60});
    QTest::mouseMove(window, {100, 22});
    settleWithFrame(*window);
    click({100, 22});
    EXPECT_EQ(clicked(), QStringList{u"Ben"_s}) << "a pointer moved onto the row";
}

// A double click on a row that leaves at its first click: the second click goes to nobody.
TEST_F(RowPressGuardTest, TheSecondClickOfADoubleClickNeverReachesTheNextRow)
{
    click({100, 20});
    change("remove");
    clock.advance(std::chrono::milliseconds(150));
    click({100, 20});
    EXPECT_EQ(clicked(), QStringList{u"Ann"_s});
}

// A press held while its row changes: the release acts on nothing.
TEST_F(RowPressGuardTest, APressWhoseRowChangesBeforeItsReleaseActsOnNothing)
{
    for (const char *how : {"rename", "remove"}) {
        startOver({100, 20});
        QTest::mousePress(window, Qt::LeftButton, {}, {100, 20});
        change(how);
        QTest::mouseRelease(window, Qt::LeftButton, {}, {100, 20});
        settleWithFrame(*window);
        EXPECT_EQ(clicked(), QStringList()) << how;
        clock.advance(interval);
        click({100, 20});
        EXPECT_EQ(clicked().size(), 1) << how << ": the next press acts";
    }
}

} // namespace
} // namespace quorvel::test
