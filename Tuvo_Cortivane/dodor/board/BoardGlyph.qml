import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick

// A theme's emoji, or a light symbol when it has none.
Item {
    id: root
    property string emoji
    property string fallback: "tray.full"
    property real size: 17
    // Only seen where no colour emoji font is installed.
    property color textColor: Palette.text
    implicitWidth: emoji.length > 0 ? size * 1.15 : size * 0.82
    implicitHeight: implicitWidth
    clip: emoji.length > 0

    Text {
        anchors.centerIn: parent
        visible: root.emoji.length > 0
        text: root.emoji
        color: root.textColor
        font.pixelSize: root.size
    }
    Symbol {
        objectName: "boardGlyphFallback"
        anchors.centerIn: parent
        visible: root.emoji.length === 0
        name: root.fallback
        size: root.size * 0.82
        color: Palette.secondaryText
    }
}
