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
        // The button that holds the keyboard wears a ring around its mark.
        Rectangle {
            objectName: "radioFocusRing"
            anchors.centerIn: parent
            width: parent.width + 6
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Palette.accent
            visible: control.visualFocus
        }
    }
    readonly property bool appRadioButton: true
    // The arrows move the choice to the next button of the group beside it, as a group of radio buttons does;
    // Home and Page Up to the first, End and Page Down to the last.
    Keys.onPressed: event => {
        const forward = event.key === Qt.Key_Down || event.key === Qt.Key_Right
        const back = event.key === Qt.Key_Up || event.key === Qt.Key_Left
        const first = event.key === Qt.Key_Home || event.key === Qt.Key_PageUp
        const last = event.key === Qt.Key_End || event.key === Qt.Key_PageDown
        if (event.modifiers !== Qt.NoModifier || !(forward || back || first || last) || !control.parent)
            return
        // A list property is no iterable in this Qt: walk it by index.
        const group = []
        const siblings = control.parent.children
        for (let i = 0; i < siblings.length; ++i) {
            const item = siblings[i]
            if (item.appRadioButton === true && item.visible && item.enabled)
                group.push(item)
        }
        const at = first ? 0 : last ? group.length - 1 : group.indexOf(control) + (forward ? 1 : -1)
        if (at >= 0 && at < group.length && group[at] !== control) {
            group[at].forceActiveFocus(Qt.TabFocusReason)
            group[at].toggle()
            group[at].clicked()
        }
        event.accepted = true
    }
}
