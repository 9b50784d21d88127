import TuvoCortivane.Calls
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick

// The call folded into the island's row: a phone (or, when the call failed, a warning) and the state or
// the call's running time.
Row {
    id: ear
    required property TuvoCallIslandEarState earState
    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: earState.text

    Symbol {
        objectName: "callEarSymbol"
        anchors.verticalCenter: parent.verticalCenter
        name: ear.earState.symbol
        size: 10
        color: ear.earState.isWarning ? IslandPalette.orange : IslandPalette.brand
    }
    Text {
        objectName: "callEarText"
        anchors.verticalCenter: parent.verticalCenter
        width: ear.earState.showsElapsed ? Math.max(34, implicitWidth) : implicitWidth
        text: ear.earState.text
        font.pixelSize: 11
        font.weight: Font.Medium
        font.family: ear.earState.showsElapsed ? "monospace" : Qt.application.font.family
        color: IslandPalette.secondary
        maximumLineCount: 1
    }
}
