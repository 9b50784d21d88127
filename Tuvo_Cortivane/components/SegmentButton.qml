import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// One segment of a SegmentedControl (the bar shares its width out unless a segment sets its own). The
// chosen one is outlined in the brand colour, which stands out from the window by more than 3:1 in both
// appearances; a tint alone does not in the dark.
TabButton {
    id: segment
    hoverEnabled: true
    leftPadding: 10
    rightPadding: 10
    font.pixelSize: 13
    contentItem: Label {
        text: segment.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.pixelSize: segment.font.pixelSize
        font.weight: segment.checked ? Font.DemiBold : Font.Normal
        color: segment.enabled ? Palette.text : Palette.tertiaryText
    }
    background: Rectangle {
        objectName: "segmentBackground"
        implicitHeight: 26
        radius: 6
        color: segment.checked ? Palette.selection
             : Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, segment.hovered ? 0.08 : 0.04)
        // The segment that holds the keyboard wears the ring; ← and → move it along the bar and choose.
        border.width: segment.visualFocus ? 2 : segment.checked ? 1.5 : 1
        border.color: segment.visualFocus ? Palette.accent
                    : segment.checked ? Palette.brand : Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.1)
    }
    Keys.onPressed: event => {
        const bar = segment.TabBar.tabBar
        if (!bar || event.modifiers !== Qt.NoModifier || (event.key !== Qt.Key_Left && event.key !== Qt.Key_Right))
            return
        const step = (event.key === Qt.Key_Right) !== segment.mirrored ? 1 : -1
        for (let at = segment.TabBar.index + step; at >= 0 && at < bar.count; at += step) {
            const next = bar.itemAt(at)
            if (next && next.visible && next.enabled) {
                next.forceActiveFocus(Qt.TabFocusReason)
                next.clicked()
                next.checked = true
                break
            }
        }
        event.accepted = true
    }
}
