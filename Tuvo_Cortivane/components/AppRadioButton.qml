import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// The app's radio button. Its ring is drawn in the secondary text colour, which stands out from the window
// and from cards by more than 3:1 in both appearances; the style's ring is derived from the window colour
// and all but vanishes in the dark. Chosen, the ring and its dot take the highlight colour.
RadioButton {
    id: control
    indicator: Rectangle {
        objectName: "radioRing"
        implicitWidth: 16
        implicitHeight: 16
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: width / 2
        color: "transparent"
        border.width: 1.5
        border.color: control.checked ? control.palette.highlight : Palette.secondaryText
        opacity: control.enabled ? (control.down ? 0.8 : 1) : 0.45

        Rectangle {
            objectName: "radioDot"
            anchors.centerIn: parent
            width: 8
            height: 8
            radius: 4
            color: control.palette.highlight
            visible: control.checked
        }
    }
}
