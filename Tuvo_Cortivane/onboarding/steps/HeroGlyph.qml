import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick

// The large tinted symbol tile at the top of a one-action screen.
Rectangle {
    id: glyph
    property string systemName
    property color tint: Palette.brand

    implicitWidth: 96
    implicitHeight: 96
    radius: 24
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)

    Symbol {
        objectName: "heroSymbol"
        anchors.centerIn: parent
        name: glyph.systemName
        size: 40
        color: glyph.tint
    }
}
