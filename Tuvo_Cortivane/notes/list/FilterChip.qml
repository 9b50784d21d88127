import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// One capsule toggle of the source filter: a symbol and a label that never wrap or elide. A chosen chip is
// filled with the brand colour; an unchosen one shows a faint outline while the pointer is over it.
AbstractButton {
    id: chip
    property string label
    // A symbol name (`icon` belongs to the button).
    property string iconName
    property bool isSelected: false
    readonly property bool isHovering: hovered

    hoverEnabled: true
    leftPadding: 10
    rightPadding: 10
    topPadding: 5
    bottomPadding: 5
    checkable: false
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: isSelected

    contentItem: Row {
        spacing: 4
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.iconName
            size: 11
            color: chip.isSelected ? Palette.onFill : Palette.text
        }
        Label {
            objectName: "filterChipLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: chip.isSelected ? Palette.onFill : Palette.text
        }
    }

    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
    background: GlassChipBackground {
        selected: chip.isSelected
    }

    // Over the capsule: the hover outline, never on a chosen chip.
    Rectangle {
        objectName: "filterChipHoverOutline"
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.2)
        opacity: chip.isHovering && !chip.isSelected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
}
