import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Layouts

// Four labelled dots: which chapter of the walk is done, current or still to come.
Row {
    id: rail
    objectName: "firstRunRail"
    // The wizard's FirstRunState (its walk) and the position shown.
    property QtObject firstRunState
    property int index: 0

    spacing: 2

    FirstRunRailState {
        id: railState
        firstRunState: rail.firstRunState
        index: rail.index
    }

    Repeater {
        model: railState.chapters
        delegate: Rectangle {
            id: item
            required property var modelData
            readonly property string status: modelData.status
            objectName: "railChapter-" + modelData.chapter
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: line.implicitWidth + 16
            implicitHeight: line.implicitHeight + 8
            radius: 6
            color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b,
                           status === "current" ? 0.10 : 0)

            Row {
                id: line
                x: 8
                y: 4
                spacing: 6
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    Rectangle {
                        anchors.fill: parent
                        radius: 3
                        objectName: "railDot"
                        // Grey for what is to come, pink for what is done: each stands out from the window
                        // at 3:1.
                        color: item.status === "upcoming" ? Palette.tertiaryText : Palette.accent
                    }
                    // The ring reaches past the dot and takes no room.
                    Rectangle {
                        objectName: "railRing"
                        anchors.centerIn: parent
                        width: 12
                        height: 12
                        radius: 6
                        color: "transparent"
                        border.width: 2
                        border.color: Palette.accent
                        opacity: item.status === "current" ? 1 : 0
                    }
                }
                Text {
                    objectName: "railLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.modelData.label
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: item.status === "current" ? Palette.text
                           : item.status === "done" ? Palette.secondaryText
                           : Palette.tertiaryText
                }
            }
        }
    }
}
