import TuvoCortivane
import QtQuick

// The capture island's window: transparent but for the island at its top centre. Its face is a named
// stand-in for now; the housing follows the placement (flared into the top bar when docked).
Window {
    id: window
    objectName: "quickActionsIsland"
    title: "Capture island"
    width: 520
    height: 460
    color: "transparent"

    required property QuickActionsPanelController controller
    readonly property bool docked: controller ? controller.placement !== "floating" : true

    NotchIslandShapeItem {
        id: island
        objectName: "quickActionsIslandCard"
        readonly property real bodyWidth: 300
        x: (window.width - width) / 2
        y: 0
        width: bodyWidth + 2 * flare
        height: 44
        flare: window.docked ? 10 : 0
        topRadius: window.docked ? 0 : 22
        bottomRadius: 22
        color: "#000000"
        rimColor: Qt.rgba(1, 1, 1, window.docked ? 0.10 : 0.18)
        Behavior on flare { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
        Behavior on topRadius { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

        onXChanged: report()
        onWidthChanged: report()
        onHeightChanged: report()
        Component.onCompleted: report()
        function report() {
            if (window.controller)
                window.controller.setSurfaceFrame(Qt.rect(x, y, width, height))
        }

        Text {
            objectName: "quickActionsIslandStandIn"
            anchors.centerIn: parent
            text: "Capture island"
            color: "#ffffff"
            font.pixelSize: 13
        }
    }
}
