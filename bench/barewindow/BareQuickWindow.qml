import QtQuick

Window {
    width: 1100
    height: 720
    visible: true
    title: "Bare Quick Window"

    Rectangle {
        anchors.fill: parent
        Text {
            anchors.centerIn: parent
            text: "A bare window"
        }
    }
}
