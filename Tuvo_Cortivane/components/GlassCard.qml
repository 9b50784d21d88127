import QtQuick

// The surface of floating cards, HUDs and pills: a rounded fill of the window colour, slightly translucent
// (there is no blur behind windows here), with a hairline of white at 8 % over it. It adds no padding and
// takes exactly the bounds it is given; the content goes on top of it.
Item {
    id: card

    property real cornerRadius: 14
    // A surface over the page's own content (the note page's floating controls) hides it wholly.
    property real fillOpacity: 0.96

    Rectangle {
        anchors.fill: parent
        radius: card.cornerRadius
        color: Qt.rgba(card.palette.window.r, card.palette.window.g, card.palette.window.b, card.fillOpacity)
        antialiasing: true
    }
    Rectangle {
        // Centred on the outline, half of the line outside the bounds.
        anchors.fill: parent
        anchors.margins: -0.5
        radius: card.cornerRadius + 0.5
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        antialiasing: true
    }
}
