import QtQuick

// The capsule behind the note page's floating controls (the player bar, the composer's rows): the glass
// card with fully rounded ends at any size, opaque, since the page's rows scroll under it. Place it behind
// the content (anchors.fill, z below); `radius` may cap the rounding.
GlassCard {
    property real radius: height / 2
    cornerRadius: radius
    fillOpacity: 1
}
