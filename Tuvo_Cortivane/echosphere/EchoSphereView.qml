import TuvoCortivane.EchoSphere
import TuvoCortivane.Appearance
import QtQuick

// The voice sphere wherever a call shows it: a mood and a level function called once per frame. The sphere
// is decoration (the status line beside it says what happens), so it is hidden from accessibility.
Item {
    id: sphere
    property string mood: "resting"
    property var level: function() { return 0 }

    Accessible.ignored: true

    EchoSphereRenderer {
        objectName: "echoSphereRenderer"
        anchors.fill: parent
        mood: sphere.mood
        level: sphere.level
        dark: Palette.dark
        reduceMotion: ReduceMotion.reduceMotion
    }
}
