import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane

// A dialog window with a symbol, a heading, a message and a row of buttons (its children, right-aligned,
// the last one rightmost).
// Its height follows its text. Closing the window or Escape emits `dismissed`.
ApplicationWindow {
    id: alertWindow

    property string symbolName
    property string heading
    property string message
    default property alias buttons: buttonRow.data
    signal dismissed()
    signal returnPressed()

    title: heading
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    width: 460
    height: content.implicitHeight + 48
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    onClosing: dismissed()

    FocusScope {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: alertWindow.dismissed()
        Keys.onReturnPressed: alertWindow.returnPressed()
        Keys.onEnterPressed: alertWindow.returnPressed()

        // Sized by its content: the window takes the column's height, never the reverse.
        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            RowLayout {
                spacing: 12
                Layout.fillWidth: true

                Symbol {
                    objectName: "alertSymbol"
                    name: alertWindow.symbolName
                    size: 26
                    color: "#E0457B"
                    Layout.alignment: Qt.AlignTop
                    Accessible.ignored: true
                }
                Label {
                    objectName: "alertHeading"
                    text: alertWindow.heading
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }

            Label {
                objectName: "alertMessage"
                text: alertWindow.message
                font.pixelSize: 14
                opacity: 0.75
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }

            RowLayout {
                id: buttonRow
                spacing: 10
                Layout.fillWidth: true

                // Pushes the buttons, declared after it, to the right.
                Item { Layout.fillWidth: true }
            }
        }
    }
}
