import TuvoCortivane.Demo
import TuvoCortivane.Assistant
import QtQuick

// The real pill of a strip with one line that did not work, in frames 280, 150 and 90 px wide, for a
// picture of how its line fits narrow spaces.
Item {
    id: root
    // The actions of that strip.
    required property QtObject model

    Column {
        anchors.centerIn: parent
        spacing: 24
        Repeater {
            model: [280, 150, 90]
            delegate: Item {
                id: frame
                required property int modelData
                objectName: "pillFrame" + modelData
                anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                width: modelData
                height: pill.implicitHeight
                MacActionsPill {
                    id: pill
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, frame.width)
                    pillState: strip
                    demoRunning: true
                    maxWidth: frame.width
                }
            }
        }
    }

    // Declared last so that it goes after the pills that read it.
    MacActionsPillState {
        id: strip
        model: root.model
        isOwner: true
    }
}
