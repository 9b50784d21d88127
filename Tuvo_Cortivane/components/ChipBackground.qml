import QtQuick

// The light capsule behind small icon buttons and chips: the text colour at 3 % inside and a 1 px
// outline at 8 %. Adds no space: it fills what it is placed behind.
Rectangle {
    SystemPalette { id: systemPalette }
    radius: height / 2
    color: Qt.rgba(systemPalette.text.r, systemPalette.text.g, systemPalette.text.b, 0.03)
    border.width: 1
    border.color: Qt.rgba(systemPalette.text.r, systemPalette.text.g, systemPalette.text.b, 0.08)
    antialiasing: true
}
