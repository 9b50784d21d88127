import TuvoCortivane.Components
import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// A centred project whose map is not built yet: still opening, or its data failed to load.
Column {
    id: block

    property bool failed
    signal retryRequested()
    signal wholeDodorRequested()

    objectName: "dodorMapProjectBlock"
    spacing: 10

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: !block.failed
        spacing: 8
        SmallSpinner {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            running: parent.visible
        }
        Text {
            objectName: "projectOpening"
            anchors.verticalCenter: parent.verticalCenter
            text: "Opening project…"
            font.pixelSize: 13
            color: Palette.secondaryText
        }
    }
    Text {
        objectName: "projectFailed"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: block.failed
        text: "This project couldn’t load."
        font.pixelSize: 13
        color: Palette.text
    }
    Button {
        objectName: "projectRetry"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: block.failed
        text: "Try again"
        onClicked: block.retryRequested()
    }
    Button {
        objectName: "projectWholeDodor"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: block.failed
        text: "Whole dodor"
        onClicked: block.wholeDodorRequested()
    }
}
