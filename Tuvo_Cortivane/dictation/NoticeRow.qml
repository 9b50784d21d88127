import TuvoCortivane.Dictation
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// An orange notice above the dictation list: symbol, sentence, one button and, when dismissible, a close mark.
Rectangle {
    id: row
    property string symbol
    property string message
    property string actionText
    property bool dismissible: false
    signal action()
    signal dismissed()

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 20
    radius: 10
    color: Qt.rgba(Palette.warning.r, Palette.warning.g, Palette.warning.b, 0.1)

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        Symbol {
            name: row.symbol
            color: Palette.warning
        }
        Label {
            objectName: row.objectName + "Text"
            Layout.fillWidth: true
            text: row.message
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
        Button {
            objectName: row.objectName + "Button"
            text: row.actionText
            font.pixelSize: 11
            onClicked: row.action()
        }
        ToolButton {
            objectName: row.objectName + "Close"
            visible: row.dismissible
            implicitWidth: 22
            implicitHeight: 22
            ToolTip.visible: hovered
            ToolTip.text: "Hide until the next launch"
            onClicked: row.dismissed()
            Symbol {
                anchors.centerIn: parent
                name: "xmark"
                size: 10
                color: Palette.secondaryText
            }
        }
    }
}
