// The walk's list check over small windows: what it takes for a list, and a row whose click opens its detail over
// the list.
#include "EventWait.h"
#include "ListWalk.h"
#include "QmlHarness.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

QQuickWindow *load(QmlHarness &harness, const QByteArray &qml)
{
    QQuickWindow *window = harness.loadInline(qml);
    if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    if (window) {
        window->requestActivate();
        waitUntil([&] { return window->isExposed(); }, 5000);
    }
    return window;
}

// A column of words (a checklist shown to read, or texts the user may select and copy) is no list: nothing in it
// takes a click or the keyboard.
TEST(ListWalkChecksTest, RowsOfWordsAloneAreADisplayNotAList)
{
    const struct
    {
        const char *what;
        const char *words;
    } cases[] = {
        {"labels", R"(Label { text: "Hold the key down to dictate, step " + index; font.pixelSize: 14 })"},
        {"selectable texts", R"(TextEdit { text: "Hold the key down to dictate, step " + index; readOnly: true; selectByMouse: true })"},
    };
    for (const auto &at : cases) {
        SCOPED_TRACE(at.what);
        QmlHarness harness;
        QQuickWindow *window = load(harness, QByteArray(R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 300; height: 200; visible: true
    Column {
        objectName: "checklist"
        Repeater {
            model: 4
            delegate: Row {
                spacing: 6
                Rectangle { width: 10; height: 10; radius: 5; color: "black" }
                )") + at.words + R"(
            }
        }
    }
}
)");
        ASSERT_NE(window, nullptr);
        QStringList places;
        for (const walk::FoundList &found : walk::listsIn(window))
            places << found.place;
        EXPECT_TRUE(places.isEmpty()) << places.join(u", "_s).toStdString();
    }
}

// A card whose click opens its detail in a modal popup: the popup has the keyboard while it is open, and closed it
// gives it back to the list, where Return opens the current card again. One whose detail keeps the keyboard
// away from the list when it closes is a fault.
TEST(ListWalkChecksTest, AClickThatOpensTheRowsDetailGivesTheKeyboardBackWhenItCloses)
{
    const struct
    {
        const char *what;
        const char *onClosed;
        bool fault;
    } cases[] = {
        {"the keyboard given back", "list.forceActiveFocus()", false},
        {"the keyboard left elsewhere", "other.forceActiveFocus()", true},
    };
    for (const auto &at : cases) {
        SCOPED_TRACE(at.what);
        QmlHarness harness;
        QQuickWindow *window = load(harness, QByteArray(R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 320; height: 320; visible: true
    Button { id: other; objectName: "other"; text: "Other"; y: 280 }
    ListView {
        id: list
        objectName: "cards"
        width: 300; height: 260
        model: 8
        activeFocusOnTab: true
        currentIndex: -1
        highlightMoveDuration: 0
        highlight: Rectangle { z: 2; color: "transparent"; border.width: 3; border.color: "black" }
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Home || event.key === Qt.Key_PageUp)
                currentIndex = 0
            else if (event.key === Qt.Key_End || event.key === Qt.Key_PageDown)
                currentIndex = count - 1
            else if (event.key === Qt.Key_Return && currentIndex >= 0)
                detail.open()
            else
                return
            event.accepted = true
        }
        delegate: Rectangle {
            required property int index
            width: 300; height: 40
            color: "white"
            Label { anchors.centerIn: parent; text: "Card " + index }
            MouseArea {
                anchors.fill: parent
                onClicked: { list.currentIndex = index; list.forceActiveFocus(); detail.open() }
            }
        }
    }
    Popup {
        id: detail
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        width: 200; height: 100
        Label { text: "Detail of card " + list.currentIndex }
        onClosed: )") + at.onClosed + R"(
    }
}
)");
        ASSERT_NE(window, nullptr);
        QList<walk::FoundList> lists = walk::listsIn(window);
        ASSERT_EQ(lists.size(), 1);
        const QStringList faults = walk::walkList(window, lists.first(), true);
        if (at.fault)
            EXPECT_TRUE(faults.contains(u"closing what a click on a row opened leaves the keyboard outside the list"_s))
                << faults.join(u"; "_s).toStdString();
        else
            EXPECT_EQ(faults, QStringList());
    }
}

