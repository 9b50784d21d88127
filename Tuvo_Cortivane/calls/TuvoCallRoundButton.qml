import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// Every control and end action of the call card: a symbol in a filled circle over a small label, 64 wide.
AbstractButton {
    id: button
    property string symbol
    property real diameter: 40
    property color symbolColor: Palette.text
    property color circleColor: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)
    property color labelColor: Palette.secondaryText
    property string label
    property string help

    implicitWidth: 64
    implicitHeight: column.implicitHeight
    opacity: enabled ? 1 : 0.4
    hoverEnabled: true
    Accessible.name: label
    Accessible.role: Accessible.Button
    ToolTip.text: help
    ToolTip.visible: hovered && help !== ""
    ToolTip.delay: AppToolTip.delay

    contentItem: Item {}
    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
    background: Item {}

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 5
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: button.diameter
            height: button.diameter
            radius: width / 2
            color: button.circleColor
            Symbol {
                anchors.centerIn: parent
                name: button.symbol
                size: Math.round(button.diameter * 0.36)
                color: button.symbolColor
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: button.label
            font.pixelSize: 10
            color: button.labelColor
        }
    }
}
