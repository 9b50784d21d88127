import QtQuick
import QtQuick.Controls

// A text-only button (the link style): its title in `palette.buttonText` over nothing, in every state. The
// style's own flat button fills itself with the button colour while focused or hovered, which is a black
// block wherever that colour is transparent; this one keeps its colours and shows the keyboard focus as a
// ring, as the bordered buttons do.
Button {
    id: control
    flat: true
    hoverEnabled: true
    horizontalPadding: 8

    contentItem: Label {
        objectName: "linkButtonTitle"
        text: control.text
        font: control.font
        color: control.palette.buttonText
        opacity: control.down ? 0.6 : 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        objectName: "linkButtonFocusRing"
        implicitWidth: 24
        implicitHeight: 24
        radius: 4
        color: "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: control.palette.highlight
    }
}
