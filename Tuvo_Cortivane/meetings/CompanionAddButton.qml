import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import TuvoCortivane.Components

// One of the companion's Image, File and Link buttons: a symbol and its counter on a faint capsule. It stays
// enabled at the limit; the session says why it refuses.
AbstractButton {
    id: button

    property string symbolName
    readonly property color secondary: Palette.secondaryText

    focusPolicy: Qt.NoFocus
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: height / 2; visible: parent.visualFocus }
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.06)
    }
    contentItem: Row {
        spacing: 4
        Symbol { anchors.verticalCenter: parent.verticalCenter; name: button.symbolName; size: 12; color: button.secondary }
        Label { text: button.text; font.pixelSize: 11; font.weight: Font.Medium; color: button.secondary }
    }
}
