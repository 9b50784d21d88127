import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// One note in the middle, its most similar notes on an ellipse around it; a click on a neighbour moves
// the centre, Back walks the earlier centres, a click on the centre opens the note.
Item {
    id: lens
    objectName: "macBoardFocusLens"
    required property MacBoardFocusLensState lensState
    property color tint: Palette.brand
    clip: true

    Binding { target: lens.lensState; property: "width"; value: lens.width }
    Binding { target: lens.lensState; property: "height"; value: lens.height }

    Text {
        objectName: "focusNoEntries"
        anchors.centerIn: parent
        visible: !lens.lensState.hasCentre
        text: "No entries to focus on"
        color: Palette.secondaryText
    }

    Canvas {
        id: lines
        anchors.fill: parent
        visible: lens.lensState.hasCentre
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const nodes = lens.lensState.neighbours
            ctx.lineWidth = 1
            for (let i = 0; i < nodes.length; ++i) {
                ctx.strokeStyle = Qt.rgba(lens.tint.r, lens.tint.g, lens.tint.b, nodes[i].lineOpacity)
                ctx.beginPath()
                ctx.moveTo(width / 2, height / 2)
                ctx.lineTo(nodes[i].x, nodes[i].y)
                ctx.stroke()
            }
        }
        Connections {
            target: lens.lensState
            function onChanged() { lines.requestPaint() }
        }
    }

    Repeater {
        model: lens.lensState.hasCentre ? lens.lensState.neighbours : []
        delegate: FocusNode {
            required property var modelData
            objectName: "focusNeighbour_" + modelData.key
            title: modelData.title
            tint: lens.tint
            x: modelData.x - width / 2
            y: modelData.y - height / 2
            onClicked: lens.lensState.focusNeighbour(modelData.id)
        }
    }

    FocusNode {
        objectName: "focusCentre"
        visible: lens.lensState.hasCentre
        isCentre: true
        title: lens.lensState.centreTitle
        tint: lens.tint
        x: lens.width / 2 - width / 2
        y: lens.height / 2 - height / 2
        onClicked: lens.lensState.openCentre()
    }

    Button {
        objectName: "focusBack"
        visible: lens.lensState.showsBack
        x: 60 - width / 2
        y: 24 - height / 2
        font.pixelSize: 12
        icon.width: 0
        contentItem: Row {
            spacing: 4
            Symbol { name: "arrow.uturn.left"; size: 12; color: Palette.text; anchors.verticalCenter: parent.verticalCenter }
            Text { text: "Back"; font.pixelSize: 12; color: Palette.text; anchors.verticalCenter: parent.verticalCenter }
        }
        onClicked: lens.lensState.back()
    }

    Text {
        objectName: "focusNothingConnected"
        visible: lens.lensState.hasCentre && lens.lensState.neighbours.length === 0
        x: lens.width / 2 - width / 2
        y: lens.height / 2 + lens.lensState.radiusY / 2 - height / 2
        text: "Nothing strongly connected to this one yet"
        font.pixelSize: 12
        color: Palette.secondaryText
    }
}
