import QtQuick
import QtQuick.Controls

// A menu of the map as wide as its widest row, but never wider than `widthLimit`; a row that is still
// wider wraps its title (DodorMapMenuItem), so no title loses its end.
Menu {
    id: menu
    // The room the window leaves; the host binds it.
    property real widthLimit: 600
    readonly property real widestRow: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const row = itemAt(i)
            if (row && row.visible)
                widest = Math.max(widest, row.implicitWidth)
        }
        return widest
    }
    width: Math.max(implicitWidth, Math.min(widestRow + leftPadding + rightPadding, widthLimit))
}
