import TuvoCortivane.Appearance
import QtQuick

// The surface of floating cards, HUDs and pills: a rounded fill of the app's window colour (whatever palette
// its window was made with), slightly translucent (there is no blur behind windows here), with a hairline of
// white at 8 % over it. It adds no padding and takes exactly the bounds it is given; the content goes on top.
Item {
    id: card

    property real cornerRadius: 14
    // A surface over the page's own content (the note page's floating controls) hides it wholly.
    property real fillOpacity: 0.96

    Rectangle {
        anchors.fill: parent
        radius: card.cornerRadius
        color: Qt.rgba(Palette.window.r, Palette.window.g, Palette.window.b, card.fillOpacity)
        antialiasing: true
    }
    Rectangle {
        // Centred on the outline, half of the line outside the bounds.
        anchors.fill: parent
        anchors.margins: -0.5
        radius: card.cornerRadius + 0.5
        color: "transparent"
        border.width: 1
        border.color: Palette.rim
        antialiasing: true
    }
}
