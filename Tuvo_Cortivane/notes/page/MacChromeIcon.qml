import QtQuick
import TuvoCortivane.Notes
import TuvoCortivane.Components

// The small capsule icon used as the label of the page's chrome buttons and menus. Clicks count only
// inside the capsule.
Item {
    id: root
    property string systemImage

    SystemPalette { id: systemPalette }

    implicitWidth: 34
    implicitHeight: 30

    ChipBackground {
        anchors.fill: parent
    }
    Symbol {
        anchors.centerIn: parent
        name: root.systemImage
        size: 15
        color: Qt.rgba(systemPalette.text.r, systemPalette.text.g, systemPalette.text.b, 0.6)
    }

    containmentMask: QtObject {
        function contains(point: point): bool {
            const r = root.height / 2
            const x = Math.max(r, Math.min(root.width - r, point.x))
            const dx = point.x - x
            const dy = point.y - r
            return dx * dx + dy * dy <= r * r
        }
    }
}
