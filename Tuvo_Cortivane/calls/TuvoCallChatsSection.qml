import TuvoCortivane.Calls
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// The Claude Code chats of a call: the bridge's status with the board's summary, and on request the chats
// that wait on the user and the ones working, three of each at most.
Rectangle {
    id: section
    required property TuvoCallCardState cardState
    // The island's smaller form.
    property bool compact: false
    // The island, dark in both appearances, gives its own light colours.
    property color primaryText: Palette.text
    property color secondaryText: Palette.secondaryText
    property color tertiaryText: Palette.tertiaryText
    readonly property int duration: ReduceMotion.reduceMotion ? 0 : 200

    implicitHeight: content.implicitHeight + (compact ? 16 : 20)
    radius: compact ? 12 : 14
    color: Qt.rgba(primaryText.r, primaryText.g, primaryText.b, compact ? 0.06 : 0.05)

    Column {
        id: content
        x: 10
        y: section.compact ? 8 : 10
        width: section.width - 20
        spacing: 8

        AbstractButton {
            id: header
            objectName: "callChatsHeader"
            width: parent.width
            implicitHeight: Math.max(26, texts.implicitHeight)
            Accessible.role: Accessible.Button
            Accessible.name: "Claude Code, " + section.cardState.chatsStatusText
            Accessible.description: section.cardState.showsChats ? "Hides your chats" : "Shows your chats. The call keeps going."
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            background: Item {}
            contentItem: Item {}
            onClicked: section.cardState.toggleChats()

            Rectangle {
                id: tile
                width: section.compact ? 20 : 26
                height: width
                radius: section.compact ? 5 : 7
                anchors.verticalCenter: parent.verticalCenter
                color: Palette.prominentFill
                Symbol { anchors.centerIn: parent; name: "terminal.fill"; size: section.compact ? 9 : 12; color: Palette.onFill }
            }
            Column {
                id: texts
                anchors.left: tile.right
                anchors.leftMargin: 10
                anchors.right: chevron.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    text: "Claude Code"
                    font.pixelSize: section.compact ? 11 : 13
                    font.weight: Font.DemiBold
                    color: section.primaryText
                }
                Row {
                    spacing: 5
                    width: parent.width
                    Rectangle {
                        objectName: "callChatsDot"
                        width: 6
                        height: 6
                        radius: 3
                        anchors.verticalCenter: parent.verticalCenter
                        color: section.cardState.bridgeOnline ? Palette.success : Palette.warning
                    }
                    Text {
                        objectName: "callChatsStatus"
                        width: parent.width - 11
                        text: section.cardState.chatsStatusText
                        font.pixelSize: 11
                        color: section.secondaryText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
            Symbol {
                id: chevron
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: section.compact ? 9 : 12
                color: section.tertiaryText
                rotation: section.cardState.showsChats ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: section.duration; easing.type: Easing.InOutQuad } }
            }
        }

        Column {
            objectName: "callChatsList"
            visible: section.cardState.showsChats
            width: parent.width
            spacing: 8

            TuvoCallChatsGroup {
                width: parent.width
                title: "Waiting on you"
                primaryText: section.primaryText
                secondaryText: section.secondaryText
                rows: section.cardState.waitingRows
                visible: rows.length > 0
            }
            Text {
                objectName: "callNoChats"
                visible: section.cardState.waitingRows.length === 0 && section.cardState.workingRows.length === 0
                text: "No chats waiting or working."
                font.pixelSize: 11
                color: section.secondaryText
            }
            TuvoCallChatsGroup {
                width: parent.width
                title: "Working"
                primaryText: section.primaryText
                secondaryText: section.secondaryText
                rows: section.cardState.workingRows
                visible: rows.length > 0
            }
        }
    }
}
