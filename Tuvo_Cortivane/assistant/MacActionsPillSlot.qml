import TuvoCortivane.Assistant
import TuvoCortivane.Appearance
import QtQuick

// Where a note page keeps its actions pill, above the Ask bar: only the owner's notes with something
// to show have one; it is at most 720 px wide with 8 px below it, and fades (and grows) in and out.
Item {
    id: root
    property QtObject model: null
    property bool isOwner: false
    property bool isHidden: false
    property Component popoverContent: null
    property bool demoRunning: false
    readonly property MacActionsPillState pillState: pill

    MacActionsPillState {
        id: pill
        model: root.model
        isOwner: root.isOwner
        isHidden: root.isHidden
    }

    // The slot spans its page's column and the pill picks its label for that width; a width taken from
    // the pill would make the column move the width the label was picked for.
    implicitWidth: 0
    implicitHeight: pill.isShown ? 40 : 0

    Item {
        anchors.fill: parent
        visible: pill.isShown || fade.running
        opacity: pill.isShown ? 1 : 0
        scale: pill.isShown || ReduceMotion.reduceMotion ? 1 : 0.94
        // A demonstration reads and pictures the pill as it settles: no fade there.
        Behavior on opacity { enabled: !root.demoRunning; NumberAnimation { id: fade; duration: ReduceMotion.reduceMotion ? 0 : 250 } }
        Behavior on scale { enabled: !root.demoRunning; NumberAnimation { duration: ReduceMotion.reduceMotion ? 0 : 250 } }

        MacActionsPill {
            id: pillView
            pillState: pill
            popoverContent: root.popoverContent
            demoRunning: root.demoRunning
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            maxWidth: Math.min(720, root.width)
        }
    }
}
