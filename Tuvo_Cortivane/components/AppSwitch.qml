import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// The app's on/off switch. Off, its track and knob are drawn in the secondary text colour, which stands out
// from the window and from cards by more than 3:1 in both appearances; the style's own outline is derived
// from the window colour and all but vanishes in the dark. On, it fills with the highlight colour.
Switch {
    id: control
    indicator: Rectangle {
        objectName: "switchTrack"
        implicitWidth: 40
        implicitHeight: 16
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? control.palette.highlight : "transparent"
        border.width: 1.5
        border.color: control.checked ? control.palette.highlight : Palette.secondaryText
        opacity: control.enabled ? (control.down ? 0.8 : 1) : 0.45
        // The style drew the keyboard's ring with the indicator this one replaces.
        ListKeyRing { anchors.fill: parent; anchors.margins: -3; radius: height / 2; visible: control.visualFocus }

        Rectangle {
            objectName: "switchKnob"
            width: parent.height
            height: width
            radius: width / 2
            x: control.visualPosition * (parent.width - width)
            color: control.checked ? control.palette.highlightedText : Palette.secondaryText
            border.width: 1.5
            border.color: control.checked ? control.palette.highlight : Palette.secondaryText
            Behavior on x {
                enabled: !control.down
                SmoothedAnimation { velocity: 200 }
            }
        }
    }
}
