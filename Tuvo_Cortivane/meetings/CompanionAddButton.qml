import QtQuick
import QtQuick.Controls
import TuvoCortivane.Components

// One of the companion's Image, File and Link buttons: a symbol and its counter on a faint capsule. It stays
// enabled at the limit; the session says why it refuses.
AbstractButton {
    id: button

    property string symbolName
    readonly property color secondary: Qt.rgba(palette.text.r, palette.text.g, palette.text.b, 0.6)

    focusPolicy: Qt.NoFocus
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(button.palette.text.r, button.palette.text.g, button.palette.text.b, 0.06)
    }
    contentItem: Row {
        spacing: 4
        Symbol { anchors.verticalCenter: parent.verticalCenter; name: button.symbolName; size: 12; color: button.secondary }
        Label { text: button.text; font.pixelSize: 11; font.weight: Font.Medium; color: button.secondary }
    }
}