// The row the keys make current is drawn so only by a mark that stands out, as every list's ring does: a tint of
// the brand that barely changes the row's ground is no mark, in the keys' own walk as in the readability one.
TEST(ListWalkChecksTest, ACurrentRowDrawnOnlyByAFaintTintIsNotDrawnAsCurrent)
{
    const struct
    {
        const char *what;
        const char *highlight;
        bool fault;
    } cases[] = {
        {"a ring", R"(Rectangle { z: 2; color: "transparent"; radius: 6; border.width: 2; border.color: "#b00c70" })", false},
        {"a faint tint", R"(Rectangle { color: Qt.rgba(0.898, 0.067, 0.584, 0.14); radius: 6 })", true},
    };
    for (const auto &at : cases) {
        for (const bool seenToo : {false, true}) {
            SCOPED_TRACE(std::string(at.what) + (seenToo ? ", seen too" : ""));
            QmlHarness harness;
            QQuickWindow *window = load(harness, QByteArray(R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 320; height: 320; visible: true
    color: "white"
    ListView {
        id: list
        objectName: "hits"
        width: 300; height: 300
        model: 8
        activeFocusOnTab: true
        highlightMoveDuration: 0
        highlight: )") + at.highlight + R"(
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Home || event.key === Qt.Key_PageUp)
                currentIndex = 0
            else if (event.key === Qt.Key_End || event.key === Qt.Key_PageDown)
                currentIndex = count - 1
            else
                return
            event.accepted = true
        }
        delegate: ItemDelegate {
            required property int index
            width: 300; height: 36
            background: null
            text: "Hit " + index
            onClicked: { list.currentIndex = index; list.forceActiveFocus() }
        }
    }
}
)");
            ASSERT_NE(window, nullptr);
            QList<walk::FoundList> lists = walk::listsIn(window);
            ASSERT_EQ(lists.size(), 1);
            const QStringList faults = walk::walkList(window, lists.first(), seenToo);
            const bool undrawn = std::any_of(faults.cbegin(), faults.cend(), [](const QString &fault) {
                return fault.contains(u"current but does not draw it so"_s);
            });
            EXPECT_EQ(undrawn, at.fault) << faults.join(u"; "_s).toStdString();
        }
    }
}

// Messages taller than the view that shows them (a long answer in a short window): no row shows whole to be clicked,
// so what a click does is not known, and Return on a message, which opens nothing, is no fault.
TEST(ListWalkChecksTest, ReturnIsNotHeldToAClickTheWalkCouldNotMake)
{
    QmlHarness harness;
    QQuickWindow *window = load(harness, R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 320; height: 100; visible: true
    color: "white"
    ListView {
        id: list
        objectName: "messages"
        width: 300; height: 80
        model: 2
        activeFocusOnTab: true
        highlightMoveDuration: 0
        highlight: Rectangle { z: 2; color: "transparent"; border.width: 2; border.color: "#b00c70" }
        delegate: Item {
            required property int index
            width: 300; height: 90
            Label { y: 8; text: "Message " + index }
            Button { y: 40; text: "Copy"; activeFocusOnTab: true }
        }
    }
}
)");
    ASSERT_NE(window, nullptr);
    QList<walk::FoundList> lists = walk::listsIn(window);
    ASSERT_EQ(lists.size(), 1);
    const QStringList faults = walk::walkList(window, lists.first(), false);
    EXPECT_FALSE(std::any_of(faults.cbegin(), faults.cend(), [](const QString &fault) { return fault.startsWith(u"Return"_s); }))
        << faults.join(u"; "_s).toStdString();
}

// A sheet's column of rows scrolls with other controls of the sheet: a small close button above it, of the rows'
// own kind, and a field below. They are no rows of the list: Tab reaches the list at its rows, leaves it for the
// field, and the keys walk the rows alone. A row may be its button, or an item its button covers: the button
// holding the keyboard is then the row's, not a control Tab has still to reach.
TEST(ListWalkChecksTest, ASheetsOtherControlsBesideAColumnAreNoRowsOfIt)
{
    const struct
    {
        const char *what;
        const char *row;
    } shapes[] = {
        {"a button", R"(AbstractButton {
                        id: row
                        required property int index
                        width: rows.width; height: 40
                        property bool sent: false
                        onClicked: sent = true
                        Keys.onReturnPressed: sent = true
                        contentItem: Text { text: (row.sent ? "Sent " : "Meeting ") + row.index }
                        background: Rectangle { border.width: row.visualFocus ? 2 : 0; border.color: "#b00c70" }
                    })"},
        {"an item its button covers", R"(Item {
                        id: row
                        required property int index
                        width: rows.width; height: 40
                        property bool sent: false
                        function forceActiveFocus(reason) { button.forceActiveFocus(reason) }
                        AbstractButton {
                            id: button
                            anchors.fill: parent
                            onClicked: row.sent = true
                            Keys.onReturnPressed: row.sent = true
                            contentItem: Text { text: (row.sent ? "Sent " : "Meeting ") + row.index }
                            background: Rectangle { border.width: button.visualFocus ? 2 : 0; border.color: "#b00c70" }
                        }
                    })"},
    };
    for (const auto &shape : shapes) {
        SCOPED_TRACE(shape.what);
        QmlHarness harness;
        QQuickWindow *window = load(harness, QByteArray(R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 360; height: 400; visible: true
    color: "white"
    Flickable {
        objectName: "sheetScroll"
        anchors.fill: parent
        contentHeight: sheet.height
        Column {
            id: sheet
            width: parent.width
            spacing: 8
            AbstractButton {
                objectName: "closeButton"
                x: parent.width - 30; width: 22; height: 22
                contentItem: Text { text: "×" }
            }
            Column {
                id: rows
                objectName: "meetings"
                width: parent.width
                spacing: 4
                Keys.onPressed: event => {
                    let at = 0
                    for (let index = 0; index < repeater.count; ++index)
                        if (repeater.itemAt(index).activeFocus || repeater.itemAt(index).children[0].activeFocus)
                            at = index
                    const last = repeater.count - 1
                    const to = event.key === Qt.Key_Home ? 0 : event.key === Qt.Key_End || event.key === Qt.Key_PageDown ? last
                             : event.key === Qt.Key_Down ? Math.min(at + 1, last) : event.key === Qt.Key_Up ? Math.max(at - 1, 0) : -1
                    if (to < 0)
                        return
                    event.accepted = true
                    repeater.itemAt(to).forceActiveFocus(Qt.TabFocusReason)
                }
                Repeater {
                    id: repeater
                    model: 3
                    delegate: )") + shape.row + R"(
                }
            }
            TextField { objectName: "linkField"; width: parent.width }
        }
    }
}
)");
        ASSERT_NE(window, nullptr);
        QList<walk::FoundList> lists = walk::listsIn(window);
        ASSERT_EQ(lists.size(), 1);
        EXPECT_EQ(lists.first().rows.size(), 3) << "the close button is no row";
        EXPECT_EQ(walk::walkList(window, lists.first(), true), QStringList());
    }
}

