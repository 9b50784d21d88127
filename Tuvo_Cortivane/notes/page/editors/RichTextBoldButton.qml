import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// Makes the selection bold (or the text typed next); Ctrl+B works while the button is on screen.
AbstractButton {
    id: button
    property RichTextEditorController controller
    readonly property bool active: controller ? controller.isBoldActive : false

    onClicked: if (controller) controller.toggleBold()
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    focusPolicy: Qt.NoFocus

    Shortcut {
        sequence: "Ctrl+B"
        enabled: button.visible && button.controller !== null
        onActivated: button.controller.toggleBold()
    }

    contentItem: Row {
        spacing: 4
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "bold"
            size: 14
            color: button.active ? Palette.accent : Palette.secondaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Bold")
            font.pixelSize: 13
            font.weight: button.active ? Font.DemiBold : Font.Normal
            color: button.active ? Palette.accent : Palette.secondaryText
        }
    }
    ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 9; visible: parent.visualFocus }
    background: Rectangle {
        radius: 7
        color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, button.active ? 0.14 : 0)
        border.width: 1
        border.color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, button.active ? 0.35 : 0)
    }

    ToolTip.visible: hovered
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: active ? qsTr("Bold is on (Ctrl+B)") : qsTr("Bold (Ctrl+B)")
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Bold")
    Accessible.description: active ? qsTr("On") : qsTr("Off")
    Accessible.checkable: true
    Accessible.checked: active
}
