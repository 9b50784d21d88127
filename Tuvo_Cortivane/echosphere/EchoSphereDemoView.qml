import TuvoCortivane.EchoSphere
import QtQuick

// The sphere running through all its moods on its own, with made-up voices: a person while it listens,
// the agent while it speaks. With a fixed mood it stays in that mood.
Item {
    id: demo
    property string fixedMood: ""
    readonly property var schedule: [["resting", 2000], ["listening", 4400], ["searching", 3000],
                                     ["speaking", 4400], ["thinking", 1400], ["saved", 2400]]
    property int step: 0
    readonly property string mood: fixedMood !== "" ? fixedMood : schedule[step][0]

    EchoSphereDemoVoices { id: voices }

    EchoSphereView {
        objectName: "echoSphereDemo"
        anchors.fill: parent
        mood: demo.mood
        level: function() { return voices.levelFor(demo.mood) }
    }

    Timer {
        running: demo.fixedMood === "" && demo.visible
        interval: demo.schedule[demo.step][1]
        onTriggered: demo.step = (demo.step + 1) % demo.schedule.length
    }
    // Shown again, the cycle starts over.
    onVisibleChanged: if (visible) step = 0
}
