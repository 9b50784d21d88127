import TuvoCortivane.Capture
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// The capture card's round brand-coloured button (send, microphone).
AbstractButton {
    id: button
    property string symbol
    property bool bold: false
    property string help
    implicitWidth: 46
    implicitHeight: 46
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: help
    Accessible.name: help

    ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: width / 2; visible: parent.visualFocus }
    background: Rectangle {
        radius: width / 2
        color: Palette.prominentFill
        // A soft brand-coloured glow under the button.
        Rectangle {
            z: -1
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 3
            width: parent.width + 6
            height: parent.height + 6
            radius: width / 2
            color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.2)
        }
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: button.symbol
            size: button.bold ? 20 : 18
            color: Palette.onFill
        }
    }
}
