import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One group of a settings form: an optional header above a card that stacks its rows.
ColumnLayout {
    id: section
    property string title
    default property alias rows: card.data

    spacing: 6
    Layout.topMargin: 8

    Label {
        visible: section.title !== ""
        text: section.title
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Palette.secondaryText
        Layout.leftMargin: 4
    }
    Item {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 24

        CardSurface { anchors.fill: parent; cornerRadius: 8 }
        ColumnLayout {
            id: card
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 10
        }
    }
}
