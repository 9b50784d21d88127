import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick

// Five brand-coloured bars following an input level; without motion they jump to each new level.
Row {
    id: bars
    property real level: 0
    property bool reduceMotion: ReduceMotion.reduceMotion

    height: 14
    spacing: 2

    Repeater {
        model: TrialLevelBarsRule.barCount
        delegate: Rectangle {
            required property int index
            objectName: "trialLevelBar" + index
            anchors.verticalCenter: parent.verticalCenter
            width: 3
            height: TrialLevelBarsRule.barHeight(bars.level, index)
            radius: 1.5
            color: Palette.brand
            antialiasing: true
            Behavior on height {
                enabled: !bars.reduceMotion
                NumberAnimation { duration: 80; easing.type: Easing.Linear }
            }
        }
    }
}
