import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick

// One drawn key with its text verbatim, "small", "large" or "hero"; a pressed key sits 2 px lower on a
// tinted face. Only the hero size carries the top highlight.
Item {
    id: cap
    property string text
    property string size: "small"
    property bool pressed: false
    // The key's text and tint, and its face: the palette's unless drawn on a surface of its own (the dark
    // island card).
    property color ink: Palette.text
    property color faceColor: Palette.raisedSurface

    readonly property var measures: ({
        small: { font: 12, padX: 6, padY: 1, radius: 5 },
        large: { font: 15, padX: 12, padY: 4, radius: 7 },
        hero: { font: 28, padX: 16, padY: 8, radius: 10 }
    })
    readonly property var measure: measures[size] || measures.small

    implicitWidth: label.implicitWidth + 2 * measure.padX
    implicitHeight: label.implicitHeight + 2 * measure.padY

    Item {
        id: face
        width: cap.width
        height: cap.height
        y: cap.pressed ? 2 : 0
        Behavior on y { NumberAnimation { duration: 90; easing.type: Easing.OutQuad } }

        // The tinted key with its face over it; the face fades out when pressed, so a change of appearance
        // recolours at once.
        Rectangle {
            anchors.fill: parent
            radius: cap.measure.radius
            color: Qt.rgba(cap.ink.r, cap.ink.g, cap.ink.b, 0.16)
            border.width: 1
            border.color: Qt.rgba(cap.ink.r, cap.ink.g, cap.ink.b, 0.18)
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                radius: Math.max(0, cap.measure.radius - 1)
                color: cap.faceColor
                opacity: cap.pressed ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: 90; easing.type: Easing.OutQuad } }
            }
            antialiasing: true
        }
        Rectangle {
            objectName: "keyCapHighlight"
            visible: cap.size === "hero"
            x: 10
            y: 1
            width: Math.max(0, parent.width - 20)
            height: 1
            color: Palette.onFill
            opacity: cap.pressed ? 0.08 : 0.28
            Behavior on opacity { NumberAnimation { duration: 90; easing.type: Easing.OutQuad } }
        }
        Text {
            id: label
            anchors.centerIn: parent
            text: cap.text
            textFormat: Text.PlainText
            font.pixelSize: cap.measure.font
            font.weight: Font.Medium
            color: cap.ink
        }
    }
}
