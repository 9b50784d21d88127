import QtQuick

Window {
    width: 1100
    height: 720
    visible: true
    title: "Bare Quick Window"

    Text {
        anchors.centerIn: parent
        text: "A bare window"
    }
}
