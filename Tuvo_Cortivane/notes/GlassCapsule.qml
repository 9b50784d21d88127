import QtQuick

// The translucent capsule behind the note page's floating controls (the player bar, the composer's
// rows): the window colour, mostly opaque, with a 1 px white outline at 8 %. Fully rounded ends at
// any size. Place it behind the content (anchors.fill, z below).
Rectangle {
    SystemPalette { id: systemPalette }
    radius: height / 2
    color: Qt.rgba(systemPalette.window.r, systemPalette.window.g, systemPalette.window.b, 0.92)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)
    antialiasing: true
}