// A list view whose rows take the keyboard themselves and keep no current index (the Actions list: each row moves
// the keyboard to its neighbour): its current row is the row that holds the keyboard, and its keys are walked so.
// A row that moves the keyboard nowhere is still a fault, whose line says where the keyboard was.
TEST(ListWalkChecksTest, AViewWhoseRowsTakeTheKeyboardIsWalkedByTheRowThatHoldsIt)
{
    const struct
    {
        const char *what;
        const char *moves;
        bool fault;
    } cases[] = {
        {"the keys move the keyboard", "true", false},
        {"the keys move nothing", "false", true},
    };
    for (const auto &at : cases) {
        SCOPED_TRACE(at.what);
        QmlHarness harness;
        QQuickWindow *window = load(harness, QByteArray(R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 320; height: 300; visible: true
    color: "white"
    Button { objectName: "other"; text: "Other"; y: 260 }
    ListView {
        id: list
        objectName: "tasks"
        width: 300; height: 250
        model: 12
        keyNavigationEnabled: false
        currentIndex: -1
        function focusRow(index) {
            positionViewAtIndex(index, ListView.Contain)
            const row = itemAtIndex(index)
            if (row)
                row.forceActiveFocus(Qt.TabFocusReason)
        }
        delegate: FocusScope {
            id: row
            required property int index
            width: 300; height: 40
            activeFocusOnTab: true
            property bool opened: false
            Rectangle { anchors.fill: parent; color: row.activeFocus ? "#b00c70" : "white" }
            Label { anchors.centerIn: parent; text: (row.opened ? "Opened " : "Task ") + row.index; color: row.activeFocus ? "white" : "black" }
            MouseArea { anchors.fill: parent; onClicked: { row.forceActiveFocus(); row.opened = !row.opened } }
            Keys.onPressed: event => {
                const last = list.count - 1
                const to = event.key === Qt.Key_Home ? 0 : event.key === Qt.Key_End ? last
                         : event.key === Qt.Key_PageDown ? Math.min(row.index + 5, last) : event.key === Qt.Key_PageUp ? Math.max(row.index - 5, 0)
                         : event.key === Qt.Key_Down ? Math.min(row.index + 1, last) : event.key === Qt.Key_Up ? Math.max(row.index - 1, 0) : -1
                if (event.key === Qt.Key_Return) {
                    row.opened = !row.opened
                    event.accepted = true
                } else if (to >= 0) {
                    event.accepted = true
                    if ()") + at.moves + R"()
                        list.focusRow(to)
                }
            }
        }
    }
}
)");
        ASSERT_NE(window, nullptr);
        QList<walk::FoundList> lists = walk::listsIn(window);
        ASSERT_EQ(lists.size(), 1);
        const QStringList faults = walk::walkList(window, lists.first(), false);
        EXPECT_EQ(!faults.isEmpty(), at.fault) << faults.join(u"; "_s).toStdString();
        if (at.fault)
            EXPECT_TRUE(std::any_of(faults.cbegin(), faults.cend(), [](const QString &fault) { return fault.contains(u"the keyboard on"_s); }))
                << faults.join(u"; "_s).toStdString();
    }
}

} // namespace
} // namespace quorvel::test
