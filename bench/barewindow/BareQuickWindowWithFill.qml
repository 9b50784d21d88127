import QtQuick

// The bare window with one flat fill besides its text: what a first frame's second drawing program costs.
Window {
    width: 1100
    height: 720
    visible: true
    title: "Bare Quick Window"

    Rectangle {
        x: 12
        y: 12
        width: 200
        height: 40
        color: "#f6e6f0"
    }

    Text {
        anchors.centerIn: parent
        text: "A bare window"
    }
}
