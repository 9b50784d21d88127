import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick
import TuvoCortivane.Components

// Five brand-coloured bars following an input level, one frame per level published; still while not on screen.
Row {
    id: bars
    property real level: 0
    LiveDisplay.active: true

    height: 14
    spacing: 2

    Repeater {
        model: TrialLevelBarsRule.barCount
        delegate: Rectangle {
            required property int index
            objectName: "trialLevelBar" + index
            anchors.verticalCenter: parent.verticalCenter
            width: 3
            height: TrialLevelBarsRule.barHeight(bars.LiveDisplay.live ? bars.level : 0, index)
            radius: 1.5
            color: Palette.brand
            antialiasing: true
        }
    }
}
