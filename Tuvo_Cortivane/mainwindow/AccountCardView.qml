import TuvoCortivane.MainWindow
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The account card at the foot of the sidebar: initials, name, e-mail and the settings button.
Rectangle {
    id: cardView
    objectName: "accountCard"
    required property AccountCard card
    signal openSettings()

    implicitHeight: content.implicitHeight + 16
    radius: 12
    color: Palette.raisedSurface
    border.color: Palette.rim

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 10

        Rectangle {
            id: avatar
            implicitWidth: 28
            implicitHeight: 28
            radius: 14
            color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.18)
            Label {
                objectName: "accountInitials"
                anchors.centerIn: parent
                text: cardView.card.initials
                font.pixelSize: 11
                font.weight: Font.DemiBold
                // The brand as words take it on the avatar's tint over the card.
                color: Palette.readableOn(Palette.accent, avatar.color, cardView.color)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Label {
                objectName: "accountName"
                Layout.fillWidth: true
                text: cardView.card.name
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Palette.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                objectName: "accountEmail"
                Layout.fillWidth: true
                text: cardView.card.email
                font.pixelSize: 11
                color: Palette.secondaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        ToolButton {
            objectName: "settingsButton"
            implicitWidth: 26
            implicitHeight: 26
            flat: true
            ToolTip.text: "Open Settings (Ctrl+,)"
            ToolTip.visible: hovered
            Accessible.name: "Open Settings"
            contentItem: Symbol { name: "gearshape"; size: 15; color: Palette.secondaryText }
            onClicked: cardView.openSettings()
        }
    }
}
