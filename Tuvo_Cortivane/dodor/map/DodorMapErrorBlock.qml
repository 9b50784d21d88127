import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// The map's first load failed: the model's own sentence and a forced retry.
Column {
    id: block

    property string errorText
    signal retryRequested()

    objectName: "dodorMapErrorBlock"
    spacing: 10

    Symbol {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "exclamationmark.triangle"
        size: 28
        color: Palette.warning
    }
    Text {
        objectName: "errorText"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 420)
        leftPadding: 24
        rightPadding: 24
        text: block.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 13
        color: Palette.secondaryText
    }
    ProminentButton {
        objectName: "errorRetry"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Try again"
        highlighted: true
        onClicked: block.retryRequested()
    }
}
