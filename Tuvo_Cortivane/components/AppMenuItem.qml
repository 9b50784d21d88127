import QtQuick
import QtQuick.Controls

// The app's menu row. A row that can be ticked (`checkable`) draws its box and tick in the row's own word
// colour, which reads on the menu and on the highlight in both appearances; the style's box is derived from
// the window colour and stands out from a menu by less than 2:1.
MenuItem {
    id: control
    // The words' own colour, from the row's palette (its disabled group while disabled).
    readonly property color markColour: control.highlighted ? control.palette.highlightedText : control.palette.windowText
    indicator: Rectangle {
        objectName: "menuItemBox"
        implicitWidth: 14
        implicitHeight: 14
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        visible: control.checkable
        radius: 3
        color: "transparent"
        border.width: 1.5
        border.color: control.markColour
        Symbol {
            anchors.centerIn: parent
            name: "checkmark"
            size: 11
            color: control.markColour
            visible: control.checked
        }
    }
}
