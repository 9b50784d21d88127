import TuvoCortivane.Appearance
import QtQuick
import TuvoCortivane.Components

// A named symbol drawn from the icon font; an unknown name shows a visible "?" box.
Item {
    id: root
    property string name
    property real size: 16
    property color color: palette.text
    readonly property bool known: SymbolCatalog.knows(name)

    implicitWidth: size
    implicitHeight: size

    SystemPalette { id: palette }

    Text {
        objectName: "symbolGlyph"
        anchors.centerIn: parent
        visible: root.known
        text: SymbolCatalog.glyph(root.name)
        font.family: SymbolCatalog.family()
        font.pixelSize: root.size
        color: root.color
    }

    Rectangle {
        objectName: "symbolFallback"
        anchors.fill: parent
        visible: !root.known
        color: "transparent"
        border.color: Palette.destructive
        border.width: 1
        Text {
            anchors.centerIn: parent
            text: "?"
            color: Palette.destructive
            font.pixelSize: root.size * 0.8
        }
    }
}
