import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick

// A row of key caps for one shortcut; `pressed` names the positions drawn held down.
Row {
    id: caps
    property var parts: []
    property string size: "small"
    property var pressed: []
    property color ink: Palette.text
    property color faceColor: Palette.raisedSurface

    spacing: size === "hero" ? 6 : 3

    Repeater {
        model: caps.parts
        delegate: KeyCap {
            required property string modelData
            required property int index
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            text: modelData
            size: caps.size
            pressed: caps.pressed.indexOf(index) >= 0
            ink: caps.ink
            faceColor: caps.faceColor
        }
    }
}
