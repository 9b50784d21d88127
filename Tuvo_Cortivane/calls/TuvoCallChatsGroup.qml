import TuvoCortivane.Appearance
import QtQuick

// One group of chats under its title: each chat's title over its detail.
Column {
    id: group
    property string title
    property var rows: []
    property color primaryText: Palette.text
    property color secondaryText: Palette.secondaryText
    spacing: 5

    Text {
        text: group.title.toUpperCase()
        font.pixelSize: 10
        font.weight: Font.DemiBold
        color: group.secondaryText
    }
    Repeater {
        model: group.rows
        delegate: Column {
            required property var modelData
            width: group.width
            spacing: 1
            Text {
                width: parent.width
                text: modelData.title
                font.pixelSize: 11
                font.weight: Font.Medium
                color: group.primaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                width: parent.width
                visible: modelData.detail !== ""
                text: modelData.detail
                font.pixelSize: 10
                color: group.secondaryText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }
    }
}
