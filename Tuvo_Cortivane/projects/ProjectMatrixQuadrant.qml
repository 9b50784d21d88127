import TuvoCortivane.Projects
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Actions
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One urgent/important cell: its symbol, name, meaning and open count, then its cards or a hint. Text
// dropped on it is handed on as it is; the matrix decides whether it names a task. The cards are a list
// view of their own, at most `maximumCardsHeight` tall, so a long cell builds only the cards it shows.
Rectangle {
    id: cell
    objectName: "matrixQuadrant_" + (quadrant ? quadrant.key : "")
    // One entry of ProjectMatrixViewState.quadrants.
    property var quadrant
    property ActionsListModel cards
    property real maximumCardsHeight: 560
    property bool showsActionsControl: true
    readonly property bool isTargeted: drop.containsDrag
    readonly property color accent: quadrant ? quadrant.color : Palette.brand
    // The title: a faint accent laid over the text colour rather than over the ground, so it still reads
    // as a title in both appearances.
    readonly property color titleColor: Palette.readableOn(Qt.rgba(accent.r * accent.a + Palette.text.r * (1 - accent.a),
                                                                   accent.g * accent.a + Palette.text.g * (1 - accent.a),
                                                                   accent.b * accent.a + Palette.text.b * (1 - accent.a), 1),
                                                           color)
    // The symbol's badge: a tint of the accent over the quadrant; the symbol the accent made to read on it.
    readonly property color badgeColor: Qt.rgba(accent.r, accent.g, accent.b, 0.16 * accent.a)
    readonly property color symbolColor: Palette.readableOn(Qt.rgba(accent.r, accent.g, accent.b, 1), badgeColor, color)
    signal toggle(string taskId)
    signal open(string taskId)
    signal setOnActions(string taskId, bool onList)
    signal move(string text)

    implicitHeight: Math.max(300, body.implicitHeight + 36)
    radius: 18
    color: quadrant ? quadrant.fill : "transparent"
    border.width: isTargeted ? 2.5 : 1
    border.color: isTargeted ? accent : Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.06)
    Behavior on border.width { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 18
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                implicitWidth: 38
                implicitHeight: 38
                radius: 11
                color: cell.badgeColor
                Symbol { anchors.centerIn: parent; name: cell.quadrant ? cell.quadrant.symbol : ""; size: 16; color: cell.symbolColor }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    text: cell.quadrant ? cell.quadrant.title : ""
                    objectName: "matrixQuadrantTitle"
                    font.pixelSize: 16
                    font.bold: true
                    color: cell.titleColor
                }
                Label {
                    Layout.fillWidth: true
                    text: cell.quadrant ? cell.quadrant.subtitle : ""
                    font.pixelSize: 12
                    color: Palette.secondaryText
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                implicitWidth: Math.max(26, countLabel.implicitWidth + 10)
                implicitHeight: 26
                radius: 13
                color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.06)
                Label {
                    id: countLabel
                    objectName: "matrixOpenCount"
                    anchors.centerIn: parent
                    text: cell.quadrant ? cell.quadrant.openCount : 0
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Palette.secondaryText
                }
            }
        }

        ColumnLayout {
            objectName: "matrixHint"
            visible: cardList.count === 0
            Layout.fillWidth: true
            Layout.minimumHeight: 120
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 6
            Item { Layout.fillHeight: true }
            Symbol { Layout.alignment: Qt.AlignHCenter; name: "arrow.down.to.line.compact"; size: 18; color: Palette.tertiaryText }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: cell.quadrant ? cell.quadrant.hint : ""
                color: Palette.tertiaryText
            }
            Item { Layout.fillHeight: true }
        }

        ListView {
            id: cardList
            objectName: "matrixCards"
            visible: count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, cell.maximumCardsHeight)
            model: cell.cards
            spacing: 12
            clip: true
            reuseItems: true
            // Cards drag to other cells, so the list scrolls by the wheel and its bar, not by dragging.
            interactive: false
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            // The list keys move the current card, Return opens it and Space ticks it.
            activeFocusOnTab: true
            keyNavigationEnabled: false
            currentIndex: -1
            highlightMoveDuration: 0
            highlight: ListKeyRing { visible: cardList.activeFocus; radius: 12 }
            // Tab into the list lands on a row the ring shows, not on none.
            onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
            Keys.onPressed: event => {
                if (ListKeyMove.moveCurrent(cardList, event.key, event.modifiers)) {
                    event.accepted = true
                } else if (cardList.currentItem && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                                    || event.key === Qt.Key_Space)) {
                    if (event.key === Qt.Key_Space)
                        cell.toggle(cardList.currentItem.taskId)
                    else
                        cell.open(cardList.currentItem.taskId)
                    event.accepted = true
                }
            }
            WheelHandler {
                enabled: cardList.contentHeight > cardList.height
                onWheel: event => {
                    const bottom = cardList.originY + cardList.contentHeight - cardList.height
                    cardList.contentY = Math.max(cardList.originY,
                                                 Math.min(bottom, cardList.contentY - event.angleDelta.y / 120 * 48))
                }
            }
            delegate: ProjectMatrixCard {
                required taskId
                required completed
                required property string label
                required property bool onActions
                // Kept aside by the list view for a card that comes into view: no longer one of the cell's cards.
                property bool pooled: false
                ListView.onPooled: pooled = true
                ListView.onReused: pooled = false
                visible: !pooled
                objectName: pooled ? "" : "matrixCard_" + taskId
                width: cardList.width
                title: label
                isOnActions: onActions
                accent: cell.accent
                showsActionsControl: cell.showsActionsControl
                onToggle: cell.toggle(taskId)
                onOpen: cell.open(taskId)
                onSetOnActions: onList => cell.setOnActions(taskId, onList)
            }
        }
    }

    DropArea {
        id: drop
        objectName: "matrixDrop_" + (cell.quadrant ? cell.quadrant.key : "")
        anchors.fill: parent
        keys: ["text/plain"]
        onDropped: event => {
            if (!event.hasText)
                return
            event.accept(Qt.MoveAction)
            cell.move(event.text)
        }
    }
}
