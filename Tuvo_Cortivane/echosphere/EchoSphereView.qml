import TuvoCortivane.EchoSphere
import TuvoCortivane.Appearance
import QtQuick
import TuvoCortivane.Components

// The voice sphere wherever a call shows it: a mood and a level function called once per frame, held
// `still` once what it shows is over (a failed or ended call draws no frame at rest). The sphere is
// decoration (the status line beside it says what happens), so it is hidden from accessibility.
Item {
    id: sphere
    property string mood: "resting"
    property var level: function() { return 0 }
    property bool still: false

    Accessible.ignored: true

    EchoSphereRenderer {
        objectName: "echoSphereRenderer"
        LiveDisplay.active: !sphere.still
        anchors.fill: parent
        mood: sphere.mood
        level: sphere.level
        dark: Palette.dark
        reduceMotion: ReduceMotion.reduceMotion
        still: sphere.still
    }
}
