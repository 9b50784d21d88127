import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Components

// A dialog window with a symbol, a heading, a message and a row of buttons (its children, right-aligned,
// the last one rightmost).
// Its height follows its text and buttons. Closing the window or Escape emits `dismissed`. Its colours follow
// the app's appearance (AppWindow).
AppWindow {
    id: alertWindow

    property string symbolName
    property string heading
    property string message
    default property alias buttons: buttonRow.data
    signal dismissed()
    signal returnPressed()

    // What the content needs: texts wrapped at the window's width, then the buttons.
    readonly property int fittedHeight: Math.ceil(content.implicitHeight) + 2 * margin
    readonly property int margin: 24

    title: heading
    // It asks the user something: above the floating panels and cards, which stay on top.
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    modality: Qt.ApplicationModal
    width: 460
    minimumWidth: width
    maximumWidth: width

    // The size limits are what a window manager enforces, so they move before the size does, in the
    // order that never leaves the requested height outside them: a manager would otherwise hold the
    // window at its old height and cut off the buttons.
    function fit() {
        if (fittedHeight <= 0)
            return
        if (fittedHeight > maximumHeight) {
            maximumHeight = fittedHeight
            minimumHeight = fittedHeight
        } else {
            minimumHeight = fittedHeight
            maximumHeight = fittedHeight
        }
        height = fittedHeight
    }
    onFittedHeightChanged: fit()
    Component.onCompleted: {
        // The texts wrap at once for their given widths; the column places them now rather than at the
        // first frame, so the window is mapped at its final height.
        content.forceLayout()
        fit()
    }

    onClosing: dismissed()

    FocusScope {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: alertWindow.dismissed()
        Keys.onReturnPressed: alertWindow.returnPressed()
        Keys.onEnterPressed: alertWindow.returnPressed()

        // Sized by its content: the window takes the column's height, never the reverse. Every text has
        // an explicit width, so its wrapped height is known before the window is shown.
        Column {
            id: content
            objectName: "alertContent"
            x: alertWindow.margin
            y: alertWindow.margin
            width: alertWindow.width - 2 * alertWindow.margin
            spacing: 14

            Row {
                width: parent.width
                spacing: 12

                Symbol {
                    id: symbol
                    objectName: "alertSymbol"
                    name: alertWindow.symbolName
                    size: 26
                    color: Palette.accent
                    Accessible.ignored: true
                }
                Label {
                    objectName: "alertHeading"
                    width: parent.width - symbol.width - parent.spacing
                    text: alertWindow.heading
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    wrapMode: Text.WordWrap
                }
            }

            Label {
                objectName: "alertMessage"
                width: parent.width
                text: alertWindow.message
                font.pixelSize: 14
                opacity: 0.75
                wrapMode: Text.WordWrap
            }

            RowLayout {
                id: buttonRow
                objectName: "alertButtons"
                width: parent.width
                spacing: 10

                // Pushes the buttons, declared after it, to the right.
                Item { Layout.fillWidth: true }
            }
        }
    }
}
